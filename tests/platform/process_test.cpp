#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cwctype>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/platform.h"
#include "platform/process.h"
#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(Process, FindsAProgramByItsExecutableAndSendsItNoSignal) {
  testsupport::TempDir dir;
  const fs::path exe = dir.path() / "Apps" / "Ledger" / "ledger.exe";
  fs::create_directories(exe.parent_path());
  fs::copy_file("/bin/sleep", exe);
  fs::permissions(exe, fs::perms::owner_all);
  char arg0[] = "ledger.exe";
  char arg1[] = "60";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);

  std::wstring shouted = exe.wstring();
  std::transform(shouted.begin(), shouted.end(), shouted.begin(), [](wchar_t c) { return std::towupper(c); });
  std::wstring backslashed = exe.wstring();
  std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
  struct Case {
    std::wstring path;
    int found;
  };
  const Case cases[] = {
      {exe.wstring(), pid},
      {shouted, pid},
      {backslashed, pid},
      {dir.path().filename().wstring() + L"/APPS/ledger/LEDGER.EXE", pid},  // a tail of the path is enough
      {(dir.path() / "Apps" / "Ledger" / "other.exe").wstring(), 0},
      {exe.wstring() + L"x", 0},
      {L"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FindProcessByExecutable(c.path), c.found) << platform::ToUtf8(c.path);

  {
    // Without a display nobody can be asked, and no signal stands in for the request.
    testsupport::ScopedEnv noDisplay("DISPLAY", nullptr);
    EXPECT_FALSE(platform::AskProcessToClose(pid));
    EXPECT_FALSE(platform::AskProcessToClose(0));
  }
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the program was ended";
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(platform::FindProcessByExecutable(exe.wstring()), 0);
}

}  // namespace
