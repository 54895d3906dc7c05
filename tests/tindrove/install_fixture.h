// A machine with installed applications, an engine and a stand-in main window that records
// every status event, for the install pass and the hand-over to the elevated copy.
#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wx/app.h>

#include "window/download_thread_event.h"
#include "engine_fixture.h"
#include "engine/installed_app.h"
#include "engine/status.h"
#include "engine/update_engine.h"
#include "util/clock.h"

// Stands in for the main window.
class RecordingForm : public wxEvtHandler {
 public:
  struct Posted {
    int id;
    std::wstring text;
  };
  RecordingForm() {
    Bind(DownloadThreadEventType(), [this](DownloadThreadEvent& e) { posted.push_back({e.GetId(), e.GetText()}); });
  }
  std::vector<Posted> posted;
};

class InstallMachine : public InstalledMachine {
 protected:
  InstallMachine()
      : pipe_("VOSTREL_STATUS_PIPE", PipeName().c_str()),
        admin_("VOSTREL_ADMIN", "0"),
        requester_("PKEXEC_UID", nullptr) {
    SetEngine(&engine_);
    engine_.names.entries[{0, L"Ledger"}] = L"Ledger Pro";
    engine_.names.entries[{0, L"tindrove"}] = L"Vostrel Update";
    SetMainForm(&form_);
    ResetStatusTargets();
  }
  ~InstallMachine() override {
    SetMainForm(nullptr);
    ResetStatusTargets();
    SetEngine(nullptr);
  }

  static std::string PipeName() {
    static std::atomic<int> count{0};
    return "vostrel-install-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
  }

  // A ready request, owned by the engine.
  UpdateRequest* Ready(UpdateRequest* request, bool isProtected = false) {
    request->status = UpdateRequest::StatusReady;
    request->is_protected = isProtected;
    engine_.requests.push_back(request);
    return request;
  }

  // The texts of the status events posted since the last call.
  std::vector<std::wstring> Reports() {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::vector<std::wstring> texts;
    for (const auto& p : form_.posted) texts.push_back((p.id == DownloadThreadEvent::kFinalStatus ? L"!" : L"") + p.text);
    form_.posted.clear();
    return texts;
  }

  std::string Read(const std::string& relative) const { return testsupport::ReadFile(dir_.path() / relative); }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(dir_.path() / relative); }

  testsupport::ScopedEnv pipe_, admin_, requester_;
  UpdateEngine engine_;
  RecordingForm form_;
};
