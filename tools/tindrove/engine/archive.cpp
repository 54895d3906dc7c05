#include "engine/archive.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wx/stream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "engine/install_journal.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "engine/status.h"
#include "util/c_number.h"
#include "util/debug_output.h"

namespace fs = std::filesystem;

namespace {

// The entry name as a path below the target: "\" counts as a separator, "." parts drop out and
// ".." steps back. None when the name is absolute, has a drive or climbs out of the target.
std::optional<std::string> RelativeEntryPath(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!name.empty() && name[0] == '/') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string path;
  for (const auto& part : parts) {
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

uint32_t Le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

uint64_t Le64(const unsigned char* p) { return (uint64_t(Le(p + 4, 4)) << 32) | Le(p, 4); }

bool ReadAt(std::FILE* file, uint64_t offset, std::vector<unsigned char>& out, size_t size) {
  out.resize(size);
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(out.data(), 1, size, file) == size;
}

// The toolkit's reader cleans leading "/" off entry names before we see them, so the names are
// checked as they stand in the central directory. False for a hostile name or a directory that
// cannot be read.
bool CentralNamesAreSafe(std::FILE* file) {
  if (::fseeko(file, 0, SEEK_END) != 0) return false;
  const uint64_t size = static_cast<uint64_t>(::ftello(file));
  if (size < 22) return false;
  const uint64_t tail = std::min<uint64_t>(size, 22 + 65535);
  std::vector<unsigned char> end;
  if (!ReadAt(file, size - tail, end, tail)) return false;
  size_t at = tail - 22 + 1;
  do {
    --at;
    if (Le(&end[at], 4) == 0x06054b50) break;
  } while (at > 0);
  if (Le(&end[at], 4) != 0x06054b50) return false;
  uint64_t count = Le(&end[at + 10], 2);
  uint64_t dirSize = Le(&end[at + 12], 4);
  uint64_t dirOffset = Le(&end[at + 16], 4);
  if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
    // ZIP64: the locator just before the end record points at the larger record.
    const uint64_t locator = size - tail + at;
    std::vector<unsigned char> loc, rec;
    if (locator < 20 || !ReadAt(file, locator - 20, loc, 20) || Le(&loc[0], 4) != 0x07064b50) return false;
    if (!ReadAt(file, Le64(&loc[8]), rec, 56) || Le(&rec[0], 4) != 0x06064b50) return false;
    count = Le64(&rec[32]);
    dirSize = Le64(&rec[40]);
    dirOffset = Le64(&rec[48]);
  }
  if (dirOffset > size || dirSize > size - dirOffset) return false;
  std::vector<unsigned char> dir;
  if (!ReadAt(file, dirOffset, dir, dirSize)) return false;
  size_t p = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (p + 46 > dir.size() || Le(&dir[p], 4) != 0x02014b50) return false;
    const size_t nameLength = Le(&dir[p + 28], 2);
    const size_t next = p + 46 + nameLength + Le(&dir[p + 30], 2) + Le(&dir[p + 32], 2);
    if (next > dir.size()) return false;
    if (!RelativeEntryPath(std::string(reinterpret_cast<const char*>(&dir[p + 46]), nameLength))) return false;
    p = next;
  }
  return true;
}

// The permission bits an archive made on Unix carries for the entry (rwx only, never setuid,
// setgid or sticky); -1 when it carries none.
int EntryMode(const wxZipEntry& entry) {
  if (!entry.IsMadeByUnix()) return -1;
  const wxUint32 mode = entry.GetExternalAttributes() >> 16;
  return mode == 0 ? -1 : static_cast<int>(mode & 0777);
}

// Copies the open entry into a new file, with the entry's own mode when it has one; false when
// reading or writing fails.
bool WriteEntry(wxZipInputStream& zip, const fs::path& path, int mode, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  while (ok && !zip.Eof()) {
    zip.Read(buffer.data(), buffer.size());
    const size_t n = zip.LastRead();
    for (size_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(fd, buffer.data() + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += static_cast<size_t>(w);
    }
    if (n == 0 && !zip.Eof()) break;
  }
  // A bad CRC or a cut-off entry shows as a read error once the data ends.
  ok = ok && zip.GetLastError() == wxSTREAM_EOF;
  return ::close(fd) == 0 && ok;
}

struct Unpacked {
  std::string path;  // below the target
  bool folder;
  int mode = -1;  // the entry's own permission bits, or -1
};

// Everything is unpacked into the install's staging folder first, and moved into place only once
// the whole archive has been read and checked.
bool UnpackInto(std::FILE* file, const fs::path& stage, std::vector<Unpacked>& unpacked) {
  wxFFileInputStream in(file);
  wxZipInputStream zip(in, wxConvUTF8);
  if (!in.IsOk() || !zip.IsOk()) return false;
  const int total = zip.GetTotalEntries();
  std::vector<char> buffer(256 * 1024);
  std::error_code ec;
  int k = 0;
  for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()), ++k) {
    if (k % 5 == 0 && total > 0) ReportStatus(L"", static_cast<unsigned char>(k * 100.0 / total), false);
    const auto relative = RelativeEntryPath(std::string(entry->GetInternalName().utf8_str()));
    if (!relative) return false;
    const fs::path path = stage / *relative;
    if (entry->IsDir()) {
      if (relative->empty()) continue;  // the target itself
      fs::create_directories(path, ec);
      if (ec) return false;
      unpacked.push_back({*relative, true});
      continue;
    }
    util::SafeYield();
    if (relative->empty()) return false;
    fs::create_directories(path.parent_path(), ec);
    const int mode = EntryMode(*entry);
    if (ec || !WriteEntry(zip, path, mode, buffer)) return false;
    unpacked.push_back({*relative, false, mode});
  }
  // The walk ends at the end of the archive, or early on damage.
  return zip.GetLastError() == wxSTREAM_EOF && (total == 0 || k == total);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Fields split at ".": empty fields count, except a trailing one.
