// The built program, run as a process against the local update server in a machine of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <wx/defs.h>  // before snglinst.h, which tests a setting first
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "program_fixture.h"

namespace {

std::string Le32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  return out;
}

TEST_F(TindroveProgram, DataModeSendsThePayloadOfTheNamedApplicationAndWritesTheReply) {
  Install("Ledger", "ledger", "1.0.0.0");
  Install("XLedger", "xledger", "2.0.0.0");
  WriteNames(ProgramSettings());
  const std::string reply("answer\0\xff bytes", 14);
  server_.SetDataReply(testsupport::Reply::Ok(reply));
  struct Case {
    std::string option;
    std::string input;
    int code;
    std::string body;  // empty: nothing may reach the server
  };
  const Case cases[] = {
      {"ledger|1Rates", Le32(5) + "hello", 0, "action=data&app=ledger&module=Rates&data=aGVsbG8%3D"},
      // the name before the bar decides, not a name the text merely contains
      {"xledger|2Tax", Le32(3) + "a&b", 0, "action=data&app=xledger&module=Tax&data=a%26b"},
      {"nobody|Rates", "x", 1, ""},
      {"ledger", "x", 1, ""},
  };
  for (const auto& c : cases) {
    const size_t before = server_.Requests().size();
    const TindroveRun run = Run({"--data=" + c.option}, c.input);
    EXPECT_EQ(run.code, c.code) << c.option << "\n" << run.err;
    const auto requests = server_.Requests();
    if (c.body.empty()) {
      EXPECT_EQ(requests.size(), before) << c.option;
      EXPECT_EQ(run.out, "") << c.option;
    } else {
      ASSERT_EQ(requests.size(), before + 1) << c.option;
      EXPECT_EQ(requests.back().body, c.body);
      EXPECT_EQ(run.out, reply);
    }
  }
}

// The reply is the asking program's, byte for byte: an encoding nothing here can read and any
// depth reach it, with nothing on standard error.
TEST_F(TindroveProgram, DataModeWritesAnyReplyWhole) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  std::string deep = "<rates>";
  for (int i = 0; i < 300000; ++i) deep += "<r>";
  const std::string replies[] = {"<?xml version=\"1.0\" encoding=\"x-no-such\"?><rates><r>1</r></rates>", deep};
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.substr(0, 60));
    server_.SetDataReply(testsupport::Reply::Ok(reply));
    const TindroveRun run = Run({"--data=ledger|Rates"}, "payload");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, reply);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(TindroveProgram, DataModeFailsWhenTheServerIsUnreachable) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  server_.Stop();
  const TindroveRun run = Run({"--data=ledger|Rates"}, "payload");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
}

TEST_F(TindroveProgram, SecondInstanceEndsAtOnceUnlessTheModeSkipsTheCheck) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  server_.SetDataReply(testsupport::Reply::Ok("ok"));
  // The first instance: the same name, in the home folder the program is given.
  wxSingleInstanceChecker first;
  ASSERT_TRUE(first.Create("Vostrel-Update-" + wxGetUserId(), dir_.path().string()));
  struct Case {
    std::vector<std::string> args;
    bool ends;
  };
  const Case cases[] = {
      {{"/auto", "/silent"}, true},
      {{"-cmd", "/i"}, true},  // with install the check is made
      {{"--data=ledger|Rates"}, false},
      {{"/multirun", "/i", "--data=ledger|Rates"}, false},
  };
  for (const auto& c : cases) {
    const size_t before = server_.Requests().size();
    const TindroveRun run = Run(c.args, "x");
    if (c.ends) {
      EXPECT_EQ(run.code, 255) << c.args[0] << "\n" << run.err;
      EXPECT_EQ(server_.Requests().size(), before) << c.args[0];
    } else {
      EXPECT_NE(run.code, 255) << c.args[0] << "\n" << run.err;
    }
  }
  // Data mode got through and asked the server.
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(TindroveProgram, EarlierSettingsFolderTakesThePlaceOfAnEmptyNewOne) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(EarlierSettings());
  std::ofstream(EarlierSettings() / "ledger-0.9.0.0.zip") << "old download";
  fs::create_directories(ProgramSettings());  // empty: gives way
  server_.SetDataReply(testsupport::Reply::Ok("ok"));

  const TindroveRun run = Run({"--data=ledger|Rates"}, "x");
  EXPECT_EQ(run.code, 0) << run.err;  // the names came along with the folder
  EXPECT_FALSE(fs::exists(EarlierSettings()));
  EXPECT_EQ(testsupport::ReadFile(ProgramSettings() / "ledger-0.9.0.0.zip"), "old download");
}

