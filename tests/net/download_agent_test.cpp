#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/crypto.h"
#include "net/download_agent.h"
#include "platform/platform.h"
#include "servers/update_server.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Reply;
using testsupport::UpdateServer;

std::wstring W(const std::string& s) { return platform::FromUtf8(s); }

// Keeps the host's proxy settings out of the way and works in a folder of its own.
class NoProxyEnvironment {
 public:
  NoProxyEnvironment() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
      vars_.push_back(std::make_unique<testsupport::ScopedEnv>(name, nullptr));
  }

 private:
  std::vector<std::unique_ptr<testsupport::ScopedEnv>> vars_;
};

class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() { fs::current_path(old_); }

 private:
  fs::path old_;
};

class AgentTest : public ::testing::Test {
 protected:
  explicit AgentTest(int tls = 1) : cwd_(dir_.path()) {
    net::GlobalInit(L"Vostrel Update", L"1.0.0.1 (Linux 6.1)", tls);
  }
  ~AgentTest() override {
    net::DownloadAgentCurl::SetProxy(L"");
    net::GlobalCleanup();
  }
  void TrustTestCa() { server_.WriteCaBundle(dir_.path() / "ca-bundle.crt"); }

  NoProxyEnvironment env_;
  testsupport::TempDir dir_;
  ScopedCwd cwd_;
  UpdateServer server_;
};

class CurlAgent : public AgentTest {
 protected:
  CurlAgent() { TrustTestCa(); }
};

TEST_F(CurlAgent, RawBodyPostReachesTheServerExactly) {
  server_.SetCheckReply(Reply::Ok("<update/>"));
  const std::wstring body = L"action=check&app[0]=ledger&ver[0]=1.0.0.1&client[0][]=m/2.0.0.0&app[1]=b\u00e9";
  const struct {
    std::wstring agent;
    std::string expected;
  } cases[] = {{L"", "Vostrel Update/1.0.0.1 (Linux 6.1)"}, {L"Own Agent/2", "Own Agent/2"}};
  for (const auto& c : cases) {
    net::DownloadAgentCurl agent(server_.WideUrl(), c.agent);
    agent.SetPostBody(body);
    ASSERT_TRUE(agent.Perform()) << platform::ToUtf8(agent.GetErrorText());
    EXPECT_EQ(agent.GetResponseCode(), 200);
    EXPECT_EQ(agent.GetData(), "<update/>");
    EXPECT_EQ(agent.GetSize(), 9u);
    EXPECT_EQ(agent.GetErrorText(), L"");
    const auto request = server_.Requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/update.php");
    EXPECT_EQ(request.body, platform::ToUtf8(body));
    EXPECT_EQ(request.Header("User-Agent"), c.expected);
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  }
}

TEST_F(CurlAgent, FirstPostValueIsTheBodyAndTheRestIsIgnored) {
  server_.SetRoute("/form", Reply::Ok("ok"));
  net::DownloadAgentCurl agent(W(server_.BaseUrl() + "/form"));
  agent.AddParam("a", std::string("x\0y", 3), net::ParamKind::Post);
  agent.AddParam("b", "ignored", net::ParamKind::Post);
  ASSERT_TRUE(agent.Perform());
  EXPECT_EQ(server_.Requests().back().body, std::string("x\0y", 3));
}