std::vector<std::wstring> VersionFields(const std::wstring& version) {
  std::vector<std::wstring> fields;
  size_t start = 0;
  while (start < version.size()) {
    size_t end = version.find(L'.', start);
    if (end == std::wstring::npos) end = version.size();
    fields.push_back(version.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

}  // namespace

bool UnzipArchive(const std::wstring& archive, const std::wstring& target) {
  return InstallArchive(archive, target, ArchiveInstall(), nullptr);
}

bool InstallArchive(const std::wstring& archive, const std::wstring& target, const ArchiveInstall& how,
                    std::wstring* error) {
  std::string why;
  const bool ok = [&] {
    std::FILE* file = std::fopen(platform::ToUtf8(archive).c_str(), "rb");
    if (!file) {
      why = "cannot open " + platform::ToUtf8(archive) + ": " + std::strerror(errno);
      return false;
    }
    if (!CentralNamesAreSafe(file) || std::fseek(file, 0, SEEK_SET) != 0) {
      std::fclose(file);
      why = platform::ToUtf8(archive) + " is damaged or names a file outside its folder";
      return false;
    }
    InstallTransaction install(platform::ToUtf8(target));
    if (!install.IsOk()) {
      std::fclose(file);
      why = install.Error();
      return false;
    }
    std::vector<Unpacked> unpacked;
    if (!UnpackInto(file, install.NewFolder(), unpacked)) {  // the stream closes the file
      why = platform::ToUtf8(archive) + " is damaged, or a file of it cannot be written";
      return false;
    }
    std::set<std::string> files;
    for (const auto& item : unpacked) {
      if (item.folder) {
        install.AddFolder(item.path);
      } else {
        install.Put(item.path, item.mode);
        files.insert(item.path);
      }
    }
    if (!how.last.empty()) install.MoveLast(how.last);
    if (!how.module.empty()) install.RecordModule(how.app, how.module, how.version);
    if (how.more) how.more(install, files);
    if (!install.Commit()) why = install.Error();
    return install.IsOk();
  }();
  if (!ok) util::DebugOutput(L"Not installed: " + platform::FromUtf8(why));
  if (error) *error = ok ? std::wstring() : platform::FromUtf8(why);
  return ok;
}

bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered) {
  static const std::wregex fourParts(L"(([[:digit:]]+)\\.){3}([[:digit:]]+)", std::regex::extended);
  if (!std::regex_search(installed, fourParts) || !std::regex_search(offered, fourParts)) return false;
  const auto have = VersionFields(installed);
  const auto bid = VersionFields(offered);
  for (size_t i = 0; i < 4 && i < have.size() && i < bid.size(); ++i) {
    int a = util::CToInt(have[i]);
    int b = util::CToInt(bid[i]);
    if (i == 0) {
      if (a > 2000) a -= 2011;
      if (b > 2000) b -= 2011;
    }
    if (b != a) return b > a;
  }
  return false;
}

bool IsApplicationRunning(const std::wstring& executable, bool close) {
  const int pid = platform::FindProcessByExecutable(executable);
  if (pid != 0 && close) platform::AskProcessToClose(pid);
  return pid != 0;
}

void MoveFolderFiles(const std::wstring& source, const std::wstring& destination) {
  const fs::path from(platform::ToUtf8(source));
  const fs::path to(platform::ToUtf8(destination));
  std::error_code ec;
  if (!fs::is_directory(to, ec)) {
    fs::create_directories(to, ec);
    if (ec) return;
  }
  // The program's own "config.xml" is never in the source, so clearing must spare it here.
  for (fs::directory_iterator it(to, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (it->is_directory(ignored) || Lower(it->path().filename().string()) == "config.xml") continue;
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ignored);
    fs::remove(it->path(), ignored);
  }
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (it->is_directory(ignored) || Lower(it->path().filename().string()) == "config.xml") continue;
    fs::rename(it->path(), to / it->path().filename(), ignored);
  }
}
