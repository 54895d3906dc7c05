// An application whose folder links to a folder on another file system, installed by the built
// program: every move stays a rename on its own file system, and a kill at any step of the
// install leaves both file systems old or new.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "program_fixture.h"

namespace {

// Names the installer's staging folders and notes begin with.
std::vector<std::string> Staging(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename().string().rfind(".unpack-", 0) == 0) found.push_back(entry.path().string());
  return found;
}

// A tmpfs mounted for the test in a mount namespace of this thread's own, so that no other
// process sees it; the programs the thread starts inherit it. Not made without the right to mount.
class PrivateTmpfs {
 public:
  explicit PrivateTmpfs(const fs::path& where) : where_(where) {
    fs::create_directories(where);
    home_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (home_ < 0 || ::unshare(CLONE_NEWNS) != 0) {
      why_ = std::string("unshare: ") + std::strerror(errno);
      return;
    }
    shared_ = true;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("vostrel-test", where.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0) {
      why_ = std::string("mount: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~PrivateTmpfs() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    if (shared_ && ::setns(home_, CLONE_NEWNS) != 0) ADD_FAILURE() << "cannot go back to the test's mount namespace";
    if (home_ >= 0) ::close(home_);
  }
  PrivateTmpfs(const PrivateTmpfs&) = delete;
  PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  fs::path where_;
  int home_ = -1;
  bool shared_ = false, mounted_ = false;
  std::string why_;
};

class LinkedFolder : public Catalogue {
 protected:
  static constexpr int kFiles = 20;
  fs::path Other() const { return dir_.path() / "other"; }

  // Ledger 1.0.0.0 whose "lib" links to a folder on the other file system, and the archive of
  // 1.0.0.1 that replaces every file there, adds one in a new folder below it and one beside it.
  void LayOld() {
    fs::remove_all(Ledger());
    fs::remove_all(Other() / "lib");
    for (int i = 0; i < kFiles; ++i) Write("other/lib/f" + std::to_string(i) + ".dat", "old " + std::to_string(i));
    Write("apps/Ledger/readme.txt", "old readme");
    fs::create_directory_symlink(Other() / "lib", Ledger() / "lib");
    AddProgram("Ledger", "ledger", "1.0.0.0");
  }
  void Prepare() {
    Install("Ledger", "ledger", "1.0.0.0");
    WriteNames(ProgramSettings());
    LayOld();
    std::vector<std::pair<std::string, std::string>> entries = {{"ledger", ProgramBytes("1.0.0.1")},
                                                                {"readme.txt", "new readme"}};
    for (int i = 0; i < kFiles; ++i) entries.emplace_back("lib/f" + std::to_string(i) + ".dat", "new " + std::to_string(i));
    entries.emplace_back("lib/plugins/added.dat", "added");
    ASSERT_TRUE(testzip::Write(ProgramSettings() / "ledger-1.0.0.1.zip", entries));
    RecordAndOfferLedgerArchive("1.0.0.1");
  }
  TindroveRun InstallRun(const char* stopAt = nullptr) { return InstallLedgerArchive("1.0.0.1", stopAt); }
  // Both folders, as one tree.
  std::map<std::string, std::string> Both() const {
    auto tree = testsupport::FileTree(Ledger());
    for (const auto& [name, what] : testsupport::FileTree(Other())) tree["other/" + name] = what;
    return tree;
  }
  std::vector<std::string> Notes() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ProgramSettings()))
      if (entry.path().filename().string().rfind("unfinished-install-", 0) == 0) names.push_back(entry.path().string());
    return names;
  }
};

TEST_F(LinkedFolder, IsInstalledAndAKillAtAnyStepLeavesBothFileSystemsOldOrNew) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to mount a second file system: installing below a link to another file system "
                    "stays untested";
  const PrivateTmpfs tmpfs(Other());
  if (!tmpfs.Mounted())
    GTEST_SKIP() << "cannot mount a tmpfs (" << tmpfs.Why()
                 << "): installing below a link to another file system stays untested";
  struct stat here {}, there {};
  ASSERT_EQ(::stat(dir_.path().c_str(), &here), 0);
  ASSERT_EQ(::stat(Other().c_str(), &there), 0);
  ASSERT_NE(here.st_dev, there.st_dev);
  Prepare();

  const auto old = Both();
  const TindroveRun first = InstallRun();
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const auto installed = Both();
  EXPECT_EQ(fs::read_symlink(Ledger() / "lib"), Other() / "lib");
  for (const char* name : {"other/lib/f7.dat", "other/lib/plugins/added.dat", "readme.txt"})
    ASSERT_EQ(installed.count(name), 1u) << name << " is missing";
  EXPECT_EQ(installed.at("other/lib/f7.dat"), "new 7 mode 420");
  EXPECT_EQ(installed.at("other/lib/plugins/added.dat"), "added mode 420");
  EXPECT_EQ(installed.at("readme.txt"), "new readme mode 420");
  EXPECT_EQ(Staging(Ledger()), std::vector<std::string>{});
  EXPECT_EQ(Staging(Other()), std::vector<std::string>{});
  EXPECT_EQ(Notes(), std::vector<std::string>{});

  // 23 changes: the readme, 20 files and the added one below the link, then the program.
  struct Case {
    const char* step;
    bool isNew;
  };
  const Case cases[] = {{"staged", false},   {"journal", false},  {"moved-1", false}, {"moved-12", false},
                        {"moved-22", false}, {"moved-23", true},  {"commit", true},   {"restored-3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    LayOld();
    if (std::string(c.step).rfind("restored-", 0) == 0) {
      // A roll-back killed halfway: the first repair is killed, the next one finishes it.
      ASSERT_EQ(InstallRun("moved-12").signal, SIGKILL);
      const TindroveRun repair = Run({"/cmd"}, "", {{"VOSTREL_TEST_STOP_AT", c.step}});
      ASSERT_EQ(repair.signal, SIGKILL) << repair.err;
    } else {
      const TindroveRun killed = InstallRun(c.step);
      ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
    }
    if (std::string(c.step) != "staged") {
      EXPECT_NE(Staging(Other()), std::vector<std::string>{}) << "the files below the link are staged there";
    }
    const TindroveRun check = Run({"/cmd"});
    EXPECT_EQ(check.code, c.isNew ? 0 : 1) << check.err;
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(Both(), c.isNew ? installed : old);
    EXPECT_EQ(Staging(Ledger()), std::vector<std::string>{});
    EXPECT_EQ(Staging(Other()), std::vector<std::string>{});
    EXPECT_EQ(Notes(), std::vector<std::string>{});
  }
}

}  // namespace
