// Serves an update scenario from a folder until interrupted, for trying the updater by hand.
//   vostrel_update_server FOLDER [--port N] [--ca FILE] [--plain]
// The folder layout is described in servers/update_server.cpp.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "servers/update_server.h"

namespace {

constexpr char kUsage[] =
    "usage: vostrel_update_server FOLDER [--port N] [--ca FILE] [--plain]\n"
    "  Serves the update scenario in FOLDER on 127.0.0.1 until interrupted.\n"
    "  --port N    listen on port N (default: a free port)\n"
    "  --ca FILE   write the CA that clients should trust to FILE\n"
    "  --plain     plain HTTP instead of HTTPS\n";

struct Arguments {
  std::filesystem::path folder;
  testsupport::UpdateServer::Options options;
  std::string caFile;
};

// The command line, or none with the reason in `error`.
std::optional<Arguments> ReadArguments(int argc, char** argv, std::string* error) {
  // Parsing stops at the first mistake, and the folder is checked on disk only once the whole line
  // has been read.
  Arguments args;
  bool hasFolder = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takesValue = arg == "--port" || arg == "--ca";
    if (takesValue && i + 1 >= argc) {
      *error = arg + " needs a value";
      return std::nullopt;
    }
    if (arg == "--port") {
      const std::string value = argv[++i];
      // At most five digits keeps std::stoi within range: 99999 converts and is then refused as
      // too large, while 123456 never reaches it.
      const bool digits = !value.empty() && value.size() <= 5 && value.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || std::stoi(value) > 65535) {
        *error = "--port wants a number from 0 to 65535, not '" + value + "'";
        return std::nullopt;
      }
      args.options.port = std::stoi(value);
    } else if (arg == "--ca") {
      args.caFile = argv[++i];
    } else if (arg == "--plain") {
      args.options.tls = false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      *error = "unknown option '" + arg + "'";
      return std::nullopt;
    } else if (hasFolder) {
      *error = "one folder only; '" + arg + "' is one too many";
      return std::nullopt;
    } else {
      args.folder = arg;
      hasFolder = true;
    }
  }
  if (!hasFolder) {
    *error = "no folder given";
    return std::nullopt;
  }
  if (!std::filesystem::is_directory(args.folder)) {
    *error = "'" + args.folder.native() + "' is not a folder";
    return std::nullopt;
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is looked for before parsing, so it works without a folder and beside arguments that
  // would be refused.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  std::string error;
  const std::optional<Arguments> args = ReadArguments(argc, argv, &error);
  if (!args) {
    std::fprintf(stderr, "vostrel_update_server: %s\n%s", error.c_str(), kUsage);
    // Exit code 2 means a wrong command line; 1, further down, means that the server failed.
    return 2;
  }

  // sigwait needs these signals blocked, and new threads inherit the mask. Were they left open in
  // a server thread, Ctrl+C would end the process there by default, without reaching Stop.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server's threads start

  try {
    testsupport::UpdateServer server(args->options);
    server.ServeFolder(args->folder);
    server.SetLogger([](const testsupport::RecordedRequest& r) {
      // At most 200 bytes of the body are shown, and fewer if it holds a NUL, where %s stops.
      std::printf("%s %s %s\n", r.method.c_str(), r.target.c_str(), r.body.substr(0, 200).c_str());
      // Flushed per request, because stdout is buffered in blocks when it goes to a pipe or file.
      std::fflush(stdout);
    });
    // Written before the address is printed, so whoever waits for that line finds the CA file in
    // place.
    if (!args->caFile.empty()) server.WriteCaBundle(args->caFile);
    std::printf("serving %s\n", server.Url().c_str());
    std::fflush(stdout);

    int received = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives, while requests are answered on
    // the server's own threads. One that came during the start is still pending and returns at
    // once.
    sigwait(&signals, &received);
    server.Stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostrel_update_server: %s\n", e.what());
    return 1;
  }
  return 0;
}
