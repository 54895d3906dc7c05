/*
 * Builds version records byte by byte, writes them to a file and checks which version is read
 * back. A record counts when its key is followed by the signature, wherever in the file it lies,
 * so the cases vary position, padding, signature and length. The last test reads the updater's own
 * executable and compares it with the project version.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/version_block.h"
#include "test_support.h"

namespace {

// Lowest byte first, whatever the host's byte order: 0x0002000F gives 0F 00 02 00.
std::string Le32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  return out;
}

// The 15 characters in UTF-16 little-endian and a two-byte terminator, 32 bytes in all.
std::string Key() {
  std::string key;
  for (char c : std::string("VS_VERSION_INFO")) key += {c, '\0'};
  return key + std::string(2, '\0');
}

// A version record as a Windows resource holds it: header words, key, padding, fixed information.
std::string Block(uint32_t signature, uint32_t ms, uint32_t ls, size_t padding = 2) {
  // The header's length is stated because the literal holds nul bytes, at which a plain conversion
  // would stop.
  return std::string("\x5C\x00\x34\x00\x00\x00", 6) + Key() + std::string(padding, '\0') + Le32(signature) +
         Le32(0x00010000) + Le32(ms) + Le32(ls) + std::string(36, '\0');
}

constexpr uint32_t kSignature = 0xFEEF04BD;

TEST(VersionBlock, FindsTheBlockOrNothing) {
  // "Cut short" keeps 2 bytes of MZ, 6 of header, 34 of key and padding and 12 of numbers, so the
  // record ends just before ls. "At the very start" drops the 6 header bytes to put the key at
  // offset 0.
  struct {
    const char* name;
    std::string bytes;
    bool found;
    uint32_t ms, ls;
  } cases[] = {
      {"plain", "MZ\x90" + std::string(500, 'x') + Block(kSignature, 0x0002000F, 0x012C0007), true, 0x0002000F, 0x012C0007},
      {"no padding", "MZ" + Block(kSignature, 0x00010002, 0x00030004, 0), true, 0x00010002, 0x00030004},
      {"at the very start", Block(kSignature, 5, 6).substr(6), true, 5, 6},
      {"second block after a bad one", Block(0x12345678, 1, 1) + Block(kSignature, 0x00090000, 0), true, 0x00090000, 0},
      {"wrong signature", "MZ" + Block(0xFEEF04BC, 1, 2), false, 0, 0},
      {"signature without the key", "MZ" + Le32(kSignature) + Le32(0x10000) + Le32(7) + Le32(8), false, 0, 0},
      {"cut short", ("MZ" + Block(kSignature, 1, 2)).substr(0, 2 + 6 + 34 + 12), false, 0, 0},
      {"key cut short", "MZ" + Key().substr(0, 20), false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.Write("f.exe", c.bytes);
    const auto version = platform::ReadFileVersion(path.wstring());
    ASSERT_EQ(version.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(version->mostSignificant, c.ms);
      EXPECT_EQ(version->leastSignificant, c.ls);
    }
  }
  EXPECT_FALSE(platform::ReadFileVersion((dir.path() / "missing.exe").wstring()).has_value());
  EXPECT_FALSE(platform::ReadFileVersion(dir.wpath()).has_value());  // a folder
}

TEST(VersionBlock, TheUpdaterCarriesTheProjectVersion) {
  unsigned parts[4] = {0, 0, 0, 0};
  ASSERT_GE(std::sscanf(VOSTREL_PROJECT_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]), 1);
  const auto version = platform::ReadFileVersion(VOSTREL_TINDROVE_EXE);
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->mostSignificant, parts[0] << 16 | parts[1]);
  EXPECT_EQ(version->leastSignificant, parts[2] << 16 | parts[3]);
}

}  // namespace
