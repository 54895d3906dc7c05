#include "engine/install_journal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

#include "engine/app_access.h"
#include "engine/installed_app.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "util/debug_output.h"

namespace fs = std::filesystem;

namespace {

constexpr char kStagePrefix[] = ".unpack-";
constexpr char kJournal[] = "/journal";
// The journal under this name means the install is being rolled back, whatever the files say.
constexpr char kRollback[] = "/journal-rollback";
constexpr char kHeader[] = "vostrel-install-journal 1";
constexpr char kNotePrefix[] = "unfinished-install-";

InstallStepHook& Hook() {
  static auto* hook = new InstallStepHook;
  return *hook;
}

// False when the step is to fail.
bool Step(const std::string& step) {
  if (Hook()) return Hook()(step);
  static const char* stopAt = std::getenv("VOSTREL_TEST_STOP_AT");
  if (stopAt && step == stopAt) ::kill(::getpid(), SIGKILL);
  return true;
}

std::string Why(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

bool Missing(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool Present(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Makes what was written in the folder's file system durable, staged files before the journal
// that names them and the moves before the journal goes.
void SyncFileSystem(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

// Journal lines hold one path each; these bytes would break a line.
std::string Escape(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    if (c == '%' || c == '\n' || c == '\r' || c == '\t') {
      out += '%';
      out += hex[(c >> 4) & 0xF];
      out += hex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    *out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

enum class Kind { kNew, kOver, kRemove };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kNew:
      return "new";
    case Kind::kOver:
      return "over";
    case Kind::kRemove:
      return "remove";
  }
  return "";
}

struct Journal {
  std::vector<std::string> folders;  // made by the install, parents first
  std::vector<std::pair<Kind, std::string>> changes;
  std::vector<std::wstring> module;  // app, module, version; empty for none
};

std::string JournalText(const Journal& journal) {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& folder : journal.folders) text += "folder " + Escape(folder) + "\n";
  for (const auto& [kind, path] : journal.changes) text += std::string(KindName(kind)) + " " + Escape(path) + "\n";
  if (journal.module.size() == 3)
    text += "module " + Escape(platform::ToUtf8(journal.module[0])) + "\t" + Escape(platform::ToUtf8(journal.module[1])) +
            "\t" + Escape(platform::ToUtf8(journal.module[2])) + "\n";
  return text + "end\n";
}

bool ReadJournal(const std::string& path, Journal* journal) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string text;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  const bool read = !std::ferror(file);
  std::fclose(file);
  if (!read) return false;

  size_t at = 0;
  bool header = false, ended = false;
  while (at < text.size() && !ended) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;  // every line ends, "end" last
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!header) {
      if (line != kHeader) return false;
      header = true;
      continue;
    }
    if (line == "end") {
      ended = true;
      continue;
    }
    const size_t space = line.find(' ');
    if (space == std::string::npos) return false;
    const std::string kind = line.substr(0, space), rest = line.substr(space + 1);
    std::string value;
    if (kind == "module") {
      std::vector<std::wstring> parts;
      size_t from = 0;
      for (int i = 0; i < 3; ++i) {
        size_t tab = rest.find('\t', from);
        if (tab == std::string::npos) tab = rest.size();
        if (!Unescape(rest.substr(from, tab - from), &value)) return false;
        parts.push_back(platform::FromUtf8(value));
        from = tab + 1;
      }
      journal->module = parts;
      continue;
    }
    if (!Unescape(rest, &value) || value.empty()) return false;
    if (kind == "folder")
      journal->folders.push_back(value);
    else if (kind == "new")
      journal->changes.emplace_back(Kind::kNew, value);
    else if (kind == "over")
      journal->changes.emplace_back(Kind::kOver, value);
    else if (kind == "remove")
      journal->changes.emplace_back(Kind::kRemove, value);
    else
      return false;
  }
  return header && ended;
}

// Whether every change of the journal was made.
bool InPlace(const std::string& root, const std::string& folder, const Journal& journal) {
  for (const auto& [kind, path] : journal.changes) {
    if (kind == Kind::kRemove ? !Missing(folder + "/" + path) : !Missing(root + "/new/" + path)) return false;
  }
  return true;
}

// Undoes the changes, last first; each undo may run again after a kill. Folders the install
// made go when empty.
bool Undo(const std::string& root, const std::string& folder, const Journal& journal, std::string* error) {
  int n = 0;
  for (auto it = journal.changes.rbegin(); it != journal.changes.rend(); ++it) {
    const auto& [kind, path] = *it;
    const std::string target = folder + "/" + path;
    if (kind == Kind::kNew) {
      // Moved in when no longer staged.
      if (Missing(root + "/new/" + path) && ::unlink(target.c_str()) != 0 && errno != ENOENT) {
        *error = Why("remove", target);
        return false;
      }
    } else {
      const std::string old = root + "/old/" + path;
      if (Present(old) && ::rename(old.c_str(), target.c_str()) != 0) {
        *error = Why("put back", target);
        return false;
      }
    }
    if (!Step("restored-" + std::to_string(++n))) {
      *error = "stopped while putting " + folder + " back";
      return false;
    }
  }
  for (auto it = journal.folders.rbegin(); it != journal.folders.rend(); ++it) ::rmdir((folder + "/" + *it).c_str());
  return true;
}

// The journal goes first: a staging folder without one holds nothing that is needed. Should the
// journal come back after a power cut, the changes it names were made durable before, and
// repairing again finds them done (or undone) and changes nothing.
bool RemoveStage(const std::string& root, std::string* error) {
  for (const char* name : {kJournal, kRollback}) {
    if (::unlink((root + name).c_str()) != 0 && errno != ENOENT) {
      *error = Why("remove", root + name);
      return false;
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  if (ec) {
    *error = "cannot remove " + root + ": " + ec.message();
    return false;
  }
  return true;
}

void RecordJournalModule(const Journal& journal) {
  wxLogNull quiet;
  if (journal.module.size() == 3) RecordInstalledModule(journal.module[0], journal.module[1], journal.module[2]);
}

// Rolls the install of one staging folder back, or forward when everything is in place, and
// removes the staging folder.
bool Repair(const std::string& root, const std::string& folder, std::string* error) {
  Journal journal;
  if (Present(root + kRollback)) {
    if (!ReadJournal(root + kRollback, &journal)) {
      *error = "cannot read the install journal " + root + kRollback;
      return false;
    }
    if (!Undo(root, folder, journal, error)) return false;
    util::DebugOutput(L"Rolled an unfinished install back in " + platform::FromUtf8(folder));
  } else if (Present(root + kJournal)) {
    if (!ReadJournal(root + kJournal, &journal)) {
      *error = "cannot read the install journal " + root + kJournal;
      return false;
    }
    if (InPlace(root, folder, journal)) {
      RecordJournalModule(journal);
      util::DebugOutput(L"Finished an install that was in place in " + platform::FromUtf8(folder));
    } else {
      if (::rename((root + kJournal).c_str(), (root + kRollback).c_str()) != 0) {
        *error = Why("roll back the install in", folder);
        return false;
      }
      if (!Undo(root, folder, journal, error)) return false;
      util::DebugOutput(L"Rolled an unfinished install back in " + platform::FromUtf8(folder));
    }
  }
  SyncFileSystem(root);
  return RemoveStage(root, error);
}

// Repairs every staging folder directly in the folder. The caller holds the folder's lock.
bool RepairFolder(const std::string& folder, std::string* error) {
  std::error_code ec;
  std::vector<std::string> stages;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    if (name.rfind(kStagePrefix, 0) == 0 && it->is_directory(ignored) && !it->is_symlink(ignored))
      stages.push_back(it->path().string());
  }
  if (ec && ec != std::errc::no_such_file_or_directory) {
    *error = "cannot list " + folder + ": " + ec.message();
    return false;
  }
  for (const auto& stage : stages)
    if (!Repair(stage, folder, error)) return false;
  return true;
}

// The lock that keeps two runs from installing into one folder: an advisory lock on the folder
// itself, which any user who can read the folder can take. Waits while another process holds
// it; -1 when it cannot be had.
int LockFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

// The name of the note in the settings folder that a folder has an install under way.
std::string NoteName(const std::string& folder) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : folder) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return kNotePrefix + std::string(hex);
}

