#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "platform/elevation.h"
#include "platform/unicode.h"

namespace platform {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

// The file a path names once its symlinks are followed; the path itself when it does not exist yet
// (or its link dangles), so that the new file appears where the caller asked. Empty when the
// links loop.
std::string WrittenPath(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
    if (length < 0) return current;
    target[length] = '\0';
    if (target[0] == '/') {
      current = target;
    } else {
      const size_t slash = current.rfind('/');
      current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
    }
  }
  return std::string();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's randomness the names only need to differ; O_EXCL does the rest.
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

void SayOnStandardError(const std::string& line) {
  std::fprintf(stderr, "Vostrel Update: %s\n", line.c_str());
}

// Users whose hold on a lock is waited for: root, this process's user and the requester.
bool IsTrustedUser(uid_t uid) {
  if (uid == 0 || uid == ::geteuid()) return true;
  const auto requester = ElevationRequester();
  return requester && *requester == uid;
}

// The effective user of a process; none when it cannot be read (gone, or hidden).
bool ProcessUser(const std::string& pid, uid_t* uid) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 4, "Uid:") != 0) continue;
    std::istringstream fields(line.substr(4));
    unsigned long real = 0, effective = 0;
    if (!(fields >> real >> effective)) return false;
    *uid = static_cast<uid_t>(effective);
    return true;
  }
  return false;
}

}  // namespace

bool FlockHeldByUntrusted(const struct stat& file, bool (*trusted)(uid_t), uid_t* holder) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, advisory, access, pid, device;
    fields >> number >> kind;
    if (kind == "->") continue;  // a waiter, not a holder
    if (kind != "FLOCK" || !(fields >> advisory >> access >> pid >> device)) continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (major != ::major(file.st_dev) || minor != ::minor(file.st_dev) || inode != file.st_ino) continue;
    uid_t uid = 0;
    if (!ProcessUser(pid, &uid)) uid = static_cast<uid_t>(-1);
    if (uid == static_cast<uid_t>(-1) || !trusted(uid)) {
      *holder = uid;
      return true;
    }
  }
  return false;
}

FileReplacement::FileReplacement(std::string path, mode_t mode) {
  // Root never writes its own files through a link: another user could have placed it. A file in
  // place of one truncated in place (the user's own choice of path: the CSV export) still is.
  const bool root = ::geteuid() == 0 && mode != kKeepMode;
  target_ = root ? path : WrittenPath(path);
  if (target_.empty()) {
    target_ = std::move(path);
    errno = ELOOP;
    Fail("follow the links of");
    return;
  }
  name_ = NameOf(target_);
  folder_ = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    Fail("create a temporary file beside");
    return;
  }
  struct stat old {};
  const bool exists = ::fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  // In a folder of root's that nobody else may write, nobody can put the link back after the check:
  // the rename replaces the link itself.
  if (root && exists && S_ISLNK(old.st_mode) && !IsClosedFolderOfRoot(folder_)) {
    Refuse("cannot replace " + PrintableText(target_) +
           ": it is a symbolic link, which another user could have placed; not writing through it as root");
    return;
  }
  fd_ = MakeLockedTemporary(folder_, name_, &temporary_);
  if (fd_ < 0) {
    Fail("create a temporary file beside");
    return;
  }
  if (mode == kKeepMode) {
    if (exists && S_ISREG(old.st_mode)) {
      mode = old.st_mode & 0777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
  }
  mode_ = mode & 0777;
}

FileReplacement::~FileReplacement() {
  // Removed while still locked: a sweep never sees it unlocked under its name.
  if (!committed_ && !temporary_.empty() && folder_ >= 0) ::unlinkat(folder_, temporary_.c_str(), 0);
  if (fd_ >= 0) ::close(fd_);
  if (folder_ >= 0) ::close(folder_);
}

void FileReplacement::Fail(const char* step) {
  if (!error_.empty()) return;
  error_ = std::string("cannot ") + step + " " + PrintableText(target_) + ": " + std::strerror(errno);
}

void FileReplacement::Refuse(const std::string& why) {
  if (error_.empty()) error_ = why;
}

