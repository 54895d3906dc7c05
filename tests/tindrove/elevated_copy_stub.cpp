// Stands in for the elevated copy in tests: reports each argument as a status over the status
// pipe, as a copy without window or dialog does, and exits. An argument starting with "!" is a
// final status, one starting with "%" a bare percentage.
#include <string>

#include "platform/platform.h"
#include "engine/status.h"
#include "util/c_number.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.empty() && arg[0] == '%')
      ReportStatus(L"", static_cast<unsigned char>(util::CToInt(platform::FromUtf8(arg.substr(1)))), false);
    else if (!arg.empty() && arg[0] == '!')
      ReportStatus(platform::FromUtf8(arg.substr(1)), 255, true);
    else
      ReportStatus(platform::FromUtf8(arg), 255, false);
  }
  return 0;
}
