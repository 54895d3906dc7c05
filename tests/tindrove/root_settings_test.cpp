// Real runs of the program as root against a settings folder that another user ("nobody") has
// planted things in: root's files outside it must stay as they were, byte for byte, mode and owner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <thread>

#include "ordinary_user.h"
#include "program_fixture.h"

namespace {

constexpr uid_t kStranger = 65534;  // "nobody"

std::string SkipMessage(const char* guarantee) {
  return std::string("needs root: untested that a run as root ") + guarantee;
}

// What a file is: its bytes (or its link's target), mode and owner.
struct FileState {
  std::string bytes;
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  bool operator==(const FileState& o) const {
    return bytes == o.bytes && mode == o.mode && uid == o.uid && gid == o.gid;
  }
};

std::ostream& operator<<(std::ostream& out, const FileState& f) {
  return out << std::oct << f.mode << std::dec << " " << f.uid << ":" << f.gid << " \"" << f.bytes << "\"";
}

std::map<std::string, FileState> Snapshot(const fs::path& folder) {
  std::map<std::string, FileState> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    FileState state{"", st.st_mode, st.st_uid, st.st_gid};
    if (S_ISREG(st.st_mode)) state.bytes = testsupport::ReadFile(entry.path());
    if (S_ISLNK(st.st_mode)) state.bytes = fs::read_symlink(entry.path()).string();
    files[entry.path().filename().string()] = state;
  }
  return files;
}

