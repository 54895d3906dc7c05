// The main of every test executable. Built twice: with VOSTREL_TEST_GUI for tests that open windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

#include "test_support.h"
#ifdef VOSTREL_TEST_GUI
#include "util/toolkit_hooks.h"
#endif

namespace {

#ifdef VOSTREL_TEST_GUI
}  // namespace

// GTK, GLib and D-Bus keep caches until exit: leak reports from there are not ours.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// CTest's shared Xvfb writes its display number to the file named here.
void UseSharedDisplay() {
  const char* file = std::getenv("VOSTREL_DISPLAY_FILE");
  if (!file) return;
  std::ifstream in(file);
  std::string number;
  if (in >> number) ::setenv("DISPLAY", (":" + number).c_str(), 1);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // Daylight-saving rules are part of what the date code must get right.
  ::setenv("TZ", "Europe/London", 1);
  ::tzset();
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

#ifdef VOSTREL_TEST_GUI
  UseSharedDisplay();
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "cannot start the windowing library (DISPLAY=%s, from %s)\n", display ? display : "unset",
                 std::getenv("VOSTREL_DISPLAY_FILE") ? std::getenv("VOSTREL_DISPLAY_FILE") : "the environment");
    return 1;
  }
  util::UseWindowingToolkit();
  testsupport::InstallTestHooks(true);
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
#else
  wxInitializer init;
  if (!init.IsOk()) return 1;
  testsupport::InstallTestHooks(false);
  return RUN_ALL_TESTS();
#endif
}
