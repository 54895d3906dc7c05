#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cwctype>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
      {(dir.path() / "link" / "Ledger" / "ledger.exe").wstring(), pid},  // through a link to the folder
      // Only the whole path counts: the running program's path ends with these.
      {dir.path().filename().wstring() + L"/APPS/ledger/LEDGER.EXE", 0},
      {L"/Ledger/ledger.exe", 0},
      {(dir.path() / "Apps" / "Ledger" / "other.exe").wstring(), 0},
      {exe.wstring() + L"x", 0},
      {L"", 0},
  };
  fs::create_directory_symlink(dir.path() / "Apps", dir.path() / "link");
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

// Another user may run a copy of the program from a folder of their own that ends in the
// application's path, or run the application's own file: neither is the running application.
TEST(Process, OnlyTheWholePathOfTheOwnersOrRootsProcessCounts) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run programs as another user: that another user's copy of "
                                        "the application is not taken for it stays untested";
  testsupport::TempDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  const fs::path app = dir.path() / "opt" / "Ledger" / "ledger";
  const fs::path copy = dir.path() / "home" / "attacker" / app.relative_path();
  for (const auto& file : {app, copy}) {
    fs::create_directories(file.parent_path());
    fs::copy_file("/bin/sleep", file);
    fs::permissions(file, fs::perms(0755));
  }
  for (fs::path p = copy.parent_path(); p != dir.path(); p = p.parent_path()) fs::permissions(p, fs::perms(0755));
  for (fs::path p = app.parent_path(); p != dir.path(); p = p.parent_path()) fs::permissions(p, fs::perms(0755));

  // Each process runs one of the files as root or as "nobody".
  const auto start = [](const fs::path& program, uid_t user) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(126);
      ::execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  };
  struct Case {
    const char* what;
    fs::path program;
    uid_t user;
    bool counts;
  };
  const Case cases[] = {
      {"the application run by root", app, 0, true},
      {"a copy at another path ending the same, run by root", copy, 0, false},
      {"a copy at another path ending the same, run by its owner", copy, 65534, false},
      {"the application, root's file, run by another user", app, 65534, false},
  };
  for (const auto& c : cases) {
    const pid_t pid = start(c.program, c.user);
    ASSERT_GT(pid, 0);
    // Waits on the process's own state, not on time: until it runs the program.
    std::error_code ec;
    while (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) != c.program) {
      ASSERT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << c.what << ": the program did not start";
      std::this_thread::yield();
    }
    EXPECT_EQ(platform::FindProcessByExecutable(app.wstring()), c.counts ? pid : 0) << c.what;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

}  // namespace