std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

struct InstallTransaction::Change {
  Kind kind;
  std::string path;
};

void SetInstallStepHook(InstallStepHook hook) { Hook() = std::move(hook); }

InstallTransaction::InstallTransaction(const std::string& folder) : folder_(folder) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    Fail("cannot create " + folder_ + ": " + ec.message());
    return;
  }
  lock_ = LockFolder(folder_);
  if (lock_ < 0) {
    Fail(Why("lock", folder_));
    return;
  }
  std::string why;
  if (!RepairFolder(folder_, &why)) {
    Fail("an earlier install into " + folder_ + " cannot be finished: " + why);
    return;
  }
  const std::wstring settings = GetSettingsFolder();
  if (!settings.empty()) {
    note_ = platform::ToUtf8(settings) + "/" + NoteName(folder_);
    if (!platform::ReplaceFile(note_, folder_ + "\n", &why)) {
      note_.clear();
      Fail(why);
      return;
    }
  }
  std::string pattern = folder_ + "/" + kStagePrefix + "XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    Fail(Why("create a staging folder in", folder_));
    return;
  }
  root_ = pattern;
  new_ = root_ + "/new";
  if (::mkdir(new_.c_str(), 0700) != 0 || ::mkdir((root_ + "/old").c_str(), 0700) != 0)
    Fail(Why("create a staging folder in", folder_));
}

