/*
 * Fixes how install parameters become pairs, how pairs become update requests, and how the
 * settings folder comes to exist. The first two tests are tables of inputs and expected results.
 * The folder tests run on the fixture's temporary machine and compare the folder returned with
 * what is on disk afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "window/app.h"
#include "engine_fixture.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

TEST(InstallParameters, PairsNeedAnEqualsSignAndSixCharactersAfterIt) {
  struct Case {
    std::wstring parameter;
    bool usable;
    InstallFile pair;
  };
  // The split is at the first "=", so "a=b.xml.zip" keeps its own sign, and both halves come out
  // in lower case. The limit counts what follows the sign: "123456" has six characters and passes,
  // while "12345" and "a.zip" have five and fail.
  const Case cases[] = {
      {L"ledger=Ledger-3.2.1.40.zip", true, {L"ledger", L"ledger-3.2.1.40.zip"}},
      {L"LEDGER=a=b.xml.zip", true, {L"ledger", L"a=b.xml.zip"}},
      {L"x=123456", true, {L"x", L"123456"}},
      {L"x=12345", false, {}},
      {L"ledger=a.zip", false, {}},
      {L"=ledger-1.0.0.0.zip", false, {}},
      {L"ledger-1.0.0.0.zip", false, {}},
  };
  for (const auto& c : cases) {
    InstallFile pair;
    EXPECT_EQ(ParseInstallParameter(c.parameter, &pair), c.usable) << platform::ToUtf8(c.parameter);
    if (c.usable) {
      EXPECT_EQ(pair, c.pair) << platform::ToUtf8(c.parameter);
    }
  }
}

TEST(InstallParameters, RequestsFromArchiveAndDataFileNames) {
  struct Case {
    std::wstring app, file;
    bool usable;
    bool archive = false;
    std::wstring client = L"", ver = L"";
  };
  // The client is what stands between the application's name and the version or extension:
  // "ledger+cmn_tax-1.0.0.7.zip" gives "cmn_tax", and "ledgerrates.xml" gives "rates" with no
  // version.
  const Case cases[] = {
      {L"ledger", L"ledger-3.2.1.40.zip", true, true, L"", L"3.2.1.40"},
      {L"ledger", L"ledger+cmn_tax-1.0.0.7.zip", true, true, L"cmn_tax", L"1.0.0.7"},
      {L"ledger", L"ledgerrates.xml", true, false, L"rates", L""},
      {L"ledger", L"ledger-1.2.3.zip", false},           // three dots
      {L"my-app", L"my-app-1.2.3.4.zip", false},         // hyphen in the application
      {L"my.app", L"my.app-1.20.300.zip", false},        // dot in the application
      {L"ledger", L"ledger-1.2.3.4.zi", false},          // not a zip
      {L"ledger", L"le-1.2.3.4.zip", false},             // shorter than the name and twelve
      {L"ledger", L"ledgerx-1-2.3.4.5.zip", false},      // a hyphen after the first character
      {L"ledger", L"ledger-a.b.c.d.zip", false},         // no version
      {L"ledger", L"led.xml", false},                    // shorter than the name
      {L"ledger", L"../ledgerrates.xml", false},         // not in the settings folder
      {L"ledger", L"sub\\ledger-1.0.0.10.zip", false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<UpdateRequest> request(MakeInstallRequest({c.app, c.file}));
    ASSERT_EQ(request != nullptr, c.usable) << platform::ToUtf8(c.file);
    // Refused names make no request, so there are no fields to compare.
    if (!request) continue;
    EXPECT_EQ(request->is_archive, c.archive);
    EXPECT_EQ(request->app, c.app);
    EXPECT_EQ(request->client, c.client);
    EXPECT_EQ(request->ver, c.ver);
    EXPECT_EQ(request->status, UpdateRequest::StatusReady);
    EXPECT_FALSE(request->is_protected);
    EXPECT_EQ(request->GetFileName(), c.file);
  }
}

class SettingsFolder : public MachineTest {
 protected:
  fs::path NewFolder() const { return dir_.path() / "c/ProgramData/Vostrel/Vostrel Updater"; }
  fs::path Earlier() const { return dir_.path() / "c/ProgramData/Harbelane Software/Harbelane Updater"; }
};

TEST_F(SettingsFolder, CreatedBelowTheCommonDataFolder) {
  EXPECT_EQ(PrepareSettingsFolder(), NewFolder().wstring());
  EXPECT_TRUE(fs::is_directory(NewFolder()));
}

TEST_F(SettingsFolder, EarlierFolderMovesOnlyIntoAnEmptyOne) {
  Write("c/ProgramData/Harbelane Software/Harbelane Updater/recent.xml", "<update/>");
  EXPECT_EQ(PrepareSettingsFolder(), NewFolder().wstring());
  EXPECT_EQ(testsupport::ReadFile(NewFolder() / "recent.xml"), "<update/>");
  EXPECT_FALSE(fs::exists(Earlier()));

  // The new folder now holds recent.xml, so the second call has to leave both folders as they are:
  // the file in use is not overwritten and the earlier one is not lost.
  Write("c/ProgramData/Harbelane Software/Harbelane Updater/recent.xml", "<earlier/>");
  PrepareSettingsFolder();
  EXPECT_EQ(testsupport::ReadFile(NewFolder() / "recent.xml"), "<update/>");
  EXPECT_EQ(testsupport::ReadFile(Earlier() / "recent.xml"), "<earlier/>");
}

TEST_F(SettingsFolder, RefusedMoveStillLeavesASettingsFolder) {
  // The new folder's parent leads into the earlier folder, so the kernel refuses the move.
  Write("c/ProgramData/Harbelane Software/Harbelane Updater/inner/.keep", "");
  // With this link in place the move would put the earlier folder inside itself. The call must
  // still return a usable folder, here reached through the link, and keep the earlier one.
  fs::create_directory_symlink(Earlier() / "inner", dir_.path() / "c/ProgramData/Vostrel");
  EXPECT_EQ(PrepareSettingsFolder(), NewFolder().wstring());
  EXPECT_TRUE(fs::is_directory(NewFolder()));
  EXPECT_TRUE(fs::is_directory(Earlier()));
}

}  // namespace
