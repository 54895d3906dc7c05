// The built program killed at each step of an install: the next run, whatever its mode, finds
// the application old or new byte for byte, and then installs as usual.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>

#include "program_fixture.h"

namespace {

bool HasStaging(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(".unpack-", 0) == 0) return true;
  return false;
}

class KilledInstall : public Catalogue {
 protected:
  static constexpr int kFiles = 300;

  // Ledger 1.0.0.0 with 300 files of its own, and the archive of 1.0.0.1 that replaces them all
  // and adds one in a new folder: 302 changes, the program last.
  void LayOld() {
    fs::remove_all(Ledger());
    for (int i = 0; i < kFiles; ++i) Write("apps/Ledger/lib/f" + std::to_string(i) + ".dat", "old " + std::to_string(i));
    AddProgram("Ledger", "ledger", "1.0.0.0");
  }
  void SetUp() override {
    Install("Ledger", "ledger", "1.0.0.0");
    WriteNames(ProgramSettings());
    LayOld();
    std::vector<std::pair<std::string, std::string>> entries = {{"ledger", ProgramBytes("1.0.0.1")}};
    for (int i = 0; i < kFiles; ++i) entries.emplace_back("lib/f" + std::to_string(i) + ".dat", "new " + std::to_string(i));
    entries.emplace_back("extra/added.txt", "added");
    ASSERT_TRUE(testzip::Write(ProgramSettings() / "ledger-1.0.0.1.zip", entries));
    RecordAndOfferLedgerArchive("1.0.0.1");
  }
  TindroveRun InstallRun(const char* stopAt = nullptr) { return InstallLedgerArchive("1.0.0.1", stopAt); }
  std::vector<std::string> Notes() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ProgramSettings()))
      if (entry.path().filename().string().rfind("unfinished-install-", 0) == 0) names.push_back(entry.path().string());
    return names;
  }
};

