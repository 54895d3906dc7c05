// The program's entry and its application object for runs without windows: the command-line
// modes `cmd`, `data`, `install` and `auto /silent`, which work without a display (an elevated
// copy or a scheduled job has none).
#pragma once

#include <wx/app.h>

#include "engine/app_core.h"

class ConsoleApp : public wxAppConsole {
 public:
  ConsoleApp();

  // Runs the program; the result is the process's exit code. A run that needs windows goes to
  // the window module.
  static int Main(int argc, char** argv);

  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;
  void OnFatalException() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;
  void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;
  void OnUnhandledException() override;
  bool OnExceptionInMainLoop() override;

 private:
  AppCore core_;
};
