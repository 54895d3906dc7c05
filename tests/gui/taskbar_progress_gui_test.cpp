/*
 * Drives the taskbar progress object against a session bus started for the test and compares the
 * launcher updates a recorder picks up there, in order. The object looks for its bus when a value
 * or indeterminate call needs it, not when it is built, so DBUS_SESSION_BUS_ADDRESS has to be set
 * before such a call. The recorder listens on the same bus from before the first call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <wx/frame.h>

#include "gui/controls/taskbar_progress.h"
#include "servers/session_bus.h"
#include "taskbar_expect.h"
#include "test_support.h"

namespace {

using namespace taskbarexpect;

TEST(TaskbarProgress, CallsSendTheirStatesOnceTheDesktopWasReached) {
  testsupport::SessionBus bus;
  testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
  testsupport::LauncherRecorder recorder(bus.address());
  wxFrame frame(nullptr, wxID_ANY, "owner");

  struct Case {
    const char* name;
    bool withWindow;
    std::function<void(TaskbarProgress&)> calls;
    // Stays false if nothing had to be shown: there was no window, or states came without a value
    // before them.
    bool connected;
    std::vector<LauncherUpdate> signals;  // including the clearing at destruction
  } cases[] = {
      {"value 0 only switches to normal", true, [](TaskbarProgress& t) { t.SetValue(0, 100); }, true, {Normal(), None()}},
      {"value of maximum", true, [](TaskbarProgress& t) { t.SetValue(30, 100); }, true,
       {Normal(), Share(0.3), None()}},
      {"states before any value send nothing", true,
       [](TaskbarProgress& t) {
         // These three leave no update behind. The first signals come from SetValue: Normal(),
         // then Share(0.3) for 30 of 100.
         t.SetPaused(true);
         t.SetError(true);
         t.Clear();
         t.SetValue(30, 100);
       },
       true, {Normal(), Share(0.3), None()}},
      {"states after a value", true,
       [](TaskbarProgress& t) {
         t.SetValue(30, 100);
         t.SetPaused(true);
         t.SetPaused(false);
         t.SetError(true);
         t.SetError(false);
         // Clear sends one None() and the destructor another, hence two at the end of the list.
         t.Clear();
       },
       true, {Normal(), Share(0.3), Paused(), Normal(), Error(), Normal(), None(), None()}},
      {"indeterminate", true, [](TaskbarProgress& t) { t.SetIndeterminate(); }, true, {Indeterminate(), None()}},
      {"value after error shows normal", true,
       [](TaskbarProgress& t) {
         t.SetIndeterminate();
         t.SetError(true);
         t.SetValue(50, 100);
       },
       true, {Indeterminate(), Error(), Normal(), Share(0.5), None()}},
      {"no window", false,
       [](TaskbarProgress& t) {
         t.SetValue(30, 100);
         t.SetIndeterminate();
         t.SetError(true);
       },
       false, {}},
      {"only states, never a value", true,
       [](TaskbarProgress& t) {
         t.SetPaused(true);
         t.Clear();
       },
       false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Lives in an inner scope because its destructor sends the closing None(), which must be out
      // before the updates are taken.
      TaskbarProgress taskbar(c.withWindow ? &frame : nullptr);
      c.calls(taskbar);
      EXPECT_EQ(taskbar.IsConnected(), c.connected);
    }
    // The next case's signals arrive after any stray ones of this case.
    ExpectSignals(recorder.Take(c.signals.size()), c.signals);
  }
}

TEST(TaskbarProgress, WithoutABusNothingHappensAndALaterCallTriesAgain) {
  testsupport::TempDir dir;
  const std::string missing = "unix:path=" + (dir.path() / "none").string();
  testsupport::SessionBus bus;
  testsupport::LauncherRecorder recorder(bus.address());
  wxFrame frame(nullptr, wxID_ANY, "owner");
  TaskbarProgress taskbar(&frame);
  {
    testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", missing.c_str());
    taskbar.SetValue(10, 100);
    taskbar.SetIndeterminate();
    EXPECT_FALSE(taskbar.IsConnected());
  }
  testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
  taskbar.SetValue(20, 100);
  EXPECT_TRUE(taskbar.IsConnected());
  // The failed calls are not replayed: no 0.1 and no indeterminate state arrive, just the new
  // value. No None() is expected, as the object is still alive.
  ExpectSignals(recorder.Take(2), {Normal(), Share(0.2)});
}

}  // namespace
