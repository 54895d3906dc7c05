#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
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
  if (root && exists && S_ISLNK(old.st_mode)) {
    Refuse("cannot replace " + PrintableText(target_) +
           ": it is a symbolic link, which another user could have placed; not writing through it as root");
    return;
  }
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = "." + name_ + ".new-" + RandomSuffix();
    fd_ = ::openat(folder_, temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temporary_.clear();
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
  // Set here, not by the umask or the replaced file; set-id bits never carry over.
  if (::fchmod(fd_, mode & 0777) != 0) Fail("set the mode of a temporary file beside");
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty() && folder_ >= 0) ::unlinkat(folder_, temporary_.c_str(), 0);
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
  if (::fsync(fd_) != 0) Fail("write");
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) Fail("write");
  if (!error_.empty()) return false;
  // A link put in the target's place since is replaced itself, not followed.
  if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
    Fail("replace");
    return false;
  }
  committed_ = true;
  ::fsync(folder_);
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error, mode_t mode) {
  FileReplacement file(path, mode);
  const bool ok = file.Write(bytes.data(), bytes.size()) && file.Commit();
  if (!ok && error) *error = file.Error();
  return ok;
}

FileLock::FileLock(const std::string& path) {
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  const std::string name = NameOf(path);
  // Non-blocking: a FIFO in its place must not hold the open.
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(folder, name.c_str(), O_RDWR | flags);
  if (fd < 0 && errno == ENOENT) {
    fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0644);
    if (fd >= 0) ::fchmod(fd, 0644);  // readable by all, so other users' runs can lock it too
    if (fd < 0 && errno == EEXIST) fd = ::openat(folder, name.c_str(), O_RDWR | flags);
  }
  // A lock file another user made (an elevated copy's) can still be locked through a reading handle.
  if (fd < 0 && errno == EACCES) fd = ::openat(folder, name.c_str(), O_RDONLY | flags);
  const int openError = errno;
  ::close(folder);
  if (fd < 0) {
    if (openError == ELOOP)
      SayOnStandardError(PrintableText(path) + " is a symbolic link, which another user could have placed; going on without the lock");
    return;
  }
  struct stat st {};
  bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (usable && ::geteuid() == 0 && !IsTrustedUser(st.st_uid)) usable = false;
  if (!usable) {
    SayOnStandardError(PrintableText(path) + " is not a lock file of root's or of the requester's; going on without the lock");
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
        SayOnStandardError(PrintableText(path) + " is locked by another " + who + "; going on without waiting for it");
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
