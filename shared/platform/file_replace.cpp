#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

FileReplacement::FileReplacement(std::string path) : target_(WrittenPath(path)) {
  if (target_.empty()) {
    target_ = std::move(path);
    errno = ELOOP;
    Fail("follow the links of");
    return;
  }
  temporary_ = FolderOf(target_) + "/." + target_.substr(target_.rfind('/') + 1) + ".new-XXXXXX";
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temporary_.clear();
    Fail("create a temporary file beside");
    return;
  }
  struct stat old {};
  mode_t mode;
  if (::stat(target_.c_str(), &old) == 0) {
    mode = old.st_mode & 0777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) Fail("set the mode of a temporary file beside");
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void FileReplacement::Fail(const char* step) {
  if (!error_.empty()) return;
  error_ = std::string("cannot ") + step + " " + target_ + ": " + std::strerror(errno);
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
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail("replace");
    return false;
  }
  committed_ = true;
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error) {
  FileReplacement file(path);
  const bool ok = file.Write(bytes.data(), bytes.size()) && file.Commit();
  if (!ok && error) *error = file.Error();
  return ok;
}

FileLock::FileLock(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A lock file another user made (an elevated copy) can still be locked through a reading handle.
  if (fd_ < 0 && errno == EACCES) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
