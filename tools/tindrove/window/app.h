// The updater's application object for runs with windows (the window mode, and `auto` with its
// progress dialog). It lives in the window module; runs without windows use `ConsoleApp`.
#pragma once

#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/weakref.h>

#include "engine/app_core.h"
#include "window/update_form.h"

namespace gui {
class ProgressDialog;
}
namespace platform {
class InstanceListener;
}

class App : public wxApp {
 public:
  App();
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the program with windows; the result is the process's exit code.
  static int Main(int argc, char** argv);

  bool Initialize(int& argc, wxChar** argv) override;
  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;
  // Each idle pass starts with the windows queued for deletion.
  bool ProcessIdle() override;
  void OnFatalException() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;
  void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;
  void OnUnhandledException() override;
  bool OnExceptionInMainLoop() override;

 private:
  void CloseProgress();
  // The window mode's set-up after the command line: loader, images, engine and main window.
  void StartWindowMode();
  // Restores and raises the windows that have no owner, at another copy's request.
  void ShowOwnWindows();
  // Why "MAIN" could not be built, for the one line on standard error.
  static std::string MissingMainWindow();

  AppCore core_;
  gui::ProgressDialog* progress_ = nullptr;
  std::unique_ptr<platform::InstanceListener> instance_listener_;
  // The main window's form; wxWidgets destroys it with its window.
  wxWeakRef<UpdateForm> form_;
};
