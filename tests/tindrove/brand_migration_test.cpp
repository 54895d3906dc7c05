#include <gtest/gtest.h>

#include <filesystem>

#include "engine/brand_migration.h"
#include "install_fixture.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;

const std::string kDesktop = "c/Users/Public/Desktop/";
const std::string kPrograms = "c/ProgramData/Microsoft/Windows/Start Menu/Programs/";
const std::string kOldVendor = "registry/HKEY_LOCAL_MACHINE/Software/Harbelane Software/";
const std::string kNewVendor = "registry/HKEY_LOCAL_MACHINE/Software/Vostrel/";

class BrandMigration : public InstallMachine {
 protected:
  BrandMigration() { AllowBrandMigrationAgain(); }
  ~BrandMigration() override { AllowBrandMigrationAgain(); }

  // The shortcuts and folders of an installation from the earlier brand.
  void EarlierInstallation() const {
    Write(kDesktop + "Harbelane Updater.lnk", "desktop");
    Write(kPrograms + "Harbelane Software/Harbelane Updater/Harbelane Updater.lnk", "start");
    Write(kPrograms + "Harbelane Software/Harbelane Updater/Uninstall Harbelane Updater.lnk", "uninstall");
    Write(kPrograms + "Harbelane Software/Ledger/Ledger.lnk", "ledger");
    Write(kOldVendor + "Ledger/Settings/InstallPath", "C:\\Apps\\Ledger");
    Write(kOldVendor + "Payroll/Settings/InstallPath", "C:\\Apps\\Payroll");
  }
  // Every file below the machine root, with its contents.
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      const std::string name = fs::relative(entry.path(), dir_.path()).string();
      if (entry.is_regular_file() && (name.rfind("c/", 0) == 0 || name.rfind("registry/", 0) == 0))
        tree[name] = testsupport::ReadFile(entry.path());
    }
    return tree;
  }
};

TEST_F(BrandMigration, RenamesShortcutsFoldersAndKeys) {
  EarlierInstallation();
  Write(kDesktop + "Vostrel Updater.lnk", "stale");  // replaced by the old one
  MigrateBrandNames();
  const std::map<std::string, std::string> expected = {
      {kDesktop + "Vostrel Updater.lnk", "desktop"},
      {kPrograms + "Vostrel/Vostrel Updater/Vostrel Updater.lnk", "start"},
      {kPrograms + "Vostrel/Vostrel Updater/Uninstall Vostrel Updater.lnk", "uninstall"},
      {kPrograms + "Vostrel/Ledger/Ledger.lnk", "ledger"},
      {kNewVendor + "Ledger/Settings/InstallPath", "C:\\Apps\\Ledger"},
      {kNewVendor + "Payroll/Settings/InstallPath", "C:\\Apps\\Payroll"},
  };
  EXPECT_EQ(Tree(), expected);
  EXPECT_TRUE(fs::is_directory(dir_.path() / kOldVendor));  // the old vendor key stays, empty
}

TEST_F(BrandMigration, AnExistingTargetStopsTheMovesBehindIt) {
  EarlierInstallation();
  Write(kPrograms + "Vostrel/Vostrel Updater/Vostrel Updater.lnk", "already new");
  Write(kPrograms + "Vostrel/Vostrel Updater/Uninstall Harbelane Updater.lnk", "old in new folder");
  Write(kNewVendor + "Ledger/Settings/InstallPath", "C:\\New\\Ledger");
  MigrateBrandNames();
  const auto tree = Tree();
  // The old Start-menu folder cannot replace the new one; what is in the new one is renamed.
  EXPECT_EQ(tree.at(kPrograms + "Harbelane Software/Harbelane Updater/Harbelane Updater.lnk"), "start");
  EXPECT_EQ(tree.at(kPrograms + "Vostrel/Vostrel Updater/Vostrel Updater.lnk"), "already new");
  EXPECT_EQ(tree.at(kPrograms + "Vostrel/Vostrel Updater/Uninstall Vostrel Updater.lnk"), "old in new folder");
  // Ledger's key cannot move, and Payroll's, after it, is not tried.
  EXPECT_EQ(tree.at(kOldVendor + "Ledger/Settings/InstallPath"), "C:\\Apps\\Ledger");
  EXPECT_EQ(tree.at(kOldVendor + "Payroll/Settings/InstallPath"), "C:\\Apps\\Payroll");
  EXPECT_EQ(tree.at(kNewVendor + "Ledger/Settings/InstallPath"), "C:\\New\\Ledger");
  EXPECT_EQ(tree.count(kNewVendor + "Payroll/Settings/InstallPath"), 0u);
}

TEST_F(BrandMigration, RunsOnceAndOnlyForAnAdministratorsInstallPass) {
  struct Case {
    const char* admin;
    bool moved;
  };
  const Case cases[] = {{"0", false}, {"1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.admin);
    AllowBrandMigrationAgain();
    EarlierInstallation();
    testsupport::ScopedEnv admin("VOSTREL_ADMIN", c.admin);
    EXPECT_TRUE(engine_.InstallReadyRequests());
    EXPECT_EQ(fs::exists(dir_.path() / kDesktop / "Harbelane Updater.lnk"), !c.moved);
    EXPECT_EQ(platform::RegistryKeyExists(L"HKEY_LOCAL_MACHINE\\Software\\Vostrel\\Payroll"), c.moved);
  }
  // A second pass in the same process leaves a new old-named shortcut alone.
  Write(kDesktop + "Harbelane Updater.lnk", "again");
  testsupport::ScopedEnv admin("VOSTREL_ADMIN", "1");
  EXPECT_TRUE(engine_.InstallReadyRequests());
  EXPECT_EQ(Read(kDesktop + "Harbelane Updater.lnk"), "again");
}

// As root, only root's own shortcuts and folders take the new names: another user's, or a link
// another user placed, is never moved into place, where root would take it for the maker's.
TEST_F(BrandMigration, AsRootAnotherUsersNamesStayWhereTheyAre) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: untested that root never moves another user's folder into place";
  constexpr uid_t kStranger = 65534;
  EarlierInstallation();
  const fs::path programs = dir_.path() / kPrograms;
  const fs::path desktop = dir_.path() / kDesktop;
  ASSERT_EQ(::lchown((programs / "Harbelane Software").c_str(), kStranger, kStranger), 0);
  fs::remove(desktop / "Harbelane Updater.lnk");
  fs::create_symlink(dir_.path() / "registry", desktop / "Harbelane Updater.lnk");
  ASSERT_EQ(::lchown((desktop / "Harbelane Updater.lnk").c_str(), kStranger, kStranger), 0);
  MigrateBrandNames();
  EXPECT_TRUE(fs::is_directory(programs / "Harbelane Software/Harbelane Updater"));
  EXPECT_FALSE(fs::exists(programs / "Vostrel"));
  EXPECT_TRUE(fs::is_symlink(desktop / "Harbelane Updater.lnk"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(desktop / "Vostrel Updater.lnk")));
  // Root's own keys still move.
  EXPECT_TRUE(platform::RegistryKeyExists(L"HKEY_LOCAL_MACHINE\\Software\\Vostrel\\Payroll"));
}

}  // namespace
