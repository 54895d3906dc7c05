#include "engine/archive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <optional>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include <zip.h>

#include "engine/install_journal.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/unicode.h"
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

bool ReadAt(int fd, uint64_t offset, std::vector<unsigned char>& out, size_t size) {
  out.resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3, code = c & 0x07;
    } else {
      return false;
    }
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += more + 1;
  }
  return true;
}

std::string MethodName(unsigned method) {
  switch (method) {
    case 1: return "Shrink";
    case 2: case 3: case 4: case 5: return "Reduce";
    case 6: return "Implode";
    case 9: return "Deflate64";
    case 12: return "BZip2";
    case 14: return "LZMA";
    case 93: return "Zstandard";
    case 95: return "XZ";
    case 98: return "PPMd";
    case 99: return "AES";
    default: return "unknown";
  }
}

// One entry as the central directory gives it.
struct Entry {
  std::string name;  // as stored
  std::string path;  // below the target; "" for the target itself
  bool folder = false;
  unsigned flags = 0, method = 0;
  int mode = -1;  // 0755 or 0644 from the entry's Unix mode, or -1
  uint64_t size = 0, packed = 0, offset = 0;
};

// The Unix mode an entry carries, or 0: in the high half of its external attributes when made on
// Unix, or on Windows by 7-Zip, which marks that half with 0x8000.
uint32_t UnixMode(unsigned madeBy, uint32_t external) {
  if (madeBy == 3 || (madeBy == 0 && (external & 0x8000) != 0)) return external >> 16;
  return 0;
}

// The archive read whole before anything is written: its central directory, checked against the
// local entries it names, and libzip's reading of the same.
class Archive {
 public:
  ~Archive() {
    if (zip_) zip_discard(zip_);
    if (fd_ >= 0) ::close(fd_);
  }
  // False with the reason in *why.
  bool Open(const std::string& path, std::string* why);
  bool UnpackAt(int folderFd, const std::string& folderName, std::vector<UnpackedEntry>* unpacked, std::string* why);

 private:
  bool Fail(std::string* why, const std::string& reason) const {
    *why = platform::PrintableText(path_) + " " + reason;
    return false;
  }
  bool ReadDirectory(std::string* why);
  bool CheckLayout(std::string* why);
  bool CheckEntries(std::string* why);
  bool WriteEntry(size_t index, int fd, std::vector<char>& buffer, std::string* why);
  // A file or folder of it could not be made or written.
  bool WriteFailed(std::string* why, const std::string& what, int error) const {
    if (error == ENOSPC || error == EDQUOT)
      return Fail(why, "cannot be unpacked: the file system of " + folder_ + " is full (" + std::to_string(needed_) +
                           " bytes needed, " + std::to_string(free_) + " were free)");
    return Fail(why, "cannot be unpacked: " + what + " " + std::strerror(error));
  }

  std::string path_;
  int fd_ = -1;
  zip_t* zip_ = nullptr;
  uint64_t size_ = 0, dirOffset_ = 0;
  std::vector<Entry> entries_;
  std::string folder_;  // where it is unpacked, printable
  uint64_t needed_ = 0, free_ = 0;
};