void GiveToStranger(const fs::path& path) {
  ASSERT_EQ(::lchown(path.c_str(), kStranger, kStranger), 0) << path;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

uid_t OwnerOf(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_uid;
}

class RootSettings : public Catalogue {
 protected:
  RootSettings() {
    Install("Ledger", "ledger", "1.0.0.0");
    Offer();
    fs::create_directories(Ledger() / "config/clients/acme");  // the client list changes at each check
  }

  // Root's files outside the settings folder, afresh.
  void PlantCanary() {
    fs::remove_all(Canary());
    fs::create_directories(Canary());
    fs::permissions(Canary(), fs::perms(0755));
    Plant(Canary() / "victim", "root's secret", 0600);
    Plant(Canary() / "names.xml", Names(), 0600);
  }

  fs::path Canary() const { return dir_.path() / "canary"; }
  fs::path ProgramData() const { return dir_.path() / "c/ProgramData"; }
  std::string Names() const { return "<update><names>" + names_ + "</names></update>"; }

  static void Plant(const fs::path& path, const std::string& bytes, mode_t mode) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }
  // Folders the stranger made: below a ProgramData that lets everybody make folders (as /tmp).
  void StrangersFolders(const fs::path& top, const fs::path& settings) {
    fs::create_directories(settings);
    ASSERT_EQ(::chmod(ProgramData().c_str(), 01777), 0);
    for (fs::path p = settings; p != ProgramData(); p = p.parent_path()) {
      ASSERT_EQ(::chmod(p.c_str(), 0755), 0);
      GiveToStranger(p);
      if (p == top) break;
    }
  }
  // The settings folder as root makes it: sticky and open to all.
  void SharedSettingsFolder() {
    fs::create_directories(ProgramSettings());
    for (fs::path p = ProgramSettings().parent_path(); p != dir_.path(); p = p.parent_path())
      ASSERT_EQ(::chmod(p.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(ProgramSettings().c_str(), 01777), 0);
  }
};

// Planted files and folders, one table: after a root /cmd (or the elevated copy's install), root's
// files outside the settings folder are as they were, and a refusal is said on standard error. What
// another user left in root's own settings folder, which root closes to others at its start, is
// no more than a leftover: not read, replaced whole, and nothing said.
TEST_F(RootSettings, NothingPlantedInTheSettingsFolderReachesRootsFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << SkipMessage("never acts on what another user planted in the settings folder");
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::vector<std::string> args;
    std::string pkexecUid;    // the requester of an elevated copy, when set
    std::string said;         // a text the refusal line holds ("" when none is expected)
    std::function<void()> check;  // more to check afterwards
  };
  const std::string stranger = std::to_string(kStranger);
  const Case cases[] = {
      {"the stranger made Vostrel and its settings folder in an open ProgramData",
       [this] {
         StrangersFolders(ProgramData() / "Vostrel", ProgramSettings());
         Plant(ProgramSettings() / "recent.xml", Names(), 0644);
         GiveToStranger(ProgramSettings() / "recent.xml");
         fs::create_symlink(Canary() / "victim", ProgramSettings() / "ledger-client.xml");
         GiveToStranger(ProgramSettings() / "ledger-client.xml");
       },
       {"/cmd"}, "", "not using the settings folder",
       [this] {
         EXPECT_EQ(OwnerOf(ProgramSettings() / "recent.xml"), kStranger) << "root rewrote a file there";
         EXPECT_FALSE(fs::exists(ProgramSettings() / ".recent.xml.lock")) << "root made a lock file there";
       }},
      {"the stranger made an empty Vostrel, for root to make its settings folder in",
       [this] { StrangersFolders(ProgramData() / "Vostrel", ProgramData() / "Vostrel"); },
       {"/cmd"}, "", "cannot make the folder",
       [this] { EXPECT_FALSE(fs::exists(ProgramSettings())) << "root made a folder in the stranger's"; }},
      {"the stranger made the folder under the earlier name, for the first run to move into place",
       [this] {
         const fs::path earlier = EarlierSettings();
         StrangersFolders(earlier.parent_path(), earlier);
         Plant(earlier / "recent.xml", Names(), 0644);
         GiveToStranger(earlier / "recent.xml");
         fs::create_symlink(Canary() / "victim", earlier / "ledger-client.xml");
         GiveToStranger(earlier / "ledger-client.xml");
       },
       {"/cmd"}, "", "not moving",
       [this] {
         EXPECT_TRUE(fs::exists(EarlierSettings() / "recent.xml")) << "the stranger's folder was moved";
         EXPECT_EQ(OwnerOf(ProgramSettings()), 0u);
       }},
      {"recent.xml a link to a root file that reads as recent.xml",
       [this] {
         SharedSettingsFolder();
         fs::create_symlink(Canary() / "names.xml", ProgramSettings() / "recent.xml");
         GiveToStranger(ProgramSettings() / "recent.xml");
       },
       {"/cmd"}, "", "",
       [this] {
         EXPECT_FALSE(fs::is_symlink(ProgramSettings() / "recent.xml"));
         EXPECT_EQ(OwnerOf(ProgramSettings() / "recent.xml"), 0u);
       }},
      {"the lock file a link to a missing path, the client list a link to a root file",
       [this] {
         SharedSettingsFolder();
         Plant(ProgramSettings() / "recent.xml", Names(), 0644);
         fs::create_symlink(Canary() / "made-by-root", ProgramSettings() / ".recent.xml.lock");
         GiveToStranger(ProgramSettings() / ".recent.xml.lock");
         fs::create_symlink(Canary() / "victim", ProgramSettings() / "ledger-client.xml");
         GiveToStranger(ProgramSettings() / "ledger-client.xml");
       },
       {"/cmd"}, "", "",
       [this] {
         for (const char* name : {"ledger-client.xml", ".recent.xml.lock"}) {
           EXPECT_FALSE(fs::is_symlink(ProgramSettings() / name)) << name;
           EXPECT_EQ(OwnerOf(ProgramSettings() / name), 0u) << name;
         }
         EXPECT_FALSE(fs::exists(Canary() / "made-by-root"));
       }},
      {"the stranger's recent.xml, open to all, is rewritten with the program's mode",
       [this] {
         SharedSettingsFolder();
         Plant(ProgramSettings() / "recent.xml", Names(), 06666);
         GiveToStranger(ProgramSettings() / "recent.xml");
       },
       {"/cmd"}, "", "",
       [this] {
         EXPECT_EQ(ModeOf(ProgramSettings() / "recent.xml"), 0644u);
         EXPECT_EQ(OwnerOf(ProgramSettings() / "recent.xml"), 0u);
       }},
      {"the elevated copy's settings folder is a link the requester placed to root's folder",
       [this] {
         fs::create_directories(ProgramSettings().parent_path());
         Plant(Canary() / "recent.xml", Names(), 0600);
         fs::copy_file(dir_.path() / "catalogue/ledger-1.0.0.1.zip", Canary() / "ledger-1.0.0.1.zip");
         ::chmod((Canary() / "ledger-1.0.0.1.zip").c_str(), 0600);
         fs::create_directory_symlink(Canary(), ProgramSettings());
         GiveToStranger(ProgramSettings());
       },
       {"/multirun", "/i", "ledger=ledger-1.0.0.1.zip"}, stranger, "symbolic link", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path() / "c");
    fs::create_directories(ProgramData());
    ASSERT_EQ(::chmod(ProgramData().c_str(), 0755), 0);
    PlantCanary();
    c.plant();
    if (::testing::Test::HasFatalFailure()) return;
    const auto before = Snapshot(Canary());
    std::map<std::string, std::optional<std::string>> env;
    if (!c.pkexecUid.empty()) env["PKEXEC_UID"] = c.pkexecUid;
    const TindroveRun run = Run(c.args, "", env);
    EXPECT_EQ(Snapshot(Canary()), before) << run.err;
    if (!c.said.empty()) {
      EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
    if (c.check) c.check();
  }
}

// What root reads in its settings folder, as an earlier version left it open to all: only files of
// root's or the requester's, reached without following a link and closed to other users. Anything
// else is read as if it were missing (here the names table, so the check finds no application to
// ask for), without a line: the run closed the folder, and what is there is a leftover it replaces.
TEST_F(RootSettings, ReadsOnlyFilesNoOtherUserCouldHavePlaced) {
  if (::geteuid() != 0) GTEST_SKIP() << SkipMessage("reads nothing another user placed in the settings folder");
  // A client list that names a common module: what the check asks for tells whether it was read.
  const std::string modules = "<clients><client client=\"cmn_tax\" ver=\"3.0.0.0\"/></clients>";
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* requester;  // $PKEXEC_UID
    bool namesRead, modulesRead;
  };
  const Case cases[] = {
      {"the stranger's recent.xml",
       [this] {
         Plant(ProgramSettings() / "recent.xml", Names(), 0644);
         GiveToStranger(ProgramSettings() / "recent.xml");
       },
       nullptr, false, false},
      {"recent.xml a link to a root file that reads as recent.xml",
       [this] {
         fs::create_symlink(Canary() / "names.xml", ProgramSettings() / "recent.xml");
         GiveToStranger(ProgramSettings() / "recent.xml");
       },
       nullptr, false, false},
      {"root's recent.xml, writable by all",
       [this] { Plant(ProgramSettings() / "recent.xml", Names(), 0666); },
       nullptr, false, false},
      {"recent.xml a second name of a root file",
       [this] { ASSERT_EQ(::link((Canary() / "names.xml").c_str(), (ProgramSettings() / "recent.xml").c_str()), 0); },
       nullptr, false, false},
      {"the stranger's client list",
       [this, &modules] {
         Plant(ProgramSettings() / "recent.xml", Names(), 0644);
         Plant(ProgramSettings() / "ledger-client.xml", modules, 0644);
         GiveToStranger(ProgramSettings() / "ledger-client.xml");
       },
       nullptr, true, false},
      {"the requester's files",
       [this, &modules] {
         Plant(ProgramSettings() / "recent.xml", Names(), 0644);
         Plant(ProgramSettings() / "ledger-client.xml", modules, 0644);
         GiveToStranger(ProgramSettings() / "recent.xml");
         GiveToStranger(ProgramSettings() / "ledger-client.xml");
       },
       "65534", true, true},
      {"root's own files", [this, &modules] {
         Plant(ProgramSettings() / "recent.xml", Names(), 0644);
         Plant(ProgramSettings() / "ledger-client.xml", modules, 0644);
       },
       nullptr, true, true},
  };
  // No names in the reply: only what was read from "recent.xml" finds Ledger.
  Offer(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path() / "c");
    SharedSettingsFolder();
    PlantCanary();
    c.plant();
    if (::testing::Test::HasFatalFailure()) return;
    const auto before = Snapshot(Canary());
    const size_t asked = server_.Requests().size();
    const TindroveRun run = Run({"/cmd"}, "", {{"PKEXEC_UID", c.requester ? std::optional<std::string>(c.requester)
                                                                          : std::nullopt}});
    EXPECT_EQ(Snapshot(Canary()), before) << run.err;
    const auto requests = server_.Requests();
    ASSERT_GT(requests.size(), asked) << run.err;
    const std::string body = requests[asked].body;
    EXPECT_EQ(requests[asked].Field("app[0]"), c.namesRead ? "ledger" : "") << body;
    EXPECT_EQ(body.find("cmn_tax") != std::string::npos, c.modulesRead) << body;
    // The folder is root's own once the run closed it: nothing there is worth a line.
    EXPECT_EQ(run.err, "");
  }
}

