/*
 * A debug output that counts its lines shows that detection finds no Wine here, writes nothing and
 * leaves TMPDIR as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_support.h"
#include "util/debug_output.h"
#include "util/wine.h"

namespace {

class Recorder : public util::DbgOut {
 public:
  explicit Recorder(int* count) : count_(count) {}
  void Write(const std::wstring&) override { ++*count_; }

 private:
  int* count_;
};

TEST(Wine, NotDetectedHereAndNothingChanges) {
  testsupport::ScopedEnv tmpdir("TMPDIR", "/tmp");
  int lines = 0;
  util::SetDebugOutput(new Recorder(&lines));
  EXPECT_FALSE(util::DetectWine());
  EXPECT_FALSE(util::IsRunningOnWine());
  // Recorder writes into the local `lines`, so it must not stay installed past the test.
  util::SetDebugOutput(nullptr);
  EXPECT_EQ(lines, 0);
  EXPECT_STREQ(std::getenv("TMPDIR"), "/tmp");
}

}  // namespace
