// `tindrove /auto` with its progress dialog, driven by the download threads, on the test display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "program_fixture.h"
#include "first_paint.h"
#include "servers/session_bus.h"
#include "x_watch.h"

namespace {

// The dialog lives in another process, so its progress is followed from outside, through the
// launcher signals it sends on the test's own session bus.
TEST_F(Catalogue, AutoShowsItsProgressWhileItInstalls) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  testsupport::SessionBus bus;
  // Must listen before the program starts, because a bus does not keep signals for those who come
  // later.
  testsupport::LauncherRecorder recorder(bus.address());

  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  const TindroveRun run = Run({"/auto"}, "",
                              {{"DISPLAY", display},
                               {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                               {"ASAN_OPTIONS", "detect_leaks=0"}});  // GTK keeps its caches to the end
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  EXPECT_EQ(testsupport::ReadFile(Ledger() / "updates/ledgerrates.xml"), "<rates/>");

  // The dialog's task-bar entry: shown, moved by the downloads, cleared when the dialog went.
  const auto signals = recorder.Take(3);
  // Three is the least that can show the entry, move it and clear it. The assertion also guards
  // front() and back() against an empty list.
  ASSERT_GE(signals.size(), 3u);
  EXPECT_EQ(signals.front().progressVisible, std::optional<bool>(true));
  EXPECT_EQ(signals.back().progressVisible, std::optional<bool>(false));
  bool moved = false;
  // A signal may carry no progress value, so its presence is tested before it is read.
  for (const auto& s : signals) moved = moved || (s.progress && *s.progress > 0);
  EXPECT_TRUE(moved) << "no progress reached the dialog";
}

TEST_F(Catalogue, AutoSilentNeedsNoDialog) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  testsupport::SessionBus bus;
  testsupport::LauncherRecorder recorder(bus.address());
  // The display and the bus are given here too, so a dialog shown by mistake would be recorded.
  const TindroveRun run = Run({"/auto", "/silent"}, "",
                              {{"DISPLAY", std::getenv("DISPLAY")}, {"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  EXPECT_TRUE(recorder.Take(0).empty());
}

TEST_F(Catalogue, TheWindowModeShowsItsMainWindowAndEndsWhenItIsClosed) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  for (const char* file : {"tindrove.xrc", "images.dat"})
    fs::copy_file(fs::path(VOSTREL_TINDROVE_RESOURCES) / file, dir_.path() / "cwd" / file);
  const std::string display = std::getenv("DISPLAY");
  firstpaint::Fifo paint(dir_.path() / "paint");
  std::string painted;
  bool closed = false;
  // Run returns only when the program has ended, so another thread has to wait for the window and
  // close it.
  std::thread closer([&] {
    // The line is "MAIN " and the process id, which CloseWindow needs to pick the window. Without
    // a blank in it, closed stays false and the test fails.
    painted = paint.ReadLine(120000);
    const size_t blank = painted.find(' ');
    if (blank == std::string::npos) return;
    closed = firstpaint::CloseWindow(display, "Vostrel Update", std::atol(painted.c_str() + blank + 1));
  });
  const TindroveRun run = Run({}, "",
                              {{"DISPLAY", display},
                               {"VOSTREL_FIRST_PAINT", (dir_.path() / "paint").string()},
                               {"ASAN_OPTIONS", "detect_leaks=0"}});
  // The thread writes painted and closed without a lock, so they are read only after the join.
  closer.join();
  EXPECT_EQ(painted.substr(0, 5), "MAIN ");
  EXPECT_TRUE(closed);
  EXPECT_EQ(run.code, 0) << run.err;
  // The window's first check went out before it was shown.
  EXPECT_EQ(Actions(), std::vector<std::string>{"check"});
  // The offer was only checked: the window mode installed nothing by itself.
  EXPECT_EQ(InstalledVersion(), "1.000.0.0000");
}

TEST_F(Catalogue, ASecondCopyRestoresAndRaisesTheRunningCopysWindow) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  for (const char* file : {"tindrove.xrc", "images.dat"})
    fs::copy_file(fs::path(VOSTREL_TINDROVE_RESOURCES) / file, dir_.path() / "cwd" / file);
  const std::string display = std::getenv("DISPLAY");
  // Both copies are the same user's, on the same channel.
  std::map<std::string, std::optional<std::string>> env = {
      {"DISPLAY", display},
      {"VOSTREL_STATUS_PIPE", "vostrel-raise-test-" + std::to_string(::getpid())},
      {"ASAN_OPTIONS", "detect_leaks=0"}};  // GTK keeps its caches to the end
  firstpaint::Fifo paint(dir_.path() / "paint");
  // Only the first copy announces its first paint; the second is started with the plain
  // environment.
  auto firstEnv = env;
  firstEnv["VOSTREL_FIRST_PAINT"] = (dir_.path() / "paint").string();
  TindroveRun first;
  std::thread running([&] { first = Run({}, "", firstEnv); });
  const std::string painted = paint.ReadLine(120000);
  const size_t blank = painted.find(' ');
  // A process id of 0 means that no window was announced, and the steps that need one are skipped.
  const long pid = blank == std::string::npos ? 0 : std::atol(painted.c_str() + blank + 1);

  testsupport::XWatch x;
  xcb_window_t window = XCB_WINDOW_NONE;
  if (x.IsOpen() && pid) window = x.ShownWindowOf(static_cast<uint32_t>(pid));
  // From here to the join the checks are EXPECT: an early return would destroy a thread not yet
  // joined, which ends the whole test program.
  EXPECT_NE(window, XCB_WINDOW_NONE) << painted;
  if (window != XCB_WINDOW_NONE) {
    // The X server sends map and unmap events only to clients that asked for them, so this comes
    // before the window is touched.
    x.Watch(window, true);
    // A window of the test's own on top of it.
    const xcb_window_t cover = x.MakeWindow({});
    xcb_map_window(x.get(), cover);
    xcb_flush(x.get());
    EXPECT_TRUE(x.WaitFor([&](const xcb_generic_event_t& e) { return testsupport::XWatch::Is(e, XCB_MAP_NOTIFY, cover); }));
    // Minimised: without a window manager GTK takes an unmap from outside as that.
    xcb_unmap_window(x.get(), window);
    xcb_flush(x.get());
    // The unmap must be seen before the second copy starts, so that the map event awaited
    // afterwards is an answer to that copy.
    EXPECT_TRUE(x.WaitFor([&](const xcb_generic_event_t& e) { return testsupport::XWatch::Is(e, XCB_UNMAP_NOTIFY, window); }));

    // Runs on this thread, as it ends by itself: 255 is the exit code of a copy that finds another
    // one running.
    const TindroveRun second = Run({}, "", env, VOSTREL_TINDROVE_EXE, "second");
    EXPECT_EQ(second.code, 255) << second.err;
    EXPECT_TRUE(x.WaitFor([&](const xcb_generic_event_t& e) { return testsupport::XWatch::Is(e, XCB_MAP_NOTIFY, window); }))
        << "the running copy did not restore its window";
    // The list goes from the lowest window to the topmost, so a later place in it means higher on
    // the screen.
    const auto stack = x.Stack();
    const auto above = std::find(stack.begin(), stack.end(), window);
    EXPECT_GT(above, std::find(stack.begin(), stack.end(), cover)) << "the running copy did not raise its window";
    xcb_destroy_window(x.get(), cover);
    x.Sync();
  }
  // Closed as a window manager's close box does, whatever happened above.
  EXPECT_TRUE(pid && firstpaint::CloseWindow(display, "Vostrel Update", pid));
  // The first copy runs until its window is closed, so closing comes before the join; first is
  // filled in by that thread and is read only afterwards.
  running.join();
  EXPECT_EQ(first.code, 0) << first.err;
}

TEST_F(TindroveProgram, TheWindowModeWithoutItsResourceFileEndsAtOnce) {
  // Unlike the tests above, nothing was copied to the working folder, so the resource file is not
  // there.
  const TindroveRun run = Run({"/multirun"}, "", {{"DISPLAY", std::getenv("DISPLAY")}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(run.code, 255);
  const std::string line = "Vostrel Update: the main window cannot be built: its resource file \"tindrove.xrc\" is "
                           "missing from " + (dir_.path() / "cwd").string() + ".\n";
  // Guards the subtraction below: with a shorter output the unsigned difference would wrap and
  // substr would throw.
  ASSERT_GE(run.err.size(), line.size()) << run.err;
  // Only the end is compared, so other output may stand before the message.
  EXPECT_EQ(run.err.substr(run.err.size() - line.size()), line);
  EXPECT_EQ(run.out, "");
  // The program gave up before its first check for updates.
  EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
