// Whole runs of the built program with faults around it: concurrent runs, a disk that fills up,
// downloads that fail, and what each leaves in the settings folder.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include <wx/xml/xml.h>

#include "program_fixture.h"
#include "util/xml_document.h"

namespace {

using testsupport::Reply;

// Lines of the text that start with the program's name.
std::vector<std::string> Lines(const std::string& text) {
  // Each line is kept, whatever it starts with, so the tests that count lines also notice stray
  // output. A final newline adds no empty line: "a\nb\n" gives a and b, and an empty text gives no
  // lines.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

class CrashSafety : public Catalogue {
 protected:
  // A run with its own standard streams, so that runs may go side by side.
  TindroveRun RunAlone(const std::vector<std::string>& args, int n) {
    // The process id and n together make the pipe name differ between runs and between test
    // processes, so runs side by side do not meet on one pipe. The run folder below is numbered
    // with n for the same reason, so callers must give each concurrent run its own n.
    const std::map<std::string, std::optional<std::string>> env = {
        {"HOME", dir_.path().string()},   {"DISPLAY", std::nullopt},  {"WAYLAND_DISPLAY", std::nullopt},
        {"no_proxy", std::nullopt},       {"NO_PROXY", std::nullopt},
        {"VOSTREL_STATUS_PIPE", "vostrel-test-" + std::to_string(::getpid()) + "-alone-" + std::to_string(n)}};
    return RunTindrove(args, env, "", dir_.path() / ("run" + std::to_string(n)));
  }
};

// All runs share one settings folder and rewrite the same two files, recent.xml and
// ledger-client.xml. The test passes only if no run reads a half-written file, loses an entry
// another run needs, or adds one twice to recent.xml.
TEST_F(CrashSafety, TwentyConcurrentChecksKeepTheNamesAndEveryEntry) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  fs::create_directories(Ledger() / "config/clients/acme");
  // An entry that only the list holds: a list rewritten from nothing would lose it.
  Write("c/ProgramData/Vostrel/Vostrel Updater/ledger-client.xml",
        "<clients><client client=\"cmn_shared\" ver=\"3.0.0.0\"/></clients>");

  constexpr int kRuns = 20;
  // The vector has its full size before the threads start, and each thread writes only its own
  // element, so no lock is needed. The results are read after every thread has been joined.
  std::vector<TindroveRun> runs(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) threads.emplace_back([&, i] { runs[i] = RunAlone({"/cmd"}, i); });
  for (auto& t : threads) t.join();

  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(runs[i].code, 1) << "run " << i << " must see the offer\n" << runs[i].err;
    EXPECT_EQ(runs[i].err, "") << "run " << i;
  }
  // The names a check sends come from recent.xml, so a run that caught the file missing or cut
  // short would show up here as a request without ledger.
  for (const auto& request : server_.Requests())
    EXPECT_EQ(request.Field("app[0]"), "ledger") << "every check names the application: " << request.body;

  wxXmlDocument recent;
  ASSERT_EQ(util::LoadXmlFile(recent, (ProgramSettings() / "recent.xml").wstring()), util::XmlRead::kOk);
  // A multiset keeps repeats, so an entry merged in twice by two runs fails the comparison. Each
  // child becomes name:app:client with empty text for a missing attribute, which is why the names
  // element reads "names::".
  std::multiset<std::string> elements;
  for (const wxXmlNode* child = recent.GetRoot()->GetChildren(); child; child = child->GetNext())
    elements.insert((child->GetName() + ":" + child->GetAttribute("app", "") + ":" + child->GetAttribute("client", ""))
                        .utf8_string());
  EXPECT_EQ(elements, (std::multiset<std::string>{"names::", "app:ledger:", "client:ledger:reports", "data:ledger:",
                                                  "time::"}));

