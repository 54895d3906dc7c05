// Files replaced all-or-nothing, and advisory locks between processes.
// docs/platform.md, "Files written whole", is the contract.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// The mode of the settings files the program writes, whatever the umask or the replaced file.
constexpr mode_t kSettingsFileMode = 0644;
// Asks a FileReplacement for the old behaviour of a file truncated in place: a replaced file keeps
// its permission bits (set-id bits dropped), a new one gets 0666 less the umask, and a link is
// written through even by root.
constexpr mode_t kKeepMode = static_cast<mode_t>(-1);

// A new version of a file, written beside it and renamed over it by Commit: a reader sees the old
// file or the new one, never a mix, and a failure (a full disk, a kill) leaves the old one as it was.
// The temporary file is made by MakeLockedTemporary and stays locked until it is renamed, so that
// RemoveDeadTemporaries leaves it alone; the rename happens relative to the folder's descriptor too. A symlink is written through (the new file replaces the link's target)
// except in a process running as root, which refuses a target that is a link: another user could
// have placed it. Links that loop fail. The new file gets `mode` (kKeepMode: see above).
class FileReplacement {
 public:
  explicit FileReplacement(std::string path, mode_t mode = kSettingsFileMode);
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
  void Refuse(const std::string& why);
  bool Flush();
  bool WriteAll(const void* bytes, size_t length);

  std::string target_;
  std::string name_;       // the target's name in its folder
  std::string temporary_;  // the temporary file's name in the folder
  int folder_ = -1;
  int fd_ = -1;
  bool committed_ = false;
  mode_t mode_ = kSettingsFileMode;  // set at Commit: until then nobody else opens the file
  std::string error_;
  std::string buffer_;
};

// Writes the whole file through a FileReplacement. False with the reason in *error.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                 mode_t mode = kSettingsFileMode);

// Reads from `fd` to its end into *bytes (retrying interrupted reads). False with errno on an error.
bool ReadToEnd(int fd, std::string* bytes);

// Makes the temporary file ".<name>.new-XXXXXX" in the folder open as `folder` (O_EXCL and O_NOFOLLOW,
// mode 0600) and returns its descriptor holding an exclusive flock, which ends when the descriptor
// is closed or the process dies: keep it open until the file is renamed or removed. The file's name
// goes to *temporary. -1 with errno when none can be made.
int MakeLockedTemporary(int folder, const std::string& name, std::string* temporary);

// Removes from `folder` the temporary files (".<name>.new-XXXXXX") that writers no longer alive
// left: only regular files of this process's user whose lock nobody holds, never through a link, and
// only while the name still names the file that was checked. Returns how many went.
int RemoveDeadTemporaries(const std::string& folder);

// An exclusive advisory lock (flock) on a lock file, held while this object lives. The lock file is
// made when missing (mode 0644, O_EXCL and O_NOFOLLOW relative to its folder) and never followed
// when it is a link. A lock file the user may not write is opened for reading, which flock accepts.
// Waits while the lock's holders are root, this process's user or the user who asked for the
// elevation; a lock held by any other user is not waited for: the lock is then not taken, and
// one line on standard error says so. A process running as root also refuses a lock file that is
// not a regular file of root's or the requester's, with a line of its own.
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

// Makes the folders of `path` that are missing, from "/" down, each with mkdirat relative to its
// parent's descriptor: the last with `lastMode`, the ones above it 0755, set with fchmod and never
// taken from the umask. Folders that exist are left as they are; a process running as root makes
// none inside a folder that is not root's. False with the reason in *error.
bool MakeFolders(const std::string& path, mode_t lastMode, std::string* error = nullptr);

// Whether the open folder is root's and nobody else may write in it (the machine's settings folder):
// nothing another user left there can be put back after root checked or replaced it.
bool IsClosedFolderOfRoot(int folder);

// Whether a process of a user that `trusted` does not accept holds a flock on the file (from
// /proc/locks; waiters do not count). That user goes to *holder, -1 when it cannot be read, which
// never counts as trusted: a lock another user holds must not stall a run for ever.
bool FlockHeldByUntrusted(const struct stat& file, bool (*trusted)(uid_t), uid_t* holder);

}  // namespace platform
