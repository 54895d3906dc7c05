// `tindrove /auto` with its progress dialog, driven by the download threads, on the test display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "program_fixture.h"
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

TEST_F(TindroveProgram, WindowModeSaysWhatItSaysWithoutADisplay) {
  const TindroveRun run = Run({}, "", {{"DISPLAY", std::getenv("DISPLAY")}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Vostrel Update: this build has no windows yet; use /auto, /cmd, /data or /install.\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