bool Archive::ReadDirectory(std::string* why) {
  if (size_ < 22) return Fail(why, "is not a ZIP archive");
  const uint64_t tail = std::min<uint64_t>(size_, 22 + 65535);
  std::vector<unsigned char> end;
  if (!ReadAt(fd_, size_ - tail, end, tail)) return Fail(why, "cannot be read: " + std::string(std::strerror(errno)));
  size_t at = tail - 22 + 1;
  do {
    --at;
    if (Le(&end[at], 4) == 0x06054b50) break;
  } while (at > 0);
  if (Le(&end[at], 4) != 0x06054b50) {
    std::vector<unsigned char> head;
    if (ReadAt(fd_, 0, head, 4) && Le(head.data(), 4) == 0x04034b50)
      return Fail(why, "is damaged: its central directory is missing");
    return Fail(why, "is not a ZIP archive");
  }
  if (Le(&end[at + 4], 2) != 0 || Le(&end[at + 6], 2) != 0) return Fail(why, "spans several disks");
  uint64_t count = Le(&end[at + 10], 2);
  uint64_t dirSize = Le(&end[at + 12], 4);
  dirOffset_ = Le(&end[at + 16], 4);
  // ZIP64: the locator just before the end record points at the larger record. Without one,
  // 0xFFFF is a real count (Info-ZIP writes exactly 65,535 entries without ZIP64 records).
  const uint64_t endRecord = size_ - tail + at;
  std::vector<unsigned char> loc, rec;
  if (endRecord >= 20 && ReadAt(fd_, endRecord - 20, loc, 20) && Le(&loc[0], 4) == 0x07064b50) {
    if (!ReadAt(fd_, Le64(&loc[8]), rec, 56) || Le(&rec[0], 4) != 0x06064b50)
      return Fail(why, "is damaged: its ZIP64 end record is missing");
    count = Le64(&rec[32]);
    dirSize = Le64(&rec[40]);
    dirOffset_ = Le64(&rec[48]);
  }
  if (dirOffset_ > endRecord || dirSize > endRecord - dirOffset_ || count > dirSize / 46)
    return Fail(why, "is damaged: its central directory lies outside the file");
  std::vector<unsigned char> dir;
  if (!ReadAt(fd_, dirOffset_, dir, dirSize)) return Fail(why, "cannot be read: " + std::string(std::strerror(errno)));
  size_t p = 0;
  entries_.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    if (p + 46 > dir.size() || Le(&dir[p], 4) != 0x02014b50) return Fail(why, "is damaged: its central directory is cut short");
    Entry e;
    const unsigned madeBy = dir[p + 5];
    e.flags = Le(&dir[p + 8], 2);
    e.method = Le(&dir[p + 10], 2);
    e.packed = Le(&dir[p + 20], 4);
    e.size = Le(&dir[p + 24], 4);
    const size_t nameLength = Le(&dir[p + 28], 2);
    const size_t extraLength = Le(&dir[p + 30], 2);
    const uint32_t external = Le(&dir[p + 38], 4);
    e.offset = Le(&dir[p + 42], 4);
    const size_t next = p + 46 + nameLength + extraLength + Le(&dir[p + 32], 2);
    if (next > dir.size()) return Fail(why, "is damaged: its central directory is cut short");
    e.name.assign(reinterpret_cast<const char*>(&dir[p + 46]), nameLength);
    // The ZIP64 extra field holds, in this order, each of the three values marked 0xFFFFFFFF.
    for (size_t x = p + 46 + nameLength; x + 4 <= p + 46 + nameLength + extraLength;) {
      const size_t id = Le(&dir[x], 2), length = Le(&dir[x + 2], 2);
      if (x + 4 + length > p + 46 + nameLength + extraLength) break;
      if (id == 1) {
        size_t f = x + 4;
        for (uint64_t* value : {&e.size, &e.packed, &e.offset}) {
          if (*value != 0xFFFFFFFF) continue;
          if (f + 8 > x + 4 + length) return Fail(why, "is damaged: an entry's ZIP64 sizes are missing");
          *value = Le64(&dir[f]);
          f += 8;
        }
      }
      x += 4 + length;
    }
    const uint32_t unixMode = UnixMode(madeBy, external);
    const char last = e.name.empty() ? '\0' : e.name.back();
    e.folder = last == '/' || last == '\\' || (unixMode & S_IFMT) == S_IFDIR ||
               (unixMode == 0 && madeBy == 0 && (external & 0x10) != 0);
    // A link entry becomes a plain file holding its target's name, as it always did: never a link,
    // and nothing to run.
    if (unixMode != 0) e.mode = (unixMode & S_IFMT) != S_IFLNK && (unixMode & 0111) != 0 ? 0755 : 0644;
    entries_.push_back(std::move(e));
    p = next;
  }
  if (p != dir.size()) return Fail(why, "is damaged: its central directory holds more entries than its end record counts");
  return true;
}

// Every byte before the central directory belongs to an entry it lists, so an archive whose
// directory lost entries (or all of them) is never taken for a smaller one; entries never overlap.
bool Archive::CheckLayout(std::string* why) {
  std::vector<const Entry*> order;
  for (const auto& e : entries_) order.push_back(&e);
  std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
  uint64_t at = 0;
  bool descriptor = false;  // the entry before has a data descriptor of 12 to 24 bytes after its data
  const auto follows = [&](uint64_t next) {
    if (next < at) return false;
    const uint64_t gap = next - at;
    return descriptor ? gap == 12 || gap == 16 || gap == 20 || gap == 24 : gap == 0;
  };
  std::vector<unsigned char> local;
  for (const Entry* e : order) {
    if (!follows(e->offset)) return Fail(why, "is damaged: it holds data its central directory does not list");
    if (!ReadAt(fd_, e->offset, local, 30) || Le(&local[0], 4) != 0x04034b50)
      return Fail(why, "is damaged: an entry its central directory lists is missing");
    at = e->offset + 30 + Le(&local[26], 2) + Le(&local[28], 2);
    if (e->packed > dirOffset_ || at > dirOffset_ - e->packed) return Fail(why, "is damaged: an entry runs into its central directory");
    at += e->packed;
    descriptor = (e->flags & 8) != 0;
  }
  if (!follows(dirOffset_)) return Fail(why, "is damaged: it holds data its central directory does not list");
  return true;
}

