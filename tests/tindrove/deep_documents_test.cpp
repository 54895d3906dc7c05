// Every reader of XML from outside refuses a document nested deeper than util::kMaxXmlDepth
// before it builds a tree (wxWidgets' tree and writer recurse per level and crash far below
// what a hostile file can hold), and nothing deep is ever written back. The data request's reply
// is read by nobody here: data_request_test.cpp passes it on whole.
#include <gtest/gtest.h>

#include <functional>

#include <wx/xml/xml.h>

#include "engine_fixture.h"
#include "engine/installed_app.h"
#include "engine/recent_file.h"
#include "engine/update_engine.h"
#include "util/xml_document.h"

namespace {

namespace fs = std::filesystem;

// Opens the root and then `depth` nested elements without closing any of them, at three bytes a
// level. A caller that wants the nesting inside its own root cuts the root tag off:
// Deep("x").substr(3) drops "<x>" and leaves the run of "<a>".
std::string Deep(const std::string& root, int depth = 300000) {
  std::string xml = "<" + root + ">";
  for (int i = 0; i < depth; ++i) xml += "<a>";
  return xml;
}

// Goes through the guarded loader, so true means the file passed the depth check as well as the
// parser.
bool Readable(const fs::path& file) {
  wxXmlDocument doc;
  return util::LoadXmlFile(doc, file.wstring()) == util::XmlRead::kOk;
}

using DeepDocuments = InstalledMachine;

TEST_F(DeepDocuments, EveryReaderRefusesThemAndNoneKeepsThem) {
  // Port 1 on the loopback address: a stray request from an engine built here stays on this
  // machine.
  testsupport::ScopedEnv url("VOSTREL_UPDATE_URL", "https://127.0.0.1:1/update.php");
  AddKey(kCurrent, "Ledger", AddProgram("Ledger", "ledger", "1.0.0.0"));
  // The folder gives LoadClientList something to find: acme must turn up from disk once the deep
  // list has been refused.
  fs::create_directories(dir_.path() / "apps/Ledger/config/clients/acme");
  const fs::path recent = settings() / "recent.xml", clients = settings() / "ledger-client.xml";
  struct Case {
    const char* reader;
    std::function<void()> run;
  };
  // The lambdas capture the paths and the fixture by reference and run in the loop below, while
  // those locals are still alive. Each one writes its files before it builds an engine, because
  // the engine reads recent.xml as it is constructed.
  const Case cases[] = {
      {"check reply without recent.xml",
       [&] {
         UpdateEngine engine;
         EXPECT_FALSE(engine.ReadCheckReply(Deep("update")));
         EXPECT_EQ(engine.last_error, L"Bad response from update server: the reply nests elements more than 256 deep "
                                      L"and was refused");
         EXPECT_FALSE(fs::exists(recent)) << "a refused reply is never written";
       }},
      {"check reply merged into recent.xml",
       [&] {
         Write("settings/recent.xml", "<update><names><name short=\"ledger\" full=\"Ledger\"/></names></update>");
         UpdateEngine engine;
         // The offer at the front is well formed and would be merged if it were taken alone. The
         // 60000 levels after it must sink the whole reply, leaving recent.xml byte for byte as it
         // was.
         EXPECT_FALSE(engine.ReadCheckReply("<update><app app=\"ledger\" ver=\"2.0.0.0\"/>" + Deep("x", 60000).substr(3) +
                                            std::string(60000, '>')));
         EXPECT_EQ(testsupport::ReadFile(recent),
                   "<update><names><name short=\"ledger\" full=\"Ledger\"/></names></update>");
       }},
      {"recent.xml",
       [&] {
         Write("settings/recent.xml", Deep("update", 200000));
         UpdateEngine engine;
         // The bad file is noted during construction, before any call on the engine, and does not
         // stop the engine from being used.
         ASSERT_EQ(engine.file_problems.size(), 1u);
         // The next reply replaces it whole.
         EXPECT_TRUE(engine.ReadCheckReply("<update><app app=\"ledger\" ver=\"2.0.0.0\"/></update>"));
         EXPECT_TRUE(Readable(recent));
       }},
      {"config.xml",
       [&] {
         Write("cwd/config.xml", "<config><mode>openssl</mode>" + Deep("x").substr(3));
         const EngineConfig config = ReadEngineConfig(L"config.xml");
         EXPECT_EQ(config.tls_backend, 0);
         // A substring is enough here, so the wording around the refusal may change without
         // breaking the test.
         EXPECT_NE(config.error.find(L"config.xml nests elements more than 256 deep"), std::wstring::npos);
       }},
      {"client-module list",
       [&] {
         Write("settings/ledger-client.xml", Deep("clients", 200000));
         InstalledApp app;
         app.name = L"ledger";
         app.install_path = (dir_.path() / "apps/Ledger").wstring();
         EXPECT_TRUE(app.LoadClientList());
         EXPECT_EQ(app.clients, (std::vector<ClientModule>{{L"acme", L"0.0.0.0"}}));
         EXPECT_TRUE(Readable(clients));
         // The load above has just replaced the deep file, so it is put back to try the second
         // path. RecordInstalledModule must start from an empty list and write just the module it
         // was given.
         Write("settings/ledger-client.xml", Deep("clients", 200000));
         RecordInstalledModule(L"ledger", L"acme", L"1.2.3.4");
         EXPECT_EQ(testsupport::ReadFile(clients),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<clients><client client=\"acme\" ver=\"1.2.3.4\"/>"
                   "</clients>\n");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reader);
    // Files left by one case would change the next; the first needs recent.xml to be absent.
    // Removing a file that isn't there is no error. The deep cwd/config.xml is not removed and
    // stays in place for the cases after it.
    fs::remove(recent);
    fs::remove(clients);
    c.run();
  }
}

// The guard's other refusal: a reply that declares an encoding nothing can decode fails the check
// as what it is, never as too deep, and is not kept.
TEST_F(DeepDocuments, ACheckReplyInAnEncodingNothingCanReadIsRefusedAsSuch) {
  const fs::path recent = settings() / "recent.xml";
  const std::string kept = "<update><names><name short=\"ledger\" full=\"Ledger\"/></names></update>";
  // Both states matter: with no recent.xml the reply would become the file, with one it would be
  // merged into it. The refusal has to come before either write.
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "merged into recent.xml" : "without recent.xml");
    fs::remove(recent);
    if (before) Write("settings/recent.xml", kept);
    // Built after recent.xml is removed or written, so the engine starts from the state this pass
    // is about.
    UpdateEngine engine;
    EXPECT_FALSE(engine.ReadCheckReply("<?xml version=\"1.0\" encoding=\"x-no-such\"?>"
                                       "<update><app app=\"ledger\" ver=\"2.0.0.0\"/></update>"));
    EXPECT_EQ(engine.last_error, L"Bad response from update server: the reply declares the encoding \"x-no-such\", "
                                 L"which cannot be read, and was refused");
    if (before) {
      EXPECT_EQ(testsupport::ReadFile(recent), kept);
    } else {
      EXPECT_FALSE(fs::exists(recent)) << "a refused reply is never written";
    }
  }
}

}  // namespace
