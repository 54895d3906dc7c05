// One line per failed install on standard error, the same on every route that installs: `/auto
// /silent`, install mode, and the elevated route with an ordinary and a root caller (a stand-in for
// pkexec runs the elevated copy as root). Real runs of the built program.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "ordinary_user.h"
#include "program_fixture.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sets bits in every local and central header of an archive the toolkit wrote: the general
// flags (offset 6 and 8) or the method (8 and 10).
std::string Patched(std::string zip, bool encrypted, int method) {
  for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4)) {
    if (encrypted) zip[at + 6] = static_cast<char>(zip[at + 6] | 1);
    if (method >= 0) zip.replace(at + 8, 2, {static_cast<char>(method), '\0'});
  }
  for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
    if (encrypted) zip[at + 8] = static_cast<char>(zip[at + 8] | 1);
    if (method >= 0) zip.replace(at + 10, 2, {static_cast<char>(method), '\0'});
  }
  return zip;
}

struct Cause {
  const char* name;
  // The archive's bytes, made from a good one.
  std::function<std::string(const std::string&)> make;
  bool wrongDigest;
  // What follows "was not installed: " (after the archive's path when `namesArchive`).
  std::string reason;
  bool namesArchive;
};

const std::vector<Cause>& Causes() {
  static const std::vector<Cause> causes = {
      // Local entries only: the central directory and end record are cut off.
      {"damaged", [](const std::string& zip) { return zip.substr(0, zip.find("PK\x01\x02")); }, false,
       " is damaged: its central directory is missing", true},
      {"encrypted entry", [](const std::string& zip) { return Patched(zip, true, -1); }, false,
       " is encrypted (entry 1 \"ledger\"), and encrypted archives cannot be installed", true},
      {"wrong digest", [](const std::string& zip) { return zip; }, true,
       "the download's MD5 digest is not the one the server announced", false},
      {"empty", [](const std::string&) { return std::string(); }, false, "the downloaded file is empty", false},
      {"unsupported method", [](const std::string& zip) { return Patched(zip, false, 12); }, false,
       " uses compression method 12 (BZip2) for entry 1 \"ledger\", which cannot be unpacked: only stored and deflated "
       "entries can",
       true},
      // An end record alone: nothing to install, on every route.
      {"no entries", [](const std::string&) { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }, false,
       " is empty: it holds nothing to install", true},
  };
  return causes;
}

enum class Route { kAuto, kInstallMode, kElevatedNobody, kElevatedRoot };

class FailureLines : public Catalogue {
 protected:
  fs::path StandIn() const { return dir_.path() / "bin/pkexec"; }
  fs::path Archive() const { return ProgramSettings() / "ledger-1.0.0.1.zip"; }

  // Ledger 1.0.0.0, its folder root's and closed to others, nothing downloaded.
  void LayOld() {
    fs::remove_all(Ledger());
    AddProgram("Ledger", "ledger", "1.0.0.0");
    fs::permissions(Ledger(), fs::perms(0755));
    for (const auto& entry : fs::directory_iterator(ProgramSettings()))
      if (entry.path().extension() == ".zip") fs::remove(entry.path());
  }

  // False when this machine cannot run the elevated routes (the reason in *why).
  bool PrepareElevation(std::string* why) {
    return PrepareElevatedRouteForNobody(dir_.path(), StandIn(), VOSTREL_ELEVATE_STAND_IN, why);
  }

  // The folders readable by all; the settings folder the caller's.
  void OpenTo(uid_t caller) {
    fs::permissions(dir_.path(), fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
      if (entry.is_directory() && !entry.is_symlink() && entry.path() != ProgramSettings())
        fs::permissions(entry.path(), fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(ProgramSettings()))
      if (::lchown(entry.path().c_str(), caller, caller) != 0) ADD_FAILURE();
    if (::chown(ProgramSettings().c_str(), caller, caller) != 0) ADD_FAILURE();
  }

  TindroveRun RunRoute(Route route) {
    const std::map<std::string, std::optional<std::string>> elevated = {
        {"HOME", (dir_.path() / "home").string()},
        {"VOSTREL_ELEVATE", StandIn().string()},
        {"VOSTREL_TEST_MACHINE_ROOT", dir_.path().string()},
        {"PKEXEC_UID", std::nullopt},
        {"VOSTREL_TEST_STOP_AT", std::nullopt}};
    switch (route) {
      case Route::kAuto:
        return Run({"/auto", "/silent"});
      case Route::kInstallMode:
        return Run({"/multirun", "/i", "ledger=ledger-1.0.0.1.zip"});
      case Route::kElevatedNobody: {
        auto env = elevated;
        env["VOSTREL_ADMIN"] = std::nullopt;
        return Run({"--reuid=65534", "--regid=65534", "--clear-groups", VOSTREL_TINDROVE_EXE, "/auto", "/silent"}, "",
                   env, "/usr/bin/setpriv", "nobody-run");
      }
      case Route::kElevatedRoot: {
        // Root acting as an ordinary user: the root-owned folder needs the elevated copy.
        auto env = elevated;
        env["VOSTREL_ADMIN"] = "0";
        return Run({"/auto", "/silent"}, "", env);
      }
    }
    return {};
  }
};

TEST_F(FailureLines, EveryRoutePrintsTheSameOneLinePerRefusedArchive) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  const fs::path good = dir_.path() / "catalogue/good.zip";
  fs::create_directories(good.parent_path());
  ASSERT_TRUE(testzip::Write(good, {{"ledger", ProgramBytes("1.0.0.1")}, {"whatsnew.txt", "1.0.0.1"}}));
  const std::string goodBytes = testsupport::ReadFile(good);

