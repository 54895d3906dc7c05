// The code that opens windows (the window mode, `auto` with its progress dialog, the crash
// report's preview) lives in a module beside the program, "libtindrove_gui.so". Only a run that
// needs it loads it, so the command-line modes never load the windowing libraries.
#pragma once

#include <string>

// The module's entry points, C names so that the program can look them up.
extern "C" {
// Runs the whole program with windows; the result is the exit code.
int tindrove_run_with_windows(int argc, char** argv);
// Builds a crash report as `SendCrashReport` does.
void tindrove_send_crash_report(const wchar_t* title, int exceptionContext, const wchar_t* details);
}

// Runs the program through the module. When the module cannot be loaded, says so on standard
// error and returns -1.
int RunWithWindows(int argc, char** argv);

// Builds the crash report through the module; without a display nobody is asked to mail it.
// Nothing happens when the module cannot be loaded.
void SendCrashReportFromConsole(const std::wstring& title, bool exceptionContext, const std::wstring& details);