TEST_F(CurlAgent, EmptyFirstPostValueSendsEveryPostParameterAsAPart) {
  server_.SetRoute("/form", Reply::Ok("ok"));
  net::DownloadAgentCurl agent(W(server_.BaseUrl() + "/form"));
  agent.AddParam("first", "", net::ParamKind::Post);
  agent.AddParam("app", "ledger", net::ParamKind::Post);
  agent.AddParam("q", "skip me", net::ParamKind::Query);
  agent.AddParam("note", "caf\xc3\xa9 & more", net::ParamKind::Post);
  ASSERT_TRUE(agent.Perform()) << platform::ToUtf8(agent.GetErrorText());
  const auto request = server_.Requests().back();
  EXPECT_EQ(request.method, "POST");
  const std::string type = request.Header("Content-Type");
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
  const std::string boundary = "--" + type.substr(type.find('=') + 1);
  auto part = [](const std::string& name, const std::string& value) {
    return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  };
  const std::string expected = boundary + "\r\n" + part("first", "") + boundary + "\r\n" + part("app", "ledger") +
                               boundary + "\r\n" + part("note", "caf\xc3\xa9 & more") + boundary + "--\r\n";
  EXPECT_EQ(request.body, expected);
}

TEST_F(CurlAgent, BodyGoesToTheOutputFileOrToMemory) {
  std::string archive(300 * 1024, '\0');
  for (size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<char>(i % 251);
  server_.SetArchive("ledger", "", "3.2.1.40", Reply::File(dir_.Write("src/a.zip", archive)));

  const fs::path target = dir_.path() / "ledger-3.2.1.40.zip";
  dir_.Write("ledger-3.2.1.40.zip", "old longer content that must be replaced entirely");
  net::DownloadAgentCurl toFile(server_.WideUrl());
  toFile.SetPostBody(L"app=ledger&ver=3.2.1.40&action=dl");
  toFile.SetOutputFile(target.wstring());
  ASSERT_TRUE(toFile.Perform()) << platform::ToUtf8(toFile.GetErrorText());
  EXPECT_EQ(testsupport::ReadFile(target), archive);
  EXPECT_EQ(toFile.GetSize(), 0u);

  net::DownloadAgentCurl toMemory(server_.WideUrl());
  toMemory.SetPostBody(L"app=ledger&ver=3.2.1.40&action=dl");
  ASSERT_TRUE(toMemory.Perform());
  EXPECT_EQ(toMemory.GetData(), archive);
  EXPECT_EQ(toMemory.GetData().c_str()[toMemory.GetSize()], '\0');
}

// How each reply ends: by its length or its last chunk (whole), or only by its connection's end,
// which a cut connection looks like too (libcurl takes a TLS close without close_notify as the
// end). A file is written only from a reply known whole, and an older file stays as it was;
// the body in memory is kept and marked. Sizes around the server's 1 KiB chunks and the agent's
// buffers, over TLS and plain HTTP.
TEST(ReplyEnd, AFileIsWrittenOnlyFromAReplyKnownWhole) {
  NoProxyEnvironment env;
  testsupport::TempDir dir;
  ScopedCwd cwd(dir.path());
  net::GlobalInit(L"Vostrel Update", L"1.0.0.1 (Linux 6.1)", 1);
  struct Case {
    const char* what;
    Reply::Delivery delivery;
    bool whole;
  };
  const Case cases[] = {
      {"with its length", Reply::Delivery::Whole, true},
      {"in chunks", Reply::Delivery::Chunked, true},
      {"without a length, closed with close_notify", Reply::Delivery::WithoutLength, false},
      {"without a length, cut without close_notify", Reply::Delivery::CutWithoutLength, false},
  };
  for (const bool tls : {true, false}) {
    UpdateServer server(UpdateServer::Options{tls});
    server.WriteCaBundle(dir.path() / "ca-bundle.crt");
    for (const size_t size : {size_t{82}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{16384}, size_t{70001}}) {
      std::string body(size, '\0');
      for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (tls ? " over TLS, " : " over HTTP, ") + std::to_string(size) + " bytes");
        Reply reply = Reply::Ok(body);
        reply.delivery = c.delivery;
        server.SetDataFile("ledger", "rates", reply);
        const fs::path target = dir.path() / "ledgerrates.xml";
        dir.Write("ledgerrates.xml", "<old/>");
        net::DownloadAgentCurl toFile(server.WideUrl());
        toFile.SetPostBody(L"app=ledger&file=rates&action=lu");
        toFile.SetOutputFile(target.wstring());
        const bool performed = toFile.Perform();
        EXPECT_EQ(performed, c.whole) << platform::ToUtf8(toFile.GetErrorText());
        EXPECT_EQ(toFile.BodyMayBeCut(), !c.whole);
        EXPECT_EQ(testsupport::ReadFile(target), c.whole ? body : std::string("<old/>"));
        if (!c.whole)
          EXPECT_NE(platform::ToUtf8(toFile.GetErrorText()).find("gave no length and ended with its connection, so "
                                                                 "it may be cut short"),
                    std::string::npos)
              << platform::ToUtf8(toFile.GetErrorText());
        // Nothing half-written is left beside it.
        for (const auto& entry : fs::directory_iterator(dir.path()))
          EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();

        net::DownloadAgentCurl toMemory(server.WideUrl());
        toMemory.SetPostBody(L"app=ledger&file=rates&action=lu");
        EXPECT_TRUE(toMemory.Perform()) << platform::ToUtf8(toMemory.GetErrorText());
        EXPECT_EQ(toMemory.BodyMayBeCut(), !c.whole);
        EXPECT_EQ(toMemory.GetData(), c.delivery == Reply::Delivery::CutWithoutLength ? body.substr(0, size / 2) : body);
      }
    }
  }
  net::GlobalCleanup();
}

