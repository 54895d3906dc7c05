/*
 * Runs the install pass inside the test process on a temporary machine and judges it by request
 * statuses, the files left on disk and the status events posted. InstallPass lays out one
 * application, Ledger, and a fixed clock; SelfUpdate adds the updater as an installed program, and
 * RootInstall holds the cases that need root. A test first puts an archive or data file into the
 * settings folder, then queues a request with Ready, and then calls InstallReadyRequests, or
 * InstallUpdates where the restart flag and the overall result matter. Tests that loop over cases
 * keep one machine for all rounds, so what one round leaves is there in the next unless the loop
 * removes it.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <thread>
#include <sys/wait.h>

#include <wx/xml/xml.h>

#include "engine/archive.h"
#include "engine/install.h"
#include "engine/install_journal.h"
#include "install_fixture.h"
#include "platform/platform.h"
#include "engine/recent_file.h"
#include "test_support.h"

// POSIX leaves this declaration to the program; posix_spawn needs it to hand the child this
// process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Gives one fixed moment, so that the recorded time can be compared as text: these arguments must
// come out as "07 Feb 2025 09:30:05" in recent.xml.
wxDateTime FixedNow() { return wxDateTime(7, wxDateTime::Feb, 2025, 9, 30, 5); }

class InstallPass : public InstallMachine {
 protected:
  InstallPass() {
    ledger_ = AddProgram("Ledger", "Ledger", "1.0.0.0");
    AddKey(kCurrent, "Ledger", ledger_);
    Write("apps/Ledger/config/clients/Acme/settings.ini", "x");
    // SetClock hands back the clock it replaces; the destructor puts that one back, or later tests
    // in the same process would run at the fixed time.
    oldClock_ = util::SetClock(FixedNow);
  }
  ~InstallPass() override { util::SetClock(oldClock_); }

  // The file in which the pass records the version of each client module, as client and ver
  // attributes.
  std::string ClientList() const { return Read("settings/Ledger-client.xml"); }

  // The application's folder, not its program: the program is this path plus "/Ledger".
  std::string ledger_;
  util::ClockFunction oldClock_;
};

TEST_F(InstallPass, UnpacksArchivesAndRecordsModuleVersions) {
  // The star is not part of the installed name: the checks below expect a file "Ledger" that its
  // owner may execute.
  Archive("Ledger-2.0.0.0.zip", {{"Ledger*", "new program"}, {"lib/core.dat", "core 2"}});
  Archive("Ledger+acme-1.2.0.7.zip", {{"config/clients/Acme/settings.ini", "acme 1.2"}});
  Archive("Ledger+cmn_tax-1.0.0.3.zip", {{"config/clients/cmn_tax/rates.txt", "tax"}});
  // An earlier record with only a check time, so that the test can tell whether adding the install
  // time keeps what was there.
  Write("settings/recent.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update><time check=\"x\"/></update>");
  auto* app = Ready(new UpdateRequestApp(L"Ledger", L"", L"2.0.0.0"));
  auto* acme = Ready(new UpdateRequestApp(L"Ledger", L"acme", L"1.2.0.7"));
  auto* tax = Ready(new UpdateRequestApp(L"Ledger", L"cmn_tax", L"1.0.0.3"));
  // Queued without Ready, which would mark it ready. It has no archive, so an attempt to install
  // it would fail the pass, and its status must stay as set here.
  auto* other = new UpdateRequestApp(L"Ledger", L"", L"9.0.0.0");
  other->status = UpdateRequest::StatusNotSelected;
  engine_.requests.push_back(other);

  EXPECT_TRUE(engine_.InstallReadyRequests());
  EXPECT_EQ(app->status, UpdateRequest::StatusInstalled);
  EXPECT_EQ(acme->status, UpdateRequest::StatusInstalled);
  EXPECT_EQ(tax->status, UpdateRequest::StatusInstalled);
  EXPECT_EQ(other->status, UpdateRequest::StatusNotSelected);
  EXPECT_EQ(Read("apps/Ledger/Ledger"), "new program");
  EXPECT_NE(fs::status(dir_.path() / "apps/Ledger/Ledger").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(Read("apps/Ledger/lib/core.dat"), "core 2");
  EXPECT_EQ(Read("apps/Ledger/config/clients/Acme/settings.ini"), "acme 1.2");
  EXPECT_EQ(Read("apps/Ledger/config/clients/cmn_tax/rates.txt"), "tax");
  EXPECT_NE(ClientList().find("client=\"acme\" ver=\"1.2.0.7\""), std::string::npos) << ClientList();
  EXPECT_NE(ClientList().find("client=\"cmn_tax\" ver=\"1.0.0.3\""), std::string::npos) << ClientList();

  // Empty texts are dropped before comparing. Reports puts "!" before a final status, so plain
  // texts here also show that no final status was posted, and the numbering ends at 3 because the
  // unselected request is not counted.
  std::vector<std::wstring> reports;
  for (const auto& text : Reports())
    if (!text.empty()) reports.push_back(text);
  EXPECT_EQ(reports, (std::vector<std::wstring>{L"Installing update 1", L"Installing update 2", L"Installing update 3"}));
  const std::string recent = Read("settings/recent.xml");
  EXPECT_NE(recent.find("install=\"07 Feb 2025 09:30:05\""), std::string::npos) << recent;
  EXPECT_NE(recent.find("check=\"x\""), std::string::npos) << recent;
}

// In each row status 9 goes with a true result and 8 with false. A request with nothing to do,
// such as the same version, counts as done; one that cannot be carried out does not.
TEST_F(InstallPass, OutcomeOfOneRequest) {
  struct Case {
    const char* name;
    std::wstring app, client, ver;
    const char* archive;  // created in the settings folder, or null
    bool fromParameters;
    int status;
    bool result;
    bool unpacked;
  };
  const Case cases[] = {
      {"newer", L"Ledger", L"", L"1.0.0.1", "Ledger-1.0.0.1.zip", false, 9, true, true},
      {"same version", L"Ledger", L"", L"1.0.0.0", "Ledger-1.0.0.0.zip", false, 9, true, false},
      {"older module", L"Ledger", L"acme", L"0.0.0.0", "Ledger+acme-0.0.0.0.zip", false, 9, true, false},
      {"missing archive", L"Ledger", L"", L"2.0.0.0", nullptr, false, 8, false, false},
      {"not installed", L"Payroll", L"", L"2.0.0.0", "Payroll-2.0.0.0.zip", false, 9, true, false},
      {"not installed, named", L"payroll", L"", L"2.0.0.0", "payroll-2.0.0.0.zip", true, 8, false, false},
      {"other case, named", L"ledger", L"", L"2.0.0.0", "Ledger-2.0.0.0.zip", true, 9, true, true},
      {"damaged archive", L"Ledger", L"", L"2.0.0.0", "damaged", false, 8, false, false},
      // An end record alone, as a module: nothing is installed, nor recorded.
      {"empty module archive", L"Ledger", L"reports", L"2.0.0.0", "empty", false, 8, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker must go first, since its presence afterwards is the only sign that this round
    // unpacked something.
    fs::remove(dir_.path() / "apps/Ledger/marker.txt");
    DeleteRequests(engine_.requests);
    // This clears the client list as well as old archives, so no module recorded in an earlier
    // round can satisfy or upset a later one.
    for (const auto& entry : fs::directory_iterator(settings())) fs::remove(entry.path());
    // These two are written as raw bytes instead of packed: the first is no ZIP at all, the second
    // is 4 + 18 = 22 bytes, an archive with zero entries.
    if (c.archive && std::string(c.archive) == "damaged")
      Write("settings/Ledger-2.0.0.0.zip", "PK not really");
    else if (c.archive && std::string(c.archive) == "empty")
      Write("settings/Ledger+reports-2.0.0.0.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    else if (c.archive)
      Archive(c.archive, {{"marker.txt", "unpacked"}});
    auto* request = Ready(new UpdateRequestApp(c.app, c.client, c.ver));
    EXPECT_EQ(engine_.InstallReadyRequests(c.fromParameters), c.result);
    EXPECT_EQ(request->status, c.status);
    EXPECT_EQ(Exists("apps/Ledger/marker.txt"), c.unpacked);
    // Only the empty module archive gets here: it names a client and does not reach 9. A failed
    // module must not be recorded, or the next run would take it for installed.
    if (!c.client.empty() && c.status != 9) {
      EXPECT_EQ(ClientList().find("client=\"" + platform::ToUtf8(c.client) + "\""), std::string::npos) << ClientList();
    }
  }
}

TEST_F(InstallPass, DataFilesGoIntoTheUpdatesFolder) {
  Write("settings/Ledgerrates.xml", "<rates v=\"2\"/>");
  // The file name is the application and the data name joined, with ".xml" added: "Ledger" and
  // "rates" give "Ledgerrates.xml".
  auto* data = Ready(new UpdateRequestData(L"Ledger", L"rates"));
  EXPECT_TRUE(engine_.InstallReadyRequests());  // the folder is made when missing
  EXPECT_EQ(data->status, UpdateRequest::StatusInstalled);
  EXPECT_EQ(Read("apps/Ledger/updates/Ledgerrates.xml"), "<rates v=\"2\"/>");

  Write("settings/Ledgerrates.xml", "<rates v=\"3\"/>");
  // The same request stays in the engine's list, so setting it back to ready is enough to run it
  // again.
  data->status = UpdateRequest::StatusReady;
  EXPECT_TRUE(engine_.InstallReadyRequests());  // replaces the earlier one
  EXPECT_EQ(Read("apps/Ledger/updates/Ledgerrates.xml"), "<rates v=\"3\"/>");

  // A copy cut short by a full disk fails and keeps the earlier file whole.
  Write("settings/Ledgerrates.xml", "<rates v=\"4\">" + std::string(100000, ' ') + "</rates>");
  data->status = UpdateRequest::StatusReady;
  // The new file is a little over 100,000 bytes and the limit is 50,000, so writing fails about
  // halfway through.
  const auto copied = testsupport::RunWithFileSizeLimit(50000, [&] { return engine_.InstallReadyRequests(); });
  // Checked before the value is read, because dereferencing an empty optional is undefined.
  ASSERT_TRUE(copied.has_value());
  EXPECT_FALSE(*copied);
  EXPECT_EQ(Read("apps/Ledger/updates/Ledgerrates.xml"), "<rates v=\"3\"/>");
  // Exactly one entry may remain: a second would be a partial copy left behind by the failed
  // write.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "apps/Ledger/updates"), fs::directory_iterator()), 1);

  // A copy that cannot be made is a failed install.
  fs::remove_all(dir_.path() / "apps/Ledger/updates");
  // A plain file in the folder's place stops the copy even for root, which a folder without write
  // permission would not.
  Write("apps/Ledger/updates", "a file where the folder should be");
  data->status = UpdateRequest::StatusReady;
  EXPECT_FALSE(engine_.InstallReadyRequests());
  // A failed request keeps the status it had during the work and only success moves it on, so it
  // can be told from one that was never tried.
  EXPECT_EQ(data->status, UpdateRequest::StatusInstalling);
}

TEST_F(InstallPass, WaitsForARunningApplicationToClose) {
  // A real process must run from the installed path, since that path is what IsApplicationRunning
  // is asked about; sleep serves as a program that just stays open.
  fs::copy_file("/bin/sleep", ledger_ + "/Ledger", fs::copy_options::overwrite_existing);
  Archive("Ledger-2.0.0.0.zip", {{"marker.txt", "unpacked"}});
  const std::string program = ledger_ + "/Ledger";
  // posix_spawn takes pointers to non-const characters, so the arguments are writable arrays. The
  // 60 seconds bound the child's life if nothing ends it.
  char arg0[] = "Ledger";
  char arg1[] = "60";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  // Reaped at once, so that the closed program does not linger as a zombie.
  std::thread reaper([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  });
  while (!IsApplicationRunning(platform::FromUtf8(program), false)) std::this_thread::yield();
  // The program has no window to ask; the user exits it once the updater says it waits.
  form_.Bind(DownloadThreadEventType(), [pid](DownloadThreadEvent& e) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (e.GetText().rfind(L"Waiting for ", 0) == 0) ::kill(pid, SIGTERM);
    // wxWidgets tries the handler bound last first. Without Skip the event would end here, and the
    // form's own handler would not record it.
    e.Skip();
  });

  auto* request = Ready(new UpdateRequestApp(L"Ledger", L"", L"2.0.0.0"));
  EXPECT_TRUE(engine_.InstallReadyRequests());
  // The thread must be joined before it goes out of scope, or its destructor ends the process.
  reaper.join();
  EXPECT_EQ(request->status, UpdateRequest::StatusInstalled);
  EXPECT_EQ(Read("apps/Ledger/marker.txt"), "unpacked");
  std::vector<std::wstring> reports;
  for (const auto& text : Reports())
    if (!text.empty()) reports.push_back(text);
  // The waiting text is a final status, shown by the "!", and uses the display name "Ledger Pro"
  // from the fixture's name table. Once the program has closed, the progress text is posted again.
  EXPECT_EQ(reports, (std::vector<std::wstring>{
                         L"Installing update 1",
                         L"!Waiting for Ledger Pro to close.\n\nPlease exit Ledger Pro and click OK.",
                         L"Installing update 1"}));
}

// The updater is installed in a folder "Vostrel" but its program is named "tindrove". Each file
// has its own content, so a test can tell which ones were replaced, moved to "prev" or left where
// they were.
class SelfUpdate : public InstallPass {
 protected:
  SelfUpdate() {
    program_ = AddProgram("Vostrel", "tindrove", "1.0.0.0");
    AddKey(kCurrent, "Vostrel Update", program_);
    Write("apps/Vostrel/tindrove.dat", "old data");
    Write("apps/Vostrel/config.xml", "<config/>");
    // Present only in "prev" at the start. A successful update must keep it there, and after a
    // failed one it is expected in the updater's folder itself.
    Write("apps/Vostrel/prev/ca-bundle.crt", "kept bundle");
    Write("apps/Vostrel/images/logo.png", "stays");
  }
  // The updater's folder, as AddProgram returns it.
  std::string program_;
};

TEST_F(SelfUpdate, OldFilesMoveIntoPrevAndARestartIsAsked) {
  Archive("tindrove-1.1.0.0.zip", {{"tindrove*", "new updater"}, {"tindrove.dat", "new data"}});
  Ready(new UpdateRequestApp(L"tindrove", L"", L"1.1.0.0"));
  // Starts at the opposite of the expected value, so that true can only have come from the call.
  bool restart = false;
  EXPECT_TRUE(engine_.InstallUpdates(&restart));
  EXPECT_TRUE(restart);
  EXPECT_EQ(Read("apps/Vostrel/tindrove"), "new updater");
  EXPECT_NE(fs::status(program_ + "/tindrove").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(Read("apps/Vostrel/tindrove.dat"), "new data");
  // The old program is recognised by its bytes: ProgramBytes gives the same content that
  // AddProgram laid down for this version.
  EXPECT_EQ(Read("apps/Vostrel/prev/tindrove"), InstalledMachine::ProgramBytes("1.0.0.0"));
  EXPECT_EQ(Read("apps/Vostrel/prev/tindrove.dat"), "old data");
  EXPECT_EQ(Read("apps/Vostrel/prev/ca-bundle.crt"), "kept bundle");
  EXPECT_EQ(Read("apps/Vostrel/config.xml"), "<config/>");
  // The configuration belongs to the installation and not to one build, so it is neither moved nor
  // copied to "prev".
  EXPECT_FALSE(Exists("apps/Vostrel/prev/config.xml"));
  EXPECT_EQ(Read("apps/Vostrel/images/logo.png"), "stays");
  // The engine takes the time from the replaced clock, which makes an exact comparison possible.
  EXPECT_EQ(engine_.last_install, FixedNow());
}

TEST_F(SelfUpdate, ADamagedArchiveRollsBack) {
  Write("settings/tindrove-1.1.0.0.zip", "PK damaged");
  auto* request = Ready(new UpdateRequestApp(L"tindrove", L"", L"1.1.0.0"));
  // Starts true, so the check below shows that a failed update clears the flag itself.
  bool restart = true;
  EXPECT_FALSE(engine_.InstallUpdates(&restart));
  EXPECT_FALSE(restart);
  EXPECT_EQ(request->status, UpdateRequest::StatusInstalling);
  EXPECT_EQ(Read("apps/Vostrel/tindrove"), InstalledMachine::ProgramBytes("1.0.0.0"));
  EXPECT_EQ(Read("apps/Vostrel/tindrove.dat"), "old data");
  EXPECT_EQ(Read("apps/Vostrel/ca-bundle.crt"), "kept bundle");
  EXPECT_EQ(Read("apps/Vostrel/config.xml"), "<config/>");
  // The old program may have been set aside for the update; after the rollback no copy of it may
  // remain in "prev".
  EXPECT_FALSE(Exists("apps/Vostrel/prev/tindrove"));
}

TEST_F(SelfUpdate, NoRestartUnlessTheUpdaterWasReplaced) {
  struct Case {
    const char* name;
    UpdateRequest* request;
    const char* file;
  };
  // The requests are made here, but Ready passes each one to the engine, which then owns it. The
  // table must not delete them.
  const Case cases[] = {
      {"same version", new UpdateRequestApp(L"tindrove", L"", L"1.0.0.0"), "tindrove-1.0.0.0.zip"},
      {"data file", new UpdateRequestData(L"tindrove", L"list"), "tindrovelist.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This text is no ZIP, so the same-version row can succeed only if the archive is not
    // unpacked.
    Write("settings/" + std::string(c.file), "unused");
    // The list is not cleared between rounds: in the second one the first request is still there,
    // already installed, and must not ask for a restart.
    Ready(c.request);
    bool restart = true;
    EXPECT_TRUE(engine_.InstallUpdates(&restart));
    EXPECT_EQ(c.request->status, UpdateRequest::StatusInstalled);
    EXPECT_FALSE(restart);
    EXPECT_EQ(Read("apps/Vostrel/tindrove"), InstalledMachine::ProgramBytes("1.0.0.0"));
  }
}

// Links in the updater's folder, planted by whoever may write there: the self-update follows none
// of them, reads nothing through them and keeps only the updater's own files in "prev".
TEST_F(SelfUpdate, FollowsNoLinkInTheUpdatersFolder) {
  // The canary stands outside the updater's folder. A change in it means something was written
  // through a link, and its text found inside the folder means something was read through one.
  const fs::path folder = program_, canary = dir_.path() / "canary";
  Write("canary/victim", "root's secret");
  // With 0600 a change of mode through a link shows too, even when the content stays the same.
  fs::permissions(canary / "victim", fs::perms(0600));
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool installed;
    bool needsRoot;  // as another user, a link the user made to a folder is that user's choice
  };
  // A link in place of a single file does not stop the update, but a "prev" that leads elsewhere
  // does, because the old files would be moved into it.
  const Case cases[] = {
      {"prev/ca-bundle.crt a link to a file outside",
       [&] {
         fs::remove(folder / "prev/ca-bundle.crt");
         fs::create_symlink(canary / "victim", folder / "prev/ca-bundle.crt");
       },
       true, false},
      {"a link among the updater's files", [&] { fs::create_symlink(canary / "victim", folder / "linked.dat"); }, true,
       false},
      {"prev a link to a folder outside",
       [&] {
         fs::remove_all(folder / "prev");
         fs::create_directory_symlink(canary, folder / "prev");
       },
       false, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && ::geteuid() != 0) continue;
    // remove_all deletes a link and not what it points to, so the canary survives the clean-up
    // after each round.
    fs::remove_all(folder);
    AddProgram("Vostrel", "tindrove", "1.0.0.0");
    Write("apps/Vostrel/tindrove.dat", "old data");
    Write("apps/Vostrel/prev/ca-bundle.crt", "kept bundle");
    c.plant();
    // Taken after the link is planted and before the update, so that the comparison covers the
    // update alone.
    const auto canaries = testsupport::FileTree(canary);
    const std::string version = "1.1.0." + std::to_string(++n);
    Archive("tindrove-" + version + ".zip", {{"tindrove*", "new updater"}, {"tindrove.dat", "new data"}});
    DeleteRequests(engine_.requests);
    Ready(new UpdateRequestApp(L"tindrove", L"", platform::FromUtf8(version)));
    bool restart = false;
    EXPECT_EQ(engine_.InstallUpdates(&restart), c.installed);
    EXPECT_EQ(testsupport::FileTree(canary), canaries);
    EXPECT_EQ(fs::status(canary / "victim").permissions(), fs::perms(0600));
    EXPECT_EQ(Read("apps/Vostrel/tindrove") == "new updater", c.installed);
    // Nothing read through a link landed in the updater's folder.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      // The planted link may still be there, and reading it would find the secret through the
      // link, so only real files count. The iterator does not enter linked folders by default.
      if (entry.is_symlink() || !entry.is_regular_file()) continue;
      EXPECT_NE(testsupport::ReadFile(entry.path()), "root's secret") << entry.path();
    }
    // In the refused case "prev" is still the link to the canary, so there is no kept file to look
    // for.
    if (c.installed) {
      EXPECT_EQ(Read("apps/Vostrel/prev/tindrove.dat"), "old data");
    }
  }
}

// InstallUpdates judges the whole list, not just what it installed: the ready request succeeds in
// each row, yet a selected update that never arrived intact makes the result false.
TEST_F(InstallPass, TheResultCountsWhatWasNeverDownloaded) {
  Archive("Ledger-2.0.0.0.zip", {{"marker.txt", "unpacked"}});
  struct Case {
    const char* name;
    int otherStatus;  // of a second request, or -1 for none
    bool result;
  };
  const Case cases[] = {
      {"all installed", -1, true},
      {"a damaged download", UpdateRequest::StatusBadDownload, false},
      {"selected, never downloaded", UpdateRequest::StatusOffered, false},
      {"not selected", UpdateRequest::StatusNotSelected, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteRequests(engine_.requests);
    Ready(new UpdateRequestApp(L"Ledger", L"", L"2.0.0.0"));
    // The second request gets its status directly and has no archive, so only that status can
    // affect the result.
    if (c.otherStatus >= 0) {
      auto* other = new UpdateRequestApp(L"Ledger", L"acme", L"3.0.0.0");
      other->status = c.otherStatus;
      engine_.requests.push_back(other);
    }
    // The restart flag is optional; null means that the caller does not want it.
    EXPECT_EQ(engine_.InstallUpdates(nullptr), c.result);
    EXPECT_EQ(engine_.requests[0]->status, UpdateRequest::StatusInstalled);
  }
  DeleteRequests(engine_.requests);
  bool restart = true;
  EXPECT_TRUE(engine_.InstallUpdates(&restart));
  EXPECT_TRUE(restart);  // untouched without requests
}

// Relies on a file system that tells case apart, since two of the files differ only in the case of
// their names.
TEST(FindDownload, PrefersTheExactNameThenIgnoresCase) {
  testsupport::TempDir dir;
  dir.Write("Ledger-1.0.0.0.zip", "a");
  dir.Write("ledger-1.0.0.0.ZIP", "b");
  dir.Write("LEDGER-2.0.0.0.zip", "c");
  dir.Write("other/ledger-3.0.0.0.zip", "d");
  const std::wstring folder = dir.wpath();
  EXPECT_EQ(FindDownload(folder, L"ledger-1.0.0.0.ZIP"), folder + L"/ledger-1.0.0.0.ZIP");
  // Neither name matches exactly and both match without case. One fixed answer is expected, so the
  // choice must not depend on the order in which the folder is listed, which is unspecified.
  EXPECT_EQ(FindDownload(folder, L"ledger-1.0.0.0.zip"), folder + L"/Ledger-1.0.0.0.zip");
  EXPECT_EQ(FindDownload(folder, L"ledger-2.0.0.0.zip"), folder + L"/LEDGER-2.0.0.0.zip");
  // The file exists only in a subfolder, which is not searched.
  EXPECT_EQ(FindDownload(folder, L"ledger-3.0.0.0.zip"), L"");
  // A folder that does not exist gives an empty result, not an exception.
  EXPECT_EQ(FindDownload(folder + L"/none", L"x.zip"), L"");
}

// The checks of a process running as root, as an elevated copy runs.
class RootInstall : public InstallPass {
 protected:
  // Skipping in SetUp keeps the test body from running, so an ordinary user sees these tests as
  // skipped and not as failed.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  }
  static uid_t Owner(const fs::path& path) {
    // lstat reads the entry itself, so for a link this is the link's owner and not the target's.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_uid;
  }
};

TEST_F(RootInstall, InstallsOnlyArchivesNoOtherUserCouldReplace) {
  struct Case {
    const char* name;
    uid_t owner;
    fs::perms mode;
    const char* requester;
    bool installed;
  };
  // Owner and mode are judged separately. The owner must be root or the user in PKEXEC_UID, and
  // nobody else may write: 0646 lets others write and 0664 the group, which rules the file out
  // even when the requester owns it.
  const Case cases[] = {
      {"root's", 0, fs::perms(0644), nullptr, true},
      {"another user's", 4242, fs::perms(0644), nullptr, false},
      {"the requester's", 4242, fs::perms(0644), "4242", true},
      {"writable by others", 0, fs::perms(0646), nullptr, false},
      {"writable by the group", 4242, fs::perms(0664), "4242", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_.path() / "apps/Ledger/marker.txt");
    DeleteRequests(engine_.requests);
    // Removed first so that the archive is made afresh, without the owner and mode of the round
    // before.
    fs::remove(settings() / "Ledger-2.0.0.0.zip");
    Archive("Ledger-2.0.0.0.zip", {{"marker.txt", "unpacked"}});
    // A group of -1 leaves the group as it is; only the owner changes.
    ASSERT_EQ(::chown((settings() / "Ledger-2.0.0.0.zip").c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    fs::permissions(settings() / "Ledger-2.0.0.0.zip", c.mode);
    testsupport::ScopedEnv requester("PKEXEC_UID", c.requester);
    auto* request = Ready(new UpdateRequestApp(L"Ledger", L"", L"2.0.0.0"));
    EXPECT_EQ(engine_.InstallReadyRequests(), c.installed);
    EXPECT_EQ(request->status, c.installed ? UpdateRequest::StatusInstalled : UpdateRequest::StatusInstalling);
    EXPECT_EQ(Exists("apps/Ledger/marker.txt"), c.installed);
  }
}

// The elevated copy's settings folder is the machine's, which only root writes: what it makes or
// replaces there stays root's, 0644, so no user can change what root's later runs read.
TEST_F(RootInstall, FilesMadeInTheSettingsFolderStayRoots) {
  Write("settings/kept.txt", "root's own");
  Write("settings/recent.xml", "<update/>");
  // The file belongs to another user before the run, so the owner check below fails if the pass
  // only rewrites its content.
  ASSERT_EQ(::chown((settings() / "recent.xml").c_str(), 4242, 4242), 0);
  testsupport::ScopedEnv requester("PKEXEC_UID", "4242");
  Archive("Ledger+acme-1.0.0.1.zip", {{"marker.txt", "unpacked"}});
  // Makes sure that the client list is created by this run, so its owner and mode are the pass's
  // own doing.
  ASSERT_FALSE(Exists("settings/Ledger-client.xml"));
  Ready(new UpdateRequestApp(L"Ledger", L"acme", L"1.0.0.1"));
  EXPECT_TRUE(engine_.InstallReadyRequests());
  for (const char* name : {"Ledger-client.xml", "kept.txt", "recent.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Owner(settings() / name), 0u);
    EXPECT_EQ(fs::status(settings() / name).permissions(), fs::perms(0644));
  }
  EXPECT_NE(Read("settings/recent.xml").find("install="), std::string::npos);
  EXPECT_NE(Read("settings/Ledger-client.xml").find("ver=\"1.0.0.1\""), std::string::npos);
}

// The settings folder switched for a link to a folder of root's while the elevated copy installs
// (at its start the run refuses a settings folder that anyone but root could rename, so here the
// test itself switches it, at a fixed step): nothing is read or written through the link, and
// what the copy made is in the folder it opened.
TEST_F(RootInstall, ASettingsFolderSwitchedForALinkLeadsNowhereElse) {
  testsupport::ScopedEnv requester("PKEXEC_UID", "4242");
  const fs::path canary = dir_.path() / "canary", away = dir_.path() / "settings-away";
  Write("settings/recent.xml", "<update/>");
  // These are names the install may use in the settings folder. With files already there under the
  // same names, an access through the link would hit one of them and show.
  for (const char* name : {"recent.xml", "Ledger-client.xml", ".recent.xml.lock"}) {
    Write("canary/" + std::string(name), "root's own " + std::string(name));
    fs::permissions(canary / name, fs::perms(0600));
  }
  // Owners are collected separately, so that a file handed to another user is noticed even if its
  // content is unchanged.
  auto owners = [&] {
    std::map<std::string, uid_t> found;
    for (const auto& entry : fs::directory_iterator(canary)) found[entry.path().filename().string()] = Owner(entry.path());
    return found;
  };
  const auto tree = testsupport::FileTree(canary);
  const auto owned = owners();
  Archive("Ledger+acme-1.0.0.1.zip", {{"marker.txt", "unpacked"}});
  bool switched = false;
  // The hook is called with the name of each step, and returning true lets the install go on. The
  // flag limits the switch to once: a second rename would move the link and not the folder.
  SetInstallStepHook([&](const std::string& step) {
    if (step != "staged" || switched) return true;
    // The folder has to move away before the link can take its name. A handle opened on it earlier
    // still leads to the moved folder.
    fs::rename(settings(), away);
    fs::create_directory_symlink(canary, settings());
    switched = true;
    return true;
  });
  Ready(new UpdateRequestApp(L"Ledger", L"acme", L"1.0.0.1"));
  EXPECT_TRUE(engine_.InstallReadyRequests());
  // The hook refers to local variables of this test, so it must be removed before they go out of
  // scope.
  SetInstallStepHook(nullptr);
  // If the step never came, the checks below would prove nothing and there would be no moved
  // folder to put back.
  ASSERT_TRUE(switched);
  EXPECT_EQ(Read("apps/Ledger/marker.txt"), "unpacked");
  EXPECT_EQ(testsupport::FileTree(canary), tree);
  EXPECT_EQ(owners(), owned);
  EXPECT_TRUE(fs::exists(away / "Ledger-client.xml"));  // made by the scan, before the switch
  // This removes the link only. The real folder then returns to its name, so that the fixture is
  // taken down with the layout it set up.
  fs::remove(settings());
  fs::rename(away, settings());
}

}  // namespace
