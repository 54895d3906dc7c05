// Lets a test that runs as root act as "nobody" for a scope, where what it checks is an ordinary
// user's own run: a run as root refuses a folder every user may write.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

class AsOrdinaryUser {
 public:
  static constexpr uid_t kUser = 65534;  // "nobody"

  // The folders are made writable by everyone first, as the user's run needs them.
  AsOrdinaryUser(std::initializer_list<std::filesystem::path> writable) : root_(::geteuid() == 0) {
    if (!root_) return;
    for (const auto& folder : writable) std::filesystem::permissions(folder, std::filesystem::perms(0777));
    if (::setegid(kUser) != 0 || ::seteuid(kUser) != 0) ADD_FAILURE() << "cannot act as nobody";
  }
  ~AsOrdinaryUser() {
    if (root_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

  // The requester an elevated copy started from this scope reports to: this process's user.
  static std::string Requester() { return std::to_string(::geteuid() == 0 ? kUser : ::geteuid()); }

 private:
  bool root_;
};

// Whether this machine can run an elevated copy for a caller that is nobody: root, and a folder whose
// file system honours setuid programs. Makes nobody's home (its single-instance lock) below `folder`
// and the setuid stand-in for the elevation launcher at `standIn`, runnable by nobody only; false
// with the reason in *why otherwise.
inline bool PrepareElevatedRouteForNobody(const std::filesystem::path& folder, const std::filesystem::path& standIn,
                                          const std::filesystem::path& launcher, std::string* why) {
  if (::geteuid() != 0) {
    *why = "needs root to run the elevated copy and a caller as nobody";
    return false;
  }
  struct statvfs fsinfo {};
  if (::statvfs(folder.c_str(), &fsinfo) != 0 || (fsinfo.f_flag & ST_NOSUID) != 0) {
    *why = "the test folder's file system ignores setuid programs";
    return false;
  }
  std::filesystem::create_directories(folder / "home");
  if (::chown((folder / "home").c_str(), AsOrdinaryUser::kUser, AsOrdinaryUser::kUser) != 0) ADD_FAILURE();
  std::filesystem::create_directories(standIn.parent_path());
  std::filesystem::copy_file(launcher, standIn, std::filesystem::copy_options::overwrite_existing);
  if (::chown(standIn.c_str(), 0, AsOrdinaryUser::kUser) != 0 || ::chmod(standIn.c_str(), 04750) != 0) {
    *why = "cannot make the stand-in setuid";
    return false;
  }
  return true;
}

// A process of another user that holds an exclusive flock on each of the paths it can open (a
// folder or a file, never through a link) until the object goes or Release(). Held() tells whether
// it locked the first one. With openedFirst the paths are opened before the user changes (a test's
// folder is closed to others, a real settings folder is not).
class LocksHeldByUser {
 public:
  LocksHeldByUser(uid_t uid, gid_t gid, const std::vector<std::string>& paths, bool openedFirst = false) {
    int ready[2], release[2];
    if (paths.empty() || ::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    std::vector<int> fds(paths.size(), -1);
    auto open = [&](size_t i) { fds[i] = ::open(paths[i].c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); };
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only system calls here: the test's other threads may hold locks of the allocator.
      ::close(ready[0]);
      ::close(release[1]);
      for (size_t i = 0; openedFirst && i < paths.size(); ++i) open(i);
      if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
        ::_exit(100);
      for (size_t i = 0; i < paths.size(); ++i) {
        if (!openedFirst) open(i);
        const bool locked = fds[i] >= 0 && ::flock(fds[i], LOCK_EX | LOCK_NB) == 0;
        if (i == 0 && !locked) ::_exit(101);
      }
      const char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(102);
      char end;
      while (::read(release[0], &end, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = 0;
    held_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~LocksHeldByUser() { Release(); }
  LocksHeldByUser(const LocksHeldByUser&) = delete;
  LocksHeldByUser& operator=(const LocksHeldByUser&) = delete;
  bool Held() const { return held_; }
  void Release() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};
