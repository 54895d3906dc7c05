#include "window/download_gui_thread.h"

#include <algorithm>
#include <cstdio>

#include <wx/event.h>

#include "engine/app_access.h"
#include "engine/download_queue.h"
#include "window/download_thread_event.h"
#include "engine/status.h"
#include "engine/update_engine.h"
#include "platform/platform.h"
#include "util/c_number.h"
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
    // The run's last report fills the gauge.
    ReportStatus(installed ? told + (told.empty() ? L"" : L"\n") + L"Updates were successfully installed"
                           : L"Not all updates were able to be installed",
                 100, true);
  }
  form_->AddPendingEvent(DownloadThreadEvent(DownloadThreadEvent::kFinished));
  return 0;
}

namespace {

// The number after `prefix` at the text's start, 0 when the text does not start so.
int NumberAfter(const std::wstring& text, const wchar_t* prefix) {
  const std::wstring start(prefix);
  if (text.compare(0, start.size(), start) != 0) return 0;
  return util::CToInt(text.substr(start.size()));
}

}  // namespace

int RunProgress::Report(const std::wstring& text, int percent) {
  // The texts of the download threads and of the install (engine/download_queue.cpp, install.cpp).
  if (const int n = NumberAfter(text, L"Downloading update "); n > 0) {
    const size_t of = text.find(L" of ");
    if (of != std::wstring::npos) downloads_ = std::max(downloads_, util::CToInt(text.substr(of + 4)));
    downloads_ = std::max(downloads_, n);
    share_ = std::max(share_, n - 1);
    percent = std::max(percent, 0);
  } else if (const int n = NumberAfter(text, L"Installing update "); n > 0) {
    installs_ = std::max(installs_, n);
    share_ = std::max(share_, downloads_ + n - 1);
    percent = std::max(percent, 0);
  }
  const int shares = downloads_ + installs_;
  if (percent < 0 || share_ < 0 || shares <= 0) return percent_;
  const int run = std::min(99, (share_ * 100 + std::min(percent, 100)) / shares);
  percent_ = std::max(percent_, run);
  return percent_;
}