// Refuses what cannot be unpacked, on what the directory says, before anything is written.
bool Archive::CheckEntries(std::string* why) {
  std::set<std::string> files, folders;
  for (auto& e : entries_) {
    const std::string name = platform::PrintableText(e.name);
    if (e.flags & 1) return Fail(why, "is encrypted (" + name + "), and encrypted archives cannot be installed");
    if (e.method != 0 && e.method != 8)
      return Fail(why, "uses compression method " + std::to_string(e.method) + " (" + MethodName(e.method) + ") for " + name +
                           ", which cannot be unpacked: only stored and deflated entries can");
    if (!IsUtf8(e.name) || e.name.find('\0') != std::string::npos) return Fail(why, "has an entry name that is not UTF-8: " + name);
    const auto relative = RelativeEntryPath(e.name);
    if (!relative) return Fail(why, "names a file outside its folder: " + name);
    e.path = *relative;
    if (e.path.empty()) {
      if (!e.folder) return Fail(why, "names a file outside its folder: " + name);
      continue;
    }
    if (!e.folder && !files.insert(e.path).second) return Fail(why, "holds " + platform::PrintableText(e.path) + " twice");
    for (size_t slash = e.path.find('/'); slash != std::string::npos; slash = e.path.find('/', slash + 1))
      folders.insert(e.path.substr(0, slash));
    if (e.folder) folders.insert(e.path);
  }
  for (const auto& folder : folders)
    if (files.count(folder)) return Fail(why, "holds " + platform::PrintableText(folder) + " both as a file and as a folder");
  return true;
}

bool Archive::Open(const std::string& path, std::string* why) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return Fail(why, "cannot be opened: " + std::string(std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) return Fail(why, "is not a file");
  size_ = static_cast<uint64_t>(st.st_size);
  if (!ReadDirectory(why) || !CheckLayout(why) || !CheckEntries(why)) return false;
  const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  int code = 0;
  zip_ = copy < 0 ? nullptr : zip_fdopen(copy, ZIP_RDONLY, &code);
  if (!zip_) {
    if (copy >= 0) ::close(copy);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Fail(why, "is damaged: " + text);
  }
  // libzip reads the same directory again; where the two readings differ, the archive is ambiguous.
  if (zip_get_num_entries(zip_, 0) != static_cast<zip_int64_t>(entries_.size()))
    return Fail(why, "is damaged: its central directory cannot be read whole");
  for (size_t i = 0; i < entries_.size(); ++i) {
    zip_stat_t st2;
    zip_stat_init(&st2);
    if (zip_stat_index(zip_, i, ZIP_FL_ENC_RAW, &st2) != 0 || !st2.name || entries_[i].name != st2.name ||
        st2.size != entries_[i].size || st2.comp_size != entries_[i].packed)
      return Fail(why, "is damaged: its central directory cannot be read whole");
  }
  return true;
}

// The folder `path` below the staging folder, made (0755, whatever the umask) where missing, each
// part opened without following a link. The last folder stays open for the next entry.
class Folders {
 public:
  explicit Folders(int root) : root_(root) {}
  ~Folders() { Drop(); }
  int Open(const std::string& path) {
    if (fd_ >= 0 && path == path_) return fd_;
    Drop();
    int at = root_;
    size_t start = 0;
    while (start < path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      const std::string part = path.substr(start, end - start);
      int next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0 && errno == ENOENT && ::mkdirat(at, part.c_str(), 0700) == 0) {
        next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next >= 0 && ::fchmod(next, 0755) != 0) {
          ::close(next);
          next = -1;
        }
      }
      const int saved = errno;
      if (at != root_) ::close(at);
      errno = saved;
      if (next < 0) return -1;
      at = next;
      start = end + 1;
    }
    fd_ = at;
    path_ = path;
    return fd_;
  }

 private:
  void Drop() {
    if (fd_ >= 0 && fd_ != root_) ::close(fd_);
    fd_ = -1;
  }
  int root_;
  int fd_ = -1;
  std::string path_;
};

// Copies entry `index` into the new file `fd`, refusing data past the declared size.
bool Archive::WriteEntry(size_t index, int fd, std::vector<char>& buffer, std::string* why) {
  const Entry& e = entries_[index];
  const std::string name = platform::PrintableText(e.name);
  zip_file_t* file = zip_fopen_index(zip_, index, 0);
  if (!file) return Fail(why, "is damaged: " + name + ": " + zip_strerror(zip_));
  uint64_t written = 0;
  bool ok = true;
  while (ok) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      ok = Fail(why, "is damaged: " + name + ": " + zip_file_strerror(file));
      break;
    }
    if (n == 0) break;
    if (static_cast<uint64_t>(n) > e.size - written) {
      ok = Fail(why, "is damaged: " + name + " unpacks to more than the " + std::to_string(e.size) + " bytes it declares");
      break;
    }
    for (zip_int64_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w > 0) {
        done += w;
        continue;
      }
      ok = WriteFailed(why, "writing " + platform::PrintableText(e.path) + ":", w == 0 ? ENOSPC : errno);
    }
    written += static_cast<uint64_t>(n);
  }
  if (zip_fclose(file) != 0 && ok) ok = Fail(why, "is damaged: " + name + ": " + zip_strerror(zip_));
  if (ok && written != e.size) ok = Fail(why, "is damaged: " + name + " is shorter than it declares");
  return ok;
}

