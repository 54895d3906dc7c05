// Handing protected installs to an elevated copy of the updater, and relaying its status.
#include <memory>
#include <string>
#include <vector>

#include "engine/app_access.h"
#include "engine/pipe_thread.h"
#include "platform/elevation.h"
#include "platform/platform.h"
#include "engine/status.h"
#include "engine/update_engine.h"

namespace {

void Relay(const std::string& bytes) {
  if (const auto message = StatusPipeMessage::Decode(bytes)) RelayStatus(message->text, message->percent, message->final);
}

}  // namespace

wxPipeThread::wxPipeThread(std::unique_ptr<platform::PipeServer> server)
    : wxThread(wxTHREAD_JOINABLE), server_(std::move(server)) {}

wxThread::ExitCode wxPipeThread::Entry() {
  while (!TestDestroy() && !stop_) server_->Serve(250, Relay);
  // The copy connects once per message; those it sent before it ended are still queued.
  while (server_->Serve(0, Relay)) {
  }
  server_.reset();
  return 0;
}

bool UpdateEngine::HandOverToElevatedCopy(const std::vector<UpdateRequest*>& handed) {
  std::vector<std::string> arguments{"/multirun", "/i"};
  const std::wstring subkey = GetSubkey();
  if (!subkey.empty()) arguments.push_back("--subkey=" + platform::ToUtf8(subkey));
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
  if (*exitCode == 0) {
    for (auto* request : handed)
      if (request->status == UpdateRequest::StatusInstalling) request->status = UpdateRequest::StatusInstalled;
  }
  return true;
}
