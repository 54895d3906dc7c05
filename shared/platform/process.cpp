#include "platform/process.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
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

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int FindProcessByExecutable(const std::wstring& path) {
  const std::string target = Normalised(ToUtf8(path));
  if (target.empty()) return 0;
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
    if (EndsWith(Normalised(std::string(link, static_cast<size_t>(n))), target)) {
      found = static_cast<int>(pid);
      break;
    }
  }
  ::closedir(proc);
  return found;
}

}  // namespace platform
