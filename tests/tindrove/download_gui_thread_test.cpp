/*
 * Runs DownloadGuiThread from download to install against a local server and checks what it posts
 * to the form, the request's final status and the files on disk. Offer puts a zip on the server
 * and a matching request into the engine's list; Run then starts the thread and pumps wxWidgets
 * events until the closing event arrives. The thread reaches the engine and the form through
 * process-wide pointers, which the fixture sets before a test and clears after it. A test
 * therefore makes its offers first, calls Run, and looks at statuses and files afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <wx/app.h>

#include "window/download_gui_thread.h"
#include "engine/download_queue.h"
#include "engine_fixture.h"
#include "install_fixture.h"
#include "engine/update_engine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Reply;

// Install as the main window runs it, against the local update server.
class GuiThread : public ServerMachine {
 protected:
  GuiThread() : admin_("VOSTREL_ADMIN", "0"), requester_("PKEXEC_UID", nullptr) {
    ledger_ = AddProgram("Ledger", "Ledger", "1.0.0.0");
    AddKey(kCurrent, "Ledger", ledger_);
    engine_ = std::make_unique<UpdateEngine>();  // after the fixture wrote "config.xml"
    // The scan knows applications by the names the server gave.
    engine_->names.entries[{0, L"Ledger"}] = L"Ledger Pro";
    engine_->names.entries[{0, L"tindrove"}] = L"Vostrel Update";
    // The pointer is global but engine_ keeps ownership. The destructor clears it in its body,
    // before the members are destroyed, so nothing is left pointing at a dead engine or form.
    SetEngine(engine_.get());
    SetMainForm(&form_);
    ResetStatusTargets();
  }
  ~GuiThread() override {
    // A download still in the list at this point would go on using the engine and the form while
    // they are torn down.
    EXPECT_FALSE(DownloadsInProgress());
    SetMainForm(nullptr);
    ResetStatusTargets();
    SetEngine(nullptr);
  }

  // Offers `app` at `ver` with the zipped files, selected for installing.
  UpdateRequest* Offer(const std::string& app, const std::string& ver, const std::map<std::string, std::string>& files) {
    const std::string name = app + "-" + ver + ".zip";
    Archive(name, files);
    // The zip is built in the settings folder, where downloads also land, so it is removed once
    // read. Left there, it would match the digest and be taken as already downloaded, and the
    // server would not be asked.
    const std::string bytes = testsupport::ReadFile(settings() / name);
    fs::remove(settings() / name);
    server_.SetArchive(app, "", ver, Reply::Ok(bytes));
    auto* request = new UpdateRequestApp(platform::FromUtf8(app), L"", L"1.0.0.0");
    request->ver = platform::FromUtf8(ver);
    // The digest covers the bytes as first offered. A test that later changes the server's reply
    // leaves it alone, so verification still expects these bytes.
    request->md5 = Md5Hex(bytes);
    request->status = UpdateRequest::StatusOffered;
    engine_->requests.push_back(request);
    return request;
  }

  // Runs the thread until it posts the finished or the restart event; the texts of what it
  // reported, final statuses marked with "!", and the closing event's id last.
  std::vector<std::wstring> Run() {
    auto* thread = new DownloadGuiThread(&form_);
    EXPECT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    std::vector<std::wstring> seen;
    // 6000 rounds of 10 ms give the thread about a minute before the test fails instead of
    // hanging.
    for (int i = 0; i < 6000; ++i) {
      // Events posted by the worker wait in a queue until this thread processes them; without this
      // call form_.posted would stay empty.
      wxAppConsole::GetInstance()->ProcessPendingEvents();
      for (const auto& p : form_.posted) {
        // The closing event ends the run at once and adds its id alone, so the final status, if
        // there was one, is the element before the last.
        if (p.id == DownloadThreadEvent::kFinished || p.id == DownloadThreadEvent::kRestartNeeded) {
          seen.push_back(std::to_wstring(p.id));
          form_.posted.clear();
          return seen;
        }
        if (!p.text.empty()) seen.push_back((p.id == DownloadThreadEvent::kFinalStatus ? L"!" : L"") + p.text);
      }
      form_.posted.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the thread never finished";
    return seen;
  }

  // Declared ahead of engine_, so the environment is set before the engine is created and put back
  // after it is gone.
  testsupport::ScopedEnv admin_, requester_;
  std::string ledger_;
  std::unique_ptr<UpdateEngine> engine_;
  RecordingForm form_;
};

TEST_F(GuiThread, DownloadsVerifiesInstallsAndReports) {
  const std::string program = InstalledMachine::ProgramBytes("1.0.0.2");
  auto* request = Offer("Ledger", "1.0.0.2", {{"Ledger*", program}, {"lib/core.dat", "core"}});
  // Pins the order of the stages as well as the texts. The archive entry "Ledger*" arrives on disk
  // as "Ledger", and the closing id 1 stands for finished.
  EXPECT_EQ(Run(), (std::vector<std::wstring>{L"Downloading updates", L"Downloading update 1 of 1", L"Verifying downloads",
                                              L"Installing updates", L"Installing update 1",
                                              L"!Updates were successfully installed", L"1"}));
  EXPECT_EQ(request->status, UpdateRequest::StatusInstalled);
  EXPECT_EQ(testsupport::ReadFile(fs::path(ledger_) / "Ledger"), program);
  EXPECT_EQ(testsupport::ReadFile(fs::path(ledger_) / "lib/core.dat"), "core");
}

// The server's archive carries a program older than the offer: installed all the same, but the
// same offer would come at every run, so the window's status and standard error say so.
TEST_F(GuiThread, AProgramThatReportsAnotherVersionIsInstalledAndSaidSo) {
  struct Case {
    const char* what;
    std::string program;
    std::wstring said;  // empty: nothing to say
  };
  const Case cases[] = {
      {"older", InstalledMachine::ProgramBytes("1.0.0.1"),
       L"Ledger Pro was installed, but its program reports version 1.0.0.1, not the offered 1.0.0.2"},
      {"none", InstalledMachine::ProgramBytes(""),
       L"Ledger Pro was installed, but its program reports no version, not the offered 1.0.0.2"},
      {"the offered one", InstalledMachine::ProgramBytes("1.0.0.2"), L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The pass before has installed its own program, so the old one is put back, and its request
    // is dropped to leave a single update in the list.
    Write("apps/Ledger/Ledger", InstalledMachine::ProgramBytes("1.0.0.0"));
    DeleteRequests(engine_->requests);
    auto* request = Offer("Ledger", "1.0.0.2", {{"Ledger*", c.program}});
    testing::internal::CaptureStderr();
    const auto seen = Run();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(request->status, UpdateRequest::StatusInstalled);
    EXPECT_EQ(testsupport::ReadFile(fs::path(ledger_) / "Ledger"), c.program);
    ASSERT_GE(seen.size(), 2u);
    // The notice and the usual result share one final status with a blank line between them; when
    // the versions agree, just the result is there.
    EXPECT_EQ(seen[seen.size() - 2],
              L"!" + (c.said.empty() ? L"" : c.said + L"\n\n") + L"Updates were successfully installed");
    EXPECT_EQ(err, c.said.empty() ? "" : "Vostrel Update: " + platform::ToUtf8(c.said) + "\n");
    // Said once: the engine's next pass over the same requests stays quiet.
    EXPECT_TRUE(engine_->TakeVersionMismatches().empty());
    // The archive stays in the settings folder after installing. It is removed so that the next
    // pass, which uses the same name with other bytes, starts without it.
    for (const char* name : {"Ledger-1.0.0.2.zip"}) fs::remove(settings() / name);
  }
}

TEST_F(GuiThread, AFailedDownloadIsReportedAndNothingInstalled) {
  auto* request = Offer("Ledger", "1.0.0.2", {{"Ledger*", "new program"}});
  // Replaces the archive Offer has just registered under the same name and version, while the
  // request still looks like a good offer.
  server_.SetArchive("Ledger", "", "1.0.0.2", Reply::Status(404, "gone"));
  const auto seen = Run();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], L"!Not all updates were able to be installed");
  // A failed download still closes with the finished event; the failure shows in the final status
  // text and in the request.
  EXPECT_EQ(seen.back(), L"1");
  EXPECT_EQ(request->status, UpdateRequest::StatusBadDownload);
  EXPECT_EQ(testsupport::ReadFile(fs::path(ledger_) / "Ledger"), InstalledMachine::ProgramBytes("1.0.0.0"));
}

TEST_F(GuiThread, NothingSelectedGoesStraightToInstalling) {
  Offer("Ledger", "1.0.0.2", {{"Ledger*", "new program"}})->status = UpdateRequest::StatusNotSelected;
  // An empty selection is no error: the stages are still announced, without any numbered update,
  // and the run ends as a success.
  EXPECT_EQ(Run(), (std::vector<std::wstring>{L"Downloading updates", L"Verifying downloads", L"Installing updates",
                                              L"!Updates were successfully installed", L"1"}));
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(GuiThread, ReplacingTheUpdaterAsksOnlyForARestart) {
  const std::string updater = AddProgram("Vostrel", "tindrove", "1.0.0.0");
  // The key carries the name the constructor gave for "tindrove", which is how the scan ties this
  // installation to the offer.
  AddKey(kCurrent, "Vostrel Update", updater);
  Offer("tindrove", "1.1.0.0", {{"tindrove*", InstalledMachine::ProgramBytes("1.1.0.0")}});
  const auto seen = Run();
  ASSERT_FALSE(seen.empty());
  // Id 4 asks for a restart. The new program must already be in place by then, as the last check
  // shows.
  EXPECT_EQ(seen.back(), L"4");
  for (const auto& text : seen) EXPECT_EQ(text.find(L"!"), std::wstring::npos) << "no final status before a restart";
  EXPECT_EQ(testsupport::ReadFile(fs::path(updater) / "tindrove"), InstalledMachine::ProgramBytes("1.1.0.0"));
}

}  // namespace