// Settings folders and files get the program's modes whatever root's umask: the folders it makes
// 0755 (the machine's settings folder is root's alone), files 0644, lock files 0600 (only root's
// runs lock them).
TEST_F(RootSettings, ModesAreTheProgramsWhateverTheUmask) {
  if (::geteuid() != 0) GTEST_SKIP() << SkipMessage("makes its settings folders and files with its own modes");
  for (const mode_t mask : {0000, 0022, 0077}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    fs::remove_all(dir_.path() / "c");
    const mode_t old = ::umask(mask);
    const TindroveRun first = Run({"/cmd"});  // makes the folders; no names yet, so no check
    ::umask(old);
    EXPECT_EQ(ModeOf(dir_.path() / "c"), 0755u) << first.err;
    EXPECT_EQ(ModeOf(ProgramData()), 0755u);
    EXPECT_EQ(ModeOf(ProgramData() / "Vostrel"), 0755u);
    EXPECT_EQ(ModeOf(ProgramSettings()), 0755u);

    Plant(ProgramSettings() / "recent.xml", Names(), 0600);
    ::umask(mask);
    const TindroveRun check = Run({"/cmd"});
    ::umask(old);
    EXPECT_EQ(check.code, 1) << check.err;
    for (const char* name : {"recent.xml", "ledger-client.xml"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ModeOf(ProgramSettings() / name), 0644u);
    }
    for (const char* name : {".recent.xml.lock", ".ledger-client.xml.lock"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ModeOf(ProgramSettings() / name), 0600u);
    }
  }
}

