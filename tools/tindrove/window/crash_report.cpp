#include "window/crash_report.h"

#include <cstdio>
#include <memory>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/debugrpt.h>
#include <wx/msgdlg.h>

#include "engine/app_access.h"
#include "engine/fatal_error.h"
#include "platform/platform.h"
#include "util/email.h"

const wchar_t kSupportAddress[] = L"Vostrel Support <support@vostrel.com>";

namespace {

// Whether windows can be shown: a console run (no display) has no one to ask.
bool CanShowWindows() {
  wxAppConsole* app = wxAppConsole::GetInstance();
  return app && app->GetTraits() && app->GetTraits()->GetToolkitVersion() != wxPORT_BASE;
}

}  // namespace

void SendCrashReport(const std::wstring& title, bool exceptionContext, const std::wstring& details) {
  auto report = std::make_unique<wxDebugReportCompress>();
  if (report->IsOk())
    report->AddContext(exceptionContext ? wxDebugReport::Context_Exception : wxDebugReport::Context_Current);

  bool accepted = false;
  if (CanShowWindows()) {
    wxDebugReportPreviewStd preview;
    accepted = preview.Show(*report);
  }
  const bool processed = report->Process();

  if (accepted && processed) {
    auto email = std::make_unique<util::Email>(
        L"Vostrel Update " + title + L" (" + GetUpdaterVersion() + L")",
        L"Please find debugging information attached.\n\n" + details, util::EmailRecipient());
    email->AddRecipient(util::EmailRecipient(kSupportAddress));
    const std::wstring zip = report->GetCompressedFileName().ToStdWstring();
    if (!zip.empty()) email->AddAttachment(zip, L"");
    util::MapiDriver().Send(email.get());
  }
}

void ShowFatalError() {
  if (CanShowWindows()) {
    const int answer = wxMessageBox(kFatalErrorText, L"Application Termination", wxOK | wxICON_ERROR, nullptr);
    if (answer != wxOK && answer != wxYES) return;
  } else {
    std::fprintf(stderr, "%s\n", platform::ToUtf8(kFatalErrorText).c_str());
  }
  EndProcess();
}

void RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    SendCrashReport(L"Exception", false, L"Handled Exception: " + platform::FromUtf8(e.what()));
    ShowFatalError();
  }
}
