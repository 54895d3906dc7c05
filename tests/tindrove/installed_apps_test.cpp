/*
 * Checks how installed applications are found from registry keys, program files and a names table,
 * and how a Wine DLL override is stored. Each test lays out programs and keys in the fixture's
 * machine folder, then compares what the lookup returns. The lookup takes its names from the
 * engine handed to SetEngine, so the table must be filled before a call and can be swapped between
 * calls. Registry keys are folders here and their values are files, which lets tests write or
 * stamp them directly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine_fixture.h"
#include "engine/installed_app.h"
#include "platform/registry.h"
#include "engine/update_engine.h"

namespace {

namespace fs = std::filesystem;

class InstalledApps : public InstalledMachine {
 protected:
  InstalledApps() {
    SetEngine(&engine_);
    Names({{0, L"ledger"}, {0, L"payroll"}, {1, L"books"}});
  }
  // Replaces the whole table, so a test can call it again midway without keeping earlier names.
  void Names(std::initializer_list<ApplicationNames::Key> keys) {
    engine_.names.entries.clear();
    for (const auto& key : keys) engine_.names.entries[key] = L"Full " + key.second;
  }
  // Joins name and version, so one comparison covers both as well as the order and number of
  // results.
  static std::vector<std::wstring> NamesOf(const std::vector<InstalledApp>& apps) {
    std::vector<std::wstring> out;
    for (const auto& a : apps) out.push_back(a.name + L"@" + a.version);
    return out;
  }

  UpdateEngine engine_;
};

TEST_F(InstalledApps, NoVendorKeyGivesNothing) {
  EXPECT_TRUE(GetInstalledApps(L"").empty());
  // The vendor key now exists but has no application below it, unlike in the call before.
  fs::create_directories(dir_.path() / kCurrent);
  EXPECT_TRUE(ScanInstalledApps(L"", false).empty());
}

TEST_F(InstalledApps, FindsApplicationsUnderBothVendorKeys) {
  const std::string ledger = AddProgram("Ledger", "ledger", "3.001.2.0045");
  const std::string payroll = AddProgram("Payroll", "payroll", "");
  AddKey(kCurrent, "Ledger", ledger);
  AddKey(kCurrent, "Payroll", payroll);
  AddKey(kCurrent, "NoSettings", ledger, "Other");        // no Settings key directly below
  AddKey(kCurrent, "Unknown", AddProgram("U", "unknown", "1.0.0.0"));  // not in the names table
  // This Settings key holds an unrelated value and no install path, so it must add no result.
  Write(std::string(kCurrent) + "NoPath/Settings/Other", "x");
  AddKey(kEarlier, "OldLedger", ledger);

  const auto apps = GetInstalledApps(L"");
  EXPECT_EQ(NamesOf(apps), (std::vector<std::wstring>{L"ledger@3.001.2.0045", L"payroll@0.0.0.0", L"ledger@3.001.2.0045"}));
  ASSERT_EQ(apps.size(), 3u);
  EXPECT_EQ(apps[0].install_path, platform::FromUtf8(ledger));
  // True selects the earlier vendor key, which holds just OldLedger. The full list is the current
  // key's two plus this one, and the folder registered under both is listed twice.
  EXPECT_EQ(ScanInstalledApps(L"", true).size(), 1u);
}

TEST_F(InstalledApps, NameIsTheFirstInTableOrderWithAProgram) {
  const std::string both = AddProgram("Both", "payroll", "2.0.0.0");
  AddProgram("Both", "books", "1.0.0.0");
  AddProgram("Both", "ledger", "3.0.0.0");
  AddKey(kCurrent, "Both", both);
  EXPECT_EQ(NamesOf(GetInstalledApps(L"")), std::vector<std::wstring>{L"ledger@3.000.0.0000"});
  // The number outranks the spelling: payroll at 0 now wins over ledger at 2.
  Names({{0, L"payroll"}, {2, L"ledger"}});
  EXPECT_EQ(NamesOf(GetInstalledApps(L"")), std::vector<std::wstring>{L"payroll@2.000.0.0000"});
  Names({});
  EXPECT_TRUE(GetInstalledApps(L"").empty());
  SetEngine(nullptr);  // no engine, no names
  EXPECT_TRUE(GetInstalledApps(L"").empty());
}

TEST_F(InstalledApps, SubkeyAndItsFallback) {
  const std::string beta = AddProgram("Beta", "ledger", "4.0.0.0");
  const std::string plain = AddProgram("Plain", "ledger", "3.0.0.0");
  AddKey(kCurrent, "Ledger", plain);
  // The same application key gets a second Settings below "Beta", with its own path, so the
  // version found tells which one was read.
  AddKey(kCurrent, "Ledger", beta, "Beta");

  SetSubkey(L"Beta");
  EXPECT_EQ(NamesOf(GetInstalledApps(L"Beta")), std::vector<std::wstring>{L"ledger@4.000.0.0000"});
  EXPECT_EQ(GetSubkey(), L"Beta");

  // A subkey that finds nothing is dropped for the rest of the run.
  SetSubkey(L"Gamma");
  EXPECT_EQ(NamesOf(GetInstalledApps(L"Gamma")), std::vector<std::wstring>{L"ledger@3.000.0.0000"});
  EXPECT_EQ(GetSubkey(), L"");
}

TEST_F(InstalledApps, WindowsInstallPathsAndModules) {
  AddProgram("Ledger", "ledger", "1.0.0.1");
  Write("apps/Ledger/config/clients/Acme/x", "");
  Write("settings/ledger-client.xml", "<clients><client client=\"cmn_base\" ver=\"2.0.0.3\"/></clients>");
  fs::create_directories(dir_.path() / "c");
  // Lets C:\Apps resolve to c/Apps below the machine folder. The expected install path keeps the
  // link's name and is not resolved to "apps".
  fs::create_symlink(dir_.path() / "apps", dir_.path() / "c" / "Apps");
  AddKey(kCurrent, "Ledger", "C:\\Apps\\Ledger");

  const auto apps = GetInstalledApps(L"");
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].install_path, (dir_.path() / "c/Apps/Ledger").wstring());
  EXPECT_EQ(apps[0].clients, (std::vector<ClientModule>{{L"acme", L"0.0.0.0"}, {L"cmn_base", L"2.0.0.3"}}));
}

TEST_F(InstalledApps, ElevationFlagFollowsWriteAccess) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to act as another user through VOSTREL_ADMIN=0";
  const std::string open = AddProgram("Open", "ledger", "1.0.0.0");
  const std::string closed = AddProgram("Closed", "payroll", "1.0.0.0");
  fs::permissions(open, fs::perms::all);
  fs::permissions(dir_.path() / "apps/Open/ledger", fs::perms::all);
  // Mode 0755: the owner can write, others can only read and enter, so a user other than the owner
  // needs elevation here.
  fs::permissions(closed, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  AddKey(kCurrent, "A", open);
  AddKey(kCurrent, "B", closed);
  testsupport::ScopedEnv admin("VOSTREL_ADMIN", "0");
  const auto apps = GetInstalledApps(L"");
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_FALSE(apps[0].needs_elevation);
  EXPECT_TRUE(apps[1].needs_elevation);
}

TEST_F(InstalledApps, WineOverrideIsWrittenOnlyWhenDifferent) {
  const std::wstring key = L"HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\ledger.exe\\DllOverrides";
  SetWineDllOverride(L"ledger");
  EXPECT_EQ(platform::RegistryReadString(key, L"msvcp140"), L"native,builtin");
  // A differing value must be replaced by the next call, not kept.
  platform::RegistryWriteString(key, L"msvcp140", L"builtin");
  SetWineDllOverride(L"ledger");
  EXPECT_EQ(platform::RegistryReadString(key, L"msvcp140"), L"native,builtin");
  const fs::path file = platform::RegistryKeyFolder(key) + L"/msvcp140";
  const auto stamp = fs::last_write_time(file);
  // Moving the time back an hour makes a rewrite visible even if it would fall within the same
  // clock tick as the first write.
  fs::last_write_time(file, stamp - std::chrono::hours(1));
  SetWineDllOverride(L"ledger");
  EXPECT_EQ(fs::last_write_time(file), stamp - std::chrono::hours(1));  // not written again
}

}  // namespace
