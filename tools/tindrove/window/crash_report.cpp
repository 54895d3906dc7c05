#include "window/crash_report.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/debugrpt.h>
#include <wx/filename.h>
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

// A folder made for this report alone, that only this user can write: the packed report goes
// there rather than to a name in the shared temporary folder that another user could place
// (as a link) before it is written. Empty when none can be made.
wxString PrivateReportFolder() {
  std::string pattern = wxFileName::GetTempDir().utf8_string() + "/tindrove-report-XXXXXX";
  if (!::mkdtemp(pattern.data())) return wxString();
  return wxString::FromUTF8(pattern);
}

}  // namespace

void SendCrashReport(const std::wstring& title, bool exceptionContext, const std::wstring& details) {
  auto report = std::make_unique<wxDebugReportCompress>();
  // Without a folder of its own there is nowhere safe to pack the report: it is not made.
  const wxString folder = PrivateReportFolder();
  const bool usable = report->IsOk() && !folder.empty();
  if (usable) {
    report->SetCompressedFileDirectory(folder);
    report->AddContext(exceptionContext ? wxDebugReport::Context_Exception : wxDebugReport::Context_Current);
  }

  bool accepted = false;
  if (usable && CanShowWindows()) {
    wxDebugReportPreviewStd preview;
    accepted = preview.Show(*report);
  }
  const bool processed = usable && report->Process();

  if (accepted && processed) {
    auto email = std::make_unique<util::Email>(
        L"Vostrel Update " + title + L" (" + GetUpdaterVersion() + L")",
        L"Please find debugging information attached.\n\n" + details, util::EmailRecipient());
    email->AddRecipient(util::EmailRecipient(kSupportAddress));
    const std::wstring zip = report->GetCompressedFileName().ToStdWstring();
    if (!zip.empty()) email->AddAttachment(zip, L"");
    util::MapiDriver().Send(email.get());
  }
  // The mail program has a copy of its own by now; a declined report is not kept either.
  report.reset();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder.utf8_string(), ec);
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