  std::string noElevation;
  const bool canElevate = PrepareElevation(&noElevation);
  std::vector<std::pair<const char*, Route>> routes = {{"auto", Route::kAuto}, {"install mode", Route::kInstallMode}};
  if (canElevate) {
    routes.push_back({"elevated, nobody's caller", Route::kElevatedNobody});
    routes.push_back({"elevated, root's caller", Route::kElevatedRoot});
  } else {
    std::cout << "[  SKIPPED ] the elevated routes: " << noElevation
              << "; the caller's line for the elevated copy's reason stays untested\n";
  }

  const std::regex toolkitLog("^[0-9]{2}:[0-9]{2}:[0-9]{2}: ");
  for (const Cause& cause : Causes()) {
    const fs::path bad = dir_.path() / "catalogue/ledger-1.0.0.1.zip";
    { std::ofstream(bad, std::ios::binary) << cause.make(goodBytes); }
    const std::string announced =
        cause.wrongDigest ? platform::ToUtf8(Md5Hex("not this archive")) : Md5(bad);
    server_.SetArchive("ledger", "", "1.0.0.1", testsupport::Reply::File(bad));
    server_.SetCheckReply(testsupport::Reply::Ok("<update><app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + announced +
                                                 "\">New</app></update>"));
    for (const auto& [routeName, route] : routes) {
      SCOPED_TRACE(std::string(cause.name) + ", " + routeName);
      // An ordinary user downloads into a folder of the user's own.
      const fs::path archive = route == Route::kElevatedNobody
                                   ? dir_.path() / "home/.local/share/Vostrel/Vostrel Updater/ledger-1.0.0.1.zip"
                                   : Archive();
      const std::string expected = "Vostrel Update: the update of ledger to 1.0.0.1 was not installed: " +
                                   (cause.namesArchive ? archive.string() : std::string()) + cause.reason;
      LayOld();
      WriteNames(ProgramSettings());
      if (route == Route::kInstallMode) {
        fs::copy_file(bad, Archive());
        std::ofstream(ProgramSettings() / "recent.xml")
            << "<update><names>" + names_ + "</names><app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + announced +
                   "\"/></update>";
      }
      if (route == Route::kElevatedNobody) OpenTo(AsOrdinaryUser::kUser);
      if (route == Route::kElevatedRoot) OpenTo(0);
      const TindroveRun run = RunRoute(route);
      EXPECT_NE(run.code, 0);
      const auto lines = Lines(run.err);
      EXPECT_EQ(lines.size(), 1u) << run.err;
      EXPECT_EQ(lines.empty() ? std::string() : lines[0], expected);
      for (const auto& line : lines) EXPECT_FALSE(std::regex_search(line, toolkitLog)) << line;
      EXPECT_EQ(InstalledVersion(), "1.000.0.0000");
    }
  }
}

// A data file's reply that gives no length ends only with its connection, so a connection cut
// half-way (TLS closed without close_notify) looks like the end: such a reply is not installed,
// the run says why in one line, and the next run, with a whole reply, installs the whole file.
// Locally as root and through the elevated copy for nobody.
TEST_F(FailureLines, ADataFileThatMayBeCutIsNotInstalled) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  std::string noElevation;
  std::vector<std::pair<const char*, Route>> routes = {{"auto", Route::kAuto}};
  if (PrepareElevation(&noElevation))
    routes.push_back({"elevated, nobody's caller", Route::kElevatedNobody});
  else
    std::cout << "[  SKIPPED ] the elevated route: " << noElevation << "\n";
  server_.SetCheckReply(testsupport::Reply::Ok(
      "<update><data app=\"ledger\"><file file=\"rates\" name=\"Rates\">Rates</file></data></update>"));
  const std::string whole = "<rates date=\"2026-12-18\"><rate cur=\"EUR\" value=\"1.0000\"/><rate cur=\"CHF\"/></rates>";
  ASSERT_EQ(whole.size(), 82u);
  const fs::path installed = Ledger() / "updates/ledgerrates.xml";
  for (const auto& [routeName, route] : routes) {
    for (const auto delivery : {testsupport::Reply::Delivery::CutWithoutLength, testsupport::Reply::Delivery::WithoutLength}) {
      SCOPED_TRACE(std::string(routeName) + (delivery == testsupport::Reply::Delivery::CutWithoutLength
                                                 ? ", cut without close_notify"
                                                 : ", whole but without a length"));
      LayOld();
      WriteNames(ProgramSettings());
      if (route == Route::kElevatedNobody) OpenTo(AsOrdinaryUser::kUser);
      testsupport::Reply reply = testsupport::Reply::Ok(whole);
      reply.delivery = delivery;
      server_.SetDataFile("ledger", "rates", reply);
      const TindroveRun cut = RunRoute(route);
      EXPECT_EQ(cut.code, 1);
      const auto lines = Lines(cut.err);
      EXPECT_EQ(lines.size(), 1u) << cut.err;
      EXPECT_EQ(lines.empty() ? std::string() : lines[0],
                "Vostrel Update: the data file rates of ledger was not installed: the download failed: the server's "
                "reply gave no length and ended with its connection, so it may be cut short (" +
                    std::to_string(delivery == testsupport::Reply::Delivery::CutWithoutLength ? 41 : 82) +
                    " bytes arrived)");
      EXPECT_FALSE(fs::exists(installed));

      server_.SetDataFile("ledger", "rates", testsupport::Reply::Ok(whole));
      const TindroveRun good = RunRoute(route);
      EXPECT_EQ(good.code, 0) << good.err;
      EXPECT_EQ(good.err, "");
      EXPECT_EQ(fs::exists(installed) ? testsupport::ReadFile(installed) : std::string(), whole);
      fs::remove(installed);
    }
  }
}

