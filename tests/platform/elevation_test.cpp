/*
 * Checks how the program starts itself with higher rights and how it judges files that other users
 * might change. Small launcher scripts named in VOSTREL_ELEVATE stand in for the real launcher and
 * record what they were given, while a copy of this test program, steered through two pipes, shows
 * that the program's path survives its own replacement. The ownership tests build folders with
 * chosen owners and modes, so they run only as root. They use bare user numbers, which need no
 * accounts on the machine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/elevation.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Keeps VOSTREL_ROOT set for the whole test, so that a launcher seeing no such variable proves
// that RunElevated removed it.
class Elevation : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  testsupport::ScopedEnv root_{"VOSTREL_ROOT", "/srv/user-chosen"};
};

TEST_F(Elevation, StartsTheOwnProgramThroughTheLauncher) {
  struct Case {
    int launcherExit;
    std::optional<int> result;
  };
  // An ordinary exit code is passed on. 126 and 127 are what pkexec returns when authorization is
  // dismissed or not obtained, so they count as no process having run.
  const Case cases[] = {{0, 0}, {3, 3}, {126, std::nullopt}, {127, std::nullopt}};
  const std::string self = platform::OwnExecutable();
  ASSERT_FALSE(self.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.launcherExit);
    const auto launcher = testsupport::WriteRecordingProgram(dir_, "launcher", c.launcherExit);
    testsupport::ScopedEnv elevate("VOSTREL_ELEVATE", launcher.c_str());
    EXPECT_EQ(platform::RunElevated({"/multirun", "/i", "a b=c.zip"}), c.result);
    // The launcher gets the program's own path first and then the arguments. "a b=c.zip" arrives
    // as one argument, so its space has not split it.
    EXPECT_EQ(testsupport::RecordedArgs(dir_), (std::vector<std::string>{self, "/multirun", "/i", "a b=c.zip"}));
  }
}

// Run in a copy of this program by the test below: keeps its path as a program does at start,
// waits until the test has renamed a new program over it, then writes the path it would start.
TEST(OwnExecutableHelper, WritesItsPathOnceReplaced) {
  // In an ordinary run of the suite these variables are unset and the test skips itself.
  const char* ready = std::getenv("VOSTREL_TEST_READY_FD");
  const char* go = std::getenv("VOSTREL_TEST_GO_FD");
  const char* out = std::getenv("VOSTREL_TEST_OUT");
  if (!ready || !go || !out) GTEST_SKIP() << "runs only in the copy started by OwnExecutable.KeepsThePathItStartedFrom";
  // This first call has to come before the ready byte. Made after the rename, it would find only
  // the "(deleted)" path.
  platform::OwnExecutable();
  char byte = 'r';
  ASSERT_EQ(::write(std::atoi(ready), &byte, 1), 1);
  // Blocks until the parent has put the new program in place. If the parent closes the pipe
  // without writing, read returns 0 and the test fails instead of waiting on.
  ASSERT_EQ(::read(std::atoi(go), &byte, 1), 1);
  // The temporary stream is closed at the end of this statement, so the path is in the file before
  // the process exits.
  std::ofstream(out) << platform::OwnExecutable();
}

// A self-update renames the new program over the running one, after which /proc/self/exe reads
// ".../tindrove (deleted)": the path kept at start still names the program to start again.
TEST(OwnExecutable, KeepsThePathItStartedFrom) {
  testsupport::TempDir dir;
  const fs::path program = dir.path() / "copy" / "program";
  fs::create_directories(program.parent_path());
  const std::string self = platform::OwnExecutable();
  ASSERT_FALSE(self.empty());
  fs::copy_file(self, program);
  fs::permissions(program, fs::perms(0755));
  // ready carries a byte from the copy to this test, go carries one back. Descriptors made by pipe
  // stay open across exec, so passing their numbers in the environment is enough for the copy to
  // use them.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const std::string out = (dir.path() / "path.txt").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child only prepares and runs the copy. If exec fails, _exit ends it at once, so it neither
  // goes on with the parent's tests nor runs the parent's exit handlers. Both sides close the pipe
  // ends they do not use, as otherwise a reader would never see the other side go away.
  if (child == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    ::setenv("VOSTREL_TEST_READY_FD", std::to_string(ready[1]).c_str(), 1);
    ::setenv("VOSTREL_TEST_GO_FD", std::to_string(go[0]).c_str(), 1);
    ::setenv("VOSTREL_TEST_OUT", out.c_str(), 1);
    ::execl(program.c_str(), program.c_str(), "--gtest_filter=OwnExecutableHelper.*", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char byte = 0;
  // Returns 0 instead of blocking if the copy ends before it writes, because the parent has
  // already closed its own writing end.
  const bool started = ::read(ready[0], &byte, 1) == 1;
  EXPECT_TRUE(started) << "the copy did not start";
  // The new program takes the old one's place, as the install transaction does it.
  fs::copy_file(self, dir.path() / "copy" / ".new");
  // A rename swaps only the directory entry, so the running copy keeps its old file. Writing into
  // that file instead would be refused while it is being executed.
  fs::rename(dir.path() / "copy" / ".new", program);
  // With the copy gone, nobody would hold the reading end, and writing would raise SIGPIPE and end
  // the whole test program.
  if (started) {
    EXPECT_EQ(::write(go[1], &byte, 1), 1);
  }
  ::close(go[1]);
  ::close(ready[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The exit status alone would not do, since a skipped test also ends with 0. The path in the
  // file shows that the helper ran to its end.
  EXPECT_EQ(testsupport::ReadFile(out), program.string());
}

TEST_F(Elevation, TheLauncherGetsNoMachineRootAndMayDieOfASignal) {
  const std::string record = (dir_.path() / "root.txt").string();
  // "${VOSTREL_ROOT-none}" prints "none" only if the variable is unset; an empty one would print
  // nothing. The script then kills itself with signal 9, which RunElevated reports in the shell's
  // manner as 128 + 9 = 137.
  const auto launcher = dir_.Write("launcher.sh", "#!/bin/sh\nprintf '%s' \"${VOSTREL_ROOT-none}\" > '" + record +
                                                      "'\nkill -9 $$\n");
  fs::permissions(launcher, fs::perms(0755));
  testsupport::ScopedEnv elevate("VOSTREL_ELEVATE", launcher.c_str());
  EXPECT_EQ(platform::RunElevated({}), 128 + 9);
  EXPECT_EQ(testsupport::ReadFile(record), "none");
}

// Covers both ways of naming a launcher: a full path with no file behind it, and a bare name to be
// looked up on PATH. Neither may look like a program that ran and returned a code.
TEST_F(Elevation, ALauncherThatCannotStartIsNoProcess) {
  testsupport::ScopedEnv missing("VOSTREL_ELEVATE", (dir_.path() / "missing").c_str());
  EXPECT_EQ(platform::RunElevated({}), std::nullopt);
  testsupport::ScopedEnv notOnPath("VOSTREL_ELEVATE", "vostrel-no-such-launcher");
  EXPECT_EQ(platform::RunElevated({}), std::nullopt);
}

TEST(ElevationRequester, ReadsTheIdPkexecLeaves) {
  struct Case {
    const char* value;
    std::optional<uid_t> uid;
  };
  // "0" is a real id and has to differ from no id at all. 99999999999 does not fit the 32 bits of
  // uid_t, whose largest value is 4294967295.
  const Case cases[] = {{"1000", 1000}, {"0", 0}, {nullptr, std::nullopt}, {"", std::nullopt},
                        {"12a", std::nullopt}, {"-1", std::nullopt}, {"99999999999", std::nullopt}};
  for (const auto& c : cases) {
    testsupport::ScopedEnv env("PKEXEC_UID", c.value);
    // The variable counts only in a process running as root. For anyone else the expected result
    // is empty, even for "1000".
    EXPECT_EQ(platform::ElevationRequester(), ::geteuid() == 0 ? c.uid : std::nullopt) << (c.value ? c.value : "unset");
  }
}

// Ownership can only be handed around by root.
class FileOwnership : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running, so the tests below may rely on chown
  // being allowed.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  }
  // Uses lstat, so for a symbolic link it gives the owner of the link itself and not of its
  // target.
  static uid_t Owner(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_uid;
  }
  testsupport::TempDir dir_;
};

TEST_F(FileOwnership, SafeFromOtherUsersOnlyWhenNobodyElseCanReplaceTheFile) {
  const uid_t user = 4242;
  struct Case {
    const char* name;
    uid_t fileOwner;
    fs::perms fileMode;
    uid_t folderOwner;
    fs::perms folderMode;
    bool safe;
  };
  // The sticky bit makes the difference between the last two rows: in such a folder only the owner
  // of a file, the owner of the folder or root may rename or remove it. Group write access is
  // refused even where the group is root's.
  const Case cases[] = {
      {"root's", 0, fs::perms(0644), 0, fs::perms(0755), true},
      {"the user's", user, fs::perms(0600), user, fs::perms(0700), true},
      {"another user's file", 5000, fs::perms(0644), 0, fs::perms(0755), false},
      {"another user's folder", 0, fs::perms(0644), 5000, fs::perms(0755), false},
      {"group-writable file", 0, fs::perms(0664), 0, fs::perms(0755), false},
      {"world-writable file", 0, fs::perms(0646), 0, fs::perms(0755), false},
      {"world-writable folder", 0, fs::perms(0644), 0, fs::perms(0777), false},
      {"sticky world-writable folder", 0, fs::perms(0644), 0, fs::perms(01777), true},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, named by its position. "0/a.zip" is used again below as a
    // good file behind a link, so the first case has to stay one that passes.
    const fs::path folder = dir_.path() / std::to_string(i++);
    const fs::path file = dir_.Write(fs::relative(folder / "a.zip", dir_.path()).string(), "zip");
    // A group of -1 leaves the group as it is.
    ASSERT_EQ(::chown(file.c_str(), c.fileOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    fs::permissions(file, c.fileMode);
    fs::permissions(folder, c.folderMode);
    EXPECT_EQ(platform::IsSafeFromOtherUsers(file.string(), user), c.safe);
  }

  // A link is never the file itself, and a link to a folder counts where it leads.
  const fs::path open = dir_.path() / "open";
  dir_.Write("open/b.zip", "zip");
  fs::permissions(open, fs::perms(0777));
  fs::create_symlink(open, dir_.path() / "via");
  EXPECT_FALSE(platform::IsSafeFromOtherUsers((dir_.path() / "via/b.zip").string(), user));
  // The target passed as the first case, so the refusal can come only from the link.
  fs::create_symlink(dir_.path() / "0/a.zip", dir_.path() / "link.zip");
  EXPECT_FALSE(platform::IsSafeFromOtherUsers((dir_.path() / "link.zip").string(), user));
  EXPECT_FALSE(platform::IsSafeFromOtherUsers("relative/a.zip", user));
}

// Unlike the check for a file, this one refuses a sticky folder open to all: the bit stops others
// from removing names but not from adding them.
TEST_F(FileOwnership, AFolderIsSafeOnlyWhenNobodyElseCanAddNamesInIt) {
  const uid_t user = 4242;
  const struct {
    const char* name;
    uid_t owner;
    fs::perms mode;
    bool safe;
  } cases[] = {
      {"root's", 0, fs::perms(0755), true},
      {"the user's", user, fs::perms(0700), true},
      {"another user's", 5000, fs::perms(0755), false},
      {"group-writable", 0, fs::perms(0775), false},
      {"sticky and world-writable", 0, fs::perms(01777), false},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "f0" is linked to at the end of the test, so the first case has to stay one that passes.
    const fs::path folder = dir_.path() / ("f" + std::to_string(i++));
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    fs::permissions(folder, c.mode);
    EXPECT_EQ(platform::IsFolderSafeFromOtherUsers(folder.string(), user), c.safe);
  }
  // Above it, a sticky folder is enough; a folder others may rename in is not, nor a link.
  const fs::path open = dir_.path() / "open";
  fs::create_directories(open / "inner");
  // Without the sticky bit, others could rename "inner" away and put a folder of their own in its
  // place.
  fs::permissions(open, fs::perms(0777));
  EXPECT_FALSE(platform::IsFolderSafeFromOtherUsers((open / "inner").string(), user));
  fs::permissions(open, fs::perms(01777));
  EXPECT_TRUE(platform::IsFolderSafeFromOtherUsers((open / "inner").string(), user));
  fs::create_directory_symlink(dir_.path() / "f0", dir_.path() / "link");
  EXPECT_FALSE(platform::IsFolderSafeFromOtherUsers((dir_.path() / "link").string(), user));
  EXPECT_FALSE(platform::IsFolderSafeFromOtherUsers("relative", user));
}

// The one rule, as each use reads it: a sticky folder open to all (as /tmp) is passed through to a
// folder of the user's or root's, but state is never kept in it directly, and a folder of another
// user's there is not passed through. Each refusal names the step and why.
TEST_F(FileOwnership, OneRuleForEveryUseWithItsReason) {
  const uid_t user = 4242, other = 5000;
  const fs::path open = dir_.path() / "open";
  fs::create_directories(open / "mine/sub");
  fs::create_directories(open / "theirs/sub");
  dir_.Write("open/file", "x");
  dir_.Write("open/mine/file", "x");
  dir_.Write("open/theirs/file", "x");
  ASSERT_EQ(::chmod(open.c_str(), 01777), 0);
  for (const char* mine : {"mine", "mine/sub", "mine/file"}) ASSERT_EQ(::chown((open / mine).c_str(), user, user), 0);
  // Only the folder changes hands. "sub" and "file" in it still belong to root, so their refusals
  // have to come from the folder above them.
  ASSERT_EQ(::chown((open / "theirs").c_str(), other, other), 0);
  fs::create_directory_symlink(open / "theirs", open / "via");
  const std::string shown = open.string();
  using platform::PathUse;
  // An empty reason means that nobody else can change the path. The same sticky folder passes for
  // kPassThrough and not for kKeepIn. "via" is refused as a link, while "via/sub" is followed and
  // its reason names the real folder, "theirs".
  const struct {
    std::string path;
    PathUse use;
    std::string why;
  } cases[] = {
      {shown, PathUse::kPassThrough, ""},
      {shown, PathUse::kKeepIn, "is writable by other users"},
      {shown + "/file", PathUse::kFile, ""},
      {shown + "/mine", PathUse::kKeepIn, ""},
      {shown + "/mine/sub", PathUse::kKeepIn, ""},
      {shown + "/mine/file", PathUse::kFile, ""},
      {shown + "/theirs", PathUse::kPassThrough, "belongs to user 5000"},
      {shown + "/theirs/sub", PathUse::kKeepIn, "is in the folder " + shown + "/theirs, which belongs to user 5000"},
      {shown + "/theirs/file", PathUse::kFile, "is in the folder " + shown + "/theirs, which belongs to user 5000"},
      {shown + "/via", PathUse::kKeepIn, "is a symbolic link"},
      {shown + "/via/sub", PathUse::kKeepIn, "is in the folder " + shown + "/theirs, which belongs to user 5000"},
      {shown + "/mine", PathUse::kFile, "is not a regular file"},
      {shown + "/missing", PathUse::kKeepIn, "cannot be read (No such file or directory)"},
      {"relative", PathUse::kKeepIn, "is not a full path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::WhyOthersCanChange(c.path, user, c.use), c.why);
  }
  // For the other user, the same folders read the other way round.
  EXPECT_EQ(platform::WhyOthersCanChange(shown + "/theirs/sub", other, PathUse::kKeepIn), "");
  EXPECT_EQ(platform::WhyOthersCanChange(shown + "/mine", other, PathUse::kKeepIn), "belongs to user 4242");
}

TEST_F(FileOwnership, GivesOnlyPlainFilesOfItsOwn) {
  const uid_t user = 4242;
  const fs::path plain = dir_.Write("plain.xml", "x");
  const fs::path linked = dir_.Write("linked.xml", "x");
  // Both names now lead to one file with a link count of 2. A change of owner would reach it under
  // the second name too, so such a file is refused.
  fs::create_hard_link(linked, dir_.path() / "second-name.xml");
  const fs::path others = dir_.Write("others.xml", "x");
  ASSERT_EQ(::chown(others.c_str(), 5000, static_cast<gid_t>(-1)), 0);
  fs::create_symlink(dir_.path() / "target.xml", dir_.path() / "symlink.xml");
  dir_.Write("target.xml", "x");

  EXPECT_TRUE(platform::GiveFileToUser(plain.string(), user));
  EXPECT_EQ(Owner(plain), user);
  EXPECT_FALSE(platform::GiveFileToUser(linked.string(), user));
  EXPECT_EQ(Owner(linked), 0u);
  EXPECT_FALSE(platform::GiveFileToUser(others.string(), user));
  EXPECT_EQ(Owner(others), 5000u);
  EXPECT_FALSE(platform::GiveFileToUser((dir_.path() / "symlink.xml").string(), user));
  // Looks at the target, because a chown that followed the link would have changed the owner
  // there.
  EXPECT_EQ(Owner(dir_.path() / "target.xml"), 0u);
  EXPECT_FALSE(platform::GiveFileToUser((dir_.path() / "missing.xml").string(), user));
}

}  // namespace
