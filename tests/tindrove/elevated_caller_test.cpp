// The elevated route with a real ordinary user as the caller: the built program runs as uid
// "nobody", the application's folder belongs to root, and a setuid stand-in for pkexec runs the
// elevated copy as root. The copy is killed at steps of its install; the caller then says what
// the copy left, and the user's later runs say how to finish it until a run as root does.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "ordinary_user.h"
#include "program_fixture.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class OrdinaryCaller : public Catalogue {
 protected:
  fs::path StandIn() const { return dir_.path() / "bin/pkexec"; }

  // Root's Ledger 1.0.0.0 with a file of its own, and the offer of 1.0.0.1 that replaces it and
  // adds one: three changes, the program last.
  void LayOld() {
    fs::remove_all(Ledger());
    Write("apps/Ledger/lib/a.dat", "old a");
    AddProgram("Ledger", "ledger", "1.0.0.0");
  }
  // False when this machine cannot run the route (the reason in *why).
  bool Prepare(std::string* why) {
    if (!PrepareElevatedRouteForNobody(dir_.path(), StandIn(), VOSTREL_ELEVATE_STAND_IN, why)) return false;
    Install("Ledger", "ledger", "1.0.0.0");
    WriteNames(ProgramSettings());
    LayOld();
    const fs::path app = dir_.path() / "catalogue/ledger-1.0.0.1.zip";
    fs::create_directories(app.parent_path());
    if (!testzip::Write(app, {{"ledger", ProgramBytes("1.0.0.1")}, {"whatsnew.txt", "1.0.0.1"}, {"lib/a.dat", "new a"}})) {
      *why = "cannot write the archive";
      return false;
    }
    server_.SetArchive("ledger", "", "1.0.0.1", testsupport::Reply::File(app));
    server_.SetCheckReply(testsupport::Reply::Ok("<update><app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + Md5(app) +
                                                 "\">New</app></update>"));
    // Everything readable, the settings folder the caller's own.
    fs::permissions(dir_.path(), fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
      if (entry.is_directory() && !entry.is_symlink()) fs::permissions(entry.path(), fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(ProgramSettings()))
      if (::lchown(entry.path().c_str(), AsOrdinaryUser::kUser, AsOrdinaryUser::kUser) != 0) ADD_FAILURE();
    if (::chown(ProgramSettings().c_str(), AsOrdinaryUser::kUser, AsOrdinaryUser::kUser) != 0) ADD_FAILURE();
    return true;
  }
  // A run of the program as nobody, its elevated copy killed at `stopAt`.
  TindroveRun AsNobody(const std::vector<std::string>& args, const char* stopAt = nullptr) {
    std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", VOSTREL_TINDROVE_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::map<std::string, std::optional<std::string>> env = {{"HOME", (dir_.path() / "home").string()},
                                                             {"VOSTREL_ELEVATE", StandIn().string()},
                                                             {"VOSTREL_TEST_MACHINE_ROOT", dir_.path().string()},
                                                             {"VOSTREL_ADMIN", std::nullopt},
                                                             {"PKEXEC_UID", std::nullopt},
                                                             {"VOSTREL_TEST_STOP_AT", std::nullopt}};
    if (stopAt) env["VOSTREL_TEST_STOP_AT"] = stopAt;
    static int n = 0;
    return Run(all, "", env, "/usr/bin/setpriv", "nobody-run" + std::to_string(++n));
  }
  // What a run as administrator is told to run: the stand-in for pkexec, by the user.
  TindroveRun AsAdministrator() {
    return Run({"--reuid=65534", "--regid=65534", "--clear-groups", StandIn().string(), VOSTREL_TINDROVE_EXE,
                "/multirun", "/i"},
               "",
               {{"HOME", (dir_.path() / "home").string()},
                {"VOSTREL_TEST_MACHINE_ROOT", dir_.path().string()},
                {"VOSTREL_ADMIN", std::nullopt},
                {"VOSTREL_TEST_STOP_AT", std::nullopt}},
               "/usr/bin/setpriv", "admin-run");
  }
  bool Leftovers() const {
    for (const auto& entry : fs::directory_iterator(Ledger()))
      if (entry.path().filename().string().rfind(".unpack-", 0) == 0) return true;
    for (const auto& entry : fs::directory_iterator(ProgramSettings()))
      if (entry.path().filename().string().rfind("unfinished-install-", 0) == 0) return true;
    return false;
  }
};