TEST_F(CurlAgent, StatusesOtherThan200Fail) {
  const struct {
    const char* name;
    Reply reply;
    long code;
    std::string body;
  } cases[] = {
      {"not found with body", Reply::Status(404, "no such archive"), 404, "no such archive"},
      {"redirect", Reply::Redirect(server_.BaseUrl() + "/elsewhere"), 302, ""},
      {"server error, empty", Reply::Status(500), 500, ""},
      {"empty 200 succeeds", Reply::Ok(""), 200, ""},
  };
  server_.SetRoute("/elsewhere", Reply::Ok("followed"));
  for (const auto& c : cases) {
    server_.SetFailure(c.reply);
    const size_t before = server_.Requests().size();
    net::DownloadAgentCurl agent(server_.WideUrl());
    agent.SetPostBody(L"action=check");
    EXPECT_EQ(agent.Perform(), c.code == 200) << c.name;
    EXPECT_EQ(agent.GetResponseCode(), c.code) << c.name;
    EXPECT_EQ(agent.GetErrorText(), L"") << c.name;
    EXPECT_EQ(agent.GetData(), c.body) << c.name;
    EXPECT_EQ(server_.Requests().size(), before + 1) << c.name << ": redirects are not followed";
  }
}

TEST_F(CurlAgent, TransportFailureKeepsLibcurlsMessage) {
  const std::string url = server_.Url();
  server_.Stop();
  net::DownloadAgentCurl agent(W(url));
  agent.SetPostBody(L"action=check");
  EXPECT_FALSE(agent.Perform());
  EXPECT_EQ(agent.GetResponseCode(), 0);
  EXPECT_NE(agent.GetErrorText(), L"");
  EXPECT_EQ(agent.GetSize(), 0u);
}

TEST_F(CurlAgent, OutputFileThatCannotBeOpenedFails) {
  server_.SetCheckReply(Reply::Ok("<update/>"));
  net::DownloadAgentCurl agent(server_.WideUrl());
  agent.SetPostBody(L"action=check");
  agent.SetOutputFile((dir_.path() / "no" / "such" / "folder.zip").wstring());
  EXPECT_FALSE(agent.Perform());
  EXPECT_NE(agent.GetErrorText(), L"");
}