InstallTransaction::~InstallTransaction() {
  bool clean = true;
  if (!root_.empty()) {
    std::string why;
    clean = Repair(root_, folder_, &why);
    if (!clean) util::DebugOutput(L"Install into " + platform::FromUtf8(folder_) + L" left unfinished: " + platform::FromUtf8(why));
  }
  // The note stays while something is left to repair.
  if (clean && !note_.empty()) ::unlink(note_.c_str());
  if (lock_ >= 0) ::close(lock_);
}

void InstallTransaction::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
}

void InstallTransaction::Put(const std::string& path, int mode) { puts_.emplace_back(path, mode); }

void InstallTransaction::AddFolder(const std::string& path) { folders_.push_back(path); }

void InstallTransaction::Remove(const std::string& path) { removes_.push_back(path); }

void InstallTransaction::RecordModule(const std::wstring& app, const std::wstring& module,
                                      const std::wstring& version) {
  module_ = {app, module, version};
}

bool InstallTransaction::Plan(std::vector<Change>& changes, std::vector<std::string>& folders) {
  struct stat st {};
  if (::stat(root_.c_str(), &st) != 0) {
    Fail(Why("read", root_));
    return false;
  }
  const dev_t device = st.st_dev;

  std::set<std::string> files, parents;
  for (const auto& folder : folders_)
    for (std::string path = folder; !path.empty(); path = Parent(path)) parents.insert(path);
  auto addFile = [&](const std::string& path) {
    if (path.empty() || !files.insert(path).second) {
      Fail("the archive holds " + path + " more than once");
      return false;
    }
    if (path.rfind(kStagePrefix, 0) == 0) {
      Fail("the archive holds " + path + ", a name the installer keeps for itself");
      return false;
    }
    for (std::string parent = Parent(path); !parent.empty(); parent = Parent(parent)) parents.insert(parent);
    return true;
  };
  for (const auto& [path, mode] : puts_)
    if (!addFile(path)) return false;
  for (const auto& path : removes_)
    if (!addFile(path)) return false;

  // Parents sort before their children. Every folder the install reaches must lie on the staging
  // folder's file system, so that each move is one rename that cannot be cut in half.
  for (const auto& folder : parents) {
    if (files.count(folder) || folder.rfind(kStagePrefix, 0) == 0) {
      Fail("the archive holds " + folder + " both as a file and as a folder");
      return false;
    }
    const std::string path = folder_ + "/" + folder;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        Fail(Why("read", path));
        return false;
      }
      folders.push_back(folder);
      continue;
    }
    const bool link = S_ISLNK(st.st_mode);
    if (link && ::stat(path.c_str(), &st) != 0) {
      Fail(path + " is a link that leads nowhere");
      return false;
    }
    if (!S_ISDIR(st.st_mode)) {
      Fail(path + " is not a folder, and the archive puts files into it");
      return false;
    }
    if (st.st_dev != device) {
      Fail(path + (link ? " is a link to" : " is") +
           " another file system; an install that would move files across file systems is refused");
      return false;
    }
  }

  auto plan = [&](const std::string& path, int mode) {
    const std::string target = folder_ + "/" + path;
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        Fail(Why("read", target));
        return false;
      }
      changes.push_back({Kind::kNew, path});
      return true;
    }
    if (S_ISDIR(st.st_mode)) {
      Fail("a folder stands where the archive puts the file " + target);
      return false;
    }
    // A replaced file keeps its permissions, made writable, unless the archive gives its own.
    if (mode < 0 && S_ISREG(st.st_mode))
      ::chmod((new_ + "/" + path).c_str(), (st.st_mode & 07777) | S_IWUSR);
    changes.push_back({Kind::kOver, path});
    return true;
  };
  for (const auto& [path, mode] : puts_) {
    if (path == last_) continue;
    if (!Present(new_ + "/" + path)) {
      Fail("nothing was staged for " + path);
      return false;
    }
    if (!plan(path, mode)) return false;
  }
  for (const auto& [path, mode] : puts_)
    if (path == last_ && !plan(path, mode)) return false;
  for (const auto& path : removes_) {
    const std::string target = folder_ + "/" + path;
    if (::lstat(target.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Fail("cannot remove the folder " + target);
      return false;
    }
    changes.push_back({Kind::kRemove, path});
  }

  // Replaced and removed files are kept below "old" until the install is done.
  std::error_code ec;
  for (const auto& change : changes) {
    if (change.kind == Kind::kNew) continue;
    const std::string parent = Parent(change.path);
    if (!parent.empty()) fs::create_directories(root_ + "/old/" + parent, ec);
    if (ec) {
      Fail("cannot create " + root_ + "/old/" + parent + ": " + ec.message());
      return false;
    }
  }
  return true;
}

