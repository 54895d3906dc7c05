#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "test_support.h"

namespace {

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// The mode is the program's: never the umask's, never the replaced file's (its group and other
// write bits and set-id bits least of all); the CSV export alone keeps an old file's bits.
TEST(FileReplacement, ModesAreTheCallersWhateverTheUmaskOrTheOldFile) {
  struct Case {
    const char* name;
    mode_t umask;
    int oldMode;  // -1: no file yet
    mode_t asked;
    mode_t expected;
  };
  const Case cases[] = {
      {"new, umask 000", 0000, -1, platform::kSettingsFileMode, 0644},
      {"new, umask 077", 0077, -1, platform::kSettingsFileMode, 0644},
      {"replacing another's open set-id file", 0000, 06777, platform::kSettingsFileMode, 0644},
      {"replacing a closed file", 0022, 0600, platform::kSettingsFileMode, 0644},
      {"kept: a replaced file's bits without set-id", 0022, 06750, platform::kKeepMode, 0750},
      {"kept: a new file from the umask", 0027, -1, platform::kKeepMode, 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const std::string path = dir.path() / "settings.xml";
    if (c.oldMode >= 0) {
      dir.Write("settings.xml", "old");
      ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.oldMode)), 0);
    }
    const mode_t old = ::umask(c.umask);
    std::string error;
    const bool ok = platform::ReplaceFile(path, "new", &error, c.asked);
    ::umask(old);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(testsupport::ReadFile(path), "new");
    EXPECT_EQ(ModeOf(path), c.expected);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings.xml"});
  }
}

// An ordinary user's replacement writes through a link (the CSV export relies on it). Root's never
// does: in a folder others may write, where another user could have placed the link, it refuses;
// in a folder of root's closed to others, the new file takes the link's place. The link's target
// stays as it was.
TEST(FileReplacement, ALinkIsWrittenThroughOnlyByAnOrdinaryUser) {
  for (const auto folderMode : {std::filesystem::perms(01777), std::filesystem::perms(0755)}) {
    SCOPED_TRACE(static_cast<int>(folderMode));
    testsupport::TempDir dir;
    const auto target = dir.Write("real/list.xml", "old");
    std::filesystem::permissions(dir.path(), folderMode);
    std::filesystem::create_symlink("real/list.xml", dir.path() / "list.xml");
    std::string error;
    const bool ok = platform::ReplaceFile(dir.path() / "list.xml", "new", &error);
    EXPECT_EQ(Names(dir.path() / "real"), std::vector<std::string>{"list.xml"});
    if (::geteuid() != 0) {
      EXPECT_TRUE(ok) << error;
      EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "list.xml"));
      EXPECT_EQ(testsupport::ReadFile(target), "new");
      continue;
    }
    EXPECT_EQ(testsupport::ReadFile(target), "old");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"list.xml", "real"}));
    if (folderMode == std::filesystem::perms(01777)) {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
      EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "list.xml"));
    } else {
      EXPECT_TRUE(ok) << error;
      EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "list.xml"));
      EXPECT_EQ(testsupport::ReadFile(dir.path() / "list.xml"), "new");
    }
  }
}

// A write that fails midway (a full disk) reports why, and the old file stays whole.
TEST(FileReplacement, AFailedWriteKeepsTheOldFile) {
  testsupport::TempDir dir;
  const auto path = dir.Write("recent.xml", "OLD");
  const auto result = testsupport::RunWithFileSizeLimit(4096, [&] {
    platform::FileReplacement file(path);
    const std::string block(1000, 'x');
    for (int i = 0; i < 10; ++i) file.Write(block.data(), block.size());
    return file.Commit() || file.Error().find("cannot write") == std::string::npos;
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result) << "a cut write was committed or not reported";
  EXPECT_EQ(testsupport::ReadFile(path), "OLD");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"recent.xml"});
}

TEST(FileReplacement, AFolderThatCannotTakeTheFileIsReported) {
  testsupport::TempDir dir;
  std::string error;
  EXPECT_FALSE(platform::ReplaceFile(dir.path() / "missing" / "x.xml", "x", &error));
  EXPECT_NE(error.find("x.xml"), std::string::npos) << error;
}

TEST(FileLock, HeldWhileTheObjectLives) {
  testsupport::TempDir dir;
  const std::string path = dir.path() / ".lock";
  auto tryLock = [&] {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    const bool got = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return got;
  };
  {
    platform::FileLock lock(path);
    ASSERT_TRUE(lock.Locked());
    EXPECT_FALSE(tryLock());
  }
  EXPECT_TRUE(tryLock());
  EXPECT_FALSE(platform::FileLock(dir.path() / "missing" / ".lock").Locked());
}

