#include <unistd.h>

#include <cstdio>

#include "engine/console_app.h"

int main(int argc, char** argv) {
  const int code = ConsoleApp::Main(argc, argv);
#if defined(VOSTREL_KEEP_EXIT_HANDLERS)
  return code;
#else
  // Everything the run keeps is written and closed by now; the exit handlers would only free
  // memory (OpenSSL's and wx's tables, the libraries' finalisers), a twentieth of a check run.
  std::fflush(nullptr);
  ::_exit(code);
#endif
}