// The updater's own archive refused: the line says why, and nothing of the toolkit's log.
TEST_F(FailureLines, ARefusedSelfUpdateSaysWhyInOneLine) {
  Install("Vostrel", "tindrove", "1.0.0.0");
  WriteNames(ProgramSettings());
  const fs::path good = dir_.path() / "catalogue/good.zip";
  fs::create_directories(good.parent_path());
  ASSERT_TRUE(testzip::Write(good, {{"tindrove", ProgramBytes("1.1.0.0")}, {"ledger", "x"}}));
  const std::string goodBytes = testsupport::ReadFile(good);
  const fs::path program = dir_.path() / "apps/Vostrel/tindrove";
  const std::string before = testsupport::ReadFile(program);
  for (const Cause& cause : Causes()) {
    SCOPED_TRACE(cause.name);
    const fs::path bad = dir_.path() / "catalogue/tindrove-1.1.0.0.zip";
    { std::ofstream(bad, std::ios::binary) << cause.make(goodBytes); }
    server_.SetArchive("tindrove", "", "1.1.0.0", testsupport::Reply::File(bad));
    const std::string announced =
        cause.wrongDigest ? platform::ToUtf8(Md5Hex("not this archive")) : Md5(bad);
    server_.SetCheckReply(testsupport::Reply::Ok("<update><app app=\"tindrove\" ver=\"1.1.0.0\" md5=\"" + announced +
                                                 "\">New</app></update>"));
    fs::remove(ProgramSettings() / "tindrove-1.1.0.0.zip");
    const TindroveRun run = Run({"/auto", "/silent"});
    EXPECT_EQ(run.code, 1);
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    std::string reason = cause.reason;
    if (cause.namesArchive) reason = (ProgramSettings() / "tindrove-1.1.0.0.zip").string() + reason;
    // The entry named is the archive's first, the updater's program here.
    for (size_t at; (at = reason.find("\"ledger\"")) != std::string::npos;) reason.replace(at, 8, "\"tindrove\"");
    EXPECT_EQ(lines[0], "Vostrel Update: the update of tindrove to 1.1.0.0 was not installed: " + reason);
    EXPECT_EQ(testsupport::ReadFile(program), before);
  }
}

// The toolkit logs what it cannot do (here the single-instance check's lock file in a home that
// does not exist); standard error has only the program's own lines, and install mode says why a
// parameter was not installed.
TEST_F(FailureLines, NoToolkitLogLineReachesStandardError) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  server_.SetCheckReply(testsupport::Reply::Ok("<update/>"));
  std::ofstream(ProgramSettings() / "ledger-1.2.3.zip") << "three numbers only";
  const fs::path home = dir_.path() / "no/such/home";
  const std::string lock = "Vostrel Update: cannot check whether another copy runs: the lock file " + home.string() +
                           "/Vostrel-Update-";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> after;  // the lines after the lock file's
  };
  const Case cases[] = {
      {{"/auto", "/silent"}, 0, {}},
      {{"/i", "ledger=ledger-1.0.0.1.zip"}, 255,
       {"Vostrel Update: the update of ledger to 1.0.0.1 was not installed: its download is missing"}},
      {{"/i", "ledger=ledger-1.2.3.zip"}, 255,
       {"Vostrel Update: ledger-1.2.3.zip was not installed: its name is not that of an update of ledger"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const TindroveRun run = Run(c.args, "", {{"HOME", home.string()}});
    EXPECT_EQ(run.code, c.code) << run.err;
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1 + c.after.size()) << run.err;
    EXPECT_EQ(lines[0].substr(0, lock.size()), lock);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 25), " cannot be made; going on");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.after);
  }
}

}  // namespace
