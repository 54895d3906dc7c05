#include "platform/elevation.h"

#include "platform/unicode.h"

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

uid_t TrustedUser() {
  if (::geteuid() != 0) return ::geteuid();
  return ElevationRequester().value_or(0);
}

std::string WhyEntryNotSafe(const struct stat& st, uid_t owner, PathUse use) {
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (use == PathUse::kFile ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode))
    return use == PathUse::kFile ? "is not a regular file" : "is not a folder";
  if (st.st_uid != 0 && st.st_uid != owner) return "belongs to user " + std::to_string(st.st_uid);
  // Sticky keeps others from renaming or removing what is ours in a folder, not from adding names.
  const bool sticky = use == PathUse::kPassThrough && (st.st_mode & S_ISVTX) != 0;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky) return "is writable by other users";
  return std::string();
}

namespace {

// Every folder from "/" down to `folder` as a folder passed through, as written and where its
// links lead. Empty when all pass.
std::string WhyFoldersNotSafe(const std::string& folder, uid_t owner, int depth) {
  for (size_t at = 0;;) {
    const size_t next = folder.find('/', at);
    const std::string prefix = next == std::string::npos ? folder : folder.substr(0, next == 0 ? 1 : next);
    if (!prefix.empty()) {
      struct stat st {};
      const std::string shown = PrintableText(prefix);
      if (::lstat(prefix.c_str(), &st) != 0)
        return "is in the folder " + shown + ", which cannot be read (" + std::strerror(errno) + ")";
      if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != 0 && st.st_uid != owner)
          return "is in the folder " + shown + ", a link that belongs to user " + std::to_string(st.st_uid);
        char* real = ::realpath(prefix.c_str(), nullptr);
        if (!real) return "is in the folder " + shown + ", a link that leads nowhere";
        const std::string target = real;
        std::free(real);
        if (depth >= 8) return "is in the folder " + shown + ", a link to links too deep to follow";
        if (std::string why = WhyFoldersNotSafe(target, owner, depth + 1); !why.empty()) return why;
      } else if (const std::string why = WhyEntryNotSafe(st, owner, PathUse::kPassThrough); !why.empty()) {
        return "is in the folder " + shown + ", which " +
               (why == "is writable by other users" ? std::string("other users can change") : why);
      }
    }
    if (next == std::string::npos) return std::string();
    at = next + 1;
  }
}

}  // namespace

std::string WhyOthersCanChange(const std::string& path, uid_t owner, PathUse use) {
  if (path.empty() || path[0] != '/') return "is not a full path";
  // "/a/b/" names what "/a/b" names, but a trailing slash would follow a link there.
  const size_t end = path.find_last_not_of('/');
  const std::string last = end == std::string::npos ? "/" : path.substr(0, end + 1);
  struct stat st {};
  if (::lstat(last.c_str(), &st) != 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  if (std::string why = WhyEntryNotSafe(st, owner, use); !why.empty()) return why;
  if (last == "/") return std::string();
  const size_t slash = last.rfind('/');
  return WhyFoldersNotSafe(slash == 0 ? "/" : last.substr(0, slash), owner, 0);
}

bool IsSafeFromOtherUsers(const std::string& path, uid_t owner) {
  return WhyOthersCanChange(path, owner, PathUse::kFile).empty();
}

bool IsFolderSafeFromOtherUsers(const std::string& path, uid_t owner) {
  return WhyOthersCanChange(path, owner, PathUse::kKeepIn).empty();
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
