// The test programs that open windows fail on any warning or critical of the windowing toolkit
// (support/test_main.cpp): the helpers below misuse GTK on purpose and run only when the checks
// start this program again with them.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "test_support.h"

extern char** environ;

namespace {

// GTK's own functions, from the library the toolkit loaded (the build has no GTK headers).
template <typename Function>
Function Gtk(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}
struct GtkAllocation {
  int x, y, width, height;
};

// A structured warning: GTK refuses a negative size given to a shown widget.
TEST(ToolkitComplaintsHelper, DISABLED_GtkWarning) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "complaint");
  auto* entry = new wxTextCtrl(frame, wxID_ANY);
  frame->Show();
  wxTheApp->Yield(true);
  const auto allocate = Gtk<void (*)(void*, GtkAllocation*)>("gtk_widget_size_allocate");
  ASSERT_NE(allocate, nullptr);
  GtkAllocation negative{0, 0, -5, 3};
  allocate(entry->GetHandle(), &negative);
  frame->Destroy();
}

// A classic critical: a precondition of a GTK call fails.
TEST(ToolkitComplaintsHelper, DISABLED_GtkCritical) {
  const auto show = Gtk<void (*)(void*)>("gtk_widget_show");
  ASSERT_NE(show, nullptr);
  show(nullptr);
}

// A window left open complains as the toolkit closes it at the program's end, outside any test.
class ComplainingFrame : public wxFrame {
 public:
  ComplainingFrame() : wxFrame(nullptr, wxID_ANY, "left open") {}
  ~ComplainingFrame() override {
    if (const auto show = Gtk<void (*)(void*)>("gtk_widget_show")) show(nullptr);
  }
};

TEST(ToolkitComplaintsHelper, DISABLED_ComplaintAfterTheTests) { new ComplainingFrame; }

struct HelperRun {
  int status = -1;
  std::string output;
};

// This program again with only the named helper; its standard output and error together.
HelperRun RunHelper(const std::string& helper) {
  testsupport::TempDir dir;
  const std::string log = (dir.path() / "output").string();
  // The helper uses this process's display, whichever it is.
  testsupport::ScopedEnv ownDisplay("VOSTREL_OWN_DISPLAY", nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=ToolkitComplaintsHelper." + helper;
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  HelperRun run;
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0 || ::waitpid(pid, &run.status, 0) != pid) return run;
  run.output = testsupport::ReadFile(log);
  return run;
}

TEST(ToolkitComplaints, FailTheTestOrTheRunWhereTheyHappen) {
  struct Case {
    const char* helper;
    const char* failure;  // what the failure names: domain, kind and the toolkit's message
    bool testFails;
  } const cases[] = {
      {"DISABLED_GtkWarning", "Gtk warning: gtk_widget_size_allocate(): attempt to allocate widget with width -5", true},
      {"DISABLED_GtkCritical", "Gtk critical: gtk_widget_show: assertion 'GTK_IS_WIDGET (widget)' failed", true},
      {"DISABLED_ComplaintAfterTheTests", "Gtk critical: gtk_widget_show: assertion 'GTK_IS_WIDGET (widget)' failed",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helper);
    const HelperRun run = RunHelper(c.helper);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_NE(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_NE(run.output.find(c.failure), std::string::npos) << run.output;
    const std::string verdict = std::string(c.testFails ? "[  FAILED  ] " : "[       OK ] ") + "ToolkitComplaintsHelper." + c.helper;
    EXPECT_NE(run.output.find(verdict), std::string::npos) << run.output;
  }
}

}  // namespace
