#include "engine/install_journal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <unordered_set>

#include <wx/log.h>

#include "engine/app_access.h"
#include "engine/installed_app.h"
#include "engine/path_tree.h"
#include "platform/elevation.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "util/debug_output.h"

namespace {

constexpr char kStagePrefix[] = ".unpack-";
constexpr char kJournal[] = "journal";
// The journal under this name means the install is being rolled back, whatever the files say.
constexpr char kRollback[] = "journal-rollback";
constexpr char kHeader[] = "vostrel-install-journal 1";
constexpr char kNotePrefix[] = "unfinished-install-";
// In the staging folder: the folders of the install on other file systems that hold a staging
// folder of the same name, written before each is made, so a repair finds them all.
constexpr char kElsewhere[] = "elsewhere";

InstallStepHook& Hook() {
  static auto* hook = new InstallStepHook;
  return *hook;
}

// False when the step is to fail.
bool Step(const std::string& step) {
  if (Hook()) return Hook()(step);
  static const char* stopAt = std::getenv("VOSTREL_TEST_STOP_AT");
  if (stopAt && step == stopAt) ::kill(::getpid(), SIGKILL);
  // Tests hold a live install there (SIGCONT goes on).
  static const char* pauseAt = std::getenv("VOSTREL_TEST_PAUSE_AT");
  if (pauseAt && step == pauseAt) ::raise(SIGSTOP);
  return true;
}

// Paths in messages: names from archives and journals may hold terminal controls.
std::string Shown(const std::string& path) { return platform::PrintableText(path); }

std::string Why(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + Shown(path) + ": " + std::strerror(errno);
}

bool IsRoot() { return ::geteuid() == 0; }

// The user besides root whose files a run as root may act on: the one who asked for the
// elevation, else root itself.
uid_t Requester() { return platform::ElevationRequester().value_or(0); }

bool TrustedOwner(uid_t uid) { return uid == 0 || uid == ::geteuid() || uid == Requester(); }

// A descriptor closed at the end of its scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ >= 0) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
    }
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// What a descriptor's folder is called now.
std::string FdPath(int fd) {
  char path[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return std::string();
  return std::string(path, static_cast<size_t>(n));
}

// Opens the folder `name` in `at`. A link is followed only with `follow`, and as root only when
// no other user made it and the folder it leads to is safe from other users.
Fd OpenFolderAt(int at, const std::string& name, bool follow) {
  Fd fd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Valid() || !follow || (errno != ELOOP && errno != ENOTDIR)) return fd;
  struct stat st {};
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
    errno = ENOTDIR;
    return Fd();
  }
  if (IsRoot() && !TrustedOwner(st.st_uid)) {
    errno = ELOOP;
    return Fd();
  }
  fd = Fd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid() || !IsRoot()) return fd;
  const std::string real = FdPath(fd.Get());
  struct stat there {}, opened {};
  if (real.empty() || !platform::IsFolderSafeFromOtherUsers(real, Requester()) || ::stat(real.c_str(), &there) != 0 ||
      ::fstat(fd.Get(), &opened) != 0 || there.st_ino != opened.st_ino || there.st_dev != opened.st_dev) {
    errno = ELOOP;
    return Fd();
  }
  return fd;
}

std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Leaf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder `relative` below `base`, walked one name at a time (see OpenFolderAt for links).
// An empty path gives `base` again.
Fd OpenBelow(int base, const std::string& relative, bool follow) {
  Fd fd(::fcntl(base, F_DUPFD_CLOEXEC, 0));
  size_t at = 0;
  while (fd.Valid() && at < relative.size()) {
    size_t end = relative.find('/', at);
    if (end == std::string::npos) end = relative.size();
    fd = OpenFolderAt(fd.Get(), relative.substr(at, end - at), follow);
    at = end + 1;
  }
  return fd;
}

// Makes the folders of `relative` below `base` that are missing, with the mode given whatever
// the umask; links are not followed.
bool MakeBelow(int base, const std::string& relative, mode_t mode) {
  Fd fd(::fcntl(base, F_DUPFD_CLOEXEC, 0));
  size_t at = 0;
  while (fd.Valid() && at < relative.size()) {
    size_t end = relative.find('/', at);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(at, end - at);
    const bool made = ::mkdirat(fd.Get(), name.c_str(), mode) == 0;
    if (!made && errno != EEXIST) return false;
    fd = OpenFolderAt(fd.Get(), name, false);
    if (made && fd.Valid() && ::fchmod(fd.Get(), mode) != 0) return false;
    at = end + 1;
  }
  return fd.Valid();
}

// Makes the missing folders of `relative` below the install folder `base`, 0755 whatever the
// umask; a folder that is there is opened as OpenBelow opens it. False with errno.
bool MakeInstallFolders(int base, const std::string& relative) {
  Fd fd(::fcntl(base, F_DUPFD_CLOEXEC, 0));
  for (size_t at = 0; fd.Valid() && at < relative.size();) {
    size_t end = relative.find('/', at);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(at, end - at);
    const bool made = ::mkdirat(fd.Get(), name.c_str(), 0755) == 0;
    if (!made && errno != EEXIST) return false;
    Fd next = OpenFolderAt(fd.Get(), name, !made);
    if (made && next.Valid() && ::fchmod(next.Get(), 0755) != 0) return false;
    fd = std::move(next);
    at = end + 1;
  }
  return fd.Valid();
}

