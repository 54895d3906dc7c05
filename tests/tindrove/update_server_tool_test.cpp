// The update server on its own, as one trying the updater by hand starts it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"
#include "tindrove_runner.h"

namespace {

namespace fs = std::filesystem;

TEST(UpdateServerTool, ExplainsItsCommandLine) {
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "scenario");
  // The folder has to exist, so that the rows with a bad option fail on that option and not on the
  // folder.
  const std::string folder = (dir.path() / "scenario").string();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;  // must appear on standard output
    std::string err;  // must appear on standard error
  };
  const std::string usage = "usage: vostrel_update_server FOLDER [--port N] [--ca FILE] [--plain]\n";
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{folder, "-h"}, 0, usage, ""},
      {{}, 2, "", "vostrel_update_server: no folder given\n" + usage},
      {{folder, "--port"}, 2, "", "--port needs a value\n" + usage},
      {{folder, "--port", "http"}, 2, "", "--port wants a number from 0 to 65535, not 'http'\n"},
      {{folder, "--port", "70000"}, 2, "", "--port wants a number"},
      {{folder, "--ca"}, 2, "", "--ca needs a value\n"},
      {{folder, "--verbose"}, 2, "", "unknown option '--verbose'\n"},
      {{folder, folder}, 2, "", "one folder only"},
      {{(dir.path() / "missing").string()}, 2, "", "/missing' is not a folder\n"},
  };
  for (const auto& c : cases) {
    const std::string name = c.args.empty() ? "(none)" : c.args.back();
    // Every case reuses the same scratch folder, since the runner truncates the stream files each
    // time. A program that could not be started gives 127, which matches neither 0 nor 2.
    const TindroveRun run = RunTindrove(c.args, {}, "", dir.path() / "run", VOSTREL_UPDATE_SERVER_EXE);
    EXPECT_EQ(run.code, c.code) << name << "\n" << run.err;
    EXPECT_EQ(run.signal, 0) << name;
    // An empty expectation means the stream must stay empty, so help leaves standard error silent
    // and errors leave standard output silent. Other texts need only appear somewhere: "--port
    // wants a number" is enough for 70000.
    for (const auto& [stream, text] : {std::pair(run.out, c.out), std::pair(run.err, c.err)}) {
      if (text.empty())
        EXPECT_EQ(stream, "") << name;
      else
        EXPECT_NE(stream.find(text), std::string::npos) << name << ": " << stream;
    }
  }
}

TEST(UpdateServerTool, WritesTheCaBesideItWhenGivenABareFileName) {
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "scenario");
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    // Changing directory in the child alone leaves the test process where it was, and makes both
    // "scenario" and the bare "ca.crt" resolve inside the temporary folder.
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::execl(VOSTREL_UPDATE_SERVER_EXE, VOSTREL_UPDATE_SERVER_EXE, "scenario", "--ca", "ca.crt",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The first line comes once the CA is written and the server listens.
  std::string line;
  // Reading single bytes stops right at the newline. If the server dies early, the read returns 0,
  // because the parent has closed its own write end, and the loop ends instead of hanging.
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  // A match at position 0 makes this a prefix test, leaving the port number open.
  EXPECT_EQ(line.rfind("serving https://127.0.0.1:", 0), 0u) << line;
  EXPECT_NE(testsupport::ReadFile(dir.path() / "ca.crt").find("-----BEGIN CERTIFICATE-----"), std::string::npos);
  // SIGTERM's default action would end the process by signal, so a normal exit shows that the
  // server handled it and shut down by itself.
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
