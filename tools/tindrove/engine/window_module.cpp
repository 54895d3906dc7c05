#include "engine/window_module.h"

#include <cstdio>
#include <string>

#include <dlfcn.h>

#include "platform/elevation.h"
#include "platform/platform.h"
#include "util/debug_output.h"

namespace {

constexpr char kModuleName[] = "libtindrove_gui.so";

// The module's path: beside the program's own file, wherever the program was started from.
std::string ModulePath() {
  const std::string exe = platform::OwnExecutable();
  if (exe.empty()) return kModuleName;
  return exe.substr(0, exe.rfind('/') + 1) + kModuleName;
}

// One of the module's entry points, loading the module the first time; null with the reason in
// `error` when either fails.
void* ModuleSymbol(const char* name, std::string* error) {
  static void* handle = nullptr;
  if (!handle) handle = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  void* symbol = handle ? ::dlsym(handle, name) : nullptr;
  if (!symbol) {
    const char* reason = ::dlerror();
    *error = reason ? reason : ModulePath() + ": cannot be loaded";
  }
  return symbol;
}

}  // namespace

int RunWithWindows(int argc, char** argv) {
  std::string error;
  auto* run = reinterpret_cast<decltype(&tindrove_run_with_windows)>(ModuleSymbol("tindrove_run_with_windows", &error));
  if (!run) {
    std::fprintf(stderr, "Vostrel Update: the window and the progress dialog need the module %s, which cannot be "
                 "loaded (%s); use /cmd, /data, /install or /auto /silent without it.\n",
                 kModuleName, error.c_str());
    return -1;
  }
  return run(argc, argv);
}

void SendCrashReportFromConsole(const std::wstring& title, bool exceptionContext, const std::wstring& details) {
  std::string error;
  auto* send =
      reinterpret_cast<decltype(&tindrove_send_crash_report)>(ModuleSymbol("tindrove_send_crash_report", &error));
  if (!send) {
    util::DebugOutput(L"No crash report: " + platform::FromUtf8(error));
    return;
  }
  send(title.c_str(), exceptionContext ? 1 : 0, details.c_str());
}
