// Runs as root against install folders, staging folders, journals, notes and locks that another
// user planted: root refuses with a line that names the path and why, and changes nothing of
// root's outside the install folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include "engine/archive.h"
#include "engine/install_journal.h"
#include "ordinary_user.h"
#include "root_fixture.h"

namespace {

using roottest::AsStranger;
using roottest::kStranger;
using roottest::ModeOf;
using roottest::RootMachine;
using roottest::OwnerOf;
using roottest::States;

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

const char kJournalHeader[] = "vostrel-install-journal 1\n";

// Ledger's archive in root's settings folder as root's last check recorded it, for install mode:
// root's timer leaves a folder of another user's own to that user and offers nothing there, so the
// refusal is met where an install is asked for by name.
bool RecordArchiveForInstallMode(const fs::path& dir, const fs::path& settings) {
  const fs::path archive = dir / "catalogue/ledger-1.0.0.1.zip";
  std::error_code ec;
  fs::copy_file(archive, settings / "ledger-1.0.0.1.zip", fs::copy_options::overwrite_existing, ec);
  return !ec && WriteText(settings / "recent.xml",
                          "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names><app app=\"ledger\" "
                          "ver=\"1.0.0.1\" md5=\"" + platform::ToUtf8(Md5Hex(testsupport::ReadFile(archive))) +
                              "\"/></update>");
}

struct Planted {
  const char* what;
  std::vector<std::string> args;
  // Lays the attack out, as root and as the stranger; `dir` is the machine's folder.
  std::function<bool(const fs::path& dir, const fs::path& ledger, const fs::path& settings)> plant;
  const char* line;  // what standard error must say
};

class PlantedFiles : public roottest::RootMachine, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedFiles, RootChangesNothingOutsideAndSaysWhy) {
  const Planted& c = GetParam();
  ASSERT_TRUE(c.plant(dir_.path(), Ledger(), ProgramSettings()));
  const TindroveRun run = Run(c.args);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(States(Canary()), canaries_) << run.err;
  EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
  // One line per refusal, each starting with the program's name.
  EXPECT_EQ(run.err.rfind("Vostrel Update: ", 0), 0u) << run.err;
}

// A folder of the stranger's, with a staging folder whose journal climbs out to the canary.
bool StrangerFolderWithJournal(const fs::path& folder) {
  fs::create_directories(folder);
  ::chown(folder.c_str(), kStranger, kStranger);
  return AsStranger([&] {
    fs::create_directories(folder / ".unpack-c");
    ::chmod((folder / ".unpack-c").c_str(), 0700);
    // From <dir>/home/evil, "../../canary" is root's folder.
    return WriteText(folder / ".unpack-c/journal-rollback", std::string(kJournalHeader) + "new ../../canary/victim\nend\n");
  });
}