bool FileReplacement::Write(const void* bytes, size_t length) {
  if (!IsOk()) return false;
  if (buffer_.size() + length > kBufferSize && !Flush()) return false;
  if (length >= kBufferSize) return WriteAll(bytes, length);
  buffer_.append(static_cast<const char*>(bytes), length);
  return true;
}

bool FileReplacement::Flush() {
  const bool ok = WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool FileReplacement::WriteAll(const void* bytes, size_t length) {
  const char* at = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t written = ::write(fd_, at, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("write");
      return false;
    }
    at += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool FileReplacement::Commit() {
  if (!IsOk() || !Flush()) return false;
  // Set here, not by the umask or the replaced file; set-id bits never carry over.
  if (::fchmod(fd_, mode_) != 0) Fail("set the mode of a temporary file beside");
  if (error_.empty() && ::fsync(fd_) != 0) Fail("write");
  if (!error_.empty()) return false;
  // Renamed while the lock is held, so no sweep takes the file for a dead writer's meanwhile. A
  // link put in the target's place since is replaced itself, not followed.
  if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
    Fail("replace");
    return false;
  }
  committed_ = true;
  // Synced above: a close can report nothing more about the bytes.
  ::close(fd_);
  fd_ = -1;
  ::fsync(folder_);
  return true;
}

int MakeLockedTemporary(int folder, const std::string& name, std::string* temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = "." + name + ".new-" + RandomSuffix();
    const int fd = ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    // A sweep may have taken the file between its making and this lock: it then removed it, and
    // the file has no name left. A file system without flock has no sweep either.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
      *temporary = candidate;
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

namespace {

// ".<name>.new-" and six letters or digits, as MakeLockedTemporary names them.
bool IsTemporaryName(const std::string& name) {
  constexpr size_t kTail = sizeof ".new-XXXXXX" - 1;
  if (name.size() < 2 + kTail || name[0] != '.' || name.compare(name.size() - kTail, 5, ".new-") != 0) return false;
  for (size_t i = name.size() - 6; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int RemoveDeadTemporaries(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  std::vector<std::string> names;
  const int listed = ::dup(dir);
  if (DIR* stream = listed < 0 ? nullptr : ::fdopendir(listed)) {
    while (const dirent* entry = ::readdir(stream))
      if (IsTemporaryName(entry->d_name)) names.push_back(entry->d_name);
    ::closedir(stream);
  } else if (listed >= 0) {
    ::close(listed);
  }
  const uid_t user = ::geteuid();
  int removed = 0;
  for (const auto& name : names) {
    // Only this user's own regular files: nothing another user placed, no link, FIFO or device.
    struct stat seen {}, opened {}, now {};
    if (::fstatat(dir, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_uid != user)
      continue;
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    // A live writer holds the lock from the file's making until its rename. Once the lock is
    // taken, the name must still name the file checked: a writer that finished meanwhile renamed it.
    if (::fstat(fd, &opened) == 0 && SameFile(seen, opened) && opened.st_uid == user &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(now, opened) && ::unlinkat(dir, name.c_str(), 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::close(dir);
  return removed;
}

bool ReadToEnd(int fd, std::string* bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes->append(buffer, static_cast<size_t>(n));
  }
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error, mode_t mode) {
  FileReplacement file(path, mode);
  const bool ok = file.Write(bytes.data(), bytes.size()) && file.Commit();
  if (!ok && error) *error = file.Error();
  return ok;
}

namespace {

// Once per run for each line: every read-merge-write of a run takes the same lock.
void SayOnce(const std::string& line) {
  static std::mutex* lock = new std::mutex;
  static auto* said = new std::set<std::string>;
  {
    std::lock_guard<std::mutex> guard(*lock);
    if (!said->insert(line).second) return;
  }
  SayOnStandardError(line);
}

// Opens (or makes, 0600) the lock file in the open folder without following a link or blocking.
int OpenLockFile(int folder, const std::string& name) {
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(folder, name.c_str(), O_RDWR | flags);
  if (fd < 0 && errno == ENOENT) {
    fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0600);
    if (fd >= 0) ::fchmod(fd, 0600);  // only this user's runs (and root) lock it
    if (fd < 0 && errno == EEXIST) fd = ::openat(folder, name.c_str(), O_RDWR | flags);
  }
  // A lock file another user made can still be locked through a reading handle.
  if (fd < 0 && errno == EACCES) fd = ::openat(folder, name.c_str(), O_RDONLY | flags);
  return fd;
}

}  // namespace

FileLock::FileLock(const std::string& path) {
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  const std::string name = NameOf(path);
  int fd = OpenLockFile(folder, name);
  struct stat st {};
  const bool root = ::geteuid() == 0;
  // In a folder of root's own, root replaces what is not its lock file (a link, another user's
  // file an earlier version's open folder let in): nobody else can then hold root's runs up.
  if (root && IsClosedFolderOfRoot(folder)) {
    const bool own = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0;
    if (!own && (fd >= 0 || errno == ELOOP)) {
      struct stat there {};
      const bool same = ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                        (fd < 0 ? S_ISLNK(there.st_mode) : there.st_ino == st.st_ino && there.st_dev == st.st_dev);
      if (fd >= 0) ::close(fd);
      fd = -1;
      if (same && ::unlinkat(folder, name.c_str(), 0) == 0) fd = OpenLockFile(folder, name);
    }
  }
  const int openError = errno;
  ::close(folder);
  if (fd < 0) {
    if (openError == ELOOP)
      SayOnce(PrintableText(path) + " is a symbolic link, which another user could have placed; going on without the lock");
    return;
  }
  bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (usable && root && !IsTrustedUser(st.st_uid)) usable = false;
  if (!usable) {
    SayOnce(PrintableText(path) + " is not a lock file of root's or of the requester's; going on without the lock");
    ::close(fd);
    return;
  }
  // Polled rather than blocked on, so that a lock another user takes meanwhile is not waited for.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    std::string who;
    uid_t holder = 0;
    const bool busy = errno == EWOULDBLOCK;
    if (!busy || FlockHeldByUntrusted(st, IsTrustedUser, &holder)) {
      if (busy)
        who = holder == static_cast<uid_t>(-1) ? "process, whose user cannot be read" : "user " + std::to_string(holder);
      if (!who.empty())
        SayOnce(PrintableText(path) + " is locked by another " + who + "; going on without waiting for it");
      ::close(fd);
      return;
    }
    ::usleep(20 * 1000);
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool IsClosedFolderOfRoot(int folder) {
  struct stat st {};
  return ::fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool MakeFolders(const std::string& path, mode_t lastMode, std::string* error) {
  std::vector<std::string> names;
  for (size_t at = 0; at < path.size();) {
    const size_t slash = path.find('/', at);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  int folder = ::open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string reached = !path.empty() && path[0] == '/' ? "" : ".";
  for (size_t i = 0; folder >= 0 && i < names.size(); ++i) {
    const char* name = names[i].c_str();
    reached += "/" + names[i];
    int next = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat parent {};
    // Root makes folders only in its own: one inside another user's folder could be switched.
    if (next < 0 && errno == ENOENT && ::geteuid() == 0 && (::fstat(folder, &parent) != 0 || parent.st_uid != 0)) {
      errno = EPERM;
    } else if (next < 0 && errno == ENOENT) {
      // Made closed, then opened without following links and given its mode: nobody else can
      // enter it before the mode is the program's.
      const bool made = ::mkdirat(folder, name, 0700) == 0;
      if (!made && errno != EEXIST) {
        const int why = errno;
        ::close(folder);
        folder = -1;
        errno = why;
        break;
      }
      next = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (made && next >= 0 && ::fchmod(next, i + 1 == names.size() ? lastMode : 0755) != 0) {
        ::close(next);
        next = -1;
      }
    }
    const int why = errno;
    ::close(folder);
    folder = next;
    errno = why;
  }
  if (folder < 0) {
    if (error) *error = "cannot make the folder " + PrintableText(reached) + ": " + std::strerror(errno);
    return false;
  }
  ::close(folder);
  return true;
}

}  // namespace platform
