/*
 * Fits the updater's core into the wxWidgets life cycle: Main registers CreateApp, and wxEntry
 * then calls the start-up, command-line, run and exit hooks. The hooks look after the windows and
 * leave the program's work to core_. The progress dialog appears while the command line is read
 * and is closed after the run, or by the destructor when the run is not reached.
 */
#include "app.h"

#include "app_access.h"
#include "crash_report.h"
#include "gui/controls/progress_dialog.h"
#include "gui/loader/loader.h"
#include "util/image_database.h"
#include "util/toolkit_hooks.h"

namespace {

wxAppConsole* CreateApp() {
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "tindrove");
  return new App;
}

}  // namespace

App::App() : core_(*this) {}

App::~App() { CloseProgress(); }

int App::Main(int argc, char** argv) {
  wxApp::SetInitializerFunction(CreateApp);
  return wxEntry(argc, argv);
}

bool App::Initialize(int& argc, wxChar** argv) {
  if (!wxApp::Initialize(argc, argv)) return false;
  util::UseWindowingToolkit();
  return true;
}

void App::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  AppCore::DescribeCommandLine(parser);
}

bool App::OnCmdLineParsed(wxCmdLineParser& parser) {
  core_.ReadCommandLine(parser);
  if (core_.ShowsProgress()) {
    progress_ = new gui::ProgressDialog(nullptr, "Vostrel Update", "Performing updates", 101, 0);
    progress_->Show();
    SetProgressWindow(progress_);
  }
  return true;
}

bool App::OnInit() {
  // wxApp::OnInit parses the command line and so calls OnCmdLineParsed; core_.Init must come
  // second to find the options read.
  if (!wxApp::OnInit() || !core_.Init()) return false;
  if (core_.IsWindowMode()) gui::InitLoader();
  return true;
}

int App::OnRun() {
  const int code = core_.Run(true);
  CloseProgress();
  return code;
}

int App::OnExit() {
  try {
    util::ClearImages();
    gui::ShutdownLoader();
    gui::DeletePendingWindows();
    core_.Exit();
    wxApp::OnExit();
  } catch (...) {
  }
  return 0;
}

bool App::ProcessIdle() {
  gui::DeletePendingWindows();
  return wxApp::ProcessIdle();
}

void App::OnFatalException() {
  SendCrashReport(L"Fatal Exception", true, L"");
  ShowFatalError();
}

void App::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const {
  RunGuarded([&] { wxApp::HandleEvent(handler, func, event); });
}

void App::OnUnhandledException() {
  SendCrashReport(L"Unhandled Exception", false, L"");
  ShowFatalError();
}

// wxWidgets calls this while it handles the exception, so the bare throw passes that exception on
// out of the main loop.
bool App::OnExceptionInMainLoop() { throw; }

void App::CloseProgress() {
  if (!progress_) return;
  // Unpublished before the delete, so that GetProgressWindow does not hand out a destroyed dialog.
  SetProgressWindow(nullptr);
  delete progress_;
  progress_ = nullptr;
}
