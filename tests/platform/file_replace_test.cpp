#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace {

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileReplacement, NewAndReplacedFilesKeepTheirModeAndLeaveNothingBeside) {
  testsupport::TempDir dir;
  const std::string path = dir.path() / "settings.xml";
  std::string error;
  ASSERT_TRUE(platform::ReplaceFile(path, "one", &error)) << error;
  EXPECT_EQ(testsupport::ReadFile(path), "one");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(platform::ReplaceFile(path, "two", &error)) << error;
  EXPECT_EQ(testsupport::ReadFile(path), "two");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings.xml"});
}

TEST(FileReplacement, ASymlinkIsWrittenThroughAndStaysALink) {
  testsupport::TempDir dir;
  const auto target = dir.Write("real/list.xml", "old");
  std::filesystem::create_symlink("real/list.xml", dir.path() / "list.xml");
  ASSERT_TRUE(platform::ReplaceFile(dir.path() / "list.xml", "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "list.xml"));
  EXPECT_EQ(testsupport::ReadFile(target), "new");
  EXPECT_EQ(Names(dir.path() / "real"), std::vector<std::string>{"list.xml"});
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

}  // namespace
