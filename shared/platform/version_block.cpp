#include "platform/version_block.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

namespace {

// The block is a VS_VERSIONINFO record: three 16-bit words, the key "VS_VERSION_INFO" in
// UTF-16LE with its NUL, padding to 32 bits, then the fixed file information (signature,
// structure version, file version most and least significant, ...).
// The key is matched character by character so that this file never holds it in UTF-16 and
// cannot be mistaken for a block itself.
constexpr char kKey[] = "VS_VERSION_INFO";
constexpr size_t kKeyBytes = sizeof(kKey) * 2;  // with the NUL
constexpr uint32_t kSignature = 0xFEEF04BD;

uint32_t ReadLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool KeyAt(const unsigned char* p) {
  for (size_t i = 0; i < sizeof(kKey); ++i)
    if (p[2 * i] != static_cast<unsigned char>(kKey[i]) || p[2 * i + 1] != 0) return false;
  return true;
}

std::optional<FileVersion> FindBlock(const unsigned char* data, size_t size) {
  constexpr size_t kFixedBytes = 16;  // signature, structure version, the two version words
  const unsigned char* end = data + size;
  for (const unsigned char* p = data; p + kKeyBytes <= end;) {
    p = static_cast<const unsigned char*>(std::memchr(p, 'V', static_cast<size_t>(end - p)));
    if (!p || p + kKeyBytes > end) break;
    if (KeyAt(p)) {
      // Up to three bytes of padding bring the fixed information to a 32-bit boundary.
      for (size_t pad = 0; pad < 4; ++pad) {
        const unsigned char* fixed = p + kKeyBytes + pad;
        if (fixed + kFixedBytes > end) break;
        if (ReadLe32(fixed) == kSignature) return FileVersion{ReadLe32(fixed + 8), ReadLe32(fixed + 12)};
      }
    }
    ++p;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileVersion> ReadFileVersion(const std::wstring& path) {
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<FileVersion> version;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const auto size = static_cast<size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      version = FindBlock(static_cast<const unsigned char*>(map), size);
      ::munmap(map, size);
    }
  }
  ::close(fd);
  return version;
}

}  // namespace platform
