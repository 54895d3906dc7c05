// The updater's application object: command line, start-up, the command-line modes and shutdown.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>

#include "update_request.h"

class UpdateEngine;
class wxCmdLineParser;
class wxSingleInstanceChecker;
namespace gui {
class ProgressDialog;
}

// An install parameter "application=file", lower-cased.
using InstallFile = std::pair<std::wstring, std::wstring>;

// The pair of a positional parameter, or false when it has no usable "=": one at position 1 or
// later with at least six characters after it.
bool ParseInstallParameter(const std::wstring& parameter, InstallFile* pair);

// The request an install pair asks for, or null when the pair is unusable. The file's presence
// in the settings folder is the caller's affair.
UpdateRequest* MakeInstallRequest(const InstallFile& pair);

// The settings folder below the common application-data folder, created when missing. A folder
// kept under the maker's earlier name takes its place when the new one is empty.
std::wstring PrepareSettingsFolder();

class App : public wxApp {
 public:
  App();
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the program; the result is the process's exit code.
  static int Main(int argc, char** argv);

  bool Initialize(int& argc, wxChar** argv) override;
  void CleanUp() override;
  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;
  void OnFatalException() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;
  void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;
  void OnUnhandledException() override;
  bool OnExceptionInMainLoop() override;

  // Whether this run uses the windowing toolkit (the window mode, and `auto` with its dialog).
  bool HasDisplay() const { return !headless_; }

 protected:
  wxAppTraits* CreateTraits() override;

 private:
  int RunInstallMode();
  int RunCheckModes();
  // One pass of the check modes; false asks for nothing more.
  bool RunCheckPass(bool* result);
  void WaitForDownloads();

  UpdateEngine* engine_ = nullptr;
  std::vector<InstallFile> install_files_;
  bool install_mode_ = false;
  std::wstring data_request_;
  bool cmd_mode_ = false;
  bool auto_mode_ = false;
  std::wstring subkey_;
  bool skip_instance_check_ = false;
  gui::ProgressDialog* progress_ = nullptr;
  std::wstring settings_dir_;
  std::unique_ptr<wxSingleInstanceChecker> instance_checker_;
  bool headless_ = true;
};
