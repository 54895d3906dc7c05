/*
 * Checks how an application's list of client modules is built from its folders, read back,
 * repaired and saved. Each test lays out folders under app and, where needed, a list under
 * settings in a temporary folder, then calls LoadClientList or RecordInstalledModule and compares
 * the modules in memory and the text of the file. The settings folder and subkey are set through
 * free functions rather than on app_, so the fixture sets them before each test and resets them
 * afterwards. Text is compared literally, so spacing, attribute order and element order in the
 * written XML all matter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/app_access.h"
#include "engine/installed_app.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Write calls this process has made so far, as the kernel counts them.
long WriteCalls() {
  // The file holds pairs such as "syscw: 42", so key and number are read together. Without the
  // file or the key the result is -1, which callers must rule out before they subtract two counts.
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

class ClientList : public ::testing::Test {
 protected:
  // dir_ is a member and so exists before this body runs. The name Ledger matters: it is the first
  // part of the list's file name, which ListFile has as its default.
  ClientList() {
    SetSettingsFolder((dir_.path() / "settings").wstring());
    SetSubkey(L"");
    fs::create_directories(dir_.path() / "settings");
    app_.name = L"Ledger";
    app_.install_path = (dir_.path() / "app").wstring();
  }
  // Clears the folder and subkey while dir_ still exists, since members are destroyed after this
  // body. Otherwise the next test in this process would start with a path to a removed folder.
  ~ClientList() override {
    SetSettingsFolder(L"");
    SetSubkey(L"");
  }
  void Folder(const std::string& relative) { fs::create_directories(dir_.path() / "app" / relative); }
  fs::path ListFile(const std::string& name = "Ledger-client.xml") const { return dir_.path() / "settings" / name; }

  testsupport::TempDir dir_;
  InstalledApp app_;
};

// Each call adds just one new name, so the result does not hang on the order in which a directory
// is read. Beta is already there as beta, the second acme repeats the first, the plain file is
// skipped, and the missing folder adds nothing.
TEST_F(ClientList, CollectsEachLowerCasedFolderOnce) {
  Folder("config/clients/Acme");
  Folder("config/clients/Beta");
  Folder("images/clients/acme");
  Folder("images/clients/Gamma");
  dir_.Write("app/images/clients/notafolder", "x");
  std::vector<std::wstring> names{L"beta"};
  CollectClientFolders(names, app_.install_path + L"/config/clients");
  CollectClientFolders(names, app_.install_path + L"/images/clients");
  CollectClientFolders(names, app_.install_path + L"/missing/clients");
  EXPECT_EQ(names, (std::vector<std::wstring>{L"beta", L"acme", L"gamma"}));
}

TEST_F(ClientList, CreatesTheListWithDefaultVersions) {
  Folder("config/clients/Acme");
  Folder("reports/clients/beta");
  ASSERT_TRUE(app_.LoadClientList());
  EXPECT_EQ(app_.clients, (std::vector<ClientModule>{{L"acme", L"0.0.0.0"}, {L"beta", L"0.0.0.0"}}));
  const std::string text = testsupport::ReadFile(ListFile());
  EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos) << text;
  EXPECT_NE(text.find("<clients><client client=\"acme\" ver=\"0.0.0.0\"/><client client=\"beta\" ver=\"0.0.0.0\"/></clients>"),
            std::string::npos)
      << text;
}

// Stored entries are matched by exact name, and folders come before common modules, so cmn_tax
// precedes cmn_base although the file has them the other way round. The version 1.2 has two parts
// instead of four and falls back to 0.0.0.0. The entry gone has neither a folder nor the cmn_
// prefix, so it is left out of memory.
TEST_F(ClientList, ReadsStoredVersionsAndRepairsShortOnes) {
  Folder("config/clients/acme");
  Folder("config/clients/beta");
  Folder("config/clients/cmn_tax");
  dir_.Write("settings/Ledger-client.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<clients keep=\"1\">"
             "<client client=\"Acme\" ver=\"9.9.9.9\"/>"
             "<client client=\"beta\" ver=\"1.2\"/>"
             "<client client=\"cmn_base\" ver=\"3.0.0.1\"/>"
             "<client client=\"cmn_tax\" ver=\"1.0.0.7\"/>"
             "<client client=\"gone\" ver=\"5.0.0.0\"/>"
             "<note>kept</note></clients>");
  ASSERT_TRUE(app_.LoadClientList());
  // Acme does not match acme; cmn_tax is a folder and a common module but is listed once.
  EXPECT_EQ(app_.clients, (std::vector<ClientModule>{{L"acme", L"0.0.0.0"},
                                                     {L"beta", L"0.0.0.0"},
                                                     {L"cmn_tax", L"1.0.0.7"},
                                                     {L"cmn_base", L"3.0.0.1"}}));
  const std::string text = testsupport::ReadFile(ListFile());
  // What the program does not use must survive the rewrite: the keep attribute, the note element
  // and the entries for Acme and gone. The new acme entry goes last, directly before the closing
  // tag.
  for (const char* kept : {"<clients keep=\"1\">", "<client client=\"Acme\" ver=\"9.9.9.9\"/>",
                           "<client client=\"beta\" ver=\"0.0.0.0\"/>", "<client client=\"gone\" ver=\"5.0.0.0\"/>",
                           "<note>kept</note>", "<client client=\"acme\" ver=\"0.0.0.0\"/></clients>"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
}

// The subkey goes between the application's name and the suffix, giving LedgerBeta-client.xml. The
// broken XML there is replaced by a fresh list, and the last check makes sure the plain
// Ledger-client.xml was not created instead.
TEST_F(ClientList, ReplacesADamagedListAndNamesItWithTheSubkey) {
  Folder("images/clients/acme");
  SetSubkey(L"Beta");
  dir_.Write("settings/LedgerBeta-client.xml", "<clients><client");
  ASSERT_TRUE(app_.LoadClientList());
  EXPECT_EQ(app_.clients, (std::vector<ClientModule>{{L"acme", L"0.0.0.0"}}));
  EXPECT_NE(testsupport::ReadFile(ListFile("LedgerBeta-client.xml")).find("<clients><client client=\"acme\" ver=\"0.0.0.0\"/></clients>"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(ListFile()));
}

TEST_F(ClientList, IsWrittenOnlyWhenItChanges) {
  Folder("config/clients/acme");
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<clients>";
  const struct {
    const char* what;
    std::string list;
    bool written;
  } cases[] = {
      {"current", head + "<client client=\"acme\" ver=\"1.0.0.1\"/></clients>", false},
      {"current with a common module", head + "<client client=\"acme\" ver=\"1.0.0.1\"/><client client=\"cmn_tax\" ver=\"2.0.0.0\"/></clients>", false},
      {"a folder not listed", head + "</clients>", true},
      {"a short version", head + "<client client=\"acme\" ver=\"1.0\"/></clients>", true},
      {"a short common version", head + "<client client=\"acme\" ver=\"1.0.0.1\"/><client client=\"cmn_tax\" ver=\"2\"/></clients>", true},
  };
  // A time a full day back makes any rewrite visible, even where file times are coarse.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& c : cases) {
    dir_.Write("settings/Ledger-client.xml", c.list);
    fs::last_write_time(ListFile(), old);
    ASSERT_TRUE(app_.LoadClientList()) << c.what;
    // Both checks are needed: the time catches a rewrite with identical text, and the text shows
    // that a reported write really changed something.
    EXPECT_EQ(fs::last_write_time(ListFile()) != old, c.written) << c.what;
    EXPECT_EQ(testsupport::ReadFile(ListFile()) != c.list, c.written) << c.what;
  }
}

// An entry is found by its client attribute whatever its element is called, so the other element
// gets the new version in place. The module cmn_tax has no entry yet and is appended as a client
// element.
TEST_F(ClientList, RecordsAnInstalledModule) {
  RecordInstalledModule(L"Ledger", L"acme", L"1.0.0.1");
  EXPECT_FALSE(fs::exists(ListFile()));  // only an existing list is updated

  dir_.Write("settings/Ledger-client.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<clients><other client=\"acme\" ver=\"0.0.0.0\"/></clients>");
  RecordInstalledModule(L"Ledger", L"acme", L"1.0.0.1");
  RecordInstalledModule(L"Ledger", L"cmn_tax", L"2.0.0.2");
  const std::string text = testsupport::ReadFile(ListFile());
  EXPECT_NE(text.find("<clients><other client=\"acme\" ver=\"1.0.0.1\"/><client client=\"cmn_tax\" ver=\"2.0.0.2\"/></clients>"),
            std::string::npos)
      << text;
}

TEST_F(ClientList, ListsAreWrittenInAFewLargeWrites) {
  // Two hundred modules make a list of some 9 KB.
  for (int i = 0; i < 200; ++i) Folder("config/clients/module" + std::to_string(1000 + i));
  // An empty list must exist before the loop, and the order of the writers matters: the first
  // fills in the 200 entries, and the second changes one of them. Each entry takes 43 characters,
  // so the entries alone come to 8600, above the 8000 checked below.
  dir_.Write("settings/Ledger-client.xml", "<clients/>");
  const struct {
    const char* name;
    std::function<void()> write;
  } writers[] = {
      {"rebuilding the list", [&] { ASSERT_TRUE(app_.LoadClientList()); }},
      {"recording an install", [] { RecordInstalledModule(L"Ledger", L"module1100", L"1.0.0.1"); }},
  };
  for (const auto& w : writers) {
    const long before = WriteCalls();
    ASSERT_GE(before, 0) << "no write count for this process";
    w.write();
    // Character by character it takes thousands; the sanitizers make a few calls of their own.
    EXPECT_LT(WriteCalls() - before, 100) << w.name;
    EXPECT_GT(fs::file_size(ListFile()), 8000u) << w.name;
  }
  EXPECT_NE(testsupport::ReadFile(ListFile()).find("<client client=\"module1100\" ver=\"1.0.0.1\"/>"), std::string::npos);
}

}  // namespace
