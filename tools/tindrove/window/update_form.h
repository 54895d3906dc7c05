// The main window of the window mode: the updates on offer in a list, their details, Check,
// Install and Exit, the status line, a gauge and the task-bar progress. It reads the engine, the
// subkey and the application names through app_access.h, so it needs no application object.
#pragma once

#include <memory>

#include <wx/string.h>

#include "gui/forms/form.h"
#include "window/download_gui_thread.h"

class DownloadThreadEvent;
class TaskbarProgress;
class wxGauge;
namespace gui {
class SuperList;
}
namespace util {
class DataSourceManual;
}

class UpdateForm : public gui::Form {
 public:
  UpdateForm();
  ~UpdateForm() override;

  bool OnInitForm() override;
  bool OnClose() override;
  void OnClick(gui::ClickEvent& event) override;
  bool OnChanged(gui::UpdateEvent& event) override;
  wxWindow* CreateCustomControl(const wxString& name, wxWindow* parent, int id, const wxPoint& position,
                                const wxSize& size, long style) override;

  // "Last check: " and "\nLast update: " with the engine's times.
  void UpdateTimes();
  // The close box and BTN_EXIT together.
  void EnableExit(bool enable);
  // The shield on BTN_INSTALL while a ticked row needs the elevated copy.
  void UpdateShield();
  // Starts the updater anew ("/admin", "/multirun") and closes when it started.
  void Relaunch();

  util::DataSourceManual* GetSource() const { return source_; }
  int GetProtectedTicked() const { return protectedTicked_; }

 private:
  void OnDownloadThreadEvent(DownloadThreadEvent& event);
  void HandleFinished();
  void RunCheck();
  void RunInstall();
  void ShowInstalledApps();
  void FillList();
  // The details of the source's current row in TXT_DETAILS.
  void ShowCurrentDetails();
  void RecountProtected();
  // LBL_STATUS shows the whole text: wrapped to the width of its column, the window making room.
  void SetStatus(const wxString& text);
  void WrapStatusToColumn();
  void FitStatus();

  util::DataSourceManual* source_ = nullptr;
  gui::SuperList* list_ = nullptr;
  int protectedTicked_ = 0;
  wxGauge* gauge_ = nullptr;
  std::unique_ptr<TaskbarProgress> taskbar_;
  // A final message is up; a finished event waits for it to close.
  bool finalMessageOpen_ = false;
  bool finishedWaiting_ = false;
  // An install run is going on; the gauge then shows the whole run.
  bool installing_ = false;
  RunProgress run_;
  // The status text as set, before wrapping, and the width it was wrapped to.
  wxString statusText_;
  int statusWidth_ = -1;
  bool statusWrapped_ = false;
  bool statusFitPending_ = false;
};
