// `tindrove /auto` with its progress dialog, driven by the download threads, on the test display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "program_fixture.h"
#include "first_paint.h"
#include "servers/session_bus.h"

namespace {

TEST_F(Catalogue, AutoShowsItsProgressWhileItInstalls) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  testsupport::SessionBus bus;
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
  ASSERT_GE(signals.size(), 3u);
  EXPECT_EQ(signals.front().progressVisible, std::optional<bool>(true));
  EXPECT_EQ(signals.back().progressVisible, std::optional<bool>(false));
  bool moved = false;
  for (const auto& s : signals) moved = moved || (s.progress && *s.progress > 0);
  EXPECT_TRUE(moved) << "no progress reached the dialog";
}

TEST_F(Catalogue, AutoSilentNeedsNoDialog) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  testsupport::SessionBus bus;
  testsupport::LauncherRecorder recorder(bus.address());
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
  std::thread closer([&] {
    painted = paint.ReadLine(120000);
    const size_t blank = painted.find(' ');
    if (blank == std::string::npos) return;
    closed = firstpaint::CloseWindow(display, "Vostrel Update", std::atol(painted.c_str() + blank + 1));
  });
  const TindroveRun run = Run({}, "",
                              {{"DISPLAY", display},
                               {"VOSTREL_FIRST_PAINT", (dir_.path() / "paint").string()},
                               {"ASAN_OPTIONS", "detect_leaks=0"}});
  closer.join();
  EXPECT_EQ(painted.substr(0, 5), "MAIN ");
  EXPECT_TRUE(closed);
  EXPECT_EQ(run.code, 0) << run.err;
  // The window's first check went out before it was shown.
  EXPECT_EQ(Actions(), std::vector<std::string>{"check"});
  EXPECT_EQ(InstalledVersion(), "1.000.0.0000");
}

TEST_F(TindroveProgram, TheWindowModeWithoutItsResourceFileEndsAtOnce) {
  const TindroveRun run = Run({"/multirun"}, "", {{"DISPLAY", std::getenv("DISPLAY")}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(run.code, 255);
  const std::string line = "Vostrel Update: the main window cannot be built: its resource file \"tindrove.xrc\" is "
                           "missing from " + (dir_.path() / "cwd").string() + ".\n";
  ASSERT_GE(run.err.size(), line.size()) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - line.size()), line);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