TEST_F(CurlAgent, UrlKeepsPortAndCarriesPlaceholdersAndQueries) {
  server_.SetRoute("/v1/ledger/x/ledger", Reply::Ok("ok"));
  server_.SetRoute("/plain", Reply::Ok("ok"));
  const std::string base = server_.BaseUrl();
  const struct {
    std::string url;
    std::vector<net::RequestParam> params;
    std::string target;
  } cases[] = {
      {base + "/v1/:app/x/:app", {{"app", "ledger", net::ParamKind::Path}}, "/v1/ledger/x/ledger"},
      {base + "/plain?a=1+2/3", {}, "/plain?a=1%2B2%2F3"},
      {base + "/plain", {{"q", "a b", net::ParamKind::Query}, {"r", "~\xc3\xa9", net::ParamKind::Query}},
       "/plain?q=a%20b&r=~%C3%A9"},
      {base + "/plain?x=1", {{"q", "2", net::ParamKind::Query}}, "/plain?x=1&q=2"},
      {base + "/plain#fragment", {}, "/plain"},
  };
  for (const auto& c : cases) {
    net::DownloadAgentCurl agent(W(c.url));
    for (const auto& p : c.params) agent.AddParam(p.name, p.value, p.kind);
    ASSERT_TRUE(agent.Perform()) << c.url << " " << platform::ToUtf8(agent.GetErrorText());
    const auto request = server_.Requests().back();
    EXPECT_EQ(request.method, "GET") << c.url;
    EXPECT_EQ(request.target, c.target) << c.url;
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server_.Port())) << c.url;
  }
}

TEST_F(CurlAgent, MethodsHeadersAndCredentials) {
  server_.SetRoute("/item", Reply::Ok("ok"));
  const struct {
    net::HttpMethod method;
    const char* sent;
    std::string body;
  } cases[] = {
      {net::HttpMethod::Get, "GET", ""},
      {net::HttpMethod::Post, "POST", "x=1"},
      {net::HttpMethod::Head, "HEAD", ""},
      {net::HttpMethod::Put, "PUT", "x=1"},
      {net::HttpMethod::Delete, "DELETE", ""},
  };
  for (const auto& c : cases) {
    net::DownloadAgentCurl agent(W(server_.BaseUrl() + "/item"));
    agent.SetMethod(c.method);
    if (!c.body.empty()) agent.SetPostBody(c.body);
    agent.AddHeader("X-First", "1");
    agent.AddHeader("X-Second", "two words");
    agent.SetUserName(L"user");
    agent.SetPassword(L"pass");
    ASSERT_TRUE(agent.Perform()) << c.sent;
    const auto request = server_.Requests().back();
    EXPECT_EQ(request.method, c.sent);
    EXPECT_EQ(request.body, c.body) << c.sent;
    EXPECT_EQ(request.Header("X-First"), "1");
    EXPECT_EQ(request.Header("X-Second"), "two words");
    EXPECT_EQ(request.Header("Authorization"), "Basic dXNlcjpwYXNz");  // user:pass
  }
}

struct ProgressLog {
  int calls = 0;
  double lastTotal = 0;
  double lastNow = 0;
  int abortAfter = -1;
};

int RecordProgress(void* data, double total, double now, double, double) {
  auto* log = static_cast<ProgressLog*>(data);
  ++log->calls;
  log->lastTotal = total;
  log->lastNow = now;
  return log->abortAfter >= 0 && now > 0 && log->calls > log->abortAfter ? 1 : 0;
}

TEST_F(CurlAgent, ProgressCallbackSeesTheTransferAndCanAbortIt) {
  const std::string archive(2 * 1024 * 1024, 'a');
  server_.SetArchive("ledger", "", "1", Reply::Ok(archive));

  ProgressLog log;
  net::DownloadAgentCurl agent(server_.WideUrl());
  agent.SetPostBody(L"app=ledger&ver=1&action=dl");
  agent.SetProgressCallback(&RecordProgress, &log);
  ASSERT_TRUE(agent.Perform());
  EXPECT_GT(log.calls, 0);
  EXPECT_EQ(log.lastTotal, static_cast<double>(archive.size()));
  EXPECT_EQ(log.lastNow, static_cast<double>(archive.size()));

  ProgressLog aborting;
  aborting.abortAfter = 0;
  net::DownloadAgentCurl stopped(server_.WideUrl());
  stopped.SetPostBody(L"app=ledger&ver=1&action=dl");
  stopped.SetProgressCallback(&RecordProgress, &aborting);
  EXPECT_FALSE(stopped.Perform());
  EXPECT_NE(stopped.GetErrorText(), L"");
  EXPECT_EQ(stopped.GetSize(), 0u);
}

