// Runs the built tindrove program as a process of its own, with its standard streams in files.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

extern char** environ;

struct TindroveRun {
  int code = -1;  // the exit code as the shell shows it (0-255); -1 when it did not exit
  int signal = 0;
  std::string out;
  std::string err;
};

// Forks and executes argv[0] with the null-ended vectors, its standard streams opened on the
// files; the child's pid, or -1. Everything is made before the fork: other threads run.
inline pid_t StartProcess(const std::vector<char*>& argv, const std::vector<char*>& envp, const std::string& in,
                          const std::string& out, const std::string& err) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int i = ::open(in.c_str(), O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0) ::_exit(127);
    ::dup2(i, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return child;
}

// This process's environment with the changes (a missing value unsets).
inline std::vector<std::string> EnvironmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    if (!changes.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) env.push_back(name + "=" + *value);
  return env;
}

// Starts tindrove (the built one unless `program` names a copy) with the arguments in the current
// working directory. The environment is this process's with the changes (a missing value unsets).
// Standard input is `input`.
inline TindroveRun RunTindrove(const std::vector<std::string>& args,
                               const std::map<std::string, std::optional<std::string>>& changes,
                               const std::string& input, const std::filesystem::path& scratch,
                               const std::string& program = VOSTREL_TINDROVE_EXE) {
  std::filesystem::create_directories(scratch);
  const auto in = scratch / "stdin", out = scratch / "stdout", err = scratch / "stderr";
  { std::ofstream(in, std::ios::binary) << input; }

  std::vector<std::string> env = EnvironmentWith(changes);
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string programCopy = program;
  std::vector<std::string> argCopy(args);
  argv.push_back(programCopy.data());
  for (auto& a : argCopy) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t child = StartProcess(argv, envp, in.string(), out.string(), err.string());
  TindroveRun run;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  }
  run.out = testsupport::ReadFile(out);
  run.err = testsupport::ReadFile(err);
  return run;
}