  wxXmlDocument clients;
  ASSERT_EQ(util::LoadXmlFile(clients, (ProgramSettings() / "ledger-client.xml").wstring()), util::XmlRead::kOk);
  // The module acme can only have come from the folder made above, and cmn_shared only from the
  // old list, so both sources must have been merged.
  std::set<std::string> modules;
  for (const wxXmlNode* child = clients.GetRoot()->GetChildren(); child; child = child->GetNext())
    modules.insert(child->GetAttribute("client", "").utf8_string());
  EXPECT_EQ(modules, (std::set<std::string>{"cmn_shared", "acme"}));
}

// Covers the two ways a deeply nested document gets in, from disk and from the server. Both are
// refused by the limit of 256 levels, and neither may end the process by a signal or block later
// checks.
TEST_F(CrashSafety, DeepRecentFileOrReplyNeitherCrashesNorSticks) {
  Install("Ledger", "ledger", "1.0.0.0");
  std::string deep = "<update>";
  // The elements are never closed, but nesting passes the limit long before the missing end tags
  // could matter. The temporary stream below closes at the end of its statement, so the file is
  // complete before the program runs.
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  fs::create_directories(ProgramSettings());
  std::ofstream(ProgramSettings() / "recent.xml") << deep;

  // A reply as deep is refused and never kept; the check fails as any bad reply does.
  server_.SetCheckReply(Reply::Ok(deep));
  const TindroveRun refused = Run({"/cmd"});
  EXPECT_EQ(refused.signal, 0);
  // With /cmd, code 1 means that an update is offered. A refused reply offers nothing, so the code
  // is 0 and the reason is found on standard error only.
  EXPECT_EQ(refused.code, 0) << refused.err;
  const auto lines = Lines(refused.err);
  ASSERT_EQ(lines.size(), 2u) << refused.err;
  EXPECT_NE(lines[0].find("recent.xml nests elements more than 256 deep"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "Vostrel Update: Bad response from update server: the reply nests elements more than 256 deep "
                      "and was refused");
  EXPECT_EQ(testsupport::ReadFile(ProgramSettings() / "recent.xml"), deep);

  // A good reply replaces the unreadable file, and the run after that reads it.
  Offer();
  // Standard error is left unchecked here because the deep file is still in place when this run
  // starts. The run after it must be silent.
  EXPECT_EQ(Run({"/cmd"}).code, 1);
  wxXmlDocument recent;
  EXPECT_EQ(util::LoadXmlFile(recent, (ProgramSettings() / "recent.xml").wstring()), util::XmlRead::kOk);
  const TindroveRun after = Run({"/cmd"});
  EXPECT_EQ(after.code, 1);
  EXPECT_EQ(after.err, "");
}

// The reply is good and must still be acted on; only saving it fails. The old recent.xml has to
// stay byte for byte, since the next check takes its names from there.
TEST_F(CrashSafety, FullDiskDuringTheCheckLeavesRecentWholeAndSaysSo) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  const std::string before = testsupport::ReadFile(ProgramSettings() / "recent.xml");
  std::string reply = "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names>"
                      "<app app=\"ledger\" ver=\"1.0.0.1\"/>";
  // The entries are 33 to 36 characters long, about 179 KB together, so the saved reply cannot fit
  // in the 64 KB allowed below. The ledger entry comes first and is what the run offers.
  for (int i = 0; i < 5000; ++i) reply += "<app app=\"other" + std::to_string(i) + "\" ver=\"1.0.0.1\"/>";
  server_.SetCheckReply(Reply::Ok(reply + "</update>"));
  const fs::path err = dir_.path() / "limited-stderr";
  // A limit on file size stands in for the full disk: writes past it fail with "File too large".
  // The callback returns only a bool, so the standard error of the run is handed over in a file.
  const auto offered = testsupport::RunWithFileSizeLimit(64 * 1024, [&] {
    const TindroveRun run = Run({"/cmd"});
    std::ofstream(err) << run.err;
    return run.code == 1;
  });
  ASSERT_TRUE(offered.has_value());
  EXPECT_TRUE(*offered) << "the check itself succeeded";
  const std::string after = testsupport::ReadFile(ProgramSettings() / "recent.xml");
  // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the whole contents.
  EXPECT_TRUE(after == before) << "recent.xml has " << after.size() << " bytes instead of the old " << before.size();
  const auto lines = Lines(testsupport::ReadFile(err));
  ASSERT_EQ(lines.size(), 1u) << testsupport::ReadFile(err).substr(0, 2000);
  EXPECT_EQ(lines[0].rfind("Vostrel Update: cannot write ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("recent.xml: File too large"), std::string::npos) << lines[0];
  // A name with .new- in it would be a partly written replacement left behind by the failed save.
  for (const auto& entry : fs::directory_iterator(ProgramSettings()))
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();

  // The next run still knows the names: it asks for ledger, and keeps the reply this time.
  const TindroveRun next = Run({"/cmd"});
  EXPECT_EQ(next.code, 1) << next.err;
  EXPECT_EQ(server_.Requests().back().Field("app[0]"), "ledger");
  // other4999 is the last entry of the reply, so finding it shows that the save got through to the
  // end.
  EXPECT_NE(testsupport::ReadFile(ProgramSettings() / "recent.xml").find("other4999"), std::string::npos);
}

// Each case spoils one part of an update and expects exactly one line, which names the
// application, the module or data file, and the cause. In the first three cases the rest of the
// offer stays good and must add no line of its own.
TEST_F(CrashSafety, AutoSilentSaysWhichDownloadOrInstallFailedAndWhy) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  const fs::path hostile = dir_.path() / "catalogue/hostile.zip";
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::string line;  // the one line on standard error, up to its end or to "..."
  };
  const Case cases[] = {
      {"wrong digest", [&] { server_.SetArchive("ledger", "", "1.0.0.1", Reply::Ok("not the archive")); },
       "Vostrel Update: the update of ledger to 1.0.0.1 was not installed: the download's MD5 digest is not the one "
       "the server announced"},
      {"404", [&] { server_.SetArchive("ledger", "reports", "2.0.0.0", Reply::Status(404, "Not Found")); },
       "Vostrel Update: the update of ledger's module reports to 2.0.0.0 was not installed: the download failed: the "
       "server answered with status 404"},
      {"server error", [&] { server_.SetDataFile("ledger", "rates", Reply::Status(500)); },
       "Vostrel Update: the data file rates of ledger was not installed: the download failed: the server answered "
       "with status 500"},
      {"hostile archive",
       [&] {
         // The digest is taken from the archive just written, so the download passes the digest
         // check and it is the entry's path that gets it refused. This reply replaces the whole
         // offer with the one module.
         ASSERT_TRUE(testzip::Write(hostile, {{"../outside.txt", "x"}}));
         server_.SetArchive("ledger", "reports", "2.0.0.0", Reply::File(hostile));
         server_.SetCheckReply(Reply::Ok(
             "<update><client app=\"ledger\" client=\"reports\" ver=\"2.0.0.0\" md5=\"" + Md5(hostile) +
             "\">Reports</client></update>"));
       },
       "Vostrel Update: the update of ledger's module reports to 2.0.0.0 was not installed: " +
           (ProgramSettings() / "ledger+reports-2.0.0.0.zip").string() +
           " cannot be installed: entry 1 \"../outside.txt\" names a file outside its folder"},
      // An end record alone: unzip calls it empty, and nothing of it is recorded as installed.
      {"empty module archive",
       [&] {
         fs::create_directories(hostile.parent_path());
         // Signature and zeros make 22 bytes, and the stream closes at the end of the statement,
         // so Md5 below reads the finished file. The digest matches here too, which leaves
         // emptiness as the only cause.
         std::ofstream(hostile, std::ios::binary | std::ios::trunc) << std::string("PK\x05\x06", 4) + std::string(18, '\0');
         server_.SetArchive("ledger", "reports", "2.0.0.0", Reply::File(hostile));
         server_.SetCheckReply(Reply::Ok(
             "<update><client app=\"ledger\" client=\"reports\" ver=\"2.0.0.0\" md5=\"" + Md5(hostile) +
             "\">Reports</client></update>"));
       },
       "Vostrel Update: the update of ledger's module reports to 2.0.0.0 was not installed: " +
           (ProgramSettings() / "ledger+reports-2.0.0.0.zip").string() + " is empty: it holds nothing to install"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ledger 1.0.0.0 again, with nothing downloaded or installed yet.
    AddProgram("Ledger", "ledger", "1.0.0.0");
    // Earlier cases install whatever was not spoiled and may leave downloads behind. Removing both
    // gives each case the same start; paths that do not exist are no error for either call.
    for (const char* installed : {"updates", "reports", "whatsnew.txt"}) fs::remove_all(Ledger() / installed);
    for (const char* download : {"ledger-1.0.0.1.zip", "ledger+reports-2.0.0.0.zip", "ledgerrates.xml", "ledger-client.xml"})
      fs::remove(ProgramSettings() / download);
    // The order matters: Offer sets up the full set of good replies, and the fault then overrides
    // some of them. The other way round the fault would be overwritten.
    Offer();
    c.fault();
    const TindroveRun run = Run({"/auto", "/silent"});
    // With /auto and /silent, code 1 means that something was not installed, unlike with /cmd,
    // where it announces an offer.
    EXPECT_EQ(run.code, 1) << run.err;
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // For an expected line without "..." find gives npos, and substr(0, npos) compares both lines
    // in full.
    const size_t dots = c.line.find("...");
    EXPECT_EQ(lines[0].substr(0, dots), c.line.substr(0, dots));
  }
}

// A data file that could be written only in part must count as a failed download. It may reach
// neither the program's updates folder nor stay in the settings folder, and it must not hold up
// the other updates.
TEST_F(CrashSafety, DataFileCutByAFullDiskIsNeitherAcceptedNorInstalled) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  // Larger than the disk allows: the last bytes fail to be written (the old download only noticed
  // when closing, and ignored it).
  constexpr size_t kLimit = 256 * 1024;
  // The two tags add 7 and 8 characters, so the file is 15 bytes over the limit, 262159 against
  // 262144. Nearly all of it can be written, and only the very end fails.
  server_.SetDataFile("ledger", "rates", Reply::Ok("<rates>" + std::string(kLimit, 'r') + "</rates>"));
  const fs::path err = dir_.path() / "limited-stderr";
  const auto failed = testsupport::RunWithFileSizeLimit(kLimit, [&] {
    const TindroveRun run = Run({"/auto", "/silent"});
    std::ofstream(err) << run.err;
    return run.code == 1;
  });
  ASSERT_TRUE(failed.has_value());
  EXPECT_TRUE(*failed) << "the run must fail";
  const auto lines = Lines(testsupport::ReadFile(err));
  ASSERT_EQ(lines.size(), 1u) << testsupport::ReadFile(err);
  EXPECT_EQ(lines[0].rfind("Vostrel Update: the data file rates of ledger was not installed: the download failed: "
                           "cannot write ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("File too large"), std::string::npos) << lines[0];
  EXPECT_FALSE(fs::exists(Ledger() / "updates/ledgerrates.xml"));
  EXPECT_FALSE(fs::exists(ProgramSettings() / "ledgerrates.xml"));
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001") << "the other updates still go in";

  // Offered again, and installed once the disk has room.
  EXPECT_EQ(Run({"/auto", "/silent"}).code, 0);
  // The full size, tags included, shows that this download started afresh and was installed whole.
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "updates/ledgerrates.xml").size(), kLimit + 15);
}

}  // namespace