// A lock file is made with a fixed mode, and one that is a link is never followed: nothing
// appears where it leads.
TEST(FileLock, MadeWithItsOwnModeAndNeverThroughALink) {
  testsupport::TempDir dir;
  const mode_t old = ::umask(0);
  { platform::FileLock lock(dir.path() / ".new.lock"); }
  ::umask(old);
  EXPECT_EQ(ModeOf(dir.path() / ".new.lock"), 0600u);  // only the user's own runs (and root) lock it
  std::filesystem::create_symlink(dir.path() / "elsewhere", dir.path() / ".linked.lock");
  // Never followed: an ordinary user goes on without the lock; root, in a folder of its own that
  // nobody else may write, puts a lock file of its own in the link's place.
  EXPECT_EQ(platform::FileLock(dir.path() / ".linked.lock").Locked(), ::geteuid() == 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere"));
  EXPECT_EQ(std::filesystem::is_symlink(dir.path() / ".linked.lock"), ::geteuid() != 0);
}

// A FileReplacement in a process of its own, stopped with part of its file written until told to
// go on; or killed there.
class WriterProcess {
 public:
  WriterProcess(const std::string& path, const std::string& bytes) {
    int ready[2], go[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      platform::FileReplacement file(path);
      const size_t half = bytes.size() / 2;
      // More than the buffer holds, so the first half is in the file.
      bool ok = file.Write(bytes.data(), half);
      char c = 'r';
      if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(2);
      ok = ok && file.Write(bytes.data() + half, bytes.size() - half) && file.Commit();
      ::_exit(ok ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char c = 0;
    ready_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
  }
  ~WriterProcess() {
    if (pid_ > 0) Kill();
    if (go_ >= 0) ::close(go_);
  }
  bool Ready() const { return ready_; }
  // The writer's exit code once it went on and ended; -1 when it did not end by itself.
  int Finish() {
    char c = 'g';
    if (::write(go_, &c, 1) != 1) return -1;
    int status = 0;
    const bool ended = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool ready_ = false;
};

// A sweep removes the temporary file of a writer that was killed, and leaves that of a writer
// still at work, whose file then goes into place whole.
TEST(DeadTemporaries, AKilledWritersFileGoesALiveOnesStays) {
  testsupport::TempDir dir;
  std::string bytes(300 * 1024, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  WriterProcess live(dir.path() / "live.zip", bytes);
  WriterProcess killed(dir.path() / "killed.zip", bytes);
  ASSERT_TRUE(live.Ready() && killed.Ready());
  killed.Kill();
  ASSERT_EQ(Names(dir.path()).size(), 2u);

  EXPECT_EQ(platform::RemoveDeadTemporaries(dir.path()), 1);
  const auto left = Names(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".live.zip.new-", 0), 0u) << left[0];

  EXPECT_EQ(live.Finish(), 0);
  EXPECT_EQ(testsupport::ReadFile(dir.path() / "live.zip"), bytes);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"live.zip"});
}

// Only regular files named as temporaries are removed: a link so named is not followed, a FIFO
// not waited on, a folder not entered, and names merely alike stay.
TEST(DeadTemporaries, OnlyFilesNamedAsTemporariesGo) {
  testsupport::TempDir dir;
  const auto outside = dir.Write("outside/target", "kept");
  const std::vector<std::string> kept = {".a.new-abc", "b.new-abcdef", ".c.new-abcde!", ".d.lock", ".new-abcdef"};
  for (const auto& name : kept) dir.Write(name, "x");
  std::filesystem::create_symlink(outside, dir.path() / ".link.new-Link01");
  ASSERT_EQ(::mkfifo((dir.path() / ".fifo.new-Fifo01").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / ".dir.new-Dir001");
  dir.Write(".recent.xml.new-Dead01", "half");
  const auto before = Names(dir.path());

  EXPECT_EQ(platform::RemoveDeadTemporaries(dir.path()), 1);
  auto expected = before;
  expected.erase(std::find(expected.begin(), expected.end(), ".recent.xml.new-Dead01"));
  EXPECT_EQ(Names(dir.path()), expected);
  EXPECT_EQ(testsupport::ReadFile(outside), "kept");
}

}  // namespace
