#include "window/app.h"

#include <cstdio>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "engine/app_access.h"
#include "window/crash_report.h"
#include "window/download_thread_event.h"
#include "gui/controls/progress_dialog.h"
#include "gui/loader/loader.h"
#include "platform/elevation.h"
#include "platform/single_instance.h"
#include "engine/status.h"
#include "util/data_files.h"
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
  // The window module carries its own copy of the platform layer: its path is kept here too,
  // before an install can replace the program's file.
  platform::OwnExecutable();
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
  if (!wxApp::OnInit() || !core_.Init()) return false;
  // A second copy's request to show the windows reaches the copy that holds the check.
  if (core_.HoldsInstance())
    instance_listener_ = std::make_unique<platform::InstanceListener>([this] { CallAfter(&App::ShowOwnWindows); });
  if (core_.IsWindowMode()) StartWindowMode();
  return true;
}

void App::StartWindowMode() {
  gui::InitLoader();
  wxInitAllImageHandlers();
  util::RegisterDataFile(L"image", (wxFileName::GetCwd() + "/images.dat").ToStdWstring());
  core_.CreateEngine();
  form_ = new UpdateForm;
  SetMainForm(form_.get());
  {
    // Should the window not be built, what the XML library says about the file goes to standard
    // error beside the line that ends the run, not into a message box at exit.
    wxLog* windows = wxLog::SetActiveTarget(new wxLogStderr);
    form_->Load();
    delete wxLog::SetActiveTarget(windows);
  }
  if (form_->GetWindow()) {
    form_->Show();
  } else {
    // Without its window the form would never be deleted; OnRun ends the run.
    SetMainForm(nullptr);
    delete form_.get();
  }
  for (const wchar_t* name : {L"sidebar", L"sidebar_full", L"check", L"sort_asc", L"sort_desc", L"sort_none",
                              L"menu_null"})
    util::GetImage(name);
  // From here on only the images already read can be shown.
  util::CloseDataFiles();
}

std::string App::MissingMainWindow() {
  const wxString folder = wxFileName::GetCwd();
  if (!wxFileName::FileExists("tindrove.xrc"))
    return "its resource file \"tindrove.xrc\" is missing from " + folder.utf8_string();
  return "the resource file \"tindrove.xrc\" in " + folder.utf8_string() + " holds no dialog \"MAIN\"";
}

int App::OnRun() {
  if (core_.IsWindowMode()) {
    // A main loop without the main window would never end.
    if (!form_ || !form_->GetWindow()) {
      std::fprintf(stderr, "Vostrel Update: the main window cannot be built: %s.\n", MissingMainWindow().c_str());
      return 255;
    }
    return wxApp::OnRun();
  }
  const int code = core_.Run(true);
  CloseProgress();
  return code;
}

int App::OnExit() {
  try {
    instance_listener_.reset();
    if (form_) SetMainForm(nullptr);
    util::ClearImages();
    gui::ShutdownLoader();
    core_.Exit([] { gui::DeletePendingWindows(); });
    wxApp::OnExit();
  } catch (...) {
  }
  return 0;
}

void App::ShowOwnWindows() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    // Owned windows stay with their owner.
    if (!top || top->GetParent() || !top->IsShown()) continue;
    if (top->IsIconized()) top->Iconize(false);
    top->Raise();
  }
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

bool App::OnExceptionInMainLoop() { throw; }

void App::CloseProgress() {
  if (!progress_) return;
  SetProgressWindow(nullptr);
  delete progress_;
  progress_ = nullptr;
}