// The subfolders of an open folder, by name; links are not folders here.
std::vector<std::string> Subfolders(int folder) {
  std::vector<std::string> names;
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!dir) {
    if (copy >= 0) ::close(copy);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st {};
    if (name != "." && name != ".." && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
      names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Removes the folder `path` below `base` with the empty folders below it, deepest first, never
// following a link; a folder that holds anything else stays. One descriptor at a time, going up
// through "..", which must still be the folder it was reached from: however deep the folders
// lie, the work grows with their number.
void RemoveEmptyFolders(int base, const std::string& path) {
  struct Level {
    std::string name;
    dev_t device;
    ino_t inode;
    std::vector<std::string> below;
    size_t next = 0;
  };
  Fd current = OpenBelow(base, Parent(path), true);
  struct stat st {};
  if (!current.Valid() || ::fstat(current.Get(), &st) != 0) return;
  std::vector<Level> levels;
  levels.push_back({std::string(), st.st_dev, st.st_ino, {Leaf(path)}});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.below.size()) {
      const std::string name = level.below[level.next++];
      Fd below = OpenFolderAt(current.Get(), name, false);
      if (!below.Valid() || ::fstat(below.Get(), &st) != 0) continue;
      levels.push_back({name, st.st_dev, st.st_ino, Subfolders(below.Get())});
      current = std::move(below);
      continue;
    }
    if (levels.size() == 1) break;  // back where it began
    const std::string name = level.name;
    levels.pop_back();
    Fd up(::openat(current.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!up.Valid() || ::fstat(up.Get(), &st) != 0 || st.st_dev != levels.back().device || st.st_ino != levels.back().inode)
      return;
    ::unlinkat(up.Get(), name.c_str(), AT_REMOVEDIR);
    current = std::move(up);
  }
}

// Whether nothing stands at `path` below `base` (links are looked at, not followed).
bool MissingBelow(int base, const std::string& path, bool follow) {
  if (base < 0) return true;
  const Fd parent = OpenBelow(base, Parent(path), follow);
  if (!parent.Valid()) return errno == ENOENT;
  struct stat st {};
  return ::fstatat(parent.Get(), Leaf(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Removes everything inside the open folder, not following links.
bool RemoveContents(int folder) {
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
  if (!dir) {
    if (copy >= 0) ::close(copy);
    return false;
  }
  ::rewinddir(dir);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  bool ok = true;
  for (const auto& name : names) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const Fd below = OpenFolderAt(folder, name, false);
      ok = below.Valid() && RemoveContents(below.Get()) && ok;
      if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
    } else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      ok = false;
    }
  }
  return ok;
}

// Random letters and digits for a new name.
std::string RandomSuffix() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(std::rand());
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (const unsigned char b : bytes) suffix += letters[b % (sizeof letters - 1)];
  return suffix;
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

// A path below the install folder: relative, every name real (not empty, ".", ".."), no control
// characters.
bool IsBelow(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  size_t at = 0;
  while (true) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(at, end - at);
    if (name.empty() || name == "." || name == "..") return false;
    if (end == path.size()) break;
    at = end + 1;
  }
  for (const unsigned char c : path)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// An application or module name, which becomes part of a file name in the settings folder.
bool IsPlainName(const std::wstring& name) {
  if (name.empty() || name.find(L"..") != std::wstring::npos) return false;
  for (const wchar_t c : name)
    if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F) return false;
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

enum class Read { kOk, kUnreadable, kRefused };

// The journal is data: a line that would reach outside the install folder, or a module name that
// is not a plain name, refuses the whole journal (*refused says which).
Read ParseJournal(const std::string& text, Journal* journal, std::string* refused) {
  size_t at = 0;
  bool header = false, ended = false;
  while (at < text.size() && !ended) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return Read::kUnreadable;  // every line ends, "end" last
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!header) {
      if (line != kHeader) return Read::kUnreadable;
      header = true;
      continue;
    }
    if (line == "end") {
      ended = true;
      continue;
    }
    const size_t space = line.find(' ');
    if (space == std::string::npos) return Read::kUnreadable;
    const std::string kind = line.substr(0, space), rest = line.substr(space + 1);
    std::string value;
    if (kind == "module") {
      std::vector<std::wstring> parts;
      size_t from = 0;
      for (int i = 0; i < 3; ++i) {
        if (from > rest.size()) return Read::kUnreadable;
        size_t tab = rest.find('\t', from);
        if (tab == std::string::npos) tab = rest.size();
        if (!Unescape(rest.substr(from, tab - from), &value)) return Read::kUnreadable;
        parts.push_back(platform::FromUtf8(value));
        from = tab + 1;
      }
      if (from <= rest.size()) return Read::kUnreadable;
      if (!IsPlainName(parts[0]) || !IsPlainName(parts[1])) {
        *refused = "the module " + platform::ToUtf8(parts[0]) + "\t" + platform::ToUtf8(parts[1]);
        return Read::kRefused;
      }
      journal->module = parts;
      continue;
    }
    if (!Unescape(rest, &value) || value.empty()) return Read::kUnreadable;
    if (kind != "folder" && kind != "new" && kind != "over" && kind != "remove") return Read::kUnreadable;
    if (!IsBelow(value)) {
      *refused = "the path " + value;
      return Read::kRefused;
    }
    if (kind == "folder")
      journal->folders.push_back(value);
    else
      journal->changes.emplace_back(kind == "new" ? Kind::kNew : kind == "over" ? Kind::kOver : Kind::kRemove, value);
  }
  return header && ended ? Read::kOk : Read::kUnreadable;
}

// Reads the journal `name` of the open staging folder: a regular file of this user, not a link.
Read ReadJournal(int stage, const char* name, Journal* journal, std::string* refused) {
  Fd fd(::openat(stage, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) return Read::kUnreadable;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    *refused = "a file this user did not write";
    return Read::kRefused;
  }
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd.Get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      return Read::kUnreadable;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  return ParseJournal(text, journal, refused);
}

// The descriptors of one staging folder.
struct Stage {
  int folder = -1;  // the install folder
  std::string folder_path;
  int root = -1;  // the staging folder
  std::string name;  // its name in the install folder
  int new_fd = -1, old_fd = -1;  // its "new" and "old", -1 when missing
  std::vector<ElsewhereStage> elsewhere;  // on other file systems, deepest last
  std::string Path() const { return folder_path + "/" + name; }
};

// Where the file `path` of the install is staged: the "new" and "old" of the staging folder
// that holds it, and its path below them.
struct Staged {
  int new_fd, old_fd;
  std::string path;
};

Staged StagedFor(const Stage& stage, const std::string& path) {
  const ElsewhereStage* best = nullptr;
  for (const auto& other : stage.elsewhere)
    if (path.rfind(other.path + "/", 0) == 0 && (!best || other.path.size() > best->path.size())) best = &other;
  if (!best) return {stage.new_fd, stage.old_fd, path};
  return {best->new_fd, best->old_fd, path.substr(best->path.size() + 1)};
}

// Whether every change of the journal was made.
bool InPlace(const Stage& stage, const Journal& journal) {
  for (const auto& [kind, path] : journal.changes) {
    const Staged staged = StagedFor(stage, path);
    if (kind == Kind::kRemove ? !MissingBelow(stage.folder, path, true) : !MissingBelow(staged.new_fd, staged.path, false))
      return false;
  }
  return true;
}

// Undoes the changes, last first; each undo may run again after a kill. Folders the install
// made go when empty.
bool Undo(const Stage& stage, const Journal& journal, std::string* error) {
  int n = 0;
  for (auto it = journal.changes.rbegin(); it != journal.changes.rend(); ++it) {
    const auto& [kind, path] = *it;
    const std::string target = stage.folder_path + "/" + path, leaf = Leaf(path);
    const Staged staged = StagedFor(stage, path);
    if (kind == Kind::kNew) {
      // Moved in when no longer staged.
      if (MissingBelow(staged.new_fd, staged.path, false)) {
        const Fd parent = OpenBelow(stage.folder, Parent(path), true);
        if (!parent.Valid() ? errno != ENOENT : ::unlinkat(parent.Get(), leaf.c_str(), 0) != 0 && errno != ENOENT) {
          *error = Why("remove", target);
          return false;
        }
      }
    } else if (!MissingBelow(staged.old_fd, staged.path, false)) {
      const Fd from = OpenBelow(staged.old_fd, Parent(staged.path), false);
      const Fd to = OpenBelow(stage.folder, Parent(path), true);
      if (!from.Valid() || !to.Valid() || ::renameat(from.Get(), leaf.c_str(), to.Get(), leaf.c_str()) != 0) {
        *error = Why("put back", target);
        return false;
      }
    }
    if (!Step("restored-" + std::to_string(++n))) {
      *error = "stopped while putting " + Shown(stage.folder_path) + " back";
      return false;
    }
  }
  for (auto it = journal.folders.rbegin(); it != journal.folders.rend(); ++it) RemoveEmptyFolders(stage.folder, *it);
  return true;
}