TEST_F(TindroveProgram, EarlierSettingsFolderStaysWhenTheNewOneHoldsFiles) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(EarlierSettings());
  fs::create_directories(ProgramSettings());
  std::ofstream(ProgramSettings() / "keep") << "mine";

  const TindroveRun run = Run({"--data=ledger|Rates"}, "x");
  EXPECT_EQ(run.code, 1);  // no names in the new folder: no application found
  EXPECT_TRUE(fs::exists(EarlierSettings() / "recent.xml"));
  EXPECT_EQ(testsupport::ReadFile(ProgramSettings() / "keep"), "mine");
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(TindroveProgram, InstallWithUnusablePairsFailsByTheirCountAndInstallsNothing) {
  const std::string folder = AddProgram("Ledger", "ledger", "1.0.0.0");
  AddKey(kCurrent, "Ledger", folder);
  names_ = "<name short=\"ledger\" full=\"Vostrel Ledger\"/>";
  WriteNames(ProgramSettings());
  for (const char* file : {"ledger-2.0.0.0.zip", "ledger-1.2.3.zip", "my-app-1.2.3.4.zip", "../ledgerrates.xml"})
    std::ofstream(ProgramSettings() / file) << "PK not unpacked";
  // The check recorded the archive that exists, so only the missing one fails.
  std::ofstream(ProgramSettings() / "recent.xml")
      << "<update><names>" + names_ + "</names><app app=\"ledger\" ver=\"2.0.0.0\" md5=\"" +
             platform::ToUtf8(Md5Hex("PK not unpacked")) + "\"/></update>";
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{"/i", "ledger=ledger-1.2.3.zip"}, 255},                                // three dots
      {{"/i", "ledger=ledger-1.2.3.zip", "my-app=my-app-1.2.3.4.zip"}, 254},   // and a hyphen in the name
      {{"/i", "ledger=ledger-2.0.0.0.zip", "ledger=ledger-3.0.0.0.zip"}, 255}, // the second is missing
      {{"-i", "ledger=../ledgerrates.xml"}, 255},                              // outside the settings folder
  };
  for (const auto& c : cases) {
    const TindroveRun run = Run(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.back() << "\n" << run.err;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"ledger"});
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(TindroveProgram, CommandLineAnswersHelpMistakesAndRunsWithoutWindows) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;  // must appear on standard output; empty: nothing may
    std::string err;  // must appear on standard error; empty: nothing may
  };
  const Case cases[] = {
      {{"-h"}, 0, "Used in conjunction with auto.  Suppresses progress dialog.", ""},
      {{"--help"}, 0, "Usage: ", ""},
      {{"/h"}, 0, "Usage: ", ""},
      {{"/auto", "/h"}, 0, "Usage: ", ""},
      {{"/nosuch"}, 255, "", "Unknown option 'nosuch'"},
      {{"--data"}, 255, "", "Usage: "},
      {{}, 255, "", "the main window needs a display"},
      {{"/multirun"}, 255, "", "the main window needs a display"},
      {{"/auto"}, 255, "", "the progress dialog needs a display"},
      {{"-auto", "-cmd"}, 255, "", "the progress dialog needs a display"},
  };
  for (const auto& c : cases) {
    const std::string name = c.args.empty() ? "(none)" : c.args.front();
    const TindroveRun run = Run(c.args);
    EXPECT_EQ(run.code, c.code) << name << "\n" << run.err;
    for (const auto& [stream, text] : {std::pair(run.out, c.out), std::pair(run.err, c.err)}) {
      if (text.empty())
        EXPECT_EQ(stream, "") << name;
      else
        EXPECT_NE(stream.find(text), std::string::npos) << name << ": " << stream;
    }
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(TindroveProgram, CommandLineModesLoadNoWindowingLibraries) {
  // The dynamic loader lists what the program loads, without running it.
  const TindroveRun run = Run({"/cmd"}, "", {{"LD_TRACE_LOADED_OBJECTS", "1"}});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("libwx_baseu"), std::string::npos) << run.out;
  for (const char* library : {"libwx_gtk", "libgtk", "libgdk", "libcairo", "libpango"})
    EXPECT_EQ(run.out.find(library), std::string::npos) << library << " is loaded:\n" << run.out;
}

