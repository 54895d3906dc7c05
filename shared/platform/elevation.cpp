#include "platform/elevation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// pkexec's answers when the user dismissed the dialog or was not authorised.
constexpr int kDismissed = 126;
constexpr int kRefused = 127;

bool Trusted(const struct stat& st, uid_t owner) { return st.st_uid == 0 || st.st_uid == owner; }

// A folder others cannot rename things in: not writable by group or others, or sticky.
bool FolderIsSafe(const struct stat& st, uid_t owner) {
  if (!S_ISDIR(st.st_mode) || !Trusted(st, owner)) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

// Every folder from "/" down to `folder`, as written (links are looked at, not followed).
bool ChainIsSafe(const std::string& folder, uid_t owner) {
  std::string prefix;
  size_t at = 0;
  while (true) {
    const size_t next = folder.find('/', at);
    prefix = next == std::string::npos ? folder : folder.substr(0, next == 0 ? 1 : next);
    if (!prefix.empty()) {
      struct stat st {};
      if (::lstat(prefix.c_str(), &st) != 0) return false;
      if (S_ISLNK(st.st_mode) ? !Trusted(st, owner) : !FolderIsSafe(st, owner)) return false;
    }
    if (next == std::string::npos) return true;
    at = next + 1;
  }
}

// The folders above a full path, as written and where their links lead.
bool FoldersAboveAreSafe(const std::string& path, uid_t owner) {
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!ChainIsSafe(folder.empty() ? "/" : folder, owner)) return false;
  // Links above are trusted only when where they lead is safe too.
  char* real = ::realpath(folder.empty() ? "/" : folder.c_str(), nullptr);
  if (!real) return false;
  const bool safe = ChainIsSafe(real, owner);
  std::free(real);
  return safe;
}

// The launcher's environment: the caller's, without the machine root, which the elevated copy
// must never take from the user who started it.
std::vector<char*> LauncherEnvironment() {
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "VOSTREL_ROOT=", 13) != 0) env.push_back(*e);
  }
  env.push_back(nullptr);
  return env;
}

}  // namespace

std::string OwnExecutable() {
  // Read once: a self-update renames the new program over the running one, after which the
  // link reads ".../tindrove (deleted)", while the path itself names the new program.
  static const std::string* const path = [] {
    char link[4096];
    const ssize_t n = ::readlink("/proc/self/exe", link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof link) return new std::string;
    return new std::string(link, static_cast<size_t>(n));
  }();
  return *path;
}

std::optional<int> RunElevated(const std::vector<std::string>& arguments) {
  const std::string program = OwnExecutable();
  if (program.empty()) return std::nullopt;
  const char* chosen = std::getenv("VOSTREL_ELEVATE");
  const std::string launcher = chosen && *chosen ? chosen : "pkexec";

  std::vector<std::string> words{launcher, program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> env = LauncherEnvironment();

  pid_t pid = 0;
  if (::posix_spawnp(&pid, launcher.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) return std::nullopt;
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != pid) return std::nullopt;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  const int code = WEXITSTATUS(status);
  if (code == kDismissed || code == kRefused) return std::nullopt;
  return code;
}

std::optional<uid_t> ElevationRequester() {
  if (::geteuid() != 0) return std::nullopt;
  const char* text = std::getenv("PKEXEC_UID");
  if (!text || !*text || std::strlen(text) > 9) return std::nullopt;
  uid_t uid = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    uid = uid * 10 + static_cast<uid_t>(*p - '0');
  }
  return uid;
}

bool IsSafeFromOtherUsers(const std::string& path, uid_t owner) {
  if (path.empty() || path[0] != '/') return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !Trusted(st, owner)) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return FoldersAboveAreSafe(path, owner);
}

bool IsFolderSafeFromOtherUsers(const std::string& path, uid_t owner) {
  if (path.empty() || path[0] != '/') return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !Trusted(st, owner)) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return path == "/" || FoldersAboveAreSafe(path, owner);
}

bool GiveFileToUser(const std::string& path, uid_t user) { return GiveFileToUserAt(AT_FDCWD, path, user); }

bool GiveFileToUserAt(int folder, const std::string& name, uid_t user) {
  // Checked and changed through one descriptor, so the name cannot be swapped in between.
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool changed = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid() &&
      st.st_uid != user) {
    gid_t group = static_cast<gid_t>(-1);
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) == 0 && found) group = found->pw_gid;
    changed = ::fchown(fd, user, group) == 0;
  }
  ::close(fd);
  return changed;
}

}  // namespace platform
