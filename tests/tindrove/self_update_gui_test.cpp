// The updater installed as an application under a folder the catalogue lists, offered a newer copy
// of itself by the local update server: the real program's main window, Install pressed by a real
// pointer click (XTest), and what follows the self-update, seen from outside. The new program is a
// recorder that writes the file it runs from and its arguments, so the restart shows exactly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/image.h>
#include <wx/uiaction.h>

#include "updater_windows_fixture.h"
#include "tindrove_runner.h"
#include "first_paint.h"
#include "x_watch.h"
#include "util/string_helpers.h"

namespace {

using namespace updatertest;

// The installed program's window mode, with its standard error on a FIFO that a thread of the test
// reads as it comes, so the test can wait for a line the program writes while it runs.
class InstalledRun {
 public:
  InstalledRun(const std::string& program, const std::map<std::string, std::optional<std::string>>& changes,
               const fs::path& scratch) {
    fs::create_directories(scratch);
    const fs::path err = scratch / "stderr";
    ::mkfifo(err.c_str(), 0600);
    errFd_ = ::open(err.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::vector<std::string> env = EnvironmentWith(changes);
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    argv = {path.data(), nullptr};
    pid_ = StartProcess(argv, envp, "/dev/null", (scratch / "stdout").string(), err.string());
    reader_ = std::thread([this] { Read(); });
  }
  ~InstalledRun() {
    // A run the test could not end ends here, so the test never hangs on it.
    if (pid_ > 0 && code_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    stop_ = true;
    reader_.join();
    if (errFd_ >= 0) ::close(errFd_);
  }
  InstalledRun(const InstalledRun&) = delete;
  InstalledRun& operator=(const InstalledRun&) = delete;

  pid_t Pid() const { return pid_; }
  // The exit code once the program ended (-1 when a signal ended it).
  int Wait() {
    int status = 0;
    if (pid_ > 0 && code_ < 0 && ::waitpid(pid_, &status, 0) == pid_) code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 256;
    return code_ == 256 ? -1 : code_;
  }
  // Whether the program's standard error came to hold the text before the failure bound.
  bool WaitForErr(const std::string& text, int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds),
                             [&] { return err_.find(text) != std::string::npos || ended_; }) &&
           err_.find(text) != std::string::npos;
  }
  std::string Err() {
    std::lock_guard<std::mutex> lock(mutex_);
    return err_;
  }
  // All of standard error, once the program and what it started have closed it.
  std::string WholeErr(int seconds = 60) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(seconds), [&] { return ended_; });
    return ended_ ? err_ : err_ + "[standard error still open]";
  }

 private:
  // Until every writer (the program and what it started) has closed the FIFO.
  void Read() {
    pollfd p{errFd_, POLLIN, 0};
    bool opened = false;
    // The short bound only lets a run that never started end the reader.
    while (errFd_ >= 0 && !stop_) {
      if (::poll(&p, 1, 200) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(errFd_, buffer, sizeof buffer);
      std::lock_guard<std::mutex> lock(mutex_);
      if (n > 0) {
        opened = true;
        err_.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 && ((p.revents & POLLHUP) || opened)) {
        ended_ = true;
      }
      changed_.notify_all();
      if (ended_) break;
    }
  }

  pid_t pid_ = -1;
  int code_ = -1;
  int errFd_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string err_;
  bool ended_ = false;
  std::atomic<bool> stop_{false};
};

class SelfUpdateWindow : public UpdaterWindows {
 protected:
  SelfUpdateWindow() {
    // As the fault was met: the updater's key names "C:\Apps\Updater", which holds the built
    // program and its window module.
    fs::create_directories(Folder());
    fs::permissions(Folder(), fs::perms(0755));
    fs::copy_file(VOSTREL_TINDROVE_EXE, Program());
    fs::copy_file(fs::path(VOSTREL_TINDROVE_EXE).parent_path() / "libtindrove_gui.so", Folder() / "libtindrove_gui.so");
    AddKey(kCurrent, "Updater", "C:\\Apps\\Updater");
    Write("c/ProgramData/Vostrel/Vostrel Updater/recent.xml", "<update><names>" + Names() + "</names></update>");
  }

