// The polite close of another process on the test display: which windows are asked, and that an
// application asked to close may still ask the user about its unsaved work.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"
#include "test_support.h"
#include "x_watch.h"

extern char** environ;

namespace {

using testsupport::XWatch;

// A child process with its standard input and output on pipes of ours.
class Child {
 public:
  explicit Child(const std::string& program) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string arg0 = program;
    std::string arg1 = "600";  // what `sleep` needs; the prompt program ignores it
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(in_);
    ::close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

  // The next line the child writes; empty when it ended first (the failure bound is generous).
  std::string ReadLine() {
    std::string line;
    char c;
    pollfd p{out_, POLLIN, 0};
    while (::poll(&p, 1, 60000) > 0 && ::read(out_, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return {};
  }
  void WriteLine(const std::string& line) { ASSERT_EQ(::write(in_, (line + "\n").data(), line.size() + 1), ssize_t(line.size() + 1)); }

  // Waits for the end; the exit code, or -1 when a signal ended it.
  int Wait() {
    int status = 0;
    const pid_t pid = pid_;
    pid_ = 0;
    if (::waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = 0;
  int in_ = -1, out_ = -1;
};

// A process id no process can have: a window that claims it belongs to no live process, whatever
// starts beside the test.
uint32_t NoProcessId() {
  std::FILE* file = std::fopen("/proc/sys/kernel/pid_max", "r");
  unsigned long pidMax = 4194304;  // the kernel's largest limit
  if (file) {
    if (std::fscanf(file, "%lu", &pidMax) != 1) pidMax = 4194304;
    std::fclose(file);
  }
  return static_cast<uint32_t>(pidMax + 1);
}

TEST(AskProcessToClose, OnlyShownUnownedWindowsOfTheProcessThatTakeTheRequestAreAsked) {
  XWatch x;
  ASSERT_TRUE(x.IsOpen());
  // A windowless process: the windows below claim to be its own. It must keep running.
  Child process("/bin/sleep");
  ASSERT_GT(process.pid(), 0);
  const uint32_t pid = static_cast<uint32_t>(process.pid());
  const uint32_t deleteWindow = x.Atom("WM_DELETE_WINDOW");
  const uint32_t takeFocus = x.Atom("WM_TAKE_FOCUS");

  EXPECT_FALSE(platform::AskProcessToClose(process.pid())) << "a process without windows is asked nothing";

  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::vector<uint32_t>>> properties;
    bool shown;
    bool asked;
  };
  const xcb_window_t owner = x.MakeWindow({});
  const Case cases[] = {
      {"a main window", {{"_NET_WM_PID", {pid}}, {"WM_PROTOCOLS", {takeFocus, deleteWindow}}}, true, true},
      {"an owned window", {{"_NET_WM_PID", {pid}}, {"WM_PROTOCOLS", {deleteWindow}}, {"WM_TRANSIENT_FOR", {owner}}}, true, false},
      {"a hidden window", {{"_NET_WM_PID", {pid}}, {"WM_PROTOCOLS", {deleteWindow}}}, false, false},
      {"a window without the close request", {{"_NET_WM_PID", {pid}}, {"WM_PROTOCOLS", {takeFocus}}}, true, false},
      {"another process's window", {{"_NET_WM_PID", {NoProcessId()}}, {"WM_PROTOCOLS", {deleteWindow}}}, true, false},
  };
  for (const auto& c : cases) {
    const xcb_window_t window = x.MakeWindow(c.properties);
    if (c.shown) {
      xcb_map_window(x.get(), window);
      xcb_flush(x.get());
      ASSERT_TRUE(x.WaitFor([&](const xcb_generic_event_t& e) { return XWatch::Is(e, XCB_MAP_NOTIFY, window); })) << c.what;
    }
    EXPECT_EQ(platform::AskProcessToClose(process.pid()), c.asked) << c.what;
    if (c.asked) {
      // The request reaches the window as a window manager's close box sends it.
      const auto message = x.WaitFor([&](const xcb_generic_event_t& e) {
        return (e.response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
               reinterpret_cast<const xcb_client_message_event_t&>(e).window == window;
      });
      ASSERT_TRUE(message) << c.what;
      const auto& m = reinterpret_cast<const xcb_client_message_event_t&>(*message);
      EXPECT_EQ(m.type, x.Atom("WM_PROTOCOLS"));
      EXPECT_EQ(m.data.data32[0], deleteWindow);
      EXPECT_NE(m.data.data32[1], 0u) << "the request carries the server's time";
    }
    xcb_destroy_window(x.get(), window);
    x.Sync();
  }
  EXPECT_TRUE(process.Running()) << "no signal is sent";
}

TEST(AskProcessToClose, AnApplicationWithUnsavedWorkAsksAndStaysUntilAnswered) {
  XWatch x;
  ASSERT_TRUE(x.IsOpen());
  x.Watch(x.root());
  // GTK keeps its caches to the end.
  testsupport::ScopedEnv leaks("ASAN_OPTIONS", "detect_leaks=0");
  Child app(VOSTREL_SAVE_PROMPT_APP);
  ASSERT_GT(app.pid(), 0);
  // Its main window on the screen: the process's id and the window's title, since a window of a
  // test beside this one may claim any id.
  ASSERT_TRUE(x.WaitFor([&](const xcb_generic_event_t& e) {
    if ((e.response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
    const xcb_window_t window = reinterpret_cast<const xcb_map_notify_event_t&>(e).window;
    return x.Pid(window) == static_cast<uint32_t>(app.pid()) && x.Text(window, "WM_NAME") == "Ledger";
  }));

  ASSERT_TRUE(platform::AskProcessToClose(app.pid()));
  EXPECT_EQ(app.ReadLine(), "asking") << "the application ended without asking";
  EXPECT_TRUE(app.Running());
  app.WriteLine("cancel");
  EXPECT_EQ(app.ReadLine(), "kept");
  EXPECT_TRUE(app.Running());

  ASSERT_TRUE(platform::AskProcessToClose(app.pid()));
  EXPECT_EQ(app.ReadLine(), "asking");
  app.WriteLine("discard");
  EXPECT_EQ(app.Wait(), 0) << "the application closes by itself once answered";
}

}  // namespace
