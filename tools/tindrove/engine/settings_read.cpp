#include "engine/settings_read.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/xml/xml.h>

#include "engine/app_core.h"
#include "platform/elevation.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/unicode.h"

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The one rule's reason for an open entry, in the words of these lines: "belongs to user N" as
// "<whose> (uid N)".
std::string WhyNotSafe(const struct stat& st, platform::PathUse use, const std::string& whose) {
  std::string why = platform::WhyEntryNotSafe(st, platform::TrustedUser(), use);
  if (why.rfind("belongs to user ", 0) == 0) why = whose + " (uid " + why.substr(16) + ")";
  return why;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The folder of the file opened as root, or why not. The folder was checked from "/" down when
// the run started; that it still passes the rule is checked on its descriptor: for reading a file
// of root's or the requester's in it, sticky is enough; for `keepIn` (writing there) it is not.
// *missing when it is not there.
std::string OpenFolderChecked(const std::string& path, int* out, bool* missing, bool keepIn = false) {
  *out = -1;
  *missing = false;
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      *missing = true;
      return std::string();
    }
    if (errno == ELOOP || errno == ENOTDIR) return "is in a folder that is a symbolic link or not a folder";
    return std::string("is in a folder that cannot be opened: ") + std::strerror(errno);
  }
  Fd dir(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::string("is in a folder that cannot be read: ") + std::strerror(errno);
  const std::string why =
      WhyNotSafe(st, keepIn ? platform::PathUse::kKeepIn : platform::PathUse::kPassThrough, "another user");
  if (why == "is writable by other users") return "is in a folder that other users may change";
  if (why.rfind("another user", 0) == 0) return "is in a folder of " + why;
  if (!why.empty()) return "is in a folder that " + why;
  *out = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (*out < 0) return std::string("is in a folder that cannot be opened: ") + std::strerror(errno);
  return std::string();
}

// The file opened for reading as root, or why not; *missing when there is nothing to read.
std::string OpenChecked(const std::string& path, int* out, bool* missing) {
  *out = -1;
  int folder = -1;
  const std::string refused = OpenFolderChecked(path, &folder, missing);
  if (folder < 0) return refused;
  Fd dir(folder);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat st {};
  // Non-blocking: a FIFO in its place must not hold the run.
  const int fd = ::openat(dir.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      *missing = true;
      return std::string();
    }
    if (errno == ELOOP) return "is a symbolic link, which another user could have placed";
    return std::string("cannot be opened: ") + std::strerror(errno);
  }
  Fd file(fd);
  if (::fstat(fd, &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  if (const std::string why = WhyNotSafe(st, platform::PathUse::kFile, "belongs to another user"); !why.empty())
    return why;
  if (st.st_nlink != 1) return "has more than one name";
  *out = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (*out < 0) return std::string("cannot be read: ") + std::strerror(errno);
  return std::string();
}

// Whether the file's folder is root's and closed to everyone else (the machine's settings folder,
// once root has taken it back from an earlier version's open one): what another user left there
// is then no more than a leftover, read as missing and replaced whole, with nothing to say.
bool InClosedFolderOfRoot(const std::string& path) {
  const Fd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return folder.Valid() && platform::IsClosedFolderOfRoot(folder.Get());
}

// Once per path and reason: the scan reads the client lists several times in a run.
void SayRefused(const std::string& path, const std::string& why, const char* ending = "; it is not read as root") {
  static std::mutex* lock = new std::mutex;
  static auto* said = new std::set<std::string>;
  const std::string line = platform::PrintableText(path) + " " + why + ending;
  {
    std::lock_guard<std::mutex> guard(*lock);
    if (!said->insert(line).second) return;
  }
  ReportFailureLine(platform::FromUtf8(line));
}

}  // namespace

std::string WhyNotReadAsRoot(const std::string& path) {
  if (::geteuid() != 0) return std::string();
  int fd = -1;
  bool missing = false;
  const std::string why = OpenChecked(path, &fd, &missing);
  if (fd >= 0) ::close(fd);
  return why;
}

bool MayUseSettingsFolder(const std::wstring& path) {
  if (::geteuid() != 0) return true;
  const std::string full = platform::ToUtf8(path);
  int fd = -1;
  bool missing = false;
  const std::string why = OpenFolderChecked(full, &fd, &missing, true);
  if (fd >= 0) ::close(fd);
  if (why.empty()) return true;
  SayRefused(full, why, "; it is not written as root");
  return false;
}

bool MayReadSettingsFile(const std::wstring& path) {
  if (::geteuid() != 0) return true;
  const std::string full = platform::ToUtf8(path);
  const std::string why = WhyNotReadAsRoot(full);
  if (why.empty()) return true;
  if (!InClosedFolderOfRoot(full)) SayRefused(full, why);
  return false;
}

namespace {

util::XmlRead LoadFromDescriptor(wxXmlDocument& doc, int fd, const std::wstring& path, std::wstring* error) {
  std::string bytes;
  const bool read = platform::ReadToEnd(fd, &bytes);
  ::close(fd);
  if (!read) {
    if (error) *error = path + L" cannot be read";
    return util::XmlRead::kDamaged;
  }
  return util::LoadXmlBytes(doc, bytes, path, error);
}

// An ordinary user's own file: links are the user's, but a FIFO or a device is not read.
util::XmlRead LoadOwnXml(wxXmlDocument& doc, const std::wstring& path, std::wstring* error) {
  doc = wxXmlDocument();
  const int fd = ::open(platform::ToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const bool missing = errno == ENOENT;
    if (error) *error = path + L" cannot be read";
    return missing ? util::XmlRead::kMissing : util::XmlRead::kDamaged;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = path + L" is not a regular file";
    return util::XmlRead::kDamaged;
  }
  return LoadFromDescriptor(doc, fd, path, error);
}

}  // namespace

util::XmlRead LoadSharedXml(wxXmlDocument& doc, const std::wstring& path) {
  doc = wxXmlDocument();
  const int fd = ::open(platform::ToUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return util::XmlRead::kMissing;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !platform::WhyEntryNotSafe(st, ::geteuid(), platform::PathUse::kFile).empty()) {
    ::close(fd);
    return util::XmlRead::kMissing;
  }
  return LoadFromDescriptor(doc, fd, path, nullptr);
}

std::string WhyNotADownload(const std::string& path) {
  if (::geteuid() == 0) {
    const std::string why = WhyNotReadAsRoot(path);
    if (!why.empty()) return why + "; it is not read as root";
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "is a symbolic link, not a download";
  if (!S_ISREG(st.st_mode)) return "is not a regular file, not a download";
  return std::string();
}

util::XmlRead LoadSettingsXml(wxXmlDocument& doc, const std::wstring& path, std::wstring* error) {
  if (::geteuid() != 0) return LoadOwnXml(doc, path, error);
  doc = wxXmlDocument();
  const std::string full = platform::ToUtf8(path);
  int fd = -1;
  bool missing = false;
  const std::string why = OpenChecked(full, &fd, &missing);
  if (!why.empty() && !InClosedFolderOfRoot(full)) SayRefused(full, why);
  if (fd < 0) {
    if (error) *error = path + L" cannot be read";
    return util::XmlRead::kMissing;
  }
  return LoadFromDescriptor(doc, fd, path, error);
}
