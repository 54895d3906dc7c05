// The window mode's start-up, idle passes and shutdown around the resource loader, driven on an
// application object of its own inside the test program.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/weakref.h>

#include "app.h"
#include "engine_fixture.h"
#include "gui/loader/loader.h"

namespace {

class WindowModeApp : public MachineTest {
 protected:
  WindowModeApp() : testApp_(wxAppConsole::GetInstance()) {}
  // An application object makes itself the current one while it lives.
  ~WindowModeApp() override { wxAppConsole::SetInstance(testApp_); }
  wxAppConsole* testApp_;
};

TEST_F(WindowModeApp, LoaderRunsFromStartUpToExitAndIdlePassesDeleteQueuedWindows) {
  char program[] = "tindrove";
  char multirun[] = "/multirun";
  char* args[] = {program, multirun, nullptr};
  App app;
  app.argc = 2;
  app.argv.Init(2, args);

  EXPECT_FALSE(gui::IsLoaderRunning());
  ASSERT_TRUE(app.OnInit());
  EXPECT_TRUE(gui::IsLoaderRunning());
  EXPECT_NE(gui::FindItemHandler("wxPanel"), nullptr);

  wxWeakRef<wxFrame> queued(new wxFrame(nullptr, wxID_ANY, "queued"));
  gui::QueueWindowDeletion(queued.get());
  app.ProcessIdle();
  EXPECT_EQ(queued.get(), nullptr);

  wxWeakRef<wxFrame> atExit(new wxFrame(nullptr, wxID_ANY, "at exit"));
  gui::QueueWindowDeletion(atExit.get());
  EXPECT_EQ(app.OnExit(), 0);
  EXPECT_FALSE(gui::IsLoaderRunning());
  EXPECT_EQ(gui::FindItemHandler("wxPanel"), nullptr);
  EXPECT_EQ(atExit.get(), nullptr);
}

TEST_F(WindowModeApp, CommandLineModesStartNoLoader) {
  char program[] = "tindrove";
  char multirun[] = "/multirun";
  char cmd[] = "/cmd";
  char* args[] = {program, multirun, cmd, nullptr};
  App app;
  app.argc = 3;
  app.argv.Init(3, args);
  ASSERT_TRUE(app.OnInit());
  EXPECT_FALSE(gui::IsLoaderRunning());
  EXPECT_EQ(app.OnExit(), 0);
}

}  // namespace
