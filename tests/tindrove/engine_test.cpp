#include <gtest/gtest.h>

#include <filesystem>

#include <wx/xml/xml.h>

#include "engine_fixture.h"
#include "net/download_agent.h"
#include "engine/status.h"
#include "engine/update_engine.h"
#include "util/progress.h"

namespace {

namespace fs = std::filesystem;

using Engine = MachineTest;

TEST_F(Engine, ReadsModeAndProxyFromConfig) {
  struct Case {
    const char* xml;
    int backend;
    std::wstring proxy;
  };
  const Case cases[] = {
      {"<config><mode>OpenSSL</mode></config>", 1, L""},
      {"<config><mode>schannel</mode></config>", 2, L""},
      {"<config><mode>SCHANNEL</mode></config>", 2, L""},
      {"<config><mode>schannel </mode></config>", 0, L""},
      {"<config><mode/></config>", 0, L""},
      {"<config><mode>gnutls</mode></config>", 0, L""},
      {"<x><mode>openssl</mode><mode>other</mode></x>", 0, L""},  // the last one wins
      {"<config><proxy>http://proxy:3128</proxy><proxy/></config>", 0, L"http://proxy:3128"},
      {"<config><proxy>a</proxy><proxy>b</proxy><mode>openssl</mode></config>", 1, L"b"},
      {"<config><mode>openssl", 0, L""},  // damaged
  };
  for (const auto& c : cases) {
    Write("cwd/case.xml", c.xml);
    const EngineConfig config = ReadEngineConfig((dir_.path() / "cwd/case.xml").wstring());
    EXPECT_EQ(config.tls_backend, c.backend) << c.xml;
    EXPECT_EQ(config.proxy, c.proxy) << c.xml;
  }
  const EngineConfig missing = ReadEngineConfig((dir_.path() / "none.xml").wstring());
  EXPECT_EQ(missing.tls_backend, 0);
  EXPECT_TRUE(missing.proxy.empty());
}

TEST_F(Engine, ConstructionReadsConfigFromTheWorkingDirectory) {
  testsupport::ScopedEnv url("VOSTREL_UPDATE_URL", "https://127.0.0.1:1/update.php");
  WriteConfig("<config><mode>OpenSSL</mode><proxy>http://127.0.0.1:3128</proxy></config>");
  UpdateEngine engine;
  net::DownloadAgentCurl::SetProxy(L"");  // process-wide: later agents of this process go direct
  EXPECT_EQ(engine.tls_backend, 1);
  EXPECT_EQ(engine.proxy, L"http://127.0.0.1:3128");
  EXPECT_EQ(engine.server_url, L"https://127.0.0.1:1/update.php");
  EXPECT_EQ(engine.settings_dir, settings().wstring());
  EXPECT_EQ(engine.last_check.GetTicks(), 0);
  EXPECT_EQ(engine.last_install.GetTicks(), 0);
  EXPECT_TRUE(engine.names.empty());
  EXPECT_TRUE(engine.requests.empty());
}

TEST_F(Engine, ServerAddressDefaultsToTheBuildSetting) {
  testsupport::ScopedEnv url("VOSTREL_UPDATE_URL", nullptr);
  EXPECT_EQ(UpdateServerUrl().rfind(L"https://", 0), 0u);
  EXPECT_EQ(UpdateServerUrl().substr(UpdateServerUrl().size() - 11), L"/update.php");
  testsupport::ScopedEnv empty("VOSTREL_UPDATE_URL", "");
  EXPECT_EQ(UpdateServerUrl().substr(UpdateServerUrl().size() - 11), L"/update.php");
}

TEST_F(Engine, LoadsTimesAndNamesFromRecentFile) {
  Write("settings/recent.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update><app app=\"x\"/>"
        "<time check=\"05 Mar 2024 14:03:09\" install=\"28 Oct 2023 23:59:58\"/>"
        "<names><name short=\"ledger\" full=\"Ledger Pro\" archived=\"0\"/>"
        "<name short=\"old\" full=\"Old App\" archived=\"0x10\"/>"
        "<name short=\"nofull\" full=\"\"/></names></update>");
  UpdateEngine engine;
  EXPECT_EQ(engine.last_check, wxDateTime(5, wxDateTime::Mar, 2024, 14, 3, 9));
  EXPECT_EQ(engine.last_install, wxDateTime(28, wxDateTime::Oct, 2023, 23, 59, 58));
  ApplicationNames expected;
  expected.entries = {{{0, L"ledger"}, L"Ledger Pro"}, {{16, L"old"}, L"Old App"}};
  EXPECT_EQ(engine.names, expected);
  EXPECT_EQ(engine.names.DisplayName(L"ledger"), L"Ledger Pro");
  EXPECT_EQ(engine.names.DisplayName(L"other"), L"other");
  EXPECT_TRUE(engine.names.IsArchived(L"old"));
  EXPECT_FALSE(engine.names.IsArchived(L"ledger"));
  EXPECT_TRUE(fs::exists(settings() / "recent.xml"));
}

TEST_F(Engine, RecentFileWithOnlyTimesOrUnreadableTimes) {
  Write("settings/recent.xml", "<update><time check=\"not a time\" install=\"01 Jan 2020 00:00:01\"/></update>");
  UpdateEngine engine;
  EXPECT_EQ(engine.last_check.GetTicks(), 0);
  EXPECT_EQ(engine.last_install, wxDateTime(1, wxDateTime::Jan, 2020, 0, 0, 1));
  EXPECT_TRUE(engine.names.empty());
}

TEST_F(Engine, KeepsAndReportsADamagedOrTooDeepRecentFile) {
  // A reader never deletes: another run may be about to replace the file, and the next check's
  // reply replaces it anyway.
  std::string tooDeep = "<update>";
  for (int i = 0; i < 200000; ++i) tooDeep += "<a>";
  const struct {
    std::string bytes;
    const char* why;
  } cases[] = {
      {"<update><time check=\"05 Mar 2024 14:03:09\"", "is not readable XML"},
      {"", "is not readable XML"},
      {"plain text", "is not readable XML"},
      {tooDeep, "nests elements more than 256 deep"},
      {"<?xml version=\"1.0\" encoding=\"x-no-such\"?><update/>",
       "declares the encoding \"x-no-such\", which cannot be read, and was refused"},
  };
  for (const auto& c : cases) {
    const std::string& damaged = c.bytes;
    Write("settings/recent.xml", damaged);
    UpdateEngine engine;
    EXPECT_EQ(testsupport::ReadFile(settings() / "recent.xml"), damaged) << damaged.substr(0, 40);
    EXPECT_EQ(engine.last_check.GetTicks(), 0);
    EXPECT_TRUE(engine.names.empty());
    ASSERT_EQ(engine.file_problems.size(), 1u) << damaged.substr(0, 40);
    const std::string problem = platform::ToUtf8(engine.file_problems[0]);
    EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
  }
}

TEST_F(Engine, SelectsRequestsByApplicationAndClient) {
  UpdateEngine engine;
  engine.requests = {new UpdateRequestApp(L"ab", L"", L"1.0.0.0"), new UpdateRequestApp(L"a", L"b", L"1.0.0.0"),
                     new UpdateRequestApp(L"ledger", L"", L"1.0.0.0"), new UpdateRequestApp(L"", L"", L"")};
  for (auto* r : engine.requests) r->status = UpdateRequest::StatusOffered;
  struct Step {
    std::wstring key;
    bool selected;
    std::vector<int> statuses;
  };
  const Step steps[] = {
      {L"ab", false, {3, 3, 2, 2}},  // "ab" and "a" + "b" alike
      {L"nothing", false, {3, 3, 2, 2}},
      {L"ledger", false, {3, 3, 3, 2}},
      {L"", false, {3, 3, 3, 3}},
      {L"ab", true, {2, 2, 3, 3}},
      {L"Ledger", true, {2, 2, 3, 3}},  // exact comparison
  };
  for (const auto& s : steps) {
    engine.SelectRequest(s.key, s.selected);
    std::vector<int> statuses;
    for (auto* r : engine.requests) statuses.push_back(r->status);
    EXPECT_EQ(statuses, s.statuses) << s.key;
  }
}

// Only a request that carries an offer not yet installed can be selected: one the server was not
// asked about or offered nothing newer for still names the installed version, and an installed
// one is done. Every stage after the offer may be selected again.
TEST_F(Engine, SelectsOnlyRequestsThatCarryAnOfferNotYetInstalled) {
  UpdateEngine engine;
  for (int status = UpdateRequest::StatusNew; status <= UpdateRequest::StatusInstalled; ++status) {
    engine.requests.push_back(new UpdateRequestApp(L"ledger", L"", L"1.0.0.0"));
    engine.requests.back()->status = status;
  }
  for (const bool selected : {true, false}) {
    std::vector<int> statuses;
    for (auto* r : engine.requests) statuses.push_back(r->status);
    engine.SelectRequest(L"ledger", selected);
    const int to = selected ? UpdateRequest::StatusOffered : UpdateRequest::StatusNotSelected;
    for (size_t i = 0; i < engine.requests.size(); ++i) {
      const int before = statuses[i];
      const bool selectable = before != UpdateRequest::StatusNew && before != UpdateRequest::StatusNoUpdate &&
                              before != UpdateRequest::StatusInstalled;
      EXPECT_EQ(engine.requests[i]->status, selectable ? to : before) << "status " << before << ", selected " << selected;
    }
  }
}

TEST_F(Engine, ChecksTheDigestOfADownload) {
  UpdateEngine engine;
  Write("settings/ledger-1.0.0.1.zip", "hello");
  struct Case {
    std::wstring ver, md5;
    bool ok;
  };
  const Case cases[] = {
      {L"1.0.0.1", L"5d41402abc4b2a76b9719d911017c592", true},
      {L"1.0.0.1", L"5D41402ABC4B2A76B9719D911017C592", true},
      {L"1.0.0.1", L"5d41402abc4b2a76b9719d911017c593", false},
      {L"1.0.0.1", L"5d41402abc4b2a76b9719d911017c59", false},
      {L"1.0.0.2", L"5d41402abc4b2a76b9719d911017c592", false},  // no such file
  };
  for (const auto& c : cases) {
    UpdateRequestApp request(L"ledger", L"", c.ver);
    request.md5 = c.md5;
    EXPECT_EQ(engine.CheckDownloadDigest(request), c.ok) << c.md5;
  }
}

class RecordingProgress : public util::Progress {
 public:
  RecordingProgress() : util::Progress(101) {}
  void Update(const std::wstring& text) override { shown.push_back({text, position}); }
  std::vector<std::pair<std::wstring, int>> shown;
};

TEST(DownloadProgress, CallbackReportsThePercentAndGoesOn) {
  RecordingProgress progress;
  SetProgressWindow(&progress);
  ResetStatusTargets();
  const int results[] = {DownloadProgressCallback(nullptr, 200, 50, 0, 0), DownloadProgressCallback(nullptr, 0, 10, 0, 0),
                         DownloadProgressCallback(nullptr, 1000, 999, 5, 5)};
  SetProgressWindow(nullptr);
  ResetStatusTargets();
  EXPECT_EQ(std::vector<int>(std::begin(results), std::end(results)), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(progress.shown, (std::vector<std::pair<std::wstring, int>>{{L"", 25}, {L"", 0}, {L"", 99}}));
}

TEST(DownloadProgress, PercentOfTheDownload) {
  struct Case {
    double total, done;
    int percent;
  };
  const Case cases[] = {{200, 50, 25}, {3, 1, 33}, {3, 2, 66}, {200, 200, 100}, {0, 50, 0}, {0, 0, 0}, {100, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(DownloadPercent(c.total, c.done), c.percent) << c.total << " " << c.done;
}

}  // namespace