TEST_F(KilledInstall, TheNextRunFindsTheApplicationOldOrNewAndInstallsAgain) {
  const auto old = testsupport::FileTree(Ledger());
  ASSERT_EQ(InstallRun().code, 0);
  const auto installed = testsupport::FileTree(Ledger());
  ASSERT_NE(installed, old);

  struct Case {
    const char* step;
    bool isNew;  // what the next run finds
  };
  const Case cases[] = {
      {"staged", false},    {"journal", false},  {"moved-1", false}, {"moved-150", false},
      {"moved-301", false},  // everything but the program
      {"moved-302", true},   {"commit", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    LayOld();
    const TindroveRun killed = InstallRun(c.step);
    ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
    EXPECT_TRUE(HasStaging(Ledger()));
    EXPECT_EQ(InstalledVersion(), c.isNew ? "1.000.0.0001" : "1.000.0.0000");  // the program moves last

    // Any run repairs before it reads a version: /cmd then tells whether the update is offered.
    const TindroveRun check = Run({"/cmd"});
    EXPECT_EQ(check.code, c.isNew ? 0 : 1) << check.err;
    EXPECT_EQ(testsupport::FileTree(Ledger()), c.isNew ? installed : old);
    EXPECT_TRUE(Notes().empty());

    EXPECT_EQ(InstallRun().code, 0);
    EXPECT_EQ(testsupport::FileTree(Ledger()), installed);
  }
}

TEST_F(KilledInstall, CopiesStartingTogetherRepairOnce) {
  const auto old = testsupport::FileTree(Ledger());
  const TindroveRun killed = InstallRun("moved-150");
  ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
  // Each repairs first under the folder's lock: the one that comes second finds it done.
  std::vector<std::thread> copies;
  std::vector<int> codes(6, -1);
  for (size_t i = 0; i < codes.size(); ++i)
    copies.emplace_back([this, i, &codes] {
      const std::map<std::string, std::optional<std::string>> env = {
          {"HOME", dir_.path().string()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
          {"VOSTREL_STATUS_PIPE", "vostrel-together-" + std::to_string(::getpid()) + "-" + std::to_string(i)}};
      codes[i] = RunTindrove({"/multirun", "/i"}, env, "", dir_.path() / ("run" + std::to_string(i))).code;
    });
  for (auto& copy : copies) copy.join();
  EXPECT_EQ(codes, std::vector<int>(codes.size(), 0));
  EXPECT_EQ(testsupport::FileTree(Ledger()), old);
  EXPECT_TRUE(Notes().empty());
}

// The updater's own update: a startable program stands at its path at every moment.
class KilledSelfUpdate : public KilledInstall {
 protected:
  fs::path Updater() const { return dir_.path() / "apps/Vostrel"; }
  // The updater's program: a script that starts the built program, so that it starts from its path.
  std::string Program(const std::string& build) const {
    return "#!/bin/sh\n# " + build + "\nexec '" + std::string(VOSTREL_TINDROVE_EXE) + "' \"$@\"\n";
  }
  void LayUpdater() {
    fs::remove_all(Updater());
    const auto program = Write("apps/Vostrel/tindrove", Program("old build"));
    fs::permissions(program, fs::perms(0755));
    Write("apps/Vostrel/tindrove.dat", "old data");
    Write("apps/Vostrel/config.xml", "<config/>");
    Write("apps/Vostrel/prev/older.dat", "from the update before");
  }
  void SetUp() override {
    KilledInstall::SetUp();
    AddKey(kCurrent, "Vostrel Update", Updater().string());
    names_ += "<name short=\"tindrove\" full=\"Vostrel Update\"/>";
    WriteNames(ProgramSettings());
    LayUpdater();
    ASSERT_TRUE(testzip::Write(ProgramSettings() / "tindrove-99.0.0.0.zip",
                               {{"tindrove", Program("new build")}, {"tindrove.dat", "new data"}}));
    RecordChecked({{"ledger", "", "1.0.0.1", "ledger-1.0.0.1.zip"}, {"tindrove", "", "99.0.0.0", "tindrove-99.0.0.0.zip"}});
  }
  TindroveRun UpdateRun(const char* stopAt = nullptr) {
    std::map<std::string, std::optional<std::string>> env;
    if (stopAt) env["VOSTREL_TEST_STOP_AT"] = stopAt;
    return Run({"/multirun", "/i", "tindrove=tindrove-99.0.0.0.zip"}, "", env, (Updater() / "tindrove").string());
  }
};

TEST_F(KilledSelfUpdate, TheProgramStaysStartableAndTheNextRunRepairs) {
  const auto old = testsupport::FileTree(Updater());
  ASSERT_EQ(UpdateRun().code, 0);
  const auto updated = testsupport::FileTree(Updater());
  EXPECT_EQ(testsupport::ReadFile(Updater() / "prev/tindrove"), Program("old build"));
  EXPECT_EQ(testsupport::ReadFile(Updater() / "prev/tindrove.dat"), "old data");
  EXPECT_FALSE(fs::exists(Updater() / "prev/older.dat"));
  EXPECT_EQ(testsupport::ReadFile(Updater() / "config.xml"), "<config/>");

  // Changes: "tindrove.dat" and the old files staged for "prev", then the program (the fourth),
  // then the removal of what "prev" held.
  const char* steps[] = {"staged", "journal", "moved-1", "moved-2", "moved-3", "moved-4", "commit"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    LayUpdater();
    const TindroveRun killed = UpdateRun(step);
    ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
    const std::string program = testsupport::ReadFile(Updater() / "tindrove");
    EXPECT_TRUE(program == Program("old build") || program == Program("new build")) << program;

    // The program at its path starts, and puts everything back (or finishes) first.
    const TindroveRun next = Run({"/multirun", "/i"}, "", {}, (Updater() / "tindrove").string());
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(testsupport::FileTree(Updater()), std::string(step) == "commit" ? updated : old);

    LayUpdater();
    EXPECT_EQ(UpdateRun().code, 0);
    EXPECT_EQ(testsupport::FileTree(Updater()), updated);
  }
}

TEST_F(KilledSelfUpdate, AnArchiveWithoutTheProgramIsRefused) {
  ASSERT_TRUE(testzip::Write(ProgramSettings() / "tindrove-99.0.0.0.zip", {{"tindrove.dat", "new data"}}));
  RecordChecked({{"ledger", "", "1.0.0.1", "ledger-1.0.0.1.zip"}, {"tindrove", "", "99.0.0.0", "tindrove-99.0.0.0.zip"}});
  const auto old = testsupport::FileTree(Updater());
  EXPECT_EQ(UpdateRun().code, 1);
  EXPECT_EQ(testsupport::FileTree(Updater()), old);
}

}  // namespace
