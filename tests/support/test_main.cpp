// The main of every test executable. Built twice: with VOSTREL_TEST_GUI for tests that open windows.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#ifdef VOSTREL_TEST_GUI
#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// A warning or critical of GTK, GDK, GLib or Pango is a misuse of the toolkit by our code or by
// the test: it fails the running test, so that it is found where it starts. Outside a test (the
// toolkit's start and end) it fails the run. GTK sends its criticals as structured messages,
// which bypass g_log's handlers; a log writer sees those, and the classic g_log messages too,
// which the default handler passes on to it. Nothing is filtered by its text: a complaint is
// mended where it comes from.
std::atomic<int>& ToolkitComplaints() {
  static std::atomic<int> count{0};
  return count;
}

GLogWriterOutput FailOnComplaint(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  const char* kind = (level & G_LOG_LEVEL_ERROR)      ? "error"
                     : (level & G_LOG_LEVEL_CRITICAL) ? "critical"
                     : (level & G_LOG_LEVEL_WARNING)  ? "warning"
                                                      : nullptr;
  if (kind) {
    ++ToolkitComplaints();
    std::string domain = "(no domain)", message;
    for (gsize i = 0; i < count; ++i) {
      const auto* value = static_cast<const char*>(fields[i].value);
      if (!value) continue;
      const std::string text = fields[i].length < 0 ? std::string(value) : std::string(value, fields[i].length);
      if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = text;
      if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = text;
    }
    // Thread-safe; outside a test the run's result takes it in (see main).
    ADD_FAILURE() << domain << " " << kind << ": " << message;
  }
  return g_log_writer_default(level, fields, count, data);
}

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

// With VOSTREL_OWN_DISPLAY=1 (the tests that need the X keyboard focus) the process starts an
// Xvfb of its own: the focus belongs to a display, so no other test's window can take it, and
// such tests run beside the others. The server ends with the process, also when it crashes.
class OwnDisplay {
 public:
  OwnDisplay() {
    const char* wanted = std::getenv("VOSTREL_OWN_DISPLAY");
    if (!wanted || std::string(wanted) != "1") return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string fd = std::to_string(fds[1]);
      // VOSTREL_OWN_SCREEN: another screen size, for windows drawn at twice the size (GDK_SCALE=2).
      const char* screen = std::getenv("VOSTREL_OWN_SCREEN");
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen && *screen ? screen : "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    // Xvfb writes the number once it listens, or closes the pipe when it fails.
    while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) ::setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  ~OwnDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

 private:
  pid_t pid_ = -1;
};
#endif

}  // namespace

int main(int argc, char** argv) {
  // Daylight-saving rules are part of what the date code must get right.
  ::setenv("TZ", "Europe/London", 1);
  ::tzset();
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

#ifdef VOSTREL_TEST_GUI
  // Before the toolkit starts: the writer can be set once, before the first message.
  g_log_set_writer_func(&FailOnComplaint, nullptr, nullptr);
  UseSharedDisplay();
  // The accessibility bridge only in the screen reader's runs (support/with_screen_reader.sh),
  // which bring a bus of their own. Elsewhere a program a test starts on a private session bus
  // would start an accessibility bus there and name it on the shared display, and once that bus
  // ended every later test program would complain that it cannot reach it.
  if (!std::getenv("VOSTREL_READER_SESSION")) ::setenv("NO_AT_BRIDGE", "1", 1);
  OwnDisplay ownDisplay;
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
  if (result == 0 && ToolkitComplaints() > 0) {
    std::fprintf(stderr, "the windowing toolkit complained outside any test (see above)\n");
    return 1;
  }
  return result;
#else
  wxInitializer init;
  if (!init.IsOk()) return 1;
  testsupport::InstallTestHooks(false);
  return RUN_ALL_TESTS();
#endif
}