// A lock that another user holds on a settings file's lock file does not hold root's run: the run
// says so in one line and goes on.
TEST_F(RootSettings, ALockAnotherUserHoldsIsNotWaitedFor) {
  if (::geteuid() != 0) GTEST_SKIP() << SkipMessage("cannot be held for ever by another user's lock");
  for (const char* lockName : {".recent.xml.lock", ".ledger-client.xml.lock"}) {
    SCOPED_TRACE(lockName);
    fs::remove_all(dir_.path() / "c");
    SharedSettingsFolder();
    Plant(ProgramSettings() / "recent.xml", Names(), 0644);
    Plant(ProgramSettings() / lockName, "", 0644);
    LocksHeldByUser held(kStranger, kStranger, {(ProgramSettings() / lockName).string()}, true);
    ASSERT_TRUE(held.Held());
    // Only so that a run that waits still ends and the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread rescue([&] {
      for (int i = 0; i < 1200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      held.Release();
    });
    const TindroveRun run = Run({"/cmd"});
    done = true;
    rescue.join();
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find(std::string(lockName) + " is locked by another user " + std::to_string(kStranger)),
              std::string::npos)
        << run.err;
  }
}

// A run as root removes the temporary files its own killed runs left in the shared settings folder,
// and nothing of another user's there, nor anything merely named alike.
TEST_F(RootSettings, OnlyRootsOwnDeadTemporariesAreRemoved) {
  if (::geteuid() != 0) GTEST_SKIP() << SkipMessage("leaves another user's temporary files alone");
  SharedSettingsFolder();
  PlantCanary();
  Plant(ProgramSettings() / "recent.xml", Names(), 0644);
  const std::vector<std::string> roots = {".ledger-1.0.0.1.zip.new-Dead01", ".unfinished-install-0123abcd.new-Dead02"};
  for (const auto& name : roots) Plant(ProgramSettings() / name, "half written", 0600);
  Plant(ProgramSettings() / ".ledger-1.0.0.1.zip.new-Strng1", "the stranger's", 0600);
  GiveToStranger(ProgramSettings() / ".ledger-1.0.0.1.zip.new-Strng1");
  fs::create_symlink(Canary() / "victim", ProgramSettings() / ".victim.new-Link01");
  GiveToStranger(ProgramSettings() / ".victim.new-Link01");
  Plant(ProgramSettings() / ".ledger.new-short", "root's, not a temporary", 0600);
  Plant(ProgramSettings() / "ledger.new-Abcd01", "root's, not hidden", 0600);
  auto kept = Snapshot(ProgramSettings());
  for (const auto& name : roots) kept.erase(name);
  const auto canary = Snapshot(Canary());

  const TindroveRun run = Run({"/cmd"});
  auto after = Snapshot(ProgramSettings());
  for (const auto& name : roots) EXPECT_EQ(after.count(name), 0u) << name << "\n" << run.err;
  for (const auto& [name, state] : kept) {
    if (name.find(".new-") == std::string::npos) continue;  // the settings files the run rewrites
    EXPECT_EQ(after.count(name) ? after[name] : FileState{}, state) << name;
  }
  EXPECT_EQ(Snapshot(Canary()), canary);
}

}  // namespace
