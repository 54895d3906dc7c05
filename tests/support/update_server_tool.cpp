// Serves an update scenario from a folder until interrupted, for trying the updater by hand.
//   vostrel_update_server FOLDER [--port N] [--ca FILE] [--plain]
// The folder layout is described in servers/update_server.cpp.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "servers/update_server.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [--port N] [--ca FILE] [--plain]\n", argv[0]);
    return 2;
  }
  testsupport::UpdateServer::Options options;
  std::string caFile;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc)
      options.port = std::atoi(argv[++i]);
    else if (arg == "--ca" && i + 1 < argc)
      caFile = argv[++i];
    else if (arg == "--plain")
      options.tls = false;
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server's threads start

  testsupport::UpdateServer server(options);
  server.ServeFolder(argv[1]);
  server.SetLogger([](const testsupport::RecordedRequest& r) {
    std::printf("%s %s %s\n", r.method.c_str(), r.target.c_str(), r.body.substr(0, 200).c_str());
    std::fflush(stdout);
  });
  if (!caFile.empty()) server.WriteCaBundle(caFile);
  std::printf("serving %s\n", server.Url().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  server.Stop();
  return 0;
}