  fs::path Folder() const { return dir_.path() / "c/Apps/Updater"; }
  std::string Program() const { return (Folder() / "tindrove").string(); }
  static std::string Names() { return std::string(kNames) + "<name short=\"tindrove\" full=\"Vostrel Update\"/>"; }
  static std::string Version(const fs::path& program) {
    return platform::ToUtf8(util::GetFileVersionString(program.wstring()));
  }

  // The server offers the updater 9.0.0.0: an archive whose program is the recorder carrying that
  // version, executable or not.
  void OfferNewUpdater(bool executable) {
    const fs::path staging = dir_.path() / "new-updater";
    fs::create_directories(staging);
    {
      std::ofstream(staging / "tindrove", std::ios::binary)
          << testsupport::ReadFile(VOSTREL_RESTART_RECORDER) + InstalledMachine::ProgramBytes("9.0.0.0");
    }
    fs::permissions(staging / "tindrove", fs::perms(executable ? 0755 : 0644));
    const fs::path zip = dir_.path() / "catalogue/tindrove-9.0.0.0.zip";
    const std::string command = "cd '" + staging.string() + "' && zip -q -D '" + zip.string() + "' tindrove";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    server_.SetArchive("tindrove", "", "9.0.0.0", testsupport::Reply::File(zip));
    server_.SetCheckReply(testsupport::Reply::Ok(
        "<update><names>" + Names() + "</names><app app=\"tindrove\" ver=\"9.0.0.0\" md5=\"" +
        platform::ToUtf8(Md5Hex(testsupport::ReadFile(zip))) + "\" name=\"Vostrel Update 9\">The updater, rebuilt.</app></update>"));
  }

