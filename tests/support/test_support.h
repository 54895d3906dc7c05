// Helpers shared by the tests.
#pragma once

#include <filesystem>
#include <optional>
#include <functional>
#include <map>
#include <string>
#include <vector>

class wxDialog;

namespace testsupport {

// A message box or other modal dialog that the test main's hook answered.
struct ShownDialog {
  std::wstring caption;
  std::wstring message;
};

// Dialogs shown since the last call, oldest first; the list is emptied.
std::vector<ShownDialog> TakeShownDialogs();
// The id the hook answers modal dialogs with (wxID_OK by default).
void SetDialogAnswer(int id);

// While it lives, a modal dialog with this title that is not a message box runs its own loop
// instead of being answered; it is recorded all the same, and message boxes shown from inside it
// are still answered. entered runs as the loop is about to start: the test drives the dialog
// from there (through the dialog's CallAfter, which runs inside the loop). With messageBoxes,
// message boxes of this caption run too.
class LetDialogRun {
 public:
  explicit LetDialogRun(const std::wstring& title, std::function<void(wxDialog&)> entered = {},
                        bool messageBoxes = false);
  ~LetDialogRun();
  LetDialogRun(const LetDialogRun&) = delete;
  LetDialogRun& operator=(const LetDialogRun&) = delete;

 private:
  std::wstring title_;
};

// A fresh folder of its own, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::wstring wpath() const { return path_.wstring(); }
  // Writes bytes to a file below the folder, creating its parents; returns its path.
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);

// Every file, folder and link below root, by relative path: files with their bytes and permission
// bits, links with where they lead (not followed), folders as "<folder>".
std::map<std::string, std::string> FileTree(const std::filesystem::path& root);

// Runs `body` in a forked child whose files may grow to `bytes` at most (SIGXFSZ ignored, so a
// write past the limit fails as on a full disk). The body's answer, or nullopt when the child died.
std::optional<bool> RunWithFileSizeLimit(size_t bytes, const std::function<bool()>& body);

// Writes an executable shell script at `relative` below the folder that records each of its
// arguments, NUL-terminated, in the file "args" of the folder and exits with `code`.
std::filesystem::path WriteRecordingProgram(const TempDir& dir, const std::string& relative, int code);
// The arguments the recording program was last run with.
std::vector<std::string> RecordedArgs(const TempDir& dir);

// Sets an environment variable for the scope and restores the old value afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // null value unsets
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_;
  std::string old_;
};

// Records the lines written to the debug output while it lives; the default sink comes back at
// its end.
class DebugLines {
 public:
  DebugLines();
  ~DebugLines();
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;
  std::vector<std::wstring> Lines() const;
  // The lines so far, which are then forgotten.
  std::vector<std::wstring> Take();
  struct Store;

 private:
  Store* store_;
};

// Installed by the test mains.
void InstallTestHooks(bool withDialogs);

}  // namespace testsupport
