/*
 * Checks that the random source fills buffers with differing bytes and can be replaced by a stub.
 * The installed source is shared state that outlives a test, so the second test puts back the one
 * it found.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/random_bytes.h"

namespace {

bool Fails(void*, std::size_t) { return false; }
bool Sevens(void* buffer, std::size_t size) {
  std::memset(buffer, 7, size);
  return true;
}

TEST(RandomBytes, KernelSourceFillsAndDiffers) {
  unsigned char a[32] = {};
  unsigned char b[32] = {};
  ASSERT_TRUE(platform::RandomBytes(a, sizeof a));
  ASSERT_TRUE(platform::RandomBytes(b, sizeof b));
  EXPECT_NE(std::memcmp(a, b, sizeof a), 0);  // 2^-256 chance of a false alarm
}

TEST(RandomBytes, ReplacedSourceIsUsedUntilRestored) {
  const auto previous = platform::SetRandomSource(&Sevens);
  unsigned char a[4] = {};
  EXPECT_TRUE(platform::RandomBytes(a, sizeof a));
  EXPECT_EQ(a[0], 7);
  EXPECT_EQ(a[3], 7);
  EXPECT_EQ(platform::SetRandomSource(&Fails), &Sevens);
  EXPECT_FALSE(platform::RandomBytes(a, sizeof a));
  // A null source selects the built-in one: the next call succeeds although Fails was installed
  // just before.
  platform::SetRandomSource(nullptr);
  unsigned char big[4096] = {};
  EXPECT_TRUE(platform::RandomBytes(big, sizeof big));
  platform::SetRandomSource(previous);
}

}  // namespace