TEST_F(CurlAgent, StalledServerIsAbandonedButASlowOneIsNot) {
  net::DownloadAgentCurl::SetStallLimits(10, 1);
  Reply stall = Reply::Ok("s");  // the headers arrive, the body never does
  stall.delivery = Reply::Delivery::Stall;
  server_.SetArchive("ledger", "", "1", stall);
  Reply slow = Reply::Ok(std::string(6 * 1024, 't'));
  slow.delivery = Reply::Delivery::Trickle;
  slow.trickleMs = 400;  // the whole body takes longer than the stall limit
  server_.SetArchive("ledger", "", "2", slow);

  net::DownloadAgentCurl stalled(server_.WideUrl());
  stalled.SetPostBody(L"app=ledger&ver=1&action=dl");
  EXPECT_FALSE(stalled.Perform());
  EXPECT_NE(stalled.GetErrorText(), L"");

  net::DownloadAgentCurl trickled(server_.WideUrl());
  trickled.SetPostBody(L"app=ledger&ver=2&action=dl");
  EXPECT_TRUE(trickled.Perform()) << platform::ToUtf8(trickled.GetErrorText());
  EXPECT_EQ(trickled.GetSize(), 6u * 1024);
  net::DownloadAgentCurl::SetStallLimits(30, 60);
}

TEST_F(CurlAgent, ProxyReachesOnlyAgentsMadeAfterIt) {
  UpdateServer::Options plain;
  plain.tls = false;
  UpdateServer proxy(plain);
  server_.SetCheckReply(Reply::Ok("<update/>"));

  net::DownloadAgentCurl before(server_.WideUrl());
  net::DownloadAgentCurl::SetProxy(W(proxy.BaseUrl()));
  net::DownloadAgentCurl after(server_.WideUrl());
  before.SetPostBody(L"action=check");
  after.SetPostBody(L"action=check");

  EXPECT_TRUE(before.Perform());
  EXPECT_FALSE(after.Perform());
  const auto seen = proxy.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "CONNECT");
  EXPECT_EQ(seen[0].target, "127.0.0.1:" + std::to_string(server_.Port()));
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(CurlAgent, CleanupAndSecondInitialisationStillWork) {
  server_.SetCheckReply(Reply::Ok("<update/>"));
  net::GlobalCleanup();
  net::GlobalInit(L"Vostrel Update", L"2", 1);
  net::DownloadAgentCurl agent(server_.WideUrl());
  agent.SetPostBody(L"action=check");
  EXPECT_TRUE(agent.Perform()) << platform::ToUtf8(agent.GetErrorText());
  EXPECT_EQ(server_.Requests().back().Header("User-Agent"), "Vostrel Update/2");
  const auto file = dir_.Write("x.zip", "The quick brown fox jumps over the lazy dog");
  EXPECT_TRUE(net::VerifyFileMd5(file.wstring(), L"9e107d9d372bb6826bd81d3542a419d6"));
}