  // The process's shown main window ("Vostrel Update"), none while it has none.
  static xcb_window_t MainWindowOf(const testsupport::XWatch& x, uint32_t pid) {
    for (xcb_window_t window : x.Stack()) {
      std::unique_ptr<xcb_get_window_attributes_reply_t, testsupport::XWatch::FreeReply> attributes(
          xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr));
      if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && x.Pid(window) == pid &&
          x.Text(window, "WM_NAME") == "Vostrel Update")
        return window;
    }
    return XCB_WINDOW_NONE;
  }
  static wxPoint Origin(const testsupport::XWatch& x, xcb_window_t window) {
    std::unique_ptr<xcb_translate_coordinates_reply_t, testsupport::XWatch::FreeReply> at(xcb_translate_coordinates_reply(
        x.get(), xcb_translate_coordinates(x.get(), window, x.root(), 0, 0), nullptr));
    return at ? wxPoint(at->dst_x, at->dst_y) : wxPoint(-1, -1);
  }

  // Where the middle of Install lies from the main window's top-left corner: the same window,
  // built from the same resource file on the same display in the test's own process, measured
  // and hidden again (the pointer simulator takes its scale from the process's top window).
  wxPoint InstallInWindow() {
    server_.SetCheckReply(testsupport::Reply::Ok("<update><names>" + Names() +
                                                  "</names><app app=\"tindrove\" ver=\"9.0.0.0\" md5=\"0\" "
                                                  "name=\"Vostrel Update 9\">The updater, rebuilt.</app></update>"));
    ShowMain();
    testsupport::XWatch x;
    const uint32_t self = static_cast<uint32_t>(::getpid());
    xcb_window_t own = XCB_WINDOW_NONE;
    EXPECT_TRUE(YieldUntil([&] { return (own = MainWindowOf(x, self)) != XCB_WINDOW_NONE; }));
    wxWindow* button = form_->FindWindowById(form_->GetControlId("BTN_INSTALL"));
    EXPECT_NE(button, nullptr);
    const wxRect rect = button ? button->GetScreenRect() : wxRect();
    const wxPoint origin = Origin(x, own);
    form_->GetWindow()->Hide();
    EXPECT_TRUE(YieldUntil([&] { return MainWindowOf(x, self) == XCB_WINDOW_NONE; }));
    return rect.GetPosition() + rect.GetSize() / 2 - origin;
  }

  // The installed program's window mode on this display; what the restarted program records goes
  // to `record`, the first paint of its window to `paint`.
  std::unique_ptr<InstalledRun> StartInstalled(const fs::path& paint, const fs::path& record) {
    return std::make_unique<InstalledRun>(
        Program(),
        std::map<std::string, std::optional<std::string>>{
            {"HOME", dir_.path().string()},
            {"VOSTREL_FIRST_PAINT", paint.string()},
            {"VOSTREL_RESTART_RECORD", record.string()},
            {"VOSTREL_STATUS_PIPE", "vostrel-self-update-" + std::to_string(::getpid())},
            {"VOSTREL_ADMIN", std::nullopt},
            {"PKEXEC_UID", std::nullopt},
            {"no_proxy", std::nullopt},
            {"NO_PROXY", std::nullopt},
            {"ASAN_OPTIONS", "detect_leaks=0"}},  // GTK keeps its caches to the end
        dir_.path() / "run");
  }

  // The window as the screen shows it, a ring drawn where the pointer will click.
  static void Screenshot(const testsupport::XWatch& x, xcb_window_t window, const wxPoint& mark, const std::string& name) {
    std::unique_ptr<xcb_get_geometry_reply_t, testsupport::XWatch::FreeReply> geometry(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
    if (!geometry) return;
    const int w = geometry->width, h = geometry->height;
    std::unique_ptr<xcb_get_image_reply_t, testsupport::XWatch::FreeReply> shot(xcb_get_image_reply(
        x.get(), xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<uint16_t>(w),
                               static_cast<uint16_t>(h), ~0u),
        nullptr));
    if (!shot || xcb_get_image_data_length(shot.get()) != w * h * 4) return;
    const uint8_t* pixels = xcb_get_image_data(shot.get());
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
      for (int x0 = 0; x0 < w; ++x0) {
        const uint8_t* p = pixels + (static_cast<size_t>(y) * w + x0) * 4;
        image.SetRGB(x0, y, p[2], p[1], p[0]);
      }
    for (int dy = -8; dy <= 8; ++dy)
      for (int dx = -8; dx <= 8; ++dx) {
        const int d = dx * dx + dy * dy;
        if (d >= 36 && d <= 64 && wxRect(0, 0, w, h).Contains(mark.x + dx, mark.y + dy))
          image.SetRGB(mark.x + dx, mark.y + dy, 255, 0, 0);
      }
    fs::create_directories(VOSTREL_SCREENSHOT_DIR);
    image.SaveFile(wxString(VOSTREL_SCREENSHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }

  // Waits for the installed updater's window and clicks Install there (`install` from the window's
  // corner); the window, or none when it never showed.
  xcb_window_t ClickInstall(InstalledRun& run, firstpaint::Fifo& paint, testsupport::XWatch& x, const wxPoint& install,
                            const char* screenshot) {
    const std::string painted = paint.ReadLine(120000);
    EXPECT_EQ(painted, "MAIN " + std::to_string(run.Pid()) + "\n") << run.Err();
    const xcb_window_t window = MainWindowOf(x, static_cast<uint32_t>(run.Pid()));
    if (window == XCB_WINDOW_NONE) return window;
    x.Watch(window, true);
    EXPECT_TRUE(Drawn(x, window));
    Screenshot(x, window, install, screenshot);
    sim_.MouseMove(Origin(x, window) + install);
    sim_.MouseClick();
    return window;
  }

  // Whether the window's program has drawn what it drew before it answered a ping. The answer
  // goes to the root window after every request the program made before it, its frames included.
  static bool Drawn(testsupport::XWatch& x, xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.get(), x.root(), XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t ping = x.Atom("_NET_WM_PING");
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x.Atom("WM_PROTOCOLS");
    message.data.data32[0] = ping;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = window;
    xcb_send_event(x.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(x.get());
    return x.WaitFor([&](const xcb_generic_event_t& e) {
      if ((e.response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
      const auto& answer = reinterpret_cast<const xcb_client_message_event_t&>(e);
      return answer.window == x.root() && answer.data.data32[0] == ping && answer.data.data32[2] == window;
    }) != nullptr;
  }

  static bool Gone(const xcb_generic_event_t& e, xcb_window_t window) {
    return testsupport::XWatch::Is(e, XCB_UNMAP_NOTIFY, window) ||
           ((e.response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
            reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window == window);
  }

  wxUIActionSimulator sim_;
};

// The new program is started from the installed path with "/admin" "/multirun", and the old
// window closes.
TEST_F(SelfUpdateWindow, InstallReplacesTheUpdaterAndItsNewProgramStartsAsTheOldWindowCloses) {
  const wxPoint install = InstallInWindow();
  OfferNewUpdater(true);
  const std::string before = Version(VOSTREL_TINDROVE_EXE);
  firstpaint::Fifo paint(dir_.path() / "paint"), record(dir_.path() / "record");
  testsupport::XWatch x;
  ASSERT_TRUE(x.IsOpen());
  auto run = StartInstalled(dir_.path() / "paint", dir_.path() / "record");
  const xcb_window_t window = ClickInstall(*run, paint, x, install, "self-update-before-click");
  ASSERT_NE(window, XCB_WINDOW_NONE) << run->Err();

  ASSERT_TRUE(x.WaitFor([&](const xcb_generic_event_t& e) { return Gone(e, window); }, 180000))
      << "the old window did not close: " << run->Err();
  const std::string started = record.ReadLine(60000);
  EXPECT_EQ(run->Wait(), 0) << run->Err();
  EXPECT_EQ(started, Program() + "\t" + Program() + "\t/admin\t/multirun\n")
      << "no new program started: " << run->Err();
  EXPECT_EQ(run->WholeErr(), "");
  EXPECT_EQ(Version(Program()), "9.000.0.0000");
  EXPECT_EQ(Version(Folder() / "prev/tindrove"), before);
  EXPECT_TRUE(fs::exists(Folder() / "prev/libtindrove_gui.so"));
}

// A new program that cannot be executed is named on standard error, once, and the window stays
// open with Exit, which then closes it.
TEST_F(SelfUpdateWindow, ANewProgramThatCannotStartIsNamedAndTheWindowStays) {
  const wxPoint install = InstallInWindow();
  OfferNewUpdater(false);
  firstpaint::Fifo paint(dir_.path() / "paint"), record(dir_.path() / "record");
  testsupport::XWatch x;
  ASSERT_TRUE(x.IsOpen());
  auto run = StartInstalled(dir_.path() / "paint", dir_.path() / "record");
  const xcb_window_t window = ClickInstall(*run, paint, x, install, "self-update-cannot-start-before-click");
  ASSERT_NE(window, XCB_WINDOW_NONE) << run->Err();

  const std::string line =
      "Vostrel Update: the updater was updated, but its new copy cannot be started: " + Program() + ": Permission denied\n";
  ASSERT_TRUE(run->WaitForErr(line, 180)) << run->Err();
  EXPECT_EQ(MainWindowOf(x, static_cast<uint32_t>(run->Pid())), window) << "the window closed";
  EXPECT_EQ(Version(Program()), "9.000.0.0000");
  ASSERT_TRUE(firstpaint::CloseWindow(std::getenv("DISPLAY"), "Vostrel Update", run->Pid()));
  ASSERT_TRUE(x.WaitFor([&](const xcb_generic_event_t& e) { return Gone(e, window); })) << "Exit did not close it";
  EXPECT_EQ(run->Wait(), 0) << run->Err();
  EXPECT_EQ(run->WholeErr(), line);
  EXPECT_EQ(record.ReadLine(0), "");
}

}  // namespace
