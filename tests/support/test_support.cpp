/*
 * Lets tests run unattended and check what happened. A wxWidgets hook records each modal dialog
 * and answers it, unless a live LetDialogRun has registered its title; wx assertions become test
 * failures. The dialog list and the chosen answer last for the whole process, so InstallTestHooks
 * must run first and tests share that state. The scratch folders, environment changes and
 * debug-output capture are undone by their destructors.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "util/debug_output.h"

namespace testsupport {

namespace {

// Guards Shown() and RunningDialogs(). It is not recursive, so no callback may run while it is
// held.
std::mutex& DialogMutex() {
  static std::mutex m;
  return m;
}
std::vector<ShownDialog>& Shown() {
  static std::vector<ShownDialog> shown;
  return shown;
}
int& Answer() {
  static int answer = wxID_OK;
  return answer;
}
struct RunningDialog {
  std::wstring title;
  std::function<void(wxDialog&)> entered;
  bool message_boxes = false;
};
std::vector<RunningDialog>& RunningDialogs() {
  static std::vector<RunningDialog> running;
  return running;
}
// The entry let run under the title, or the end of RunningDialogs(); the caller holds the lock.
std::vector<RunningDialog>::iterator FindRunning(const std::wstring& title) {
  auto& running = RunningDialogs();
  return std::find_if(running.begin(), running.end(), [&title](const RunningDialog& r) { return r.title == title; });
}

class RecordingHook : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    ShownDialog d;
    d.caption = dialog->GetTitle().ToStdWstring();
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (box) d.message = box->GetMessage().ToStdWstring();
    // Copied out so that it runs after the lock is released: a message box it opens comes back
    // into Enter, which takes the same lock.
    std::function<void(wxDialog&)> entered;
    {
      std::lock_guard<std::mutex> lock(DialogMutex());
      Shown().push_back(d);
      const auto found = FindRunning(d.caption);
      // A message box with a matching caption is still answered unless its entry asked for message
      // boxes. Returning wxID_NONE further down lets the dialog show as usual.
      if (found == RunningDialogs().end() || (box && !found->message_boxes)) return Answer();
      entered = found->entered;
    }
    if (entered) entered(*dialog);
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

// The failure is reported at the place of the assertion, and the code that asserted then runs on.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func.utf8_str() << ": " << cond.utf8_str() << " "
                                        << msg.utf8_str();
}

}  // namespace

std::vector<ShownDialog> TakeShownDialogs() {
  std::lock_guard<std::mutex> lock(DialogMutex());
  std::vector<ShownDialog> out;
  out.swap(Shown());
  return out;
}

// The answer stays until the next call, so it carries over into later tests of the same process.
void SetDialogAnswer(int id) { Answer() = id; }

LetDialogRun::LetDialogRun(const std::wstring& title, std::function<void(wxDialog&)> entered, bool messageBoxes)
    : title_(title) {
  std::lock_guard<std::mutex> lock(DialogMutex());
  RunningDialogs().push_back({title, std::move(entered), messageBoxes});
}

LetDialogRun::~LetDialogRun() {
  std::lock_guard<std::mutex> lock(DialogMutex());
  const auto found = FindRunning(title_);
  if (found != RunningDialogs().end()) RunningDialogs().erase(found);
}

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Errors are swallowed, as an exception leaving a destructor would end the process. The walk
  // visits a folder before its contents, so each is opened up before it is entered.
  std::error_code ec;
  // Tests may leave read-only folders behind: open them up before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec); !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& bytes) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  return file;
}

// A file that cannot be opened reads as empty.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> FileTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    // Links come first because is_directory would follow them. For files the mode is printed in
    // decimal: 0644 gives "mode 420".
    if (it->is_symlink())
      tree[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      tree[name] = "<folder>";
    else
      tree[name] = ReadFile(it->path()) + " mode " + std::to_string(static_cast<int>(fs::status(it->path()).permissions()));
  }
  return tree;
}

std::optional<bool> RunWithFileSizeLimit(size_t bytes, const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Only the exit code reaches the parent, 1 for true and 0 for false; test failures recorded in
    // the child are lost. _exit skips exit handlers and does not flush stdio buffers copied from
    // the parent.
    _exit(body() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status) == 1;
}

std::filesystem::path WriteRecordingProgram(const TempDir& dir, const std::string& relative, int code) {
  // The script empties the record before its loop, so a run without arguments leaves an empty file
  // and not the arguments of an earlier run.
  const std::string record = (dir.path() / "args").string();
  const auto program = dir.Write(relative, "#!/bin/sh\n: > '" + record + "'\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '" +
                                               record + "'; done\nexit " + std::to_string(code) + "\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return program;
}

std::vector<std::string> RecordedArgs(const TempDir& dir) {
  std::vector<std::string> args;
  const std::string bytes = ReadFile(dir.path() / "args");
  size_t start = 0;
  // Each NUL ends one argument, so empty ones survive: the bytes a, NUL, NUL, b, NUL give "a", ""
  // and "b".
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    args.push_back(bytes.substr(start, end - start));
  return args;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // had_ tells an unset variable from an empty one. The old value is copied before the change,
  // which may invalidate the pointer from getenv.
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    ::setenv(name_.c_str(), old_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

void InstallTestHooks(bool withDialogs) {
  wxSetAssertHandler(&FailOnAssert);
  // SetActiveTarget hands back the previous target, which the caller then owns.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  if (withDialogs) {
    // Static because wxWidgets keeps a pointer to a registered hook.
    static RecordingHook hook;
    hook.Register();
  }
}

struct DebugLines::Store {
  std::mutex mutex;
  std::vector<std::wstring> lines;
};

namespace {

class StoreOutput : public util::DbgOut {
 public:
  explicit StoreOutput(DebugLines::Store* store) : store_(store) {}
  void Write(const std::wstring& text) override;

 private:
  DebugLines::Store* store_;
};

}  // namespace

DebugLines::DebugLines() : store_(new Store) { util::SetDebugOutput(new StoreOutput(store_)); }

// The sink is replaced first, since it holds a plain pointer to the store.
DebugLines::~DebugLines() {
  util::SetDebugOutput(nullptr);
  delete store_;
}

std::vector<std::wstring> DebugLines::Lines() const {
  std::lock_guard<std::mutex> lock(store_->mutex);
  return store_->lines;
}

std::vector<std::wstring> DebugLines::Take() {
  std::lock_guard<std::mutex> lock(store_->mutex);
  std::vector<std::wstring> lines;
  lines.swap(store_->lines);
  return lines;
}

void StoreOutput::Write(const std::wstring& text) {
  std::lock_guard<std::mutex> lock(store_->mutex);
  store_->lines.push_back(text);
}

}  // namespace testsupport
