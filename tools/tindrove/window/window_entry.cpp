// The window module's entry points; the program finds them by name.
#include "window/app.h"
#include "window/crash_report.h"
#include "engine/window_module.h"

int tindrove_run_with_windows(int argc, char** argv) { return App::Main(argc, argv); }

void tindrove_send_crash_report(const wchar_t* title, int exceptionContext, const wchar_t* details) {
  SendCrashReport(title, exceptionContext != 0, details);
}
