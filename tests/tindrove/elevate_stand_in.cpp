// Stands in for pkexec where the caller is an ordinary user: the test installs a copy of it
// setuid root, and it runs the built program (nothing else) as root, with PKEXEC_UID naming the
// caller, as pkexec does. pkexec's own environment rules are not copied: the test's machine root
// (which the updater keeps from the launcher) comes from VOSTREL_TEST_MACHINE_ROOT.
#include <grp.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  char wanted[PATH_MAX], given[PATH_MAX];
  if (argc < 2 || !::realpath(VOSTREL_TINDROVE_EXE, wanted) || !::realpath(argv[1], given) ||
      std::strcmp(wanted, given) != 0)
    return 127;
  const std::string caller = std::to_string(::getuid());
  if (::setgroups(0, nullptr) != 0 || ::setresgid(0, 0, 0) != 0 || ::setresuid(0, 0, 0) != 0) return 127;
  ::setenv("PKEXEC_UID", caller.c_str(), 1);
  if (const char* root = std::getenv("VOSTREL_TEST_MACHINE_ROOT")) ::setenv("VOSTREL_ROOT", root, 1);
  // pkexec starts the program with an environment of its own: a caller's administrator override
  // (a root caller acting as an ordinary user) does not reach the copy.
  ::unsetenv("VOSTREL_ADMIN");
  ::execv(wanted, argv + 1);
  return 127;
}
