#include "gui/controls/progress_dialog.h"

#include <algorithm>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "util/debug_output.h"

namespace gui {

wxBEGIN_EVENT_TABLE(ProgressDialog, wxDialog)
  EVT_BUTTON(ProgressDialog::kCancelId, ProgressDialog::OnCancel)
wxEND_EVENT_TABLE()

ProgressDialog::ProgressDialog(wxWindow*, const wxString& title, const wxString& message, int maximum, long)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(320, -1), wxCAPTION, "dialog"),
      util::Progress(maximum) {
  disabler_ = std::make_unique<wxWindowDisabler>(this);
  SetWindowStyleFlag(GetWindowStyleFlag() | wxFRAME_TOOL_WINDOW);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  label_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
  label_->SetLabelText(message);
  sizer->Add(label_, 0, wxEXPAND | wxALL, 5);
  gauge_ = new wxGauge(this, wxID_ANY, maximum, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL, wxDefaultValidator,
                       "gauge");
  sizer->Add(gauge_, 0, wxEXPAND | wxALL, 5);
  taskbar_ = std::make_unique<TaskbarProgress>(this);
  SetClientSize(320, sizer->GetMinSize().y);

  position = 0;
  Update(message.ToStdWstring());
  lastShown = position;

  Centre(wxBOTH);
  Show();
  Enable();
  util::SafeYield();
  wxDialog::Update();
}

ProgressDialog::~ProgressDialog() {
  taskbar_.reset();  // clears the task-bar state
  disabler_.reset();
}

void ProgressDialog::Update(const std::wstring& text) {
  if (wxThread::IsMain()) {
    ShowProgress(text, position, lastShown);
    return;
  }
  // GTK windows belong to the main thread; the caller changes the fields once this returns.
  const int shown = lastShown;
  const int now = position;
  CallAfter([this, text, now, shown] { ShowProgress(text, now, shown); });
}

void ProgressDialog::SetOthersEnabled(bool enable) {
  if (wxThread::IsMain()) {
    EnableOthers(enable);
    return;
  }
  CallAfter([this, enable] { EnableOthers(enable); });
}

void ProgressDialog::EnableOthers(bool enable) {
  if (enable)
    disabler_.reset();
  else if (!disabler_)
    disabler_ = std::make_unique<wxWindowDisabler>(this);
}

void ProgressDialog::ShowProgress(const std::wstring& text, int now, int shown) {
  if (!text.empty() && label_->GetLabelText().ToStdWstring() != text) label_->SetLabelText(text);
  if (now >= 0 && now != shown) {
    // The gauge refuses positions past its range; the native bar just stops at its end.
    gauge_->SetValue(std::min(now, gauge_->GetRange()));
    taskbar_->SetValue(now, maximum);
    if (now >= maximum) {
      taskbar_->Clear();
      disabler_.reset();
      Close();
    }
  }
  wxDialog::Update();
}

void ProgressDialog::SetPaused(bool paused) { taskbar_->SetPaused(paused); }

void ProgressDialog::SetError(bool error) { taskbar_->SetError(error); }

void ProgressDialog::OnCancel(wxCommandEvent&) {
  cancelled = true;
  disabler_.reset();
  Close();
}

}  // namespace gui
