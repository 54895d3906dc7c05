// A small modeless window with a one-line message and a gauge, mirrored on the task-bar button.
#pragma once

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "gui/controls/taskbar_progress.h"
#include "util/progress.h"

class wxGauge;
class wxStaticText;
class wxWindowDisabler;

namespace gui {

// While it is up, every other top-level window is disabled; yields (util::SafeYield) leave the
// dialog itself enabled. Its height follows the message, whose long lines wrap at the dialog's
// width, up to half the screen's height. Update and SetOthersEnabled may be
// called from any thread: off the main thread the call is handed to the main thread, with the
// text and positions as they were at the call, and runs when that thread next handles events.
// The owner deletes the dialog only once no other thread can call it any more.
class ProgressDialog : public wxDialog, public util::Progress {
 public:
  // The command that cancels the progress.
  enum { kCancelId = 10011 };

  // parent and style are not used: the dialog is always a top-level window with a caption alone.
  ProgressDialog(wxWindow* parent, const wxString& title, const wxString& message, int maximum, long style);
  ~ProgressDialog() override;

  void SetOthersEnabled(bool enable) override;
  void Update(const std::wstring& text) override;
  using wxDialog::Update;

  // The task-bar state, once the task bar was reached.
  virtual void SetPaused(bool paused);
  virtual void SetError(bool error);

  TaskbarProgress* GetTaskbar() const { return taskbar_.get(); }

 protected:
  void OnCancel(wxCommandEvent& event);

 private:
  void ShowProgress(const std::wstring& text, int position, int lastShown);
  void EnableOthers(bool enable);
  // The message wrapped at the dialog's width, and the dialog's height fitted to it.
  // True when the dialog had to change its size for the text.
  bool ShowMessage(const std::wstring& text);
  // Puts the report on screen before returning: lays the dialog out at once, or, when the report
  // changed its size, lets the next frame be drawn.
  void DrawNow(bool resized);

  std::wstring message_;
  wxWindow* sparedBefore_ = nullptr;  // the window the yields spared before this dialog
  int paints_ = 0;

  wxGauge* gauge_ = nullptr;
  wxStaticText* label_ = nullptr;
  std::unique_ptr<TaskbarProgress> taskbar_;
  std::unique_ptr<wxWindowDisabler> disabler_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
