// The window mode's start-up, idle passes and shutdown around the resource loader, driven on an
// application object of its own inside the test program.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/weakref.h>

#include "window/app.h"
#include "engine_fixture.h"
#include "comp/function_registry.h"
#include "gui/loader/loader.h"
#include "util/data_files.h"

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

// What a window queued for deletion finds of the program when it goes.
class ExitWitness : public wxFrame {
 public:
  struct Seen {
    bool deleted = false;
    bool functions = false;  // a formula could still call the standard functions
    std::wstring searched;   // the search path still finds the file
  };
  ExitWitness(Seen& seen, std::wstring file) : wxFrame(nullptr, wxID_ANY, "witness"), seen_(seen), file_(std::move(file)) {}
  ~ExitWitness() override {
    seen_.deleted = true;
    seen_.functions = comp::IsFunction(L"sum");
    seen_.searched = util::FindInSearchPath(file_, L"panel");
  }

 private:
  Seen& seen_;
  std::wstring file_;
};

TEST_F(WindowModeApp, ExitDeletesQueuedWindowsAfterTheFunctionsAndBeforeTheSearchPaths) {
  char program[] = "tindrove";
  char multirun[] = "/multirun";
  char* args[] = {program, multirun, nullptr};
  App app;
  app.argc = 2;
  app.argv.Init(2, args);
  ASSERT_TRUE(app.OnInit());
  Write("panels/maint.xrc", "<resource/>");
  util::AddSearchPath(L"panel", (dir_.path() / "panels").wstring());
  ASSERT_TRUE(comp::IsFunction(L"sum"));

  ExitWitness::Seen seen;
  gui::QueueWindowDeletion(new ExitWitness(seen, L"maint.xrc"));
  EXPECT_EQ(app.OnExit(), 0);
  ASSERT_TRUE(seen.deleted);
  EXPECT_FALSE(seen.functions) << "the function handlers were still registered";
  EXPECT_EQ(seen.searched, (dir_.path() / "panels/maint.xrc").wstring());
  EXPECT_TRUE(util::FindInSearchPath(L"maint.xrc", L"panel").empty());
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