bool InstallTransaction::Commit() {
  if (!IsOk() || done_) return false;
  if (!Step("staged")) {
    Fail("stopped after staging");
    return false;
  }
  std::vector<Change> changes;
  Journal journal;
  if (!Plan(changes, journal.folders)) return false;
  for (const auto& change : changes) journal.changes.emplace_back(change.kind, change.path);
  journal.module = module_;

  SyncFileSystem(root_);
  std::string why;
  if (!platform::ReplaceFile(root_ + kJournal, JournalText(journal), &why)) {
    Fail(why);
    return false;
  }

  // From here on a failure rolls back.
  bool ok = Step("journal");
  if (!ok) why = "stopped after writing the journal";
  for (size_t i = 0; ok && i < journal.folders.size(); ++i) {
    const std::string path = folder_ + "/" + journal.folders[i];
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      why = Why("create", path);
      ok = false;
    }
  }
  int n = 0;
  for (const auto& [kind, path] : journal.changes) {
    if (!ok) break;
    const std::string target = folder_ + "/" + path, staged = new_ + "/" + path, old = root_ + "/old/" + path;
    if (kind == Kind::kNew) {
      // Whatever appeared there since the plan is not replaced.
      ok = ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
      if (!ok && errno == EINVAL && Missing(target)) ok = ::rename(staged.c_str(), target.c_str()) == 0;
      if (!ok) why = Why("install", target);
    } else {
      // A second name keeps the old file while the new one takes its place in one rename, so the
      // path is never empty; where hard links are refused, the old file moves aside instead.
      const bool linked = ::link(target.c_str(), old.c_str()) == 0;
      ok = linked || ::rename(target.c_str(), old.c_str()) == 0;
      if (!ok)
        why = Why("move aside", target);
      else if (kind == Kind::kOver)
        ok = ::rename(staged.c_str(), target.c_str()) == 0;
      else if (linked)
        ok = ::unlink(target.c_str()) == 0;
      if (!ok && why.empty()) why = Why(kind == Kind::kOver ? "replace" : "remove", target);
    }
    if (ok && !Step("moved-" + std::to_string(++n))) {
      why = "stopped after " + std::to_string(n) + " changes";
      ok = false;
    }
  }
  if (ok && !Step("commit")) {
    why = "stopped before the commit";
    ok = false;
  }
  if (!ok) {
    Fail("the install into " + folder_ + " failed and was rolled back: " + why);
    std::string undo;
    if (::rename((root_ + kJournal).c_str(), (root_ + kRollback).c_str()) != 0 ||
        !Undo(root_, folder_, journal, &undo))
      error_ += "; putting it back failed: " + (undo.empty() ? Why("roll back in", folder_) : undo);
    return false;
  }

  RecordJournalModule(journal);
  SyncFileSystem(root_);
  if (!RemoveStage(root_, &why)) util::DebugOutput(platform::FromUtf8(why));
  else root_.clear();
  done_ = true;
  return true;
}

bool RepairInterruptedInstalls(const std::wstring& settingsFolder) {
  const std::string settings = platform::ToUtf8(settingsFolder);
  std::error_code ec;
  std::vector<std::string> notes;
  for (fs::directory_iterator it(settings, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(kNotePrefix, 0) == 0) notes.push_back(it->path().string());
  bool repaired = true;
  for (const auto& note : notes) {
    std::FILE* file = std::fopen(note.c_str(), "rb");
    if (!file) continue;
    std::string folder;
    for (int c; (c = std::fgetc(file)) != EOF && c != '\n';) folder += static_cast<char>(c);
    std::fclose(file);
    if (folder.empty() || Missing(folder)) {
      ::unlink(note.c_str());
      continue;
    }
    // Waits while another run installs or repairs there (a killed run holds no lock), so that
    // nothing is read from a folder half done.
    const int lock = LockFolder(folder);
    if (lock < 0) {
      repaired = false;
      continue;
    }
    std::string why;
    if (RepairFolder(folder, &why)) {
      ::unlink(note.c_str());
    } else {
      util::DebugOutput(L"An unfinished install cannot be repaired: " + platform::FromUtf8(why));
      repaired = false;
    }
    ::close(lock);
  }
  return repaired;
}
