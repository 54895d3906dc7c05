#include "engine/fatal_error.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include <wx/utils.h>

const wchar_t kFatalErrorText[] = L"Vostrel Update cannot recover from this error and will now exit.";

void EndProcess() {
  // Takes the process group along when this process leads it; this process ends either way.
  wxKill(static_cast<long>(::getpid()), wxSIGKILL, nullptr, wxKILL_CHILDREN);
  ::kill(::getpid(), SIGKILL);
  std::abort();
}
