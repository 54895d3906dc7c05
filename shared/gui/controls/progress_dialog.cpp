#include "gui/controls/progress_dialog.h"

#include <algorithm>
#include <chrono>

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include "util/debug_output.h"
#include "util/toolkit_hooks.h"

namespace gui {

namespace {

constexpr int kWidth = 320;
constexpr int kBorder = 5;

// GTK's own layout pass for a window, run now instead of in the window's next frame. GTK is
// already loaded whenever a dialog exists (through the window module, not always in the global
// scope), so it is looked up there; null when it cannot be found.
using CheckResize = void (*)(void*);
CheckResize GtkCheckResize() {
  static const CheckResize function = [] {
    void* gtk = ::dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return gtk ? reinterpret_cast<CheckResize>(::dlsym(gtk, "gtk_container_check_resize")) : nullptr;
  }();
  return function;
}

}  // namespace

wxBEGIN_EVENT_TABLE(ProgressDialog, wxDialog)
  EVT_BUTTON(ProgressDialog::kCancelId, ProgressDialog::OnCancel)
wxEND_EVENT_TABLE()

ProgressDialog::ProgressDialog(wxWindow*, const wxString& title, const wxString& message, int maximum, long)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(kWidth, -1), wxCAPTION, "dialog"),
      util::Progress(maximum) {
  disabler_ = std::make_unique<wxWindowDisabler>(this);
  // The work this dialog reports yields to it; a disabled dialog is drawn grey, its gauge empty.
  sparedBefore_ = util::SetYieldSparedWindow(this);
  Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
    ++paints_;
    event.Skip();
  });
  SetWindowStyleFlag(GetWindowStyleFlag() | wxFRAME_TOOL_WINDOW);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  label_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
  sizer->Add(label_, 0, wxEXPAND | wxALL, kBorder);
  gauge_ = new wxGauge(this, wxID_ANY, maximum, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL, wxDefaultValidator,
                       "gauge");
  sizer->Add(gauge_, 0, wxEXPAND | wxALL, kBorder);
  taskbar_ = std::make_unique<TaskbarProgress>(this);
  ShowMessage(message.ToStdWstring());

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
  if (util::GetYieldSparedWindow() == this) util::SetYieldSparedWindow(sparedBefore_);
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

bool ProgressDialog::ShowMessage(const std::wstring& text) {
  message_ = text;
  label_->SetLabelText(text);
  label_->Wrap(kWidth - 2 * kBorder);
  // A message of several lines is shown whole, up to half the screen.
  const int most = wxDisplay(this).GetClientArea().height / 2;
  const int height = std::min(GetSizer()->GetMinSize().y, std::max(most, 0));
  const bool resize = GetClientSize() != wxSize(kWidth, height);
  if (resize) SetClientSize(kWidth, height);
  Layout();
  return resize;
}

void ProgressDialog::DrawNow(bool resized) {
  // GTK lays a gauge's new position (and a label's new text) out only in its next frame, which a
  // caller that blocks the main thread after its report (the check behind "Loading") would keep
  // from ever coming; a paint forced before that layout shows the old state.
  if (wxThread::IsMain() && IsShownOnScreen()) {
    // At an unchanged size the layout can run at once, and the paint then shows the report.
    if (!resized) {
      if (const CheckResize checkResize = GtkCheckResize()) {
        checkResize(GetHandle());
        wxDialog::Update();
        return;
      }
    }
    // A new size waits for the window manager: let the frame come, inside a yield.
    const int before = paints_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (paints_ == before && std::chrono::steady_clock::now() < end) {
      if (!util::SafeYield()) break;
      if (paints_ == before) wxMilliSleep(1);
    }
    if (paints_ != before) return;
  }
  wxDialog::Update();
}

void ProgressDialog::ShowProgress(const std::wstring& text, int now, int shown) {
  const bool newText = !text.empty() && text != message_;
  const bool resized = newText && ShowMessage(text);
  const bool moved = now >= 0 && now != shown;
  if (moved) {
    // The gauge refuses positions past its range; the native bar just stops at its end.
    gauge_->SetValue(std::min(now, gauge_->GetRange()));
    taskbar_->SetValue(now, maximum);
    if (now >= maximum) {
      taskbar_->Clear();
      disabler_.reset();
      Close();
    }
  }
  if (newText || moved)
    DrawNow(resized);
  else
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