TEST_F(TindroveProgram, WithoutItsWindowModuleOnlyTheCommandLineModesRun) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  server_.SetCheckReply(testsupport::Reply::Ok("<update><app app=\"ledger\" ver=\"1.0.0.1\"/></update>"));
  // A copy of the program in a folder of its own, without the module beside it.
  const fs::path copy = dir_.path() / "alone/tindrove";
  fs::create_directories(copy.parent_path());
  fs::copy_file(VOSTREL_TINDROVE_EXE, copy);

  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/auto"}}) {
    const TindroveRun run = Run(args, "", {{"DISPLAY", ":97"}}, copy.string());
    EXPECT_EQ(run.code, 255);
    EXPECT_NE(run.err.find("need the module libtindrove_gui.so, which cannot be loaded"), std::string::npos)
        << run.err;
  }
  EXPECT_TRUE(server_.Requests().empty());

  const TindroveRun cmd = Run({"/cmd"}, "", {{"DISPLAY", ":97"}}, copy.string());
  EXPECT_EQ(cmd.code, 1) << cmd.err;
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(Catalogue, CmdTellsWhetherUpdatesAreOffered) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  testsupport::UpdateServer foreign({.tls = true, .foreignCertificate = true});
  foreign.SetCheckReply(testsupport::Reply::Ok("<update><app app=\"ledger\" ver=\"9.0.0.0\"/></update>"));
  struct Case {
    const char* name;
    std::optional<std::string> reply;  // none: the server fails the request
    std::string url;
    int code;
    std::string error;  // the line on standard error; empty: nothing may be written there
  };
  const std::string problem = "Vostrel Update: Problem checking for updates! ";
  const Case cases[] = {
      {"offered", "<update><app app=\"ledger\" ver=\"1.0.0.1\"/></update>", server_.Url(), 1, ""},
      {"not newer", "<update><app app=\"ledger\" ver=\"1.0.0.0\"/></update>", server_.Url(), 0, ""},
      {"server error", std::nullopt, server_.Url(), 0, problem},
      {"empty reply", "", server_.Url(), 0, "Vostrel Update: Bad response from update server\n"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><update><app app=\"ledger\" ver=\"1.0.0.1\"/></update>",
       server_.Url(), 0,
       "Vostrel Update: Bad response from update server: the reply declares the encoding \"x-no-such\", which cannot be "
       "read, and was refused\n"},
      {"bad certificate", std::nullopt, foreign.Url(), 0, problem},
      {"unreachable", std::nullopt, "https://127.0.0.1:1/update.php", 0, problem},
  };
  for (const auto& c : cases) {
    server_.SetFailure(c.reply ? std::nullopt : std::optional(testsupport::Reply::Status(500)));
    if (c.reply) server_.SetCheckReply(testsupport::Reply::Ok(*c.reply));
    const TindroveRun run = Run({"/cmd"}, "", {{"VOSTREL_UPDATE_URL", c.url}});
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.name;
    // One line that says why, whatever the reason held in lines of its own.
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << c.name << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.error.empty() ? 0 : 1) << c.name << ": " << run.err;
  }
  EXPECT_TRUE(foreign.Requests().empty()) << "no request may pass an untrusted certificate";
  // Checking only: nothing was downloaded.
  for (const auto& action : Actions()) EXPECT_EQ(action, "check");
}

