/*
 * Checks that the pools behind util::Variant are empty once the application core exits, and also
 * once its start-up is refused because another process holds the single-instance name. Both tests
 * fill the pools first and assert that chunks exist, since a count of zero at the end would
 * otherwise prove nothing. The other process is a forked child, and two pipes order the steps: the
 * child reports whether it got the name, then keeps it until the parent closes its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "engine/app_core.h"
#include "test_support.h"
#include "util/debug_output.h"
#include "util/variant.h"
#include "util/variant_pools.h"

namespace {

// Values made and dropped, so that the pools hold chunks.
void UseValues() {
  std::vector<util::Variant> values;
  for (int i = 0; i < 40; ++i) {
    values.emplace_back(i);
    values.emplace_back(std::wstring(L"text"));
    values.emplace_back(i * 0.5);
  }
}

// Holds the single-instance name from another process until the object goes.
class OtherInstance {
 public:
  explicit OtherInstance(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);
      wxSingleInstanceChecker checker("Vostrel-Update-" + wxGetUserId(), folder);
      const char byte = checker.IsAnotherRunning() ? 'n' : 'y';
      if (::write(ready[1], &byte, 1) == 1) {
        char ignored;
        // The read blocks while the parent keeps its write end open, and returns 0 once the
        // destructor closes it.
        while (::read(release_[0], &ignored, 1) > 0) {
        }
      }
      ::_exit(0);  // the checker's lock goes with the process
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char byte = 0;
    // A child that dies early gives end of file and one that finds the name taken gives 'n'; both
    // leave this false.
    holding_ = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
  }
  ~OtherInstance() {
    ::close(release_[1]);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  bool holding() const { return holding_; }

 private:
  int release_[2] = {-1, -1};
  pid_t child_ = -1;
  bool holding_ = false;
};

class AppCorePools : public ::testing::Test {
 protected:
  void TearDown() override { util::SetDebugOutput(nullptr); }
};

TEST_F(AppCorePools, ExitReleasesThePools) {
  AppCore core(*wxAppConsole::GetInstance());
  UseValues();
  ASSERT_GT(util::VariantPoolChunks(), 0);
  core.Exit();
  EXPECT_EQ(util::VariantPoolChunks(), 0);
}

TEST_F(AppCorePools, RefusedSecondInstanceReleasesThePools) {
  testsupport::TempDir home;
  testsupport::ScopedEnv homeVariable("HOME", home.path().c_str());
  const OtherInstance other(home.path().string());
  ASSERT_TRUE(other.holding());
  AppCore core(*wxAppConsole::GetInstance());
  UseValues();
  ASSERT_GT(util::VariantPoolChunks(), 0);
  EXPECT_FALSE(core.Init());
  EXPECT_EQ(util::VariantPoolChunks(), 0);
}

}  // namespace
