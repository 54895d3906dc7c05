/*
 * Drives the registry calls against a folder tree in a temporary directory, where a key is a
 * folder and a value is a file holding its text in UTF-8. The fixture points VOSTREL_ROOT at that
 * directory, so each test has a registry of its own to fill. Tests seed or inspect the files
 * directly and use the platform calls for the other half, which pins down the layout on disk as
 * well as the results.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/registry.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const std::wstring kVendor = L"HKEY_LOCAL_MACHINE\\Software\\Vostrel";

class Registry : public ::testing::Test {
 protected:
  Registry() : root_("VOSTREL_ROOT", dir_.path().c_str()) {}
  // Seeds a value the way an installer's files would lie on disk.
  void Seed(const std::string& relative, const std::string& text) {
    dir_.Write("registry/HKEY_LOCAL_MACHINE/" + relative, text);
  }
  fs::path Hklm() const { return dir_.path() / "registry/HKEY_LOCAL_MACHINE"; }

  // Declared before root_, whose initializer reads its path. Members are destroyed in reverse, so
  // root_ goes while the folder object still exists.
  testsupport::TempDir dir_;
  testsupport::ScopedEnv root_;
};

TEST_F(Registry, ReadsValuesWhateverTheLetterCase) {
  // The literal is split after \xa9 because a hex escape takes in every hex digit that follows,
  // and the d of "dger" is one.
  Seed("Software/Vostrel/Ledger/Settings/InstallPath", "C:\\Apps\\L\xc3\xa9" "dger\n");
  struct Case {
    std::wstring key, value;
    std::optional<std::wstring> expected;
  };
  // On disk, the key with ".." in it would lead back to the seeded folder, so an empty result
  // shows that such a part is refused rather than followed.
  const Case cases[] = {
      {kVendor + L"\\Ledger\\Settings", L"InstallPath", L"C:\\Apps\\L\u00e9dger\n"},
      {L"hkey_local_machine/SOFTWARE/vostrel/LEDGER/settings", L"installpath", L"C:\\Apps\\L\u00e9dger\n"},
      {kVendor + L"\\Ledger\\Settings", L"Missing", std::nullopt},
      {kVendor + L"\\Other\\Settings", L"InstallPath", std::nullopt},
      {kVendor + L"\\Ledger\\..\\Ledger\\Settings", L"InstallPath", std::nullopt},
      {kVendor + L"\\Ledger\\Settings", L"..", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::RegistryReadString(c.key, c.value), c.expected) << platform::RegistryKeyFolder(c.key);
  }
  EXPECT_TRUE(platform::RegistryKeyExists(kVendor + L"\\LEDGER"));
  EXPECT_FALSE(platform::RegistryKeyExists(kVendor + L"\\Ledger\\Settings\\InstallPath"));  // a value, not a key
}

TEST_F(Registry, ListsSubkeysInCaseBlindOrder) {
  for (const char* name : {"beta", "Alpha", "gamma", "Beta"}) fs::create_directories(Hklm() / "Software/Vostrel" / name);
  Seed("Software/Vostrel/Zeta", "a value is not a subkey");
  // Beta and beta are equal when case is ignored, yet both are listed, the capital one first
  // although it was created last.
  EXPECT_EQ(platform::RegistrySubkeys(kVendor), (std::vector<std::wstring>{L"Alpha", L"Beta", L"beta", L"gamma"}));
  EXPECT_TRUE(platform::RegistrySubkeys(kVendor + L"\\Missing").empty());
}

TEST_F(Registry, WritesCreateKeysAndReplaceValuesInTheirOwnCase) {
  fs::create_directories(Hklm() / "Software/Vostrel/Ledger");
  ASSERT_TRUE(platform::RegistryWriteString(kVendor + L"\\ledger\\Settings", L"InstallPath", L"/opt/l\u00e9"));
  EXPECT_EQ(testsupport::ReadFile(Hklm() / "Software/Vostrel/Ledger/Settings/InstallPath"), "/opt/l\xc3\xa9");
  // Key and value both differ in case from what is on disk. A write that missed them would leave
  // the old text in InstallPath and add a second settings folder to the subkeys checked below.
  ASSERT_TRUE(platform::RegistryWriteString(kVendor + L"\\Ledger\\settings", L"installpath", L"/opt/x"));
  EXPECT_EQ(testsupport::ReadFile(Hklm() / "Software/Vostrel/Ledger/Settings/InstallPath"), "/opt/x");
  EXPECT_EQ(platform::RegistrySubkeys(kVendor + L"\\Ledger"), std::vector<std::wstring>{L"Settings"});
  // A separator in a value name would point at a file in a subfolder, so the write fails.
  EXPECT_FALSE(platform::RegistryWriteString(kVendor, L"a/b", L"x"));

  EXPECT_TRUE(platform::RegistryDeleteValue(kVendor + L"\\Ledger\\Settings", L"INSTALLPATH"));
  EXPECT_FALSE(platform::RegistryReadString(kVendor + L"\\Ledger\\Settings", L"InstallPath"));
  EXPECT_FALSE(platform::RegistryDeleteValue(kVendor + L"\\Ledger\\Settings", L"InstallPath"));
}

TEST_F(Registry, MovesAKeyOnlyWhenTheTargetIsFree) {
  Seed("Software/Old/A/Settings/InstallPath", "/a");
  Seed("Software/Old/B/Settings/InstallPath", "/b");
  fs::create_directories(Hklm() / "Software/Vostrel/a");  // empty, and in another case

  // The empty key "a" already holds the target name when case is ignored, so the move fails and
  // the source must keep its value.
  EXPECT_FALSE(platform::RegistryMoveKey(L"HKEY_LOCAL_MACHINE\\Software\\Old\\A", kVendor + L"\\A"));
  EXPECT_EQ(platform::RegistryReadString(L"HKEY_LOCAL_MACHINE\\Software\\Old\\A\\Settings", L"InstallPath"), L"/a");

  ASSERT_TRUE(platform::RegistryMoveKey(L"HKEY_LOCAL_MACHINE\\Software\\Old\\B", kVendor + L"\\B"));
  EXPECT_EQ(platform::RegistryReadString(kVendor + L"\\B\\Settings", L"InstallPath"), L"/b");
  EXPECT_FALSE(platform::RegistryKeyExists(L"HKEY_LOCAL_MACHINE\\Software\\Old\\B"));

  // A missing source fails, and the target's parents are made as needed.
  EXPECT_FALSE(platform::RegistryMoveKey(L"HKEY_LOCAL_MACHINE\\Software\\Old\\B", kVendor + L"\\C"));
  EXPECT_TRUE(platform::RegistryMoveKey(L"HKEY_LOCAL_MACHINE\\Software\\Old\\A", L"HKEY_LOCAL_MACHINE\\Software\\New\\Deep\\A"));
  EXPECT_EQ(platform::RegistryReadString(L"HKEY_LOCAL_MACHINE\\Software\\New\\Deep\\A\\Settings", L"InstallPath"), L"/a");
}

}  // namespace