// The journal goes first: a staging folder without one holds nothing that is needed. Should the
// journal come back after a power cut, the changes it names were made durable before, and
// repairing again finds them done (or undone) and changes nothing. The name goes only while it
// is still this staging folder's.
bool RemoveStage(const Stage& stage, std::string* error) {
  for (const char* name : {kJournal, kRollback}) {
    if (::unlinkat(stage.root, name, 0) != 0 && errno != ENOENT) {
      *error = Why("remove", stage.Path() + "/" + name);
      return false;
    }
  }
  for (const auto& other : stage.elsewhere) {
    const std::string shown = stage.folder_path + "/" + other.path + "/" + stage.name;
    struct stat ours {}, named {};
    if (!RemoveContents(other.root)) {
      *error = Why("empty", shown);
      return false;
    }
    if (::fstat(other.root, &ours) == 0 && ::fstatat(other.folder, stage.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        ours.st_ino == named.st_ino && ours.st_dev == named.st_dev &&
        ::unlinkat(other.folder, stage.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      *error = Why("remove", shown);
      return false;
    }
    ::syncfs(other.folder);
  }
  if (!RemoveContents(stage.root)) {
    *error = Why("empty", stage.Path());
    return false;
  }
  struct stat ours {}, named {};
  if (::fstat(stage.root, &ours) == 0 && ::fstatat(stage.folder, stage.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      ours.st_ino == named.st_ino && ours.st_dev == named.st_dev &&
      ::unlinkat(stage.folder, stage.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    *error = Why("remove", stage.Path());
    return false;
  }
  return true;
}

void RecordJournalModule(const Journal& journal) {
  wxLogNull quiet;
  if (journal.module.size() == 3) RecordInstalledModule(journal.module[0], journal.module[1], journal.module[2]);
}

// Rolls the install of one staging folder back, or forward when everything is in place, and
// removes the staging folder. A journal that is not this user's, or names anything outside the
// install folder, is left alone with everything else there.
bool Repair(const Stage& stage, std::string* error) {
  Journal journal;
  std::string refused;
  auto unreadable = [&](const char* name, Read read) {
    *error = read == Read::kRefused ? "the install journal " + Shown(stage.Path() + "/" + name) + " names " +
                                          Shown(refused) + ", outside what an install may change; it is left alone"
                                    : "cannot read the install journal " + Shown(stage.Path() + "/" + name);
    return false;
  };
  struct stat st {};
  if (::fstatat(stage.root, kRollback, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const Read read = ReadJournal(stage.root, kRollback, &journal, &refused); read != Read::kOk)
      return unreadable(kRollback, read);
    if (!Undo(stage, journal, error)) return false;
    util::DebugOutput(L"Rolled an unfinished install back in " + platform::FromUtf8(stage.folder_path));
  } else if (::fstatat(stage.root, kJournal, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const Read read = ReadJournal(stage.root, kJournal, &journal, &refused); read != Read::kOk)
      return unreadable(kJournal, read);
    if (InPlace(stage, journal)) {
      RecordJournalModule(journal);
      util::DebugOutput(L"Finished an install that was in place in " + platform::FromUtf8(stage.folder_path));
    } else {
      if (::renameat(stage.root, kJournal, stage.root, kRollback) != 0) {
        *error = Why("roll back the install in", stage.folder_path);
        return false;
      }
      if (!Undo(stage, journal, error)) return false;
      util::DebugOutput(L"Rolled an unfinished install back in " + platform::FromUtf8(stage.folder_path));
    }
  }
  ::syncfs(stage.root);
  for (const auto& other : stage.elsewhere) ::syncfs(other.root);
  return RemoveStage(stage, error);
}

// Opens a staging folder: only a real folder that this user made (mode 0700, as made here) is
// one; anything else was placed by someone else.
Fd OpenStageFolder(int folder, const std::string& name, const std::string& shown, std::string* error,
                   bool* administrator) {
  struct stat made {};
  if (!IsRoot() && ::fstatat(folder, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(made.st_mode) &&
      made.st_uid == 0) {
    // An elevated copy's, stopped before it finished: only a run as root may touch it.
    if (administrator) *administrator = true;
    *error = Shown(shown) + " belongs to root";
    return Fd();
  }
  Fd root = OpenFolderAt(folder, name, false);
  struct stat st {};
  if (!root.Valid() || ::fstat(root.Get(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
    char detail[64] = "not a folder";
    if (root.Valid())
      std::snprintf(detail, sizeof detail, "owner uid %u, mode %04o", static_cast<unsigned>(st.st_uid),
                    static_cast<unsigned>(st.st_mode & 07777));
    else if (errno == EACCES)
      std::snprintf(detail, sizeof detail, "not readable by this user");
    *error = Shown(shown) + " is not a staging folder this user made (" + detail + "); it is left alone";
    return Fd();
  }
  return root;
}

void CloseStage(Stage& stage) {
  CloseFd(stage.root);
  CloseFd(stage.new_fd);
  CloseFd(stage.old_fd);
  for (auto& other : stage.elsewhere) {
    CloseFd(other.folder);
    CloseFd(other.root);
    CloseFd(other.new_fd);
    CloseFd(other.old_fd);
  }
  stage.elsewhere.clear();
}

// The folders on other file systems that the staging folder's list names (each a path below the
// install folder, one a line); a listed folder without its staging folder was never made.
bool OpenElsewhere(Stage& stage, std::string* error) {
  const Fd list(::openat(stage.root, kElsewhere, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!list.Valid()) {
    if (errno == ENOENT) return true;
    *error = Why("read", stage.Path() + "/" + kElsewhere);
    return false;
  }
  struct stat st {};
  std::string text;
  char buffer[4096];
  bool ok = ::fstat(list.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
  for (ssize_t n; ok && (n = ::read(list.Get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) text.append(buffer, static_cast<size_t>(n));
  }
  for (size_t at = 0; ok && at < text.size();) {
    const size_t end = text.find('\n', at);
    std::string path;
    ok = end != std::string::npos && Unescape(text.substr(at, end - at), &path) && IsBelow(path);
    if (!ok) break;
    at = end + 1;
    const std::string shown = stage.folder_path + "/" + path + "/" + stage.name;
    ElsewhereStage other{path};
    other.folder = OpenBelow(stage.folder, path, true).Release();
    if (other.folder < 0) continue;
    struct stat there {};
    if (::fstatat(other.folder, stage.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      CloseFd(other.folder);
      continue;
    }
    other.root = OpenStageFolder(other.folder, stage.name, shown, error, nullptr).Release();
    if (other.root < 0) {
      CloseFd(other.folder);
      return false;
    }
    other.new_fd = OpenFolderAt(other.root, "new", false).Release();
    other.old_fd = OpenFolderAt(other.root, "old", false).Release();
    stage.elsewhere.push_back(other);
  }
  if (!ok) *error = "cannot read " + Shown(stage.Path() + "/" + kElsewhere);
  return ok;
}

// Opens a staging folder found in the install folder: only a real folder that this user made
// (mode 0700, as made here) is one; anything else was placed by someone else.
bool OpenStage(Stage& stage, std::string* error, bool* administrator) {
  Fd root = OpenStageFolder(stage.folder, stage.name, stage.Path(), error, administrator);
  if (!root.Valid()) return false;
  stage.root = root.Release();
  stage.new_fd = OpenFolderAt(stage.root, "new", false).Release();
  stage.old_fd = OpenFolderAt(stage.root, "old", false).Release();
  return OpenElsewhere(stage, error);
}

// Repairs every staging folder directly in the open folder. The caller holds the folder's lock.
// *administrator tells that one is root's, which only a run as root may repair.
bool RepairFolder(int folder, const std::string& path, std::string* error, bool* administrator = nullptr) {
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
  if (!dir) {
    if (copy >= 0) ::close(copy);
    *error = Why("list", path);
    return false;
  }
  ::rewinddir(dir);  // the copy shares its position with `folder`, which an earlier look read to the end
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(kStagePrefix, 0) == 0) names.push_back(name);
  }
  ::closedir(dir);
  for (const auto& name : names) {
    Stage stage;
    stage.folder = folder;
    stage.folder_path = path;
    stage.name = name;
    if (!OpenStage(stage, error, administrator)) {
      CloseStage(stage);
      return false;
    }
    const bool repaired = Repair(stage, error);
    CloseStage(stage);
    if (!repaired) return false;
  }
  return true;
}

// Users whose hold on an install folder's lock is waited for: root and this run's user.
bool WaitsFor(uid_t uid) { return uid == 0 || uid == ::geteuid(); }

// Whether a process of another user holds a lock on the open file; *holder is that user.
bool LockedByAnotherUser(int fd, uid_t* holder) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && platform::FlockHeldByUntrusted(st, WaitsFor, holder);
}

std::string NoteName(const std::string& folder);

}  // namespace

// Root's lock of an install folder is a file of root's own in its settings folder, 0600: a lock on
// the folder itself could be taken by any user who can read the folder, and root would then have
// to wait for that user or give up the install. The holder removes the file as it lets go, and a
// waiter that wakes on a removed file takes the lock again on the new one, so nothing stays behind.
class RootFolderLock {
 public:
  // Waits for the lock; Held() is false when the settings folder cannot hold it.
  explicit RootFolderLock(const std::string& folder) {
    const std::wstring settings = GetSettingsFolder();
    if (settings.empty()) return;
    dir_ = Fd(::open(platform::ToUtf8(settings).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir_.Valid() || ::fstat(dir_.Get(), &st) != 0 || st.st_uid != 0) return;
    name_ = "." + NoteName(folder) + ".lock";
    for (int tries = 0; tries < 100 && !lock_.Valid(); ++tries) {
      Fd lock(::openat(dir_.Get(), name_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
      if (!lock.Valid()) {
        // Not root's own (a link an earlier version's open folder let in): it goes.
        if (errno != ELOOP) return;
        ::unlinkat(dir_.Get(), name_.c_str(), 0);
        continue;
      }
      if (::fstat(lock.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != 0 || (st.st_mode & 077) != 0) {
        ::unlinkat(dir_.Get(), name_.c_str(), 0);
        continue;
      }
      // Only root's runs can open it: waiting is safe.
      while (::flock(lock.Get(), LOCK_EX) != 0)
        if (errno != EINTR) return;
      struct stat named {};
      if (::fstatat(dir_.Get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == st.st_ino &&
          named.st_dev == st.st_dev)
        lock_ = std::move(lock);
    }
  }
  ~RootFolderLock() {
    if (lock_.Valid()) ::unlinkat(dir_.Get(), name_.c_str(), 0);
  }
  RootFolderLock(const RootFolderLock&) = delete;
  RootFolderLock& operator=(const RootFolderLock&) = delete;
  bool Held() const { return lock_.Valid(); }

 private:
  Fd dir_, lock_;
  std::string name_;
};

namespace {

// The lock that keeps two runs from installing into one folder. As root, RootFolderLock (in *held);
// otherwise an advisory lock on the open folder itself, which any user who can read the folder can
// take: it waits while runs of this user (or root) hold it, but a lock another user holds is not
// waited for, or that user could hold this run for ever. False with the reason.
bool LockFolder(int fd, const std::string& folder, std::string* error, std::unique_ptr<RootFolderLock>* held) {
  if (IsRoot()) {
    auto lock = std::make_unique<RootFolderLock>(folder);
    if (lock->Held()) {
      *held = std::move(lock);
      return true;
    }
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      *error = Why("lock", folder);
      return false;
    }
    uid_t holder = 0;
    if (LockedByAnotherUser(fd, &holder)) {
      *error = Shown(folder) + " is locked by another user (uid " + std::to_string(holder) + "); not waiting for it";
      return false;
    }
    ::usleep(20 * 1000);
  }
  return true;
}

// The name of the note in the settings folder that a folder has an install under way.
std::string NoteName(const std::string& folder) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : folder) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return kNotePrefix + std::string(hex);
}

// Whether a run as root holds its lock of the install folder now: its lock file in the machine's
// settings folder, which other users may not open but may see held in /proc/locks. A staging
// folder of root's there then belongs to a live install, which finishes or rolls back on its own.
bool RootInstallUnderWay(const std::string& folder) {
  if (IsRoot()) return false;
  const Fd machine(::open(platform::ToUtf8(MachineSettingsFolder()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!machine.Valid() ||
      ::fstatat(machine.Get(), ("." + NoteName(folder) + ".lock").c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || st.st_uid != 0)
    return false;
  uid_t holder = 0;
  return platform::FlockHeldByUntrusted(st, [](uid_t) { return false; }, &holder);
}

// Waits while a run as root installs into or repairs the folder. Done before taking this run's
// own lock too: another user's run may hold that one for a moment, and is not waited for.
void WaitForRootInstall(const std::string& folder) {
  while (RootInstallUnderWay(folder)) ::usleep(20 * 1000);
}

// Repairs the folder (whose lock the caller holds) as RepairFolder does; a staging folder of root's
// that a live run as root is working in is waited for, without this run's lock, until that run
// lets go, and then looked at again. Only one that stays root's with nobody working in it, looked
// at twice, is reported as root's in *administrator.
bool RepairFolderAfterRoot(int fd, const std::string& folder, std::string* error, bool* administrator) {
  for (int dead = 0;;) {
    bool root = false;
    error->clear();
    if (RepairFolder(fd, folder, error, &root)) return true;
    if (!root || IsRoot()) {
      if (administrator) *administrator = root;
      return false;
    }
    if (!RootInstallUnderWay(folder)) {
      // Looked at again, in case a run as root took the folder between the two looks.
      if (++dead < 2) continue;
      if (administrator) *administrator = true;
      return false;
    }
    dead = 0;
    ::flock(fd, LOCK_UN);
    WaitForRootInstall(folder);
    std::unique_ptr<RootFolderLock> none;
    if (!LockFolder(fd, folder, error, &none)) {
      if (administrator) *administrator = false;
      return false;
    }
  }
}

// Opens the install folder, as root without following a link (the folder was checked as named).
Fd OpenInstallFolder(const std::string& folder) {
  return Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (IsRoot() ? O_NOFOLLOW : 0)));
}

// Makes the missing folders of an absolute path, 0755 whatever the umask.
bool MakeFolders(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) == 0) return true;
  if (!MakeFolders(Parent(path))) return false;
  if (::mkdir(path.c_str(), 0755) != 0) return errno == EEXIST;
  const Fd made(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return made.Valid() && ::fchmod(made.Get(), 0755) == 0;
}

// The first folder from "/" down to `path` that another user could change, with why.
std::string UnsafeStep(const std::string& path, uid_t owner, int depth = 0) {
  std::string prefix;
  size_t at = 0;
  while (true) {
    const size_t next = path.find('/', at);
    prefix = next == std::string::npos ? path : path.substr(0, next == 0 ? 1 : next);
    if (!prefix.empty()) {
      struct stat st {};
      const bool last = next == std::string::npos;
      if (::lstat(prefix.c_str(), &st) != 0) return Shown(prefix) + " cannot be read (" + std::strerror(errno) + ")";
      if (st.st_uid != 0 && st.st_uid != owner) return Shown(prefix) + " belongs to another user";
      if (S_ISLNK(st.st_mode)) {
        if (last) return Shown(prefix) + " is a link";
        char* real = ::realpath(prefix.c_str(), nullptr);
        if (!real) return Shown(prefix) + " is a link that leads nowhere";
        const std::string target = real;
        std::free(real);
        if (depth < 8) {
          const std::string why = UnsafeStep(target, owner, depth + 1);
          if (!why.empty()) return why;
        }
      } else if (!S_ISDIR(st.st_mode)) {
        return Shown(prefix) + " is not a folder";
      } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (last || (st.st_mode & S_ISVTX) == 0)) {
        return Shown(prefix) + " is writable by other users";
      }
    }
    if (next == std::string::npos) return std::string();
    at = next + 1;
  }
}

}  // namespace

std::string RootInstallRefusal(const std::string& folder) {
  if (!IsRoot()) return std::string();
  const uid_t owner = Requester();
  if (!folder.empty() && folder[0] == '/' && platform::IsFolderSafeFromOtherUsers(folder, owner)) return std::string();
  std::string why = folder.empty() || folder[0] != '/' ? Shown(folder) + " is not a full path" : UnsafeStep(folder, owner);
  if (why.empty()) why = Shown(folder) + " is not safe from other users";
  return why + "; not installing as root";
}

bool WriteFileAt(int folder, const std::string& name, const std::string& bytes, mode_t mode, std::string* error) {
  std::string temp;
  // Locked until renamed or removed, so that a sweep of dead runs' temporaries leaves it alone.
  Fd fd(platform::MakeLockedTemporary(folder, name, &temp));
  const std::string shown = FdPath(folder) + "/" + name;
  if (!fd.Valid()) {
    *error = Why("write", shown);
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fchmod(fd.Get(), mode) == 0 && ::fsync(fd.Get()) == 0;
  ok = ok && ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0;
  if (!ok) {
    *error = Why("write", shown);
    const int why = errno;
    ::unlinkat(folder, temp.c_str(), 0);
    errno = why;
    return false;
  }
  fd = Fd();
  ::fsync(folder);
  return true;
}

struct InstallTransaction::Change {
  Kind kind;
  std::string path;
};

void SetInstallStepHook(InstallStepHook hook) { Hook() = std::move(hook); }

InstallTransaction::InstallTransaction(const std::string& folder) : folder_(folder) {
  if (!MakeFolders(folder_)) {
    Fail(Why("create", folder_));
    return;
  }
  if (const std::string refusal = RootInstallRefusal(folder_); !refusal.empty()) {
    Fail(refusal);
    return;
  }
  folder_fd_ = OpenInstallFolder(folder_).Release();
  if (folder_fd_ < 0) {
    Fail(Why("open", folder_));
    return;
  }
  std::string why;
  WaitForRootInstall(folder_);
  if (!LockFolder(folder_fd_, folder_, &why, &root_lock_)) {
    Fail(why);
    return;
  }
  if (!RepairFolderAfterRoot(folder_fd_, folder_, &why, nullptr)) {
    Fail("an earlier install into " + Shown(folder_) + " cannot be finished: " + why);
    return;
  }
  if (!WriteNote() || !MakeStage()) return;
}

bool InstallTransaction::WriteNote() {
  const std::wstring settings = GetSettingsFolder();
  if (settings.empty()) return true;
  const std::string path = platform::ToUtf8(settings);
  settings_fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (IsRoot() ? O_NOFOLLOW : 0));
  std::string why;
  if (settings_fd_ < 0) {
    Fail(Why("open", path));
    return false;
  }
  const std::string name = NoteName(folder_);
  if (!WriteFileAt(settings_fd_, name, folder_ + "\n", 0644, &why)) {
    Fail(why);
    return false;
  }
  note_ = name;
  // As root the note must stay as written until the install is done: the settings folder may be
  // shared (sticky), but nobody else may replace what is in it.
  if (IsRoot() && !platform::IsSafeFromOtherUsers(FdPath(settings_fd_) + "/" + name, Requester())) {
    Fail(Shown(path) + " is writable by other users; not installing as root");
    return false;
  }
  return true;
}

bool InstallTransaction::MakeStage() {
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = kStagePrefix + RandomSuffix();
    if (::mkdirat(folder_fd_, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      break;
    }
    stage_name_ = name;
    root_ = folder_ + "/" + name;
    new_ = root_ + "/new";
    stage_fd_ = OpenFolderAt(folder_fd_, name, false).Release();
    if (stage_fd_ < 0 || ::fchmod(stage_fd_, 0700) != 0) break;
    if (::mkdirat(stage_fd_, "new", 0700) != 0 || ::mkdirat(stage_fd_, "old", 0700) != 0) break;
    new_fd_ = OpenFolderAt(stage_fd_, "new", false).Release();
    old_fd_ = OpenFolderAt(stage_fd_, "old", false).Release();
    if (new_fd_ < 0 || old_fd_ < 0) break;
    return true;
  }
  Fail(Why("create a staging folder in", folder_));
  return false;
}

bool InstallTransaction::MakeElsewhere(const std::string& path) {
  // Listed before it is made: a kill in between leaves a name that a repair finds missing.
  std::string list, why;
  for (const auto& other : elsewhere_) list += Escape(other.path) + "\n";
  list += Escape(path) + "\n";
  if (!WriteFileAt(stage_fd_, kElsewhere, list, 0600, &why)) {
    Fail(why);
    return false;
  }
  ElsewhereStage other{path};
  other.folder = OpenBelow(folder_fd_, path, true).Release();
  const std::string shown = folder_ + "/" + path + "/" + stage_name_;
  bool ok = other.folder >= 0 && ::mkdirat(other.folder, stage_name_.c_str(), 0700) == 0;
  if (ok) other.root = OpenFolderAt(other.folder, stage_name_, false).Release();
  ok = ok && other.root >= 0 && ::fchmod(other.root, 0700) == 0 && ::mkdirat(other.root, "new", 0700) == 0 &&
       ::mkdirat(other.root, "old", 0700) == 0;
  if (ok) {
    other.new_fd = OpenFolderAt(other.root, "new", false).Release();
    other.old_fd = OpenFolderAt(other.root, "old", false).Release();
  }
  // Kept even when half made, so that the transaction's end removes it.
  elsewhere_.push_back(other);
  if (!ok || other.new_fd < 0 || other.old_fd < 0) {
    Fail(Why("create a staging folder in", folder_ + "/" + path));
    return false;
  }
  return true;
}

// Moves a staged file into the staging folder on its folder's file system: a copy, checked and
// synced, where a rename cannot reach.
bool InstallTransaction::MoveStaged(const std::string& path) {
  const Stage staging{folder_fd_, folder_, stage_fd_, stage_name_, new_fd_, old_fd_, elsewhere_};
  const Staged where = StagedFor(staging, path);
  if (where.new_fd == new_fd_) return true;
  const Fd from = OpenBelow(new_fd_, Parent(path), false);
  if (!from.Valid()) return true;  // nothing staged; the plan says so
  const std::string leaf = Leaf(path), shown = FdPath(where.new_fd) + "/" + where.path;
  if (!Parent(where.path).empty() && !MakeBelow(where.new_fd, Parent(where.path), 0700)) {
    Fail(Why("create", FdPath(where.new_fd) + "/" + Parent(where.path)));
    return false;
  }
  const Fd to = OpenBelow(where.new_fd, Parent(where.path), false);
  if (!to.Valid()) {
    Fail(Why("create", FdPath(where.new_fd) + "/" + Parent(where.path)));
    return false;
  }
  if (::renameat(from.Get(), leaf.c_str(), to.Get(), leaf.c_str()) == 0) return true;
  if (errno == ENOENT) return true;
  if (errno != EXDEV) {
    Fail(Why("stage", shown));
    return false;
  }
  const Fd in(::openat(from.Get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return true;  // the plan refuses it
  Fd out(::openat(to.Get(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  bool ok = out.Valid() && ::fchmod(out.Get(), st.st_mode & 0700) == 0;
  char buffer[65536];
  while (ok) {
    ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out.Get(), buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w == 0) errno = ENOSPC;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  ok = ok && ::fsync(out.Get()) == 0;
  ok = out.Valid() && ::close(out.Release()) == 0 && ok;
  if (!ok) {
    Fail(Why("stage", shown));
    return false;
  }
  ::unlinkat(from.Get(), leaf.c_str(), 0);
  return true;
}

InstallTransaction::~InstallTransaction() {
  bool clean = true;
  if (stage_fd_ >= 0) {
    std::string why;
    Stage stage{folder_fd_, folder_, stage_fd_, stage_name_, new_fd_, old_fd_, elsewhere_};
    clean = Repair(stage, &why);
    if (!clean) util::DebugOutput(L"Install into " + platform::FromUtf8(folder_) + L" left unfinished: " + platform::FromUtf8(why));
  }
  // The note stays while something is left to repair.
  if (clean && !note_.empty()) ::unlinkat(settings_fd_, note_.c_str(), 0);
  CloseStaging();
  CloseFd(settings_fd_);
  CloseFd(folder_fd_);  // lets go of the lock
  root_lock_.reset();
}

void InstallTransaction::CloseStaging() {
  CloseFd(stage_fd_);
  CloseFd(new_fd_);
  CloseFd(old_fd_);
  for (auto& other : elsewhere_) {
    CloseFd(other.folder);
    CloseFd(other.root);
    CloseFd(other.new_fd);
    CloseFd(other.old_fd);
  }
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

bool InstallTransaction::Plan(std::vector<Change>& changes, std::vector<std::string>& folders,
                              std::vector<std::string>& made) {
  struct stat st {};
  if (::fstat(stage_fd_, &st) != 0) {
    Fail(Why("read", root_));
    return false;
  }
  const dev_t device = st.st_dev;

  // Every name as a tree of parts: a name that is both a file and a folder, or comes twice, is
  // found in time that grows with the names' length, however deep they go.
  struct Node {
    bool file = false, folder = false;
  };
  PathTree<Node> nodes;
  auto add = [&](const std::string& path, bool file) {
    bool ok = true;
    const size_t first = std::min(path.find('/'), path.size());  // where the top-level name ends
    nodes.Walk(path, [&](size_t node, size_t end) {
      const bool leaf = file && end == path.size();
      if (!leaf && end == first && path.rfind(kStagePrefix, 0) == 0) {
        Fail("the archive holds " + Shown(path.substr(0, end)) + " both as a file and as a folder");
        return ok = false;
      }
      if (leaf && nodes[node].file) {
        Fail("the archive holds " + Shown(path) + " more than once");
        return ok = false;
      }
      (leaf ? nodes[node].file : nodes[node].folder) = true;
      if (nodes[node].file && nodes[node].folder) {
        Fail("the archive holds " + Shown(path.substr(0, end)) + " both as a file and as a folder");
        return ok = false;
      }
      return true;
    });
    return ok;
  };
  // The folder each name needs, once each; every folder of the install lies on the way to one.
  std::vector<std::string> needed;
  std::unordered_set<std::string> seen;
  auto addFile = [&](const std::string& path) {
    if (!IsBelow(path)) {
      Fail("the archive holds " + Shown(path) + ", a name outside its folder");
      return false;
    }
    if (path.rfind(kStagePrefix, 0) == 0) {
      Fail("the archive holds " + Shown(path) + ", a name the installer keeps for itself");
      return false;
    }
    if (!add(path, true)) return false;
    if (std::string parent = Parent(path); !parent.empty() && seen.insert(parent).second) needed.push_back(std::move(parent));
    return true;
  };
  for (const auto& [path, mode] : puts_)
    if (!addFile(path)) return false;
  for (const auto& path : removes_)
    if (!addFile(path)) return false;
  for (const auto& folder : folders_) {
    if (!IsBelow(folder)) {
      Fail("the archive holds " + Shown(folder) + ", a name outside its folder");
      return false;
    }
    if (!add(folder, false)) return false;
    if (seen.insert(folder).second) needed.push_back(folder);
  }

  // Each needed folder walked down from the install folder: a missing one is made by the install
  // (the first missing folder of the way goes into the journal; the roll-back removes it with
  // the empty folders below it). A folder the install reaches on another file system than the
  // staging folder that covers it gets its own staging folder there, so that each move is one
  // rename that cannot be cut in half.
  std::set<std::string> tops, others;
  std::vector<std::string> elsewhere;
  for (const auto& path : needed) {
    Fd at(::fcntl(folder_fd_, F_DUPFD_CLOEXEC, 0));
    dev_t covering = device;
    for (size_t start = 0; start < path.size();) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      const std::string name = path.substr(start, end - start);
      if (!at.Valid() || ::fstatat(at.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (at.Valid() && errno == ENOENT) {
          if (std::string top = path.substr(0, end); tops.insert(top).second) folders.push_back(std::move(top));
          made.push_back(path);
          break;
        }
        Fail(Why("read", folder_ + "/" + path.substr(0, end)));
        return false;
      }
      const bool link = S_ISLNK(st.st_mode);
      if (link || S_ISDIR(st.st_mode)) {
        Fd opened = OpenFolderAt(at.Get(), name, true);
        if (!opened.Valid() || ::fstat(opened.Get(), &st) != 0) {
          const std::string shown = folder_ + "/" + path.substr(0, end);
          Fail(link ? Shown(shown) + (IsRoot() ? " is a link that leads nowhere, or to a folder other users can change"
                                               : " is a link that leads nowhere")
                    : Why("open", shown));
          return false;
        }
        at = std::move(opened);
      }
      if (!S_ISDIR(st.st_mode)) {
        Fail(Shown(folder_ + "/" + path.substr(0, end)) + " is not a folder, and the archive puts files into it");
        return false;
      }
      if (st.st_dev != covering) {
        covering = st.st_dev;
        if (std::string other = path.substr(0, end); others.insert(other).second) elsewhere.push_back(std::move(other));
      }
      start = end + 1;
    }
  }
  // Parents sort before their children.
  std::sort(elsewhere.begin(), elsewhere.end());
  std::sort(folders.begin(), folders.end());
  for (const auto& folder : elsewhere)
    if (!MakeElsewhere(folder)) return false;
  if (!elsewhere.empty())
    for (const auto& [path, mode] : puts_)
      if (!MoveStaged(path)) return false;
  const Stage staging{folder_fd_, folder_, stage_fd_, stage_name_, new_fd_, old_fd_, elsewhere_};

  // Installed files are 0644, or 0755 when executable: never the umask's, never group or other
  // write, never set-id bits carried over from a replaced file.
  auto plan = [&](const std::string& path, int mode, bool mustBeStaged) {
    const std::string target = folder_ + "/" + path;
    const Fd parent = OpenBelow(folder_fd_, Parent(path), true);
    struct stat old {};
    bool replaces = false;
    if (parent.Valid() && ::fstatat(parent.Get(), Leaf(path).c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(old.st_mode)) {
        Fail("a folder stands where the archive puts the file " + Shown(target));
        return false;
      }
      replaces = true;
    } else if (errno != ENOENT) {
      Fail(Why("read", target));
      return false;
    }
    const Staged where = StagedFor(staging, path);
    const Fd stagedParent = OpenBelow(where.new_fd, Parent(where.path), false);
    const Fd staged(stagedParent.Valid() ? ::openat(stagedParent.Get(), Leaf(where.path).c_str(),
                                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                                         : -1);
    struct stat mine {};
    if (!staged.Valid() || ::fstat(staged.Get(), &mine) != 0 || !S_ISREG(mine.st_mode)) {
      if (!mustBeStaged) {
        changes.push_back({replaces ? Kind::kOver : Kind::kNew, path});
        return true;
      }
      Fail("nothing was staged for " + Shown(path));
      return false;
    }
    bool executable = (mine.st_mode & S_IXUSR) != 0;
    if (mode >= 0)
      executable = (mode & S_IXUSR) != 0;
    else if (replaces && S_ISREG(old.st_mode))
      executable = (old.st_mode & S_IXUSR) != 0;
    if (::fchmod(staged.Get(), executable ? 0755 : 0644) != 0) {
      Fail(Why("set the mode of", new_ + "/" + path));
      return false;
    }
    changes.push_back({replaces ? Kind::kOver : Kind::kNew, path});
    return true;
  };
  for (const auto& [path, mode] : puts_)
    if (path != last_ && !plan(path, mode, true)) return false;
  for (const auto& [path, mode] : puts_)
    if (path == last_ && !plan(path, mode, false)) return false;
  for (const auto& path : removes_) {
    const std::string target = folder_ + "/" + path;
    const Fd parent = OpenBelow(folder_fd_, Parent(path), true);
    if (!parent.Valid() || ::fstatat(parent.Get(), Leaf(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Fail("cannot remove the folder " + Shown(target));
      return false;
    }
    changes.push_back({Kind::kRemove, path});
  }

  // Replaced and removed files are kept below "old" until the install is done.
  for (const auto& change : changes) {
    if (change.kind == Kind::kNew) continue;
    const Staged where = StagedFor(staging, change.path);
    const std::string parent = Parent(where.path);
    if (!parent.empty() && !MakeBelow(where.old_fd, parent, 0700)) {
      Fail(Why("create", FdPath(where.old_fd) + "/" + parent));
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
  std::vector<std::string> made;  // the folders to make, each with its missing parents
  if (!Plan(changes, journal.folders, made)) return false;
  for (const auto& change : changes) journal.changes.emplace_back(change.kind, change.path);
  journal.module = module_;
  if (journal.module.size() == 3 && (!IsPlainName(journal.module[0]) || !IsPlainName(journal.module[1]))) {
    Fail("the module name " + Shown(platform::ToUtf8(journal.module[1])) + " cannot be a file name");
    return false;
  }

  ::syncfs(stage_fd_);
  for (const auto& other : elsewhere_) ::syncfs(other.root);
  std::string why;
  if (!WriteFileAt(stage_fd_, kJournal, JournalText(journal), 0600, &why)) {
    Fail(why);
    return false;
  }

  // From here on a failure rolls back.
  bool ok = Step("journal");
  if (!ok) why = "stopped after writing the journal";
  for (size_t i = 0; ok && i < made.size(); ++i) {
    if (!MakeInstallFolders(folder_fd_, made[i])) {
      why = Why("create", folder_ + "/" + made[i]);
      ok = false;
    }
  }
  const Stage stage{folder_fd_, folder_, stage_fd_, stage_name_, new_fd_, old_fd_, elsewhere_};
  int n = 0;
  for (const auto& [kind, path] : journal.changes) {
    if (!ok) break;
    const std::string target = folder_ + "/" + path, leaf = Leaf(path);
    const Staged where = StagedFor(stage, path);
    const Fd to = OpenBelow(folder_fd_, Parent(path), true);
    const Fd from = kind == Kind::kRemove ? Fd() : OpenBelow(where.new_fd, Parent(where.path), false);
    const Fd aside = kind == Kind::kNew ? Fd() : OpenBelow(where.old_fd, Parent(where.path), false);
    if (!to.Valid() || (kind != Kind::kRemove && !from.Valid()) || (kind != Kind::kNew && !aside.Valid())) {
      why = Why("install", target);
      ok = false;
      break;
    }
    if (kind == Kind::kNew) {
      // Whatever appeared there since the plan is not replaced.
      ok = ::renameat2(from.Get(), leaf.c_str(), to.Get(), leaf.c_str(), RENAME_NOREPLACE) == 0;
      if (!ok && errno == EINVAL && MissingBelow(folder_fd_, path, true))
        ok = ::renameat(from.Get(), leaf.c_str(), to.Get(), leaf.c_str()) == 0;
      if (!ok) why = Why("install", target);
    } else {
      // A second name keeps the old file while the new one takes its place in one rename, so the
      // path is never empty; where hard links are refused, the old file moves aside instead.
      const bool linked = ::linkat(to.Get(), leaf.c_str(), aside.Get(), leaf.c_str(), 0) == 0;
      ok = linked || ::renameat(to.Get(), leaf.c_str(), aside.Get(), leaf.c_str()) == 0;
      if (!ok)
        why = Why("move aside", target);
      else if (kind == Kind::kOver)
        ok = ::renameat(from.Get(), leaf.c_str(), to.Get(), leaf.c_str()) == 0;
      else if (linked)
        ok = ::unlinkat(to.Get(), leaf.c_str(), 0) == 0;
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
    Fail("the install into " + Shown(folder_) + " failed and was rolled back: " + why);
    std::string undo;
    if (::renameat(stage_fd_, kJournal, stage_fd_, kRollback) != 0 || !Undo(stage, journal, &undo))
      error_ += "; putting it back failed: " + (undo.empty() ? Why("roll back in", folder_) : undo);
    return false;
  }

  RecordJournalModule(journal);
  ::syncfs(stage_fd_);
  for (const auto& other : elsewhere_) ::syncfs(other.root);
  if (!RemoveStage(stage, &why)) {
    util::DebugOutput(platform::FromUtf8(why));
  } else {
    CloseStaging();
    elsewhere_.clear();
    root_.clear();
  }
  done_ = true;
  return true;
}

bool HasUnfinishedInstall(const std::wstring& settingsFolder, const std::wstring& folder) {
  struct stat st {};
  return ::lstat((platform::ToUtf8(settingsFolder) + "/" + NoteName(platform::ToUtf8(folder))).c_str(), &st) == 0;
}

std::string FinishAsAdministrator() {
  const std::string program = platform::OwnExecutable();
  return "run \"pkexec " + Shown(program.empty() ? std::string("tindrove") : program) + " /multirun /i\" to finish it";
}

namespace {

// Where a run as root puts, once, what another user left under a note's name in root's own closed
// folder: a folder only root may enter, never read. The name is moved, not followed.
constexpr char kSetAside[] = "left-by-other-users";

// Moves the name out of the open folder into kSetAside (removes it, when that cannot be); the new
// path, or empty when the name stays.
std::string SetAside(int folder, const std::string& name) {
  if (::mkdirat(folder, kSetAside, 0700) != 0 && errno != EEXIST) return std::string();
  const Fd aside(::openat(folder, kSetAside, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  const bool usable = aside.Valid() && ::fstat(aside.Get(), &st) == 0 && st.st_uid == 0 &&
                      ((st.st_mode & 07777) == 0700 || ::fchmod(aside.Get(), 0700) == 0);
  for (int i = 0; usable && i < 100; ++i) {
    const std::string target = i == 0 ? name : name + "." + std::to_string(i);
    if (::renameat2(folder, name.c_str(), aside.Get(), target.c_str(), RENAME_NOREPLACE) == 0)
      return FdPath(aside.Get()) + "/" + target;
    if (errno != EEXIST) break;
  }
  // A folder of root's that was kept open: nothing that could stand in the way is trusted.
  if (::unlinkat(folder, name.c_str(), 0) == 0) return "nowhere (it was removed)";
  return std::string();
}

}  // namespace

bool RepairInterruptedInstalls(const std::wstring& settingsFolder, std::vector<std::wstring>* problems,
                               std::vector<std::wstring>* administrator) {
  auto report = [problems](const std::string& line) {
    if (problems)
      problems->push_back(platform::FromUtf8(line));
    else
      util::DebugOutput(platform::FromUtf8(line));
  };
  const std::string settings = platform::ToUtf8(settingsFolder);
  const Fd folder(::open(settings.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (IsRoot() ? O_NOFOLLOW : 0)));
  if (!folder.Valid()) return true;
  std::vector<std::string> notes;
  {
    const int copy = ::fcntl(folder.Get(), F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!dir) {
      if (copy >= 0) ::close(copy);
      return true;
    }
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.rfind(kNotePrefix, 0) == 0) notes.push_back(name);
    }
    ::closedir(dir);
  }
  bool repaired = true;
  for (const auto& name : notes) {
    const std::string path = settings + "/" + name;
    // A note is data that names a folder: trusted only as a plain file that no other user could
    // have written or replaced.
    const Fd note(::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!note.Valid() || ::fstat(note.Get(), &st) != 0 || !S_ISREG(st.st_mode) || !TrustedOwner(st.st_uid) ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_nlink != 1) {
      // Root's own folder, closed to others since: what an earlier version's open folder let
      // another user leave there is dealt with once, not met again at every run.
      struct stat there {};
      if (IsRoot() && platform::IsClosedFolderOfRoot(folder.Get()) &&
          ::fstatat(folder.Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const std::string moved = SetAside(folder.Get(), name); !moved.empty()) {
          report(Shown(path) +
                 (there.st_uid == 0 ? std::string(" could have been changed while the folder was open to all")
                                    : " was left by user " + std::to_string(there.st_uid)) +
                 "; it was not followed and went to " + Shown(moved));
          continue;
        }
      }
      report(Shown(path) + " is not a note this run wrote or trusts; it is left alone");
      repaired = false;
      continue;
    }
    std::string folderPath;
    char c;
    while (folderPath.size() < 4096 && ::read(note.Get(), &c, 1) == 1 && c != '\n') folderPath += c;
    if (folderPath.empty() || folderPath[0] != '/') {
      report(Shown(path) + " names no full path; it is left alone");
      repaired = false;
      continue;
    }
    struct stat there {};
    if (::lstat(folderPath.c_str(), &there) != 0 && errno == ENOENT) {
      ::unlinkat(folder.Get(), name.c_str(), 0);
      continue;
    }
    std::string why = RootInstallRefusal(folderPath);
    if (!why.empty()) {
      report("an unfinished install is noted in " + Shown(path) + ", but " + why.substr(0, why.rfind(';')) +
             "; it is left alone");
      repaired = false;
      continue;
    }
    // Waits while another run installs or repairs there (a killed run holds no lock), so that
    // nothing is read from a folder half done.
    WaitForRootInstall(folderPath);
    const Fd install = OpenInstallFolder(folderPath);
    if (!install.Valid()) {
      report(Why("open", folderPath));
      repaired = false;
      continue;
    }
    std::unique_ptr<RootFolderLock> held;
    if (!LockFolder(install.Get(), folderPath, &why, &held)) {
      report("an unfinished install in " + Shown(folderPath) + " is not repaired: " + why);
      repaired = false;
      continue;
    }
    bool root = false;
    if (RepairFolderAfterRoot(install.Get(), folderPath, &why, &root)) {
      ::unlinkat(folder.Get(), name.c_str(), 0);
    } else if (root) {
      const std::string line = "an install into " + Shown(folderPath) +
                               " that ran as administrator is unfinished, and only a run as administrator can "
                               "finish it (" + why + "); " + FinishAsAdministrator();
      if (administrator)
        administrator->push_back(platform::FromUtf8(line));
      else
        report(line);
      repaired = false;
    } else {
      report("an unfinished install cannot be repaired: " + why);
      repaired = false;
    }
  }
  return repaired;
}
