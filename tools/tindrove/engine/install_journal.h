// An install as one transaction: what will change is written to a journal before the install
// folder changes, so that a failure, or a kill, leaves the folder old or new and never a mix.
// docs/platform.md, "Install transactions", describes the journal and the repair.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

// A staging folder inside a folder of the install that lies on another file system (a link to
// a folder elsewhere), so that the files going below it move there by rename too.
struct ElsewhereStage {
  std::string path;  // the folder, relative to the install folder
  int folder = -1;  // that folder, open
  int root = -1, new_fd = -1, old_fd = -1;  // its staging folder, "new" and "old"
};

// The changes of one install below one folder, carried out by Commit all or nothing. Everything
// is staged in a hidden folder inside the install folder (".unpack-XXXXXX"), which also holds the
// journal and the replaced files, so every move is a rename within one file system.
class RootFolderLock;

class InstallTransaction {
 public:
  // Locks the folder (waiting while another run of this user or root installs there; a lock
  // another user holds fails the install), finishes what killed runs left there, notes the folder
  // in the settings folder and makes the staging folder. As root, a folder another user could
  // change is refused (RootInstallRefusal).
  explicit InstallTransaction(const std::string& folder);
  // Rolls back what Commit did not finish and removes the staging folder.
  ~InstallTransaction();
  InstallTransaction(const InstallTransaction&) = delete;
  InstallTransaction& operator=(const InstallTransaction&) = delete;

  bool IsOk() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // Refuses the install; the first reason is kept.
  void Fail(const std::string& why);

  // Where new files are written, each below its path relative to the install folder.
  const std::string& NewFolder() const { return new_; }
  // The same folder open (O_DIRECTORY | O_NOFOLLOW) while the transaction lives: files written
  // relative to it land in the staging folder even if a name on the way is swapped.
  int NewFolderFd() const { return new_fd_; }
  const std::string& Folder() const { return folder_; }
  // The install folder open (as root without following a link) and locked while the transaction lives.
  int FolderFd() const { return folder_fd_; }

  // The staged file `path` takes the place of the folder's `path`. It is installed 0755 when
  // `mode` has the owner's execute bit, else 0644; with mode -1 the replaced file's owner
  // execute bit decides (for a new file, the staged file's own).
  void Put(const std::string& path, int mode = -1);
  // The folder exists once the install is done.
  void AddFolder(const std::string& path);
  // The folder's file `path` goes away.
  void Remove(const std::string& path);
  // The file moved last: the program, so that its version reads old until everything is in place.
  void MoveLast(const std::string& path) { last_ = path; }
  // A client module recorded in the client-module list once everything is in place.
  void RecordModule(const std::wstring& app, const std::wstring& module, const std::wstring& version);

  // Checks that nothing stands in the way, writes the journal, then makes the changes; on any
  // failure everything is put back. False with the reason in Error().
  bool Commit();

 private:
  struct Change;
  // The changes in order; the first folder of each new branch (for the journal); the folders to
  // make, each with the missing folders above it.
  bool Plan(std::vector<Change>& changes, std::vector<std::string>& folders, std::vector<std::string>& made);

  bool MakeStage();
  // Closes the descriptors of every staging folder (the elsewhere ones stay listed).
  void CloseStaging();
  bool WriteNote();
  bool MakeElsewhere(const std::string& path);
  bool MoveStaged(const std::string& path);

  std::string folder_;
  std::string root_;  // the staging folder, empty until made
  std::string new_;
  std::string stage_name_;  // the staging folder's name in the install folder
  std::string note_;  // the note's name in the settings folder, empty without one
  int folder_fd_ = -1;  // the install folder, locked
  std::unique_ptr<RootFolderLock> root_lock_;  // as root, the install folder's lock
  int stage_fd_ = -1, new_fd_ = -1, old_fd_ = -1;
  int settings_fd_ = -1;
  std::vector<ElsewhereStage> elsewhere_;
  std::vector<std::pair<std::string, int>> puts_;
  std::vector<std::string> folders_;
  std::vector<std::string> removes_;
  std::string last_;
  std::vector<std::wstring> module_;
  bool done_ = false;
  std::string error_;
};

// Finishes the installs that killed runs left unfinished, as noted in the settings folder: each
// is rolled back, or forward when everything was already in place, and its staging folder is
// removed. A folder another run is installing into is repaired once that run lets go of it
// (an install holds an advisory lock on its folder). False when an install
// could not be repaired (it stays noted, and no install goes into that folder until it is).
// As root, a note or a folder that another user could have placed or changed is left alone;
// each such case gives one line in `problems` (without it, the debug output). An install that a
// run as root left and this user may not repair gives a line in `administrator` (without it, in
// `problems`) that says how to finish it.
bool RepairInterruptedInstalls(const std::wstring& settingsFolder, std::vector<std::wstring>* problems = nullptr,
                               std::vector<std::wstring>* administrator = nullptr);

// Whether an install into `folder` is noted as unfinished in the settings folder.
bool HasUnfinishedInstall(const std::wstring& settingsFolder, const std::wstring& folder);

// How to finish an install only a run as administrator may repair: "run "pkexec ... /multirun
// /i" to finish it".
std::string FinishAsAdministrator();

// Why a process running as root must not install into the folder (a line naming the path and
// the reason, "... is writable by other users; not installing as root"); empty when it may, and
// always for other users.
std::string RootInstallRefusal(const std::string& folder);

// Writes the file `name` in the open folder whole: a new file (O_EXCL, no link followed) with
// the mode given, synced, then renamed over the name. False with the reason in *error.
bool WriteFileAt(int folder, const std::string& name, const std::string& bytes, mode_t mode, std::string* error);

// The test seam: called at each named step of an install: "staged", "journal", "moved-N" (after
// the Nth change), "commit" (everything in place, the journal still there) and "restored-N"
// (after the Nth change undone). A hook that answers false makes the step fail. Without a hook
// the step named by the environment variable VOSTREL_TEST_STOP_AT kills the process (SIGKILL), and
// the one named by VOSTREL_TEST_PAUSE_AT stops it (SIGSTOP) until it is continued.
using InstallStepHook = std::function<bool(const std::string& step)>;
void SetInstallStepHook(InstallStepHook hook);