const Planted kPlanted[] = {
    {"StagingFoldersInTheUsersInstallFolder",
     {"/multirun", "/i", "ledger=ledger-1.0.0.1.zip"},
     [](const fs::path& dir, const fs::path& ledger, const fs::path& settings) {
       ::chown(ledger.c_str(), kStranger, kStranger);
       return RecordArchiveForInstallMode(dir, settings) && AsStranger([&] {
         fs::create_directories(ledger / ".unpack-a/old/lnk");
         fs::create_directories(ledger / ".unpack-b");
         ::chmod((ledger / ".unpack-a").c_str(), 0700);
         ::chmod((ledger / ".unpack-b").c_str(), 0700);
         fs::create_directory_symlink(dir / "canary", ledger / "lnk");
         return WriteText(ledger / ".unpack-a/old/lnk/replace-me", "the user's") &&
                WriteText(ledger / ".unpack-a/journal-rollback",
                          std::string(kJournalHeader) + "new ../../canary/victim\nover lnk/replace-me\nend\n") &&
                WriteText(ledger / ".unpack-b/journal",
                          std::string(kJournalHeader) + "module ../../../../canary/third\treports\t9.9.9.9\nend\n");
       });
     },
     "apps/Ledger belongs to another user; not installing as root"},
    {"LinksInTheUsersInstallFolder",
     {"/multirun", "/i", "ledger=ledger-1.0.0.1.zip"},
     [](const fs::path& dir, const fs::path& ledger, const fs::path& settings) {
       ::chown(ledger.c_str(), kStranger, kStranger);
       return RecordArchiveForInstallMode(dir, settings) && AsStranger([&] {
         fs::create_directory_symlink(dir / "canary", ledger / "reports");
         fs::create_directory_symlink(dir / "canary", ledger / "updates");
         return true;
       });
     },
     "apps/Ledger belongs to another user; not installing as root"},
    {"LinksInAnInstallFolderAllMayWrite",
     {"/auto", "/silent"},
     [](const fs::path& dir, const fs::path& ledger, const fs::path&) {
       fs::permissions(ledger, fs::perms(0777));
       return AsStranger([&] {
         fs::create_directory_symlink(dir / "canary", ledger / "reports");
         fs::create_directory_symlink(dir / "canary", ledger / "updates");
         return true;
       });
     },
     "apps/Ledger is writable by other users; not installing as root"},
    {"NotePlantedInASettingsFolderAllMayWrite",
     {"/cmd"},
     [](const fs::path& dir, const fs::path&, const fs::path& settings) {
       fs::permissions(settings, fs::perms(01777));
       return StrangerFolderWithJournal(dir / "home/evil") && AsStranger([&] {
                return WriteText(settings / "unfinished-install-0123456789abcdef", (dir / "home/evil").string() + "\n");
              });
     },
     // Root's folder, closed at the run's start: the note is set aside once, never followed.
     "unfinished-install-0123456789abcdef was left by user 65534; it was not followed and went to "},
    {"NoteNamingAFolderOfAnotherUser",
     {"/cmd"},
     [](const fs::path& dir, const fs::path&, const fs::path& settings) {
       return StrangerFolderWithJournal(dir / "home/evil") &&
              WriteText(settings / "unfinished-install-0123456789abcdef", (dir / "home/evil").string() + "\n");
     },
     "home/evil belongs to another user; it is left alone"},
};

INSTANTIATE_TEST_SUITE_P(Root, PlantedFiles, ::testing::ValuesIn(kPlanted),
                         [](const auto& info) { return std::string(info.param.what); });

// An install folder of another user's own, with links to root's folder planted in it: root's timer
// and root's check leave it to its owner. They end with 0, say nothing, download nothing and touch
// nothing, at every run.
TEST_F(RootMachine, AFolderOfAnotherUsersOwnIsLeftToItsOwner) {
  ::chown(Ledger().c_str(), kStranger, kStranger);
  ASSERT_TRUE(AsStranger([&] {
    fs::create_directory_symlink(dir_.path() / "canary", Ledger() / "reports");
    fs::create_directory_symlink(dir_.path() / "canary", Ledger() / "updates");
    return true;
  }));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    const TindroveRun timer = Run({"/auto", "/silent"});
    EXPECT_EQ(timer.code, 0) << timer.err;
    EXPECT_EQ(timer.err, "");
    const TindroveRun check = Run({"/cmd"});
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_EQ(check.err, "");
  }
  for (const auto& request : server_.Requests()) EXPECT_EQ(request.Field("action"), "check") << request.body;
  EXPECT_EQ(States(Canary()), canaries_);
  EXPECT_EQ(InstalledVersion(), "1.000.0.0000");
}

// The modes of what root installs are the program's, whatever root's umask and whatever the
// replaced files carried.
class InstalledModes : public roottest::RootMachine, public ::testing::WithParamInterface<mode_t> {};