// A check that fails says why in one line on standard error, on each route that checks without a
// window (`/cmd` and `/auto /silent`), whatever failed: the server's status, a redirection to another
// host (not followed), a server that is not there, a reply that is not an update list. The exit
// code is that of a check without updates, and nothing is fetched.
TEST_F(Catalogue, AFailedCheckSaysWhyOnEveryRoute) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  std::string goneUrl, gonePort;
  {
    testsupport::UpdateServer gone;
    goneUrl = gone.Url();
    gonePort = std::to_string(gone.Port());
  }
  const std::string problem = "Vostrel Update: Problem checking for updates! ";
  const struct {
    const char* what;
    std::optional<testsupport::Reply> failure;
    std::string url;   // another server's, when not empty
    std::string line;  // the line on standard error, or its start with `prefix`
    bool prefix;
  } failures[] = {
      {"500", testsupport::Reply::Status(500, "<update/>"), "", problem + "the server answered with status 500", false},
      {"404", testsupport::Reply::Status(404), "", problem + "the server answered with status 404", false},
      {"307 to another host", testsupport::Reply::Redirect("https://elsewhere.invalid/update.php", 307), "",
       problem + "the server answered with status 307, a redirection to https://elsewhere.invalid/update.php, which "
                 "is not followed",
       false},
      {"refused", std::nullopt, goneUrl, problem + "Failed to connect to 127.0.0.1 port " + gonePort + " ", true},
      {"not XML", testsupport::Reply::Ok("<html><body>Service Unavailable"), "",
       "Vostrel Update: Bad response from update server: the reply is not readable XML", false},
      {"not an update list", testsupport::Reply::Ok("<html><body>Maintenance</body></html>"), "",
       "Vostrel Update: Bad response from update server: the reply is a \"html\" document, not an update list", false},
  };
  const std::pair<const char*, std::vector<std::string>> routes[] = {{"/cmd", {"/cmd"}},
                                                                     {"/auto /silent", {"/auto", "/silent"}}};
  for (const auto& failure : failures) {
    for (const auto& [routeName, args] : routes) {
      SCOPED_TRACE(std::string(failure.what) + ", " + routeName);
      server_.SetFailure(failure.failure);
      const size_t before = server_.Requests().size();
      std::map<std::string, std::optional<std::string>> env;
      if (!failure.url.empty()) env["VOSTREL_UPDATE_URL"] = failure.url;
      const TindroveRun run = Run(args, "", env);
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(run.out, "");
      ASSERT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      const std::string line = run.err.substr(0, run.err.size() - 1);
      if (failure.prefix) {
        EXPECT_EQ(line.rfind(failure.line, 0), 0u) << line;
        EXPECT_GT(line.size(), failure.line.size()) << line;
      } else {
        EXPECT_EQ(line, failure.line);
      }
      const auto requests = server_.Requests();
      for (size_t i = before; i < requests.size(); ++i) EXPECT_EQ(requests[i].Field("action"), "check");
      EXPECT_EQ(InstalledVersion(), "1.000.0.0000");
    }
  }
}

TEST_F(Catalogue, CmdOnAFreshMachineAsksAgainOnceTheNamesArrive) {
  Install("Ledger", "ledger", "1.0.0.0");  // no names known yet
  Offer();
  const TindroveRun run = Run({"-cmd"});
  EXPECT_EQ(run.code, 1) << run.err;
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(server_.Requests()[0].body, "action=check");
  EXPECT_EQ(server_.Requests()[1].Field("app[0]"), "ledger");
}

