// Files replaced all-or-nothing, and advisory locks between processes.
// docs/platform.md, "Files written whole", is the contract.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A new version of a file, written beside it and renamed over it by Commit: a reader sees the old
// file or the new one, never a mix, and a failure (a full disk, a kill) leaves the old one as it was.
// A symlink is written through: the new file replaces the link's target. A new file gets the
// umask's mode, a replaced one keeps its permissions. Links that loop fail.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  ~FileReplacement();  // removes the temporary file unless committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Buffered. False once any step failed; Error() says why.
  bool Write(const void* bytes, size_t length);
  // Flushes, syncs and renames the new file over the old one, then syncs the folder.
  bool Commit();
  bool IsOk() const { return fd_ >= 0 && error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  void Fail(const char* step);
  bool Flush();
  bool WriteAll(const void* bytes, size_t length);

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
  std::string error_;
  std::string buffer_;
};

// Writes the whole file through a FileReplacement. False with the reason in *error.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// An exclusive advisory lock (flock) on a lock file, created when missing, held while this object
// lives. Waits for other holders; Locked() is false only when the lock file cannot be opened
// (a lock file the user may not write is opened for reading, which flock accepts).
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
