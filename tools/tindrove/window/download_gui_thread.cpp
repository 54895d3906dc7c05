#include "window/download_gui_thread.h"

#include <cstdio>

#include <wx/event.h>

#include "engine/app_access.h"
#include "engine/download_queue.h"
#include "window/download_thread_event.h"
#include "engine/status.h"
#include "engine/update_engine.h"
#include "platform/platform.h"
#include "util/debug_output.h"

DownloadGuiThread::DownloadGuiThread(wxEvtHandler* form) : wxThread(wxTHREAD_DETACHED), form_(form) {}

wxThread::ExitCode DownloadGuiThread::Entry() {
  UpdateEngine* engine = GetEngine();
  ReportStatus(L"Downloading updates", 255, false);
  if (engine && engine->QueueDownloads()) {
    // Polling keeps the downloads free of any signalling of their own.
    while (DownloadsInProgress()) {
      util::SafeYield();
      wxThread::Sleep(1000);
    }
    ReportStatus(L"Verifying downloads", 255, false);
    engine->VerifyDownloads();
    ReportStatus(L"Installing updates", 255, false);
    bool restart = false;
    const bool installed = engine->InstallUpdates(&restart);
    // An install whose program reports another version than the offered one stands, but the
    // same offer comes at every run: said on standard error and first in the status.
    std::wstring told;
    for (const std::wstring& text : engine->TakeVersionMismatches()) {
      std::fprintf(stderr, "Vostrel Update: %s\n", platform::ToUtf8(text).c_str());
      told += text + L"\n";
    }
    if (installed && restart) {
      form_->AddPendingEvent(DownloadThreadEvent(DownloadThreadEvent::kRestartNeeded));
      return 0;
    }
    ReportStatus(installed ? told + (told.empty() ? L"" : L"\n") + L"Updates were successfully installed"
                           : L"Not all updates were able to be installed",
                 255, true);
  }
  form_->AddPendingEvent(DownloadThreadEvent(DownloadThreadEvent::kFinished));
  return 0;
}
