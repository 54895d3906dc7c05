#include "engine/console_app.h"

#include <cstdio>

#include <wx/log.h>

#include "engine/fatal_error.h"
#include "platform/platform.h"
#include "engine/window_module.h"
#include "util/debug_output.h"

namespace {

wxAppConsole* CreateApp() {
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "tindrove");
  return new ConsoleApp;
}

// Without a display nobody can look at the report, so it is only built; then the process ends.
[[noreturn]] void ReportAndEnd(const std::wstring& title, bool exceptionContext, const std::wstring& details) {
  SendCrashReportFromConsole(title, exceptionContext, details);
  std::fprintf(stderr, "%s\n", platform::ToUtf8(kFatalErrorText).c_str());
  EndProcess();
}

// The toolkit's log goes to the debug output, which the program discards: standard error belongs
// to the program's own lines ("Vostrel Update: ..."), one per failure, never the toolkit's
// "HH:MM:SS: Error: ...". Messages of other threads arrive here too, once the main thread
// flushes them.
class DebugOutputLog : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override {
    util::DebugOutput(message.ToStdWstring());
  }
};

}  // namespace

ConsoleApp::ConsoleApp() : core_(*this) {}

int ConsoleApp::Main(int argc, char** argv) {
  const CommandLineLook look = LookAtCommandLine(argc, argv);
  // Help asked for is an answer, not a mistake: standard output and exit code 0. A mistake gets
  // the usage on standard error from the parser, and 255.
  if (!look.usage.empty()) {
    std::fputs(look.usage.c_str(), stdout);
    return 0;
  }
  const WindowNeed need = look.windows;
  if (need != WindowNeed::kNone && !HasDisplayVariable()) {
    std::fprintf(stderr,
                 "Vostrel Update: the %s needs a display, and none is set (DISPLAY); use /cmd, /data, /install or "
                 "/auto /silent without one.\n",
                 need == WindowNeed::kWindowMode ? "main window" : "progress dialog");
    return -1;
  }
  if (need != WindowNeed::kNone) return RunWithWindows(argc, argv);
  wxApp::SetInitializerFunction(CreateApp);
  return wxEntry(argc, argv);
}

void ConsoleApp::OnInitCmdLine(wxCmdLineParser& parser) {
  wxAppConsole::OnInitCmdLine(parser);
  AppCore::DescribeCommandLine(parser);
}

bool ConsoleApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  core_.ReadCommandLine(parser);
  return true;
}

bool ConsoleApp::OnInit() {
  // Set here, since wx's start replaces a target set earlier; wx deletes the last one at cleanup.
  delete wxLog::SetActiveTarget(new DebugOutputLog);
  return wxAppConsole::OnInit() && core_.Init();
}

int ConsoleApp::OnRun() { return core_.Run(false); }

int ConsoleApp::OnExit() {
  try {
    core_.Exit();
    wxAppConsole::OnExit();
  } catch (...) {
  }
  return 0;
}

void ConsoleApp::OnFatalException() { ReportAndEnd(L"Fatal Exception", true, L""); }

void ConsoleApp::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const {
  try {
    wxAppConsole::HandleEvent(handler, func, event);
  } catch (const std::exception& e) {
    ReportAndEnd(L"Exception", false, L"Handled Exception: " + platform::FromUtf8(e.what()));
  }
}

void ConsoleApp::OnUnhandledException() { ReportAndEnd(L"Unhandled Exception", false, L""); }

bool ConsoleApp::OnExceptionInMainLoop() { throw; }