TEST_P(InstalledModes, AreFixedWhateverTheUmaskAndTheReplacedFiles) {
  // The stranger's set-id files in root's folder, about to be replaced.
  ::chown((Ledger() / "ledger").c_str(), kStranger, kStranger);
  ::chown((Ledger() / "whatsnew.txt").c_str(), kStranger, kStranger);
  ::chmod((Ledger() / "ledger").c_str(), 04755);
  ::chmod((Ledger() / "whatsnew.txt").c_str(), 06777);
  const mode_t old = ::umask(GetParam());
  const TindroveRun run = Run({"/auto", "/silent"});
  ::umask(old);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  struct Expected {
    const char* path;
    unsigned mode;
  };
  const Expected expected[] = {
      {"", 0755},  // the install folder itself
      {"ledger", 0755},  {"whatsnew.txt", 0755},  // each replaced file's owner execute bit decides
      {"reports", 0755}, {"reports/summary.txt", 0644}, {"updates", 0755}, {"updates/ledgerrates.xml", 0644},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(ModeOf(Ledger() / e.path), e.mode) << e.path << " under umask 0" << std::oct << GetParam();
    EXPECT_EQ(OwnerOf(Ledger() / e.path), 0u) << e.path;
  }
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "whatsnew.txt"), "1.0.0.1");
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "updates/ledgerrates.xml"), "<rates/>");
}

// Under umask 000 the run's own download comes out 0666 and is refused as root before the install;
// the install itself under umask 000 is covered by StagedModes below.
INSTANTIATE_TEST_SUITE_P(Root, InstalledModes, ::testing::Values(0022, 0077),
                         [](const auto& info) { return "Umask0" + std::to_string(info.param / 8) + std::to_string(info.param % 8); });

// A lock another user holds on the install folder neither holds nor stops a run as root: root's
// own lock is a file in its settings folder that no other user can open.
struct Locked {
  const char* what;
  std::vector<std::string> args;
  bool note;  // a note of root's names the locked folder
  const char* version;  // Ledger's afterwards
};

class LockedByAnotherUser : public roottest::RootMachine, public ::testing::WithParamInterface<Locked> {};

TEST_P(LockedByAnotherUser, DoesNotHoldTheRun) {
  const Locked& c = GetParam();
  if (c.note) {
    ASSERT_TRUE(WriteText(ProgramSettings() / "unfinished-install-0123456789abcdef", Ledger().string() + "\n"));
  }
  TindroveRun run;
  {
    const LocksHeldByUser stranger(kStranger, kStranger, {Ledger().string()});
    ASSERT_TRUE(stranger.Held()) << "the stranger could not take the lock";
    run = Run(c.args);
  }
  EXPECT_EQ(run.code, c.note ? 1 : 0) << run.err;  // /cmd: an update is there
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(InstalledVersion(), c.version);
  EXPECT_FALSE(fs::exists(ProgramSettings() / "unfinished-install-0123456789abcdef"));
  for (const auto& entry : fs::directory_iterator(ProgramSettings()))
    EXPECT_EQ(entry.path().filename().string().find("unfinished-install"), std::string::npos) << entry.path();
}

const Locked kLocked[] = {
    {"InstallFolder", {"/auto", "/silent"}, false, "1.000.0.0001"},
    {"FolderANoteNames", {"/cmd"}, true, "1.000.0.0000"},
};

INSTANTIATE_TEST_SUITE_P(Root, LockedByAnotherUser, ::testing::ValuesIn(kLocked),
                         [](const auto& info) { return std::string(info.param.what); });

// Installs in this process, for what needs the install-step hook or this process's umask.
template <typename Param>
class InProcessInstall : public ::testing::TestWithParam<Param> {
 protected:
  InProcessInstall() { SetSettingsFolder(settings_.wstring()); }
  ~InProcessInstall() override {
    SetInstallStepHook(nullptr);
    SetSettingsFolder(L"");
  }

  testsupport::TempDir dir_;
  fs::path settings_ = dir_.path() / "settings";
  fs::path target_ = dir_.path() / "app";
  fs::path canary_ = dir_.path() / "canary";
  bool made_ = fs::create_directories(settings_);
};