TEST_F(Catalogue, AutoSilentInstallsApplicationModuleAndDataFile) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  const TindroveRun run = Run({"/auto", "/silent"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "whatsnew.txt"), "1.0.0.1");
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "reports/summary.txt"), "summary");
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "updates/ledgerrates.xml"), "<rates/>");
  EXPECT_NE(testsupport::ReadFile(ProgramSettings() / "ledger-client.xml").find("2.0.0.0"), std::string::npos);
}

TEST_F(Catalogue, AutoSilentOnAFreshMachineInstallsInOneRun) {
  Install("Ledger", "ledger", "1.0.0.0");  // the first reply brings the names
  Offer();
  const TindroveRun run = Run({"/auto", "/silent"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
}

// The archive's program reports an older version than the offer (or none): installed all the
// same, but every later run gets the same offer, so each run says so once on standard error.
TEST_F(Catalogue, AutoSilentSaysWhenTheInstalledProgramReportsAnotherVersion) {
  struct Case {
    const char* what;
    std::string program;
    std::string said;
  };
  const Case cases[] = {
      {"older", ProgramBytes("1.0.0.1"), "version 1.0.0.1"},
      {"none", ProgramBytes(""), "no version"},
  };
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  const fs::path app = dir_.path() / "catalogue/ledger-1.0.0.2.zip";
  fs::create_directories(app.parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(app);
    fs::remove(ProgramSettings() / "ledger-1.0.0.2.zip");
    ASSERT_TRUE(testzip::Write(app, {{"ledger", c.program}}));
    server_.SetArchive("ledger", "", "1.0.0.2", testsupport::Reply::File(app));
    server_.SetCheckReply(testsupport::Reply::Ok("<update><app app=\"ledger\" ver=\"1.0.0.2\" md5=\"" + Md5(app) +
                                                 "\">New</app></update>"));
    const std::string line = "Vostrel Update: Vostrel Ledger was installed, but its program reports " + c.said +
                             ", not the offered 1.0.0.2\n";
    // The second run is offered the same again and installs it from the kept archive.
    for (int run = 0; run < 2; ++run) {
      AddProgram("Ledger", "ledger", "1.0.0.0");
      const TindroveRun result = Run({"/auto", "/silent"});
      EXPECT_EQ(result.code, 0) << result.err;
      EXPECT_EQ(result.err, line) << "run " << run;
      EXPECT_EQ(testsupport::ReadFile(Ledger() / "ledger"), c.program);
    }
  }
}

TEST_F(Catalogue, AutoSilentReportsADamagedDownload) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  server_.SetArchive("ledger", "", "1.0.0.1", testsupport::Reply::Ok("not the archive"));
  const TindroveRun run = Run({"/auto", "/silent"});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0000");
}

TEST_F(Catalogue, AutoSilentExitsZeroWhenTheCheckFails) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  server_.SetFailure(testsupport::Reply::Status(503));
  const TindroveRun run = Run({"/auto", "/silent"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err.rfind("Vostrel Update: Problem checking for updates! ", 0), 0u) << run.err;
  EXPECT_EQ(Actions(), std::vector<std::string>{"check"});
}

TEST_F(Catalogue, InstallModeInstallsNamedArchivesFromTheSettingsFolder) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  ASSERT_TRUE(testzip::Write(ProgramSettings() / "ledger-1.0.0.1.zip", {{"ledger", ProgramBytes("1.0.0.1")}}));
  ASSERT_TRUE(testzip::Write(ProgramSettings() / "ledger+cmn_tax-1.0.0.7.zip", {{"cmn_tax/tax.txt", "tax"}}));
  RecordChecked({{"ledger", "", "1.0.0.1", "ledger-1.0.0.1.zip"}, {"ledger", "cmn_tax", "1.0.0.7", "ledger+cmn_tax-1.0.0.7.zip"}});
  const TindroveRun run = Run({"/i", "ledger=Ledger-1.0.0.1.zip", "ledger=ledger+cmn_tax-1.0.0.7.zip", "ledger=a.zip"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "cmn_tax/tax.txt"), "tax");
  EXPECT_TRUE(server_.Requests().empty());

  // Only the dropped parameter: nothing to install, nothing failed.
  EXPECT_EQ(Run({"/i", "ledger=a.zip"}).code, 0);
}