bool Archive::UnpackAt(int folderFd, const std::string& folderName, std::vector<UnpackedEntry>* unpacked, std::string* why) {
  folder_ = platform::PrintableText(folderName);
  const std::string& folder = folder_;
  // Whether it fits, from the sizes the archive declares: each file takes whole blocks.
  struct statvfs fsInfo {};
  if (::fstatvfs(folderFd, &fsInfo) != 0) return Fail(why, "cannot be unpacked: " + folder + ": " + std::strerror(errno));
  const uint64_t block = fsInfo.f_frsize ? fsInfo.f_frsize : fsInfo.f_bsize;
  const bool root = ::geteuid() == 0;
  free_ = (root ? fsInfo.f_bfree : fsInfo.f_bavail) * block;
  needed_ = 0;
  for (const auto& e : entries_) {
    const uint64_t blocks = e.folder ? 1 : e.size / block + (e.size % block ? 1 : 0);
    needed_ = blocks > (UINT64_MAX - needed_) / block ? UINT64_MAX : needed_ + blocks * block;
  }
  if (needed_ > free_)
    return Fail(why, "does not fit on the file system of " + folder + ": it needs " + std::to_string(needed_) + " bytes, " +
                         std::to_string(free_) + " are free");
  const uint64_t freeFiles = root ? fsInfo.f_ffree : fsInfo.f_favail;
  if (fsInfo.f_files != 0 && entries_.size() > freeFiles)
    return Fail(why, "does not fit on the file system of " + folder + ": it has " + std::to_string(entries_.size()) +
                         " entries, and only " + std::to_string(freeFiles) + " more files can be made there");

  Folders folders(folderFd);
  std::vector<char> buffer(256 * 1024);
  const size_t total = entries_.size();
  for (size_t k = 0; k < total; ++k) {
    if (k % 5 == 0) ReportStatus(L"", static_cast<unsigned char>(k * 100.0 / total), false);
    const Entry& e = entries_[k];
    if (e.folder) {
      if (e.path.empty()) continue;  // the target itself
      if (folders.Open(e.path) < 0) return WriteFailed(why, "making " + platform::PrintableText(e.path) + ":", errno);
      unpacked->push_back({e.path, true, -1});
      continue;
    }
    util::SafeYield();
    const size_t slash = e.path.rfind('/');
    const int parent = folders.Open(slash == std::string::npos ? std::string() : e.path.substr(0, slash));
    const std::string leaf = slash == std::string::npos ? e.path : e.path.substr(slash + 1);
    const int fd = parent < 0 ? -1 : ::openat(parent, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, e.mode < 0 ? 0644 : static_cast<mode_t>(e.mode)) != 0) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      return WriteFailed(why, "making " + platform::PrintableText(e.path) + ":", error);
    }
    bool ok = WriteEntry(k, fd, buffer, why);
    if (::close(fd) != 0 && ok) ok = WriteFailed(why, "writing " + platform::PrintableText(e.path) + ":", errno);
    if (!ok) return false;
    unpacked->push_back({e.path, false, e.mode});
  }
  return true;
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

bool UnpackArchiveAt(const std::string& archive, int folderFd, const std::string& folderName,
                     std::vector<UnpackedEntry>* unpacked, std::string* why) {
  Archive zip;
  return zip.Open(archive, why) && zip.UnpackAt(folderFd, folderName, unpacked, why);
}

bool InstallArchive(const std::wstring& archive, const std::wstring& target, const ArchiveInstall& how,
                    std::wstring* error) {
  std::string why;
  const bool ok = [&] {
    // Read and checked whole before the install folder is touched.
    Archive zip;
    if (!zip.Open(platform::ToUtf8(archive), &why)) return false;
    InstallTransaction install(platform::ToUtf8(target));
    if (!install.IsOk()) {
      why = install.Error();
      return false;
    }
    // The transaction's own descriptor of new/: a staging folder swapped meanwhile changes nothing.
    std::vector<UnpackedEntry> unpacked;
    if (!zip.UnpackAt(install.NewFolderFd(), platform::ToUtf8(target), &unpacked, &why)) return false;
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