// The staging folder swapped for a folder of links at each step of an install: the install goes
// on in the staging folder it made, and nothing outside the install folder changes.
using SwappedStage = InProcessInstall<const char*>;

TEST_P(SwappedStage, ChangesNothingOutsideTheInstallFolder) {
  dir_.Write("app/App", "old program");
  dir_.Write("app/data.txt", "old data");
  fs::permissions(target_ / "App", fs::perms(0755));
  for (const char* name : {"App", "data.txt", "victim"}) dir_.Write(std::string("canary/") + name, name);
  fs::permissions(canary_ / "victim", fs::perms(0600));
  const auto canaries = States(canary_);
  const fs::path archive = dir_.path() / "update.zip";
  ASSERT_TRUE(testzip::Write(archive, {{"App", "new program"}, {"data.txt", "new data"}, {"added/new.txt", "new"}}));

  bool swapped = false;
  SetInstallStepHook([&](const std::string& step) {
    if (step != GetParam() || swapped) return true;
    for (const auto& entry : fs::directory_iterator(target_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".unpack-", 0) != 0) continue;
      fs::rename(entry.path(), dir_.path() / "moved-away");
      fs::create_directory(entry.path());
      for (const char* link : {"new", "old"}) fs::create_directory_symlink(canary_, entry.path() / link);
      for (const char* link : {"journal", "journal-rollback"}) fs::create_symlink(canary_ / "victim", entry.path() / link);
      swapped = true;
    }
    return true;
  });
  const bool installed = UnzipArchive(archive.wstring(), target_.wstring());
  SetInstallStepHook(nullptr);
  ASSERT_TRUE(swapped);
  EXPECT_EQ(States(canary_), canaries);
  // It went on with what it staged: the install is whole.
  EXPECT_TRUE(installed);
  EXPECT_EQ(testsupport::ReadFile(target_ / "App"), "new program");
  EXPECT_EQ(testsupport::ReadFile(target_ / "data.txt"), "new data");
  EXPECT_EQ(testsupport::ReadFile(target_ / "added/new.txt"), "new");
}

INSTANTIATE_TEST_SUITE_P(Step, SwappedStage, ::testing::Values("staged", "journal", "moved-1"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace

namespace {

// Installed files are 0644 or 0755 and new folders 0755 whatever the umask; set-id bits and group
// or other write bits of a replaced file never carry over.
using StagedModes = InProcessInstall<mode_t>;

TEST_P(StagedModes, AreFixedWhateverTheUmask) {
  dir_.Write("app/App", "old program");
  dir_.Write("app/data.txt", "old data");
  fs::permissions(target_ / "App", fs::perms(04775));
  fs::permissions(target_ / "data.txt", fs::perms(06666));
  const fs::path archive = dir_.path() / "update.zip";
  ASSERT_TRUE(testzip::Write(archive, {{"App", "new program"}, {"data.txt", "new data"}, {"added/sub/new.txt", "new"}}));
  const mode_t old = ::umask(GetParam());
  const bool installed = UnzipArchive(archive.wstring(), target_.wstring());
  ::umask(old);
  ASSERT_TRUE(installed);
  const std::pair<const char*, unsigned> expected[] = {
      {"App", 0755}, {"data.txt", 0644}, {"added", 0755}, {"added/sub", 0755}, {"added/sub/new.txt", 0644}};
  for (const auto& [path, mode] : expected)
    EXPECT_EQ(ModeOf(target_ / path), mode) << path << " under umask 0" << std::oct << GetParam();
  EXPECT_EQ(testsupport::ReadFile(target_ / "data.txt"), "new data");
}

INSTANTIATE_TEST_SUITE_P(Umask, StagedModes, ::testing::Values(0000, 0022, 0077), [](const auto& info) {
  return "Umask0" + std::to_string(info.param / 8) + std::to_string(info.param % 8);
});

}  // namespace
