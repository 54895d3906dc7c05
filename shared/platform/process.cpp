#include "platform/process.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

namespace {

std::string Normalised(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
    else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return path;
}

// The user a process runs as: the owner of its /proc folder.
bool ProcessOwner(const std::string& pid, uid_t* owner) {
  struct stat st {};
  if (::stat(("/proc/" + pid).c_str(), &st) != 0) return false;
  *owner = st.st_uid;
  return true;
}

}  // namespace

int FindProcessByExecutable(const std::wstring& path) {
  std::string wanted = ToUtf8(path);
  for (char& c : wanted)
    if (c == '\\') c = '/';
  if (wanted.empty() || wanted[0] != '/') return 0;
  // The kernel's link names the file without links on the way, so the path is resolved too.
  // Only the application's owner and root count: anyone may run a copy of any program.
  uid_t fileOwner = 0;
  if (char* real = ::realpath(wanted.c_str(), nullptr)) {
    wanted = real;
    std::free(real);
    struct stat st {};
    if (::stat(wanted.c_str(), &st) == 0) fileOwner = st.st_uid;
  }
  const std::string target = Normalised(wanted);
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  int found = 0;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    char link[4096];
    const std::string exe = std::string("/proc/") + entry->d_name + "/exe";
    const ssize_t n = ::readlink(exe.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof link) continue;
    if (Normalised(std::string(link, static_cast<size_t>(n))) != target) continue;
    uid_t owner = 0;
    if (!ProcessOwner(entry->d_name, &owner) || (owner != 0 && owner != fileOwner)) continue;
    found = static_cast<int>(pid);
    break;
  }
  ::closedir(proc);
  return found;
}

}  // namespace platform