TEST_F(OrdinaryCaller, AKilledElevatedCopyIsDescribedAndFinishedByTheNextRunAsAdministrator) {
  std::string why;
  if (!Prepare(&why)) GTEST_SKIP() << why << ": the elevated route with an ordinary caller stays untested";
  // Unkilled, the route installs: the stand-in really runs the copy as root for nobody.
  const TindroveRun plain = AsNobody({"/auto", "/silent"});
  EXPECT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  ASSERT_EQ(InstalledVersion(), "1.000.0.0001");
  EXPECT_EQ(fs::status(Ledger() / "whatsnew.txt").permissions(), fs::perms(0644));
  EXPECT_FALSE(Leftovers());
  const auto installed = testsupport::FileTree(Ledger());

  struct Case {
    const char* step;
    bool isNew;  // what the killed copy left in place
    const char* callerSays;
  };
  const Case cases[] = {
      {"moved-3", true, "the update of ledger to 1.0.0.1 is installed, but the elevated copy was stopped by signal 9 "
                        "before it finished the install into "},
      {"moved-1", false, "the update of ledger to 1.0.0.1 was not installed: the elevated copy was stopped by signal 9 "
                         "and left the install into "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    LayOld();
    fs::remove(ProgramSettings() / "ledger-1.0.0.1.zip");
    const TindroveRun killed = AsNobody({"/auto", "/silent"}, c.step);
    EXPECT_TRUE(Contains(killed.err, "Vostrel Update: " + std::string(c.callerSays) + Ledger().string())) << killed.err;
    EXPECT_TRUE(Contains(killed.err, "/multirun /i\" to finish it")) << killed.err;
    EXPECT_FALSE(Contains(killed.err, "installing it failed")) << killed.err;
    EXPECT_EQ(InstalledVersion(), c.isNew ? "1.000.0.0001" : "1.000.0.0000");
    ASSERT_TRUE(Leftovers());

    // Every later run of the user says, at its end, what is still unfinished and how to finish it; an
    // "/auto" run offered the update again hands it to its elevated copy, which finishes it first,
    // and so says nothing of it.
    for (const char* mode : {"/cmd", "/auto"}) {
      const TindroveRun later = AsNobody({mode, "/silent"});
      const bool finishedByItsCopy = std::string(mode) == "/auto" && !c.isNew;
      EXPECT_EQ(Contains(later.err, "Vostrel Update: an install into " + Ledger().string() +
                                        " that ran as administrator is unfinished, and only a run as administrator "
                                        "can finish it"),
                !finishedByItsCopy)
          << mode << ": " << later.err;
      if (finishedByItsCopy) {
        EXPECT_EQ(later.code, 0) << later.err;
        EXPECT_EQ(later.err, "");
      }
      if (std::string(mode) == "/cmd") {
        EXPECT_EQ(later.code, c.isNew ? 0 : 1) << later.err;
      }
    }
    if (!c.isNew) {
      // The "/auto" run above was offered the update again; its elevated copy repaired first and installed.
      EXPECT_EQ(testsupport::FileTree(Ledger()), installed);
      EXPECT_FALSE(Leftovers());
      continue;
    }
    const TindroveRun admin = AsAdministrator();
    EXPECT_EQ(admin.code, 0) << admin.err;
    EXPECT_EQ(testsupport::FileTree(Ledger()), installed);
    EXPECT_FALSE(Leftovers());
    const TindroveRun after = AsNobody({"/cmd"});
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(after.err, "");
  }
}

// The machine's settings folder as a run as root makes it (root's, 0755): the user's own run
// downloads into the user's own folder, and its elevated copy installs from there, with nothing
// said and nothing written into the machine's folder but root's own files.
TEST_F(OrdinaryCaller, DownloadsIntoItsOwnFolderForTheElevatedCopyToInstall) {
  std::string why;
  if (!Prepare(&why)) GTEST_SKIP() << why << ": a user's download for the elevated copy stays untested";
  ASSERT_EQ(::chown(ProgramSettings().c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(ProgramSettings().c_str(), 0755), 0);
  for (const auto& entry : fs::directory_iterator(ProgramSettings())) ASSERT_EQ(::lchown(entry.path().c_str(), 0, 0), 0);
  const TindroveRun run = AsNobody({"/auto", "/silent"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  const fs::path own = dir_.path() / "home/.local/share/Vostrel/Vostrel Updater";
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0) << "the user's folder is not there";
  EXPECT_EQ(st.st_uid, AsOrdinaryUser::kUser);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::lstat((own / "ledger-1.0.0.1.zip").c_str(), &st), 0) << "the user's download is not there";
  EXPECT_EQ(st.st_uid, AsOrdinaryUser::kUser);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_TRUE(fs::exists(own / "recent.xml"));
  for (const auto& entry : fs::directory_iterator(ProgramSettings())) {
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << entry.path();
  }
  EXPECT_FALSE(fs::exists(ProgramSettings() / "ledger-1.0.0.1.zip"));
  ASSERT_EQ(::lstat(ProgramSettings().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_FALSE(Leftovers());
}

}  // namespace