// Where trust comes from, by back end and the bundles present.
TEST(CaBundleRule, TrustFollowsTheBackEndAndTheBundle) {
  enum Bundle { None, Here, Prev };
  const struct {
    int tls;
    Bundle bundle;
    bool foreign;
    bool trusted;
  } cases[] = {
      {1, Here, false, true},  {1, Prev, false, true},  {1, None, false, false}, {1, Here, true, false},
      {0, Here, false, false}, {2, Here, false, false}, {2, Prev, false, false},
  };
  for (const auto& c : cases) {
    NoProxyEnvironment env;
    testsupport::TempDir dir;
    ScopedCwd cwd(dir.path());
    UpdateServer::Options options;
    options.foreignCertificate = c.foreign;
    UpdateServer server(options);
    server.SetCheckReply(Reply::Ok("<update/>"));
    if (c.bundle == Here) server.WriteCaBundle(dir.path() / "ca-bundle.crt");
    if (c.bundle == Prev) server.WriteCaBundle(dir.path() / "prev" / "ca-bundle.crt");

    net::GlobalInit(L"Vostrel Update", L"1", c.tls);
    EXPECT_EQ(net::TlsBackend(), c.tls == 0 ? 2 : c.tls);
    net::DownloadAgentCurl agent(server.WideUrl());
    agent.SetPostBody(L"action=check");
    const bool ok = agent.Perform();
    net::GlobalCleanup();
    EXPECT_EQ(ok, c.trusted) << "tls " << c.tls << " bundle " << c.bundle << " foreign " << c.foreign;
    EXPECT_EQ(server.Requests().size(), c.trusted ? 1u : 0u);
    if (!c.trusted) {
      EXPECT_NE(agent.GetErrorText(), L"");
    }
  }
}

ProgressLog g_fileProgress;
int RecordFileProgress(void* data, double total, double now, double up, double upNow) {
  EXPECT_EQ(data, nullptr);
  return RecordProgress(&g_fileProgress, total, now, up, upNow);
}

TEST(FilesystemAgent, ReadsCopiesAndReportsMissingFiles) {
  testsupport::TempDir dir;
  const std::string content(300 * 1024, 'f');
  const auto source = dir.Write("source.bin", content);

  net::DownloadAgentFilesystem reader(source.wstring());
  ASSERT_TRUE(reader.Perform());
  EXPECT_EQ(reader.GetData(), content);

  net::DownloadAgentFilesystem missing((dir.path() / "none.bin").wstring());
  EXPECT_FALSE(missing.Perform());
  EXPECT_EQ(missing.GetErrorText(),
            L"Unable to find target file  (Note: If started via 'Run as admin', mapped drives will not be visible!)");

  net::DownloadAgentFilesystem copier(source.wstring());
  copier.SetOutputFile((dir.path() / "copy.bin").wstring());
  ASSERT_TRUE(copier.Perform());
  EXPECT_EQ(testsupport::ReadFile(dir.path() / "copy.bin"), content);

  // The file agent reports in KiB and passes no data pointer.
  g_fileProgress = ProgressLog();
  net::DownloadAgentFilesystem withProgress(source.wstring());
  withProgress.SetOutputFile((dir.path() / "copy2.bin").wstring());
  withProgress.SetProgressCallback(&RecordFileProgress, &g_fileProgress);
  ASSERT_TRUE(withProgress.Perform());
  EXPECT_GT(g_fileProgress.calls, 0);
  EXPECT_EQ(g_fileProgress.lastTotal, 300.0);
  EXPECT_EQ(g_fileProgress.lastNow, 300.0);
  EXPECT_EQ(testsupport::ReadFile(dir.path() / "copy2.bin"), content);

  // A copy that cannot be made, or that the callback stops, is a failure.
  net::DownloadAgentFilesystem nowhere(source.wstring());
  nowhere.SetOutputFile((dir.path() / "no" / "dir" / "c.bin").wstring());
  nowhere.SetProgressCallback(&RecordFileProgress, nullptr);
  EXPECT_FALSE(nowhere.Perform());
  g_fileProgress = ProgressLog();
  g_fileProgress.abortAfter = 0;
  net::DownloadAgentFilesystem stopped(source.wstring());
  stopped.SetOutputFile((dir.path() / "copy3.bin").wstring());
  stopped.SetProgressCallback(&RecordFileProgress, nullptr);
  EXPECT_FALSE(stopped.Perform());
}

}  // namespace
