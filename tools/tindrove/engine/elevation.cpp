// Handing protected installs to an elevated copy of the updater, and relaying its status.
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "engine/app_access.h"
#include "engine/archive.h"
#include "engine/install_journal.h"
#include "engine/installed_app.h"
#include "engine/pipe_thread.h"
#include "platform/elevation.h"
#include "platform/platform.h"
#include "engine/status.h"
#include "engine/update_engine.h"
#include "util/string_helpers.h"

namespace {

const InstalledApp* FindApp(const std::vector<InstalledApp>& apps, const std::wstring& name) {
  for (const auto& app : apps)
    if (util::EqualsNoCase(app.name, name)) return &app;
  return nullptr;
}

// The version of what the request installs, as it is now.
std::wstring VersionNow(const InstalledApp& app, const UpdateRequest& request) {
  if (request.client.empty()) return app.version;
  for (const auto& [module, version] : app.clients)
    if (module == request.client) return version;
  return std::wstring();
}

// What a copy that ended badly left of each install it was given, from the versions installed
// now and the notes of unfinished installs, whatever it managed to say before it ended.
void DescribeWhatTheCopyLeft(const std::vector<UpdateRequest*>& handed, int exitCode, const std::wstring& settings) {
  // A launcher killed by a signal gives 128 + the signal; beyond the last signal it is an exit code
  // (install mode's negative ones show as 256 - N).
  const bool signalled = exitCode > 128 && exitCode - 128 < NSIG;
  const std::wstring ended = signalled ? L"the elevated copy was stopped by signal " + std::to_wstring(exitCode - 128)
                                       : L"the elevated copy ended with exit code " + std::to_wstring(exitCode);
  const std::vector<InstalledApp> apps = GetInstalledApps(GetSubkey());
  for (auto* request : handed) {
    if (request->status != UpdateRequest::StatusInstalling) continue;
    const InstalledApp* app = FindApp(apps, request->app);
    if (!app) continue;
    const bool isNew = request->is_archive && !IsNewerVersion(VersionNow(*app, *request), request->ver);
    if (HasUnfinishedInstall(settings, app->install_path)) {
      const std::wstring finish = platform::FromUtf8(FinishAsAdministrator());
      if (isNew) {
        request->status = UpdateRequest::StatusInstalled;
        request->error = ended + L" before it finished the install into " + app->install_path + L"; " + finish;
      } else {
        request->error = ended + L" and left the install into " + app->install_path +
                         L" unfinished, to be rolled back by a run as administrator; " + finish;
      }
    } else if (isNew) {
      request->status = UpdateRequest::StatusInstalled;
    } else if (request->error.empty()) {
      request->error = ended + L"; " + app->install_path + L" is as it was";
    }
  }
}

}  // namespace

wxPipeThread::wxPipeThread(std::unique_ptr<platform::PipeServer> server)
    : wxThread(wxTHREAD_JOINABLE), server_(std::move(server)) {}

wxThread::ExitCode wxPipeThread::Entry() {
  auto relay = [this](const std::string& bytes) {
    const auto message = StatusPipeMessage::Decode(bytes);
    if (message && !failures_.Take(*message)) RelayStatus(message->text, message->percent, message->final);
  };
  while (!TestDestroy() && !stop_) server_->Serve(250, relay);
  // The copy connects once per message; those it sent before it ended are still queued.
  while (server_->Serve(0, relay)) {
  }
  server_.reset();
  return 0;
}

bool UpdateEngine::HandOverToElevatedCopy(const std::vector<UpdateRequest*>& handed) {
  std::vector<std::string> arguments{"/multirun", "/i"};
  const std::wstring subkey = GetSubkey();
  if (!subkey.empty()) arguments.push_back("--subkey=" + platform::ToUtf8(subkey));
  // The copy installs what this user downloaded, from this user's own folder.
  arguments.push_back("--downloads=" + platform::ToUtf8(downloads_dir));
  for (auto* request : handed) {
    if (request->status != UpdateRequest::StatusReady) continue;
    arguments.push_back(platform::ToUtf8(request->app + L"=" + request->GetFileName()));
    request->status = UpdateRequest::StatusInstalling;
  }

  // Listening before the copy starts, so that none of its messages is lost.
  std::unique_ptr<wxPipeThread> thread;
  auto server = std::make_unique<platform::PipeServer>(platform::OwnStatusPipeName());
  if (server->IsOpen()) {
    thread = std::make_unique<wxPipeThread>(std::move(server));
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) thread.reset();
  }

  const std::optional<int> exitCode = platform::RunElevated(arguments);
  if (thread) {
    thread->Stop();
    thread->Wait();
  }
  if (!exitCode) return false;
  // The copy's own reason, where it gave one, is the caller's line.
  if (thread)
    for (auto* request : handed) {
      const std::wstring why = thread->Failures().For(request->GetFileName());
      if (request->status == UpdateRequest::StatusInstalling && !why.empty()) request->error = why;
    }
  if (*exitCode == 0) {
    for (auto* request : handed)
      if (request->status == UpdateRequest::StatusInstalling) request->status = UpdateRequest::StatusInstalled;
  } else {
    // The copy keeps its notes in the machine's folder, as every run as root does.
    DescribeWhatTheCopyLeft(handed, *exitCode, MachineSettingsFolder());
  }
  return true;
}
