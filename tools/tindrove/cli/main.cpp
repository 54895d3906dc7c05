#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "engine/console_app.h"
#include "platform/elevation.h"

int main(int argc, char** argv) {
  // The program's path, kept before a self-update can rename another file over it.
  platform::OwnExecutable();
  const int code = ConsoleApp::Main(argc, argv);
#if defined(VOSTREL_KEEP_EXIT_HANDLERS)
  return code;
#else
  // Everything the run keeps is written and closed by now; the exit handlers would only free
  // memory (OpenSSL's and wx's tables, the libraries' finalisers), a twentieth of a check run.
  // The data mode's reply goes through std::cout, which it unties from the C streams.
  std::cout.flush();
  std::fflush(nullptr);
  ::_exit(code);
#endif
}