TEST_F(Catalogue, InstallModeFindsArchivesStoredInAnyCase) {
  struct Case {
    std::string stored;     // the archive's name in the settings folder
    std::string parameter;  // as the user types it; the program lower-cases it
    std::string version;    // installed afterwards
  };
  const Case cases[] = {
      {"Ledger-3.2.1.41.zip", "Ledger=Ledger-3.2.1.41.zip", "3.002.1.0041"},
      {"LEDGER-3.2.1.42.ZIP", "ledger=ledger-3.2.1.42.zip", "3.002.1.0042"},
      {"ledger-3.2.1.43.zip", "Ledger=LEDGER-3.2.1.43.zip", "3.002.1.0043"},
  };
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  for (const auto& c : cases) {
    const std::string version = c.stored.substr(7, c.stored.size() - 11);
    ASSERT_TRUE(testzip::Write(ProgramSettings() / c.stored, {{"ledger", ProgramBytes(version)}}));
    RecordChecked({{"ledger", "", version, c.stored}});
    const TindroveRun run = Run({"/multirun", "/i", c.parameter});
    EXPECT_EQ(run.code, 0) << c.stored << "\n" << run.err;
    EXPECT_EQ(InstalledVersion(), c.version) << c.stored;
  }
}

TEST_F(Catalogue, AutoSilentAsRootInstallsFromTheWorkingFolderWhenNoSettingsFolderCanBeMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "the check of where an install comes from applies to root";
  Install("Ledger", "ledger", "1.0.0.0");  // the names arrive with the first reply
  Offer();
  // A plain file where the maker's folder should be: the settings folder cannot be created.
  fs::create_directories(dir_.path() / "c/ProgramData");
  std::ofstream(dir_.path() / "c/ProgramData/Vostrel") << "in the way";
  const TindroveRun run = Run({"/auto", "/silent"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "reports/summary.txt"), "summary");
  // The working folder held the downloads.
  EXPECT_TRUE(fs::exists(fs::current_path() / "ledger-1.0.0.1.zip"));
}

TEST_F(Catalogue, AutoSilentHandsProtectedInstallsToTheRealElevatedCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to stand for the user who asks for elevation";
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  // An install folder only an administrator may write: with VOSTREL_ADMIN=0 a root process writes
  // only through the "other" bit.
  fs::permissions(Ledger(), fs::perms(0755));
  // The launcher records what it was asked to start, then starts it as an administrator would;
  // the machine root is given back by the launcher, never passed through from the caller.
  const fs::path record = dir_.path() / "elevated-args";
  const auto launcher = dir_.Write("launcher.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() +
                                                      "'\nVOSTREL_ROOT='" + dir_.path().string() +
                                                      "' VOSTREL_ADMIN=1 PKEXEC_UID=0 exec \"$@\"\n");
  fs::permissions(launcher, fs::perms(0755));
  const TindroveRun run = Run({"/auto", "/silent"}, "", {{"VOSTREL_ADMIN", "0"}, {"VOSTREL_ELEVATE", launcher.string()}});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(testsupport::ReadFile(record),
            std::string(VOSTREL_TINDROVE_EXE) + "\n/multirun\n/i\n--downloads=" + ProgramSettings().string() +
                "\nledger=ledger-1.0.0.1.zip\nledger=ledger+reports-2.0.0.0.zip\nledger=ledgerrates.xml\n");
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "reports/summary.txt"), "summary");
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "updates/ledgerrates.xml"), "<rates/>");
}

}  // namespace
