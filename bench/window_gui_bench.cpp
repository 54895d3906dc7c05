// The window mode's start against a minimal wxWidgets dialog program: each is started as a
// process on the same display and timed until it reports the first paint of its window (the
// seam VOSTREL_FIRST_PAINT, see docs/platform.md). tindrove's time includes its first check
// against the local update server, made before the window shows.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_machine.h"
#include "bench_main.h"
#include "servers/update_server.h"
#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Setup {
  testsupport::TempDir dir;
  testsupport::UpdateServer server;
  std::vector<std::string> environment;

  Setup() {
    bench::WriteLedgerMachine(dir, server);
    for (const char* file : {"tindrove.xrc", "images.dat"})
      fs::copy_file(fs::path(VOSTREL_TINDROVE_EXE).parent_path() / file, dir.path() / "work" / file);
    server.SetCheckReply(testsupport::Reply::Ok(
        "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names>"
        "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"0123456789abcdef0123456789abcdef\" name=\"Ledger\">Newer</app>"
        "<client app=\"ledger\" client=\"cmn_charts\" ver=\"1.2.0.0\" md5=\"0123456789abcdef0123456789abcdef\" "
        "name=\"Charts\">Shared charts</client></update>"));
    ::mkfifo((dir.path() / "paint").c_str(), 0600);
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    environment.push_back("VOSTREL_ROOT=" + (dir.path() / "root").string());
    environment.push_back("VOSTREL_UPDATE_URL=" + server.Url());
    environment.push_back("VOSTREL_FIRST_PAINT=" + (dir.path() / "paint").string());
    environment.push_back("HOME=" + dir.path().string());
  }
};

std::optional<Setup>& TheSetup() {
  static std::optional<Setup> setup;
  return setup;
}
Setup& S() { return *TheSetup(); }

// Starts the program in the working folder and gives the seconds until it reported its first
// paint; the process is then ended. A negative result: no paint within a minute.
double TimeToFirstPaint(const std::string& program) {
  const int fifo = ::open((S().dir.path() / "paint").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::vector<char*> envp;
  for (std::string& e : S().environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  const fs::path oldCwd = fs::current_path();
  fs::current_path(S().dir.path() / "work");
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const bool started = ::posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp.data()) == 0;
  fs::current_path(oldCwd);
  double seconds = -1;
  std::string line;
  pollfd p{fifo, POLLIN, 0};
  while (started && line.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
    char buffer[64];
    const ssize_t n = ::read(fifo, buffer, sizeof buffer);
    if (n > 0) line.append(buffer, static_cast<size_t>(n));
    if (n <= 0 && (p.revents & POLLHUP)) break;
  }
  if (line == "MAIN " + std::to_string(child) + "\n") seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (started) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ::close(fifo);
  return seconds;
}

}  // namespace

// The two programs take turns, so that a change of the machine's load meets both alike; the
// median of the rounds' ratios stands for the comparison.
int main() {
  TheSetup().emplace();
  constexpr int kRounds = 15;
  std::vector<double> ours, reference;
  int code = 0;
  const size_t checksBefore = S().server.Requests().size();
  for (int round = 0; round < kRounds && code == 0; ++round) {
    const double tindrove = TimeToFirstPaint(VOSTREL_TINDROVE_EXE);
    const double dialog = TimeToFirstPaint(VOSTREL_REFERENCE_DIALOG);
    if (tindrove < 0 || dialog < 0) {
      std::printf("%-32s failed: no first paint reported\n", "window mode to first paint");
      code = 1;
    }
    ours.push_back(tindrove);
    reference.push_back(dialog);
  }
  if (code == 0 && S().server.Requests().size() < checksBefore + kRounds) {
    std::printf("%-32s failed: the window made no check\n", "window mode to first paint");
    code = 1;
  }
  if (code == 0) bench::PrintRounds("window mode to first paint", ours, reference, 1.2);
  TheSetup().reset();
  return code;
}
