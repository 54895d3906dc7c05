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

#include <zlib.h>

#include "engine/install_journal.h"
#include "engine/path_tree.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/unicode.h"
#include "engine/status.h"
#include "util/c_number.h"
#include "util/debug_output.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50, kCentralSignature = 0x02014b50, kEndSignature = 0x06054b50,
                   kZip64EndSignature = 0x06064b50, kZip64LocatorSignature = 0x07064b50,
                   kDescriptorSignature = 0x08074b50;
constexpr uint64_t kEndSize = 22, kLocatorSize = 20, kLocalSize = 30, kCentralSize = 46, kMaxComment = 65535;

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

uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0) {
  while (size > 0) {
    const auto piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = static_cast<uint32_t>(::crc32(crc, data, piece));
    data += piece;
    size -= piece;
  }
  return crc;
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

// The name as zipfile reads a name without the UTF-8 flag: in code page 437, ASCII as it is.
std::string Cp437ToUtf8(const std::string& name) {
  static const uint16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
  };
  std::string text;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    const uint32_t code = c < 0x80 ? c : kHigh[c - 0x80];
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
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

std::string Hex32(uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 15];
  return text;
}

// Where an entry lands below the target, as unzip puts it: a name made on MS-DOS without "/"
// uses "\" as its separator, and empty and "." parts drop out. A name the common tools would put
// somewhere its listing does not show (absolute, with a drive or a ".." part) is refused: the
// reason goes to *why. "" stands for the target itself.
std::optional<std::string> EntryPath(std::string name, unsigned host, std::string* why) {
  if (name.empty()) {
    *why = "has an empty name";
    return std::nullopt;
  }
  if (host == 0 && name.find('/') == std::string::npos) std::replace(name.begin(), name.end(), '\\', '/');
  if (name[0] == '/') {
    *why = "has an absolute name";
    return std::nullopt;
  }
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    *why = "names a drive";
    return std::nullopt;
  }
  std::string path;
  bool parent = false, outside = false;  // a ".." part; one that climbs out
  size_t depth = 0;
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view part(name.data() + start, end - start);
    if (part == "..") {
      parent = true;
      outside = outside || depth == 0;
      depth -= depth > 0;
    } else if (!part.empty() && part != ".") {
      if (!path.empty()) path += '/';
      path += part;
      ++depth;
    }
    start = end + 1;
  }
  if (parent) {
    *why = outside ? "names a file outside its folder" : "has a \"..\" part, which the common tools skip rather than follow";
    return std::nullopt;
  }
  // "d/." as a file: unzip writes "d/_", zipfile "d", 7-Zip fails.
  if (!path.empty() && name.back() != '/' && (name == "." || name.ends_with("/."))) {
    *why = "ends in a \".\" part, which the common tools read in different ways";
    return std::nullopt;
  }
  return path;
}

// One entry as the central directory gives it.
struct Entry {
  size_t index = 0;  // its place in the central directory, from 0
  std::string raw;  // the name as stored
  std::string name;  // in UTF-8: the Unicode path field's when it matches the stored name
  std::string path;  // below the target; "" for the target itself
  bool folder = false;
  unsigned host = 0, flags = 0, method = 0;
  unsigned needs = 0;  // the version needed to extract it, as stored
  bool fieldName = false;  // the name is the central Unicode path field's
  bool unicodeField = false;  // unzip reads a Unicode path field of it (in either header)
  bool link = false;  // its Unix mode says "link"
  // A Unicode path field's name that is neither the stored name nor zipfile's reading of it.
  std::optional<std::string> otherName;
  int mode = -1;  // 0755 or 0644 from the entry's Unix mode, or -1
  uint32_t crc = 0;
  uint64_t size = 0, packed = 0, offset = 0;
  uint64_t data = 0;  // where its packed bytes begin, after the local header
};

// The Unix mode an entry carries, or 0: in the high half of its external attributes when made on
// Unix, or on Windows by 7-Zip, which marks that half with 0x8000.
uint32_t UnixMode(unsigned madeBy, uint32_t external) {
  if (madeBy == 3 || (madeBy == 0 && (external & 0x8000) != 0)) return external >> 16;
  return 0;
}

// What the names of an archive make of a path.
struct PathUse {
  const Entry* file = nullptr;  // the entry that makes it a file
  const Entry* folder = nullptr;  // the first entry that makes it a folder (or puts something in it)
};

// The archive read whole before anything is written, once: the central directory that unzip,
// zipfile and 7-Zip read (the last end record's), each entry checked against its local header,
// and the data unpacked from there, so that what is checked is what is unpacked.
class Archive {
 public:
  ~Archive() {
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
  // "entry 3 "name"": which entry, by its place and its name with control characters escaped.
  static std::string Label(const Entry& e) {
    return "entry " + std::to_string(e.index + 1) + " \"" + platform::PrintableText(e.name) + "\"";
  }
  bool FindEnd(std::string* why);
  bool ReadDirectory(std::string* why);
  bool CheckLayout(std::string* why);
  bool CheckEntries(std::string* why);
  bool CheckOtherEnds(bool dataKnown, std::string* why);
  bool WriteEntry(const Entry& e, int fd, std::vector<unsigned char>& in, std::vector<unsigned char>& out, std::string* why);
  // A file or folder of it could not be made or written.
  bool WriteFailed(std::string* why, const std::string& what, int error) const {
    if (error == ENOSPC || error == EDQUOT)
      return Fail(why, "cannot be unpacked: the file system of " + folder_ + " is full (" + std::to_string(needed_) +
                           " bytes needed, " + std::to_string(free_) + " were free)");
    return Fail(why, "cannot be unpacked: " + what + " " + std::strerror(error));
  }

  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t count_ = 0, dirOffset_ = 0, dirSize_ = 0;
  uint64_t dirEnd_ = 0;  // where the directory must end: the ZIP64 end record, else the end record
  std::vector<Entry> entries_;
  struct OtherEnd {
    uint64_t place, count, dirSize, dirOffset;
  };
  std::vector<OtherEnd> others_;  // end records before the last one, in its last 64 KiB
  std::string folder_;  // where it is unpacked, printable
  uint64_t needed_ = 0, free_ = 0;
};

// The end record is the last one in the file, as unzip, zipfile and 7-Zip find it, and it ends
// the file (but for zeros). The others found near it are checked by CheckOtherEnds.
bool Archive::FindEnd(std::string* why) {
  if (size_ < kEndSize) return Fail(why, "is not a ZIP archive");
  const uint64_t tail = std::min<uint64_t>(size_, kEndSize + kMaxComment + kLocatorSize);
  const uint64_t base = size_ - tail;
  std::vector<unsigned char> end;
  if (!ReadAt(fd_, base, end, tail)) return Fail(why, "cannot be read: " + std::string(std::strerror(errno)));
  std::vector<size_t> found;
  for (size_t at = 0; at + kEndSize <= tail; ++at)
    if (end[at] == 'P' && Le(&end[at], 4) == kEndSignature) found.push_back(at);
  if (found.empty()) {
    std::vector<unsigned char> head;
    if (ReadAt(fd_, 0, head, 4) && Le(head.data(), 4) == kLocalSignature)
      return Fail(why, "is damaged: its central directory is missing");
    return Fail(why, "is not a ZIP archive");
  }
  const size_t at = found.back();
  const uint64_t record = base + at;
  const uint64_t comment = Le(&end[at + 20], 2);
  if (record + kEndSize + comment > size_) return Fail(why, "is damaged: its end record's comment is cut short");
  // Zeros after it are padding (bsdtar pads what it writes to a pipe to whole blocks): every reader
  // ignores them, and they hold no record.
  if (record + kEndSize + comment < size_ &&
      std::any_of(end.begin() + static_cast<long>(at + kEndSize + comment), end.end(), [](unsigned char c) { return c != 0; }))
    return Fail(why, "is damaged: " + std::to_string(size_ - record - kEndSize - comment) +
                         " bytes follow its end record that it does not account for");
  if (Le(&end[at + 4], 2) != 0 || Le(&end[at + 6], 2) != 0) return Fail(why, "spans several disks");
  if (Le(&end[at + 8], 2) != Le(&end[at + 10], 2))
    return Fail(why, "is damaged: its end record gives two different numbers of entries");
  count_ = Le(&end[at + 10], 2);
  dirSize_ = Le(&end[at + 12], 4);
  dirOffset_ = Le(&end[at + 16], 4);
  dirEnd_ = record;
  // ZIP64: the locator just before the end record points at the larger record, which lies just
  // before it. Without one, 0xFFFF is a real count (Info-ZIP writes exactly 65,535 entries
  // without ZIP64 records). A value the small record gives in full must be the larger one's too.
  std::vector<unsigned char> loc, big;
  if (record >= kLocatorSize && ReadAt(fd_, record - kLocatorSize, loc, kLocatorSize) &&
      Le(&loc[0], 4) == kZip64LocatorSignature) {
    const uint64_t bigAt = Le64(&loc[8]);
    if (bigAt > record - kLocatorSize || !ReadAt(fd_, bigAt, big, 56) || Le(&big[0], 4) != kZip64EndSignature)
      return Fail(why, "is damaged: its ZIP64 end record is missing");
    if (Le64(&big[4]) + 12 != record - kLocatorSize - bigAt)
      return Fail(why, "is damaged: its ZIP64 end record does not end where its locator begins");
    if (Le(&big[16], 4) != 0 || Le(&big[20], 4) != 0 || Le(&loc[4], 4) != 0 || Le(&loc[16], 4) > 1)
      return Fail(why, "spans several disks");
    if (Le64(&big[24]) != Le64(&big[32]))
      return Fail(why, "is damaged: its end record gives two different numbers of entries");
    const uint64_t count = Le64(&big[32]), dirSize = Le64(&big[40]), dirOffset = Le64(&big[48]);
    if ((count_ != 0xFFFF && count_ != count) || (dirSize_ != 0xFFFFFFFF && dirSize_ != dirSize) ||
        (dirOffset_ != 0xFFFFFFFF && dirOffset_ != dirOffset))
      return Fail(why, "can be read in two ways: its end record and its ZIP64 end record disagree");
    count_ = count;
    dirSize_ = dirSize;
    dirOffset_ = dirOffset;
    dirEnd_ = bigAt;
  }
  if (dirOffset_ > dirEnd_ || dirSize_ > dirEnd_ - dirOffset_)
    return Fail(why, "is damaged: its central directory lies outside the file");
  if (dirOffset_ + dirSize_ != dirEnd_)
    return Fail(why, "is damaged: " + std::to_string(dirEnd_ - dirOffset_ - dirSize_) +
                         " bytes lie between its central directory and its end record");
  for (const size_t other : found)
    if (other != at)
      others_.push_back({base + other, Le(&end[other + 10], 2), Le(&end[other + 12], 4), Le(&end[other + 16], 4)});
  return true;
}

// Another end record that a reader taking the first one it finds (libzip does) would read instead:
// one naming a central directory of its own, wherever it lies, and (once the entries' data is
// known) one naming none outside their data. Inside an entry's data, one naming none is a small
// archive stored whole, and nobody reads it as this one.
bool Archive::CheckOtherEnds(bool dataKnown, std::string* why) {
  std::vector<unsigned char> head;
  for (const auto& other : others_) {
    if (other.dirOffset > other.place || other.dirSize > other.place - other.dirOffset) continue;
    if (!dataKnown && other.dirSize >= kCentralSize && ReadAt(fd_, other.dirOffset, head, 4) &&
        Le(head.data(), 4) == kCentralSignature)
      return Fail(why, "can be read in two ways: besides its last end record, it holds another at byte " +
                           std::to_string(other.place) + " that names a central directory of its own");
    if (dataKnown && other.count == 0 && other.dirSize == 0 &&
        std::none_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return other.place >= e.data && other.place - e.data < e.packed; }))
      return Fail(why, "can be read in two ways: besides its last end record, it holds another at byte " +
                           std::to_string(other.place) + " that names no entries");
  }
  return true;
}

bool Archive::ReadDirectory(std::string* why) {
  if (count_ > dirSize_ / kCentralSize) return Fail(why, "is damaged: its central directory is cut short");
  std::vector<unsigned char> dir;
  if (!ReadAt(fd_, dirOffset_, dir, dirSize_)) return Fail(why, "cannot be read: " + std::string(std::strerror(errno)));
  size_t p = 0;
  entries_.reserve(count_);
  for (uint64_t i = 0; i < count_; ++i) {
    if (p + kCentralSize > dir.size() || Le(&dir[p], 4) != kCentralSignature)
      return Fail(why, "is damaged: its central directory is cut short");
    Entry e;
    e.index = static_cast<size_t>(i);
    e.host = dir[p + 5];
    e.needs = Le(&dir[p + 6], 2);
    e.flags = Le(&dir[p + 8], 2);
    e.method = Le(&dir[p + 10], 2);
    e.crc = Le(&dir[p + 16], 4);
    e.packed = Le(&dir[p + 20], 4);
    e.size = Le(&dir[p + 24], 4);
    const size_t nameLength = Le(&dir[p + 28], 2);
    const size_t extraLength = Le(&dir[p + 30], 2);
    const uint32_t external = Le(&dir[p + 38], 4);
    e.offset = Le(&dir[p + 42], 4);
    const size_t extra = p + kCentralSize + nameLength, extraEnd = extra + extraLength;
    const size_t next = extraEnd + Le(&dir[p + 32], 2);
    if (next > dir.size()) return Fail(why, "is damaged: its central directory is cut short");
    e.raw.assign(reinterpret_cast<const char*>(&dir[p + kCentralSize]), nameLength);
    e.name = e.raw;
    // 7-Zip cannot read an entry that begins on another disk.
    if (Le(&dir[p + 34], 2) != 0) return Fail(why, "spans several disks (" + Label(e) + " begins on another)");
    for (size_t x = extra; x + 4 <= extraEnd;) {
      const size_t id = Le(&dir[x], 2), length = Le(&dir[x + 2], 2);
      // zipfile and bsdtar refuse a field that runs past the block; unzip reads on.
      if (x + 4 + length > extraEnd)
        return Fail(why, "is damaged: an extra field of " + Label(e) + " runs past the end of its central header");
      if (id == 1) {
        // ZIP64: each of the three values marked 0xFFFFFFFF, in this order.
        size_t f = x + 4;
        for (uint64_t* value : {&e.size, &e.packed, &e.offset}) {
          if (*value != 0xFFFFFFFF) continue;
          if (f + 8 > x + 4 + length) return Fail(why, "is damaged: an entry's ZIP64 sizes are missing");
          *value = Le64(&dir[f]);
          f += 8;
        }
      } else if (id == 0x7075 && length >= 5 && dir[x + 4] == 1 && (e.flags & 0x800) == 0 &&
                 Le(&dir[x + 5], 4) == Crc32(&dir[p + kCentralSize], nameLength)) {
        // Info-ZIP's Unicode path, which unzip uses while it belongs to the stored name (and the
        // UTF-8 flag is off). zipfile reads the stored name in code page 437 instead, so the
        // field must name what that reading names, or what the stored bytes name as they are.
        std::string unicode(reinterpret_cast<const char*>(&dir[x + 9]), length - 5);
        if (unicode == e.raw || unicode == Cp437ToUtf8(e.raw)) {
          e.name = std::move(unicode);
          e.fieldName = e.unicodeField = true;
        } else {
          e.otherName = std::move(unicode);
        }
      }
      x += 4 + length;
    }
    const uint32_t unixMode = UnixMode(e.host, external);
    const char last = e.name.empty() ? '\0' : e.name.back();
    // Only the name makes a folder, as with unzip and zipfile: an entry whose attributes say
    // "folder" without a trailing "/" is written as a file.
    e.folder = last == '/' || (e.host == 0 && last == '\\' && e.name.find('/') == std::string::npos);
    // A link entry becomes a plain file holding its target's name, as it always did: never a link,
    // and nothing to run.
    if (unixMode != 0) e.mode = (unixMode & S_IFMT) != S_IFLNK && (unixMode & 0111) != 0 ? 0755 : 0644;
    e.link = (unixMode & S_IFMT) == S_IFLNK;
    entries_.push_back(std::move(e));
    p = next;
  }
  if (p != dir.size()) return Fail(why, "is damaged: its central directory holds more entries than its end record counts");
  return true;
}

// Every byte before the central directory belongs to an entry it lists, so an archive whose
// directory lost entries (or all of them) is never taken for a smaller one; entries never overlap.
// Each local header says what the directory says (a reader that goes front to back reads the
// same), and so does each data descriptor.
bool Archive::CheckLayout(std::string* why) {
  std::vector<Entry*> order;
  for (auto& e : entries_) order.push_back(&e);
  std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
  uint64_t at = 0;
  const Entry* before = nullptr;  // the entry whose data ends at `at`
  std::vector<unsigned char> local;
  // The entry before ends exactly at `next`, with its data descriptor when it has one.
  const auto follows = [&](uint64_t next) {
    if (next < at) return false;
    const uint64_t gap = next - at;
    if (!before || (before->flags & 8) == 0) return gap == 0;
    if (gap != 12 && gap != 16 && gap != 20 && gap != 24) return false;
    std::vector<unsigned char> d;
    if (!ReadAt(fd_, at, d, gap)) return false;
    const bool signature = gap == 16 || gap == 24, wide = gap >= 20;
    const unsigned char* q = d.data() + (signature ? 4 : 0);
    if (signature && Le(d.data(), 4) != kDescriptorSignature) return false;
    return Le(q, 4) == before->crc && (wide ? Le64(q + 4) : Le(q + 4, 4)) == before->packed &&
           (wide ? Le64(q + 12) : Le(q + 8, 4)) == before->size;
  };
  for (Entry* e : order) {
    if (!follows(e->offset)) return Fail(why, "is damaged: it holds data its central directory does not list");
    if (e->offset > dirOffset_ || dirOffset_ - e->offset < kLocalSize || !ReadAt(fd_, e->offset, local, kLocalSize) ||
        Le(&local[0], 4) != kLocalSignature)
      return Fail(why, "is damaged: " + Label(*e) + " is missing where its central directory puts it");
    const size_t nameLength = Le(&local[26], 2), extraLength = Le(&local[28], 2);
    const unsigned flags = Le(&local[6], 2), method = Le(&local[8], 2);
    const uint32_t crc = Le(&local[14], 4);
    uint64_t packed = Le(&local[18], 4), size = Le(&local[22], 4);
    std::vector<unsigned char> names;
    if (e->offset + kLocalSize + nameLength + extraLength > dirOffset_ ||
        !ReadAt(fd_, e->offset + kLocalSize, names, nameLength + extraLength))
      return Fail(why, "is damaged: " + Label(*e) + " runs into its central directory");
    std::string mismatch;
    if (std::string(names.begin(), names.begin() + static_cast<long>(nameLength)) != e->raw)
      mismatch = "another name";
    else if (method != e->method)
      mismatch = "another method";
    else if (flags != e->flags)  // 7-Zip refuses any bit that differs
      mismatch = "other flags";
    // ZIP64 sizes of a local header: both, uncompressed first.
    for (size_t x = nameLength; x + 4 <= names.size();) {
      const size_t id = Le(&names[x], 2), length = Le(&names[x + 2], 2);
      if (x + 4 + length > names.size())
        return Fail(why, "is damaged: an extra field of " + Label(*e) + " runs past the end of its local header");
      if (id == 0x7075 && (flags & 0x800) == 0 && length >= 5 && names[x + 4] == 1 &&
          Le(&names[x + 5], 4) == Crc32(names.data(), nameLength))
        e->unicodeField = true;
      // bsdtar names the entry by the local header's field, whatever its version, its CRC or the
      // flag say.
      if (id == 0x7075 && !e->otherName && length >= 5 &&
          std::string(reinterpret_cast<const char*>(&names[x + 9]), length - 5) != e->name)
        return Fail(why, "cannot be installed: " + Label(*e) +
                             " has a Unicode path field in its local header that names another file, which bsdtar uses");
      if (id == 1 && length >= 16 && (size == 0xFFFFFFFF || packed == 0xFFFFFFFF)) {
        size = Le64(&names[x + 4]);
        packed = Le64(&names[x + 12]);
      }
      x += 4 + length;
    }
    // With a data descriptor the local header may leave a value 0; bsdtar refuses any other
    // value than the directory's.
    const bool later = (flags & 8) != 0;
    if (mismatch.empty() && crc != e->crc && !(later && crc == 0))
      mismatch = "another CRC";
    else if (mismatch.empty() && ((packed != e->packed && !(later && packed == 0)) || (size != e->size && !(later && size == 0))))
      mismatch = "other sizes";
    if (!mismatch.empty())
      return Fail(why, "can be read in two ways: the local header of " + Label(*e) + " gives " + mismatch +
                           " than its central directory");
    e->data = e->offset + kLocalSize + nameLength + extraLength;
    if (e->packed > dirOffset_ - e->data) return Fail(why, "is damaged: " + Label(*e) + " runs into its central directory");
    at = e->data + e->packed;
    before = e;
  }
  if (!follows(dirOffset_)) return Fail(why, "is damaged: it holds data its central directory does not list");
  return true;
}

// Refuses what cannot be unpacked, on what the directory says, before anything is written.
bool Archive::CheckEntries(std::string* why) {
  if (entries_.empty()) return Fail(why, "is empty: it holds nothing to install");
  PathTree<PathUse> tree;
  for (auto& e : entries_) {
    // Bit 6 is strong encryption, bit 13 an encrypted directory; bit 5 patch data, which zipfile
    // refuses.
    if (e.flags & 0x2041) return Fail(why, "is encrypted (" + Label(e) + "), and encrypted archives cannot be installed");
    if (e.flags & 0x20)
      return Fail(why, "cannot be installed: " + Label(e) + " holds patch data (flag bit 5), which zipfile cannot read");
    // unzip skips an entry that needs more than ZIP 4.6, or the VMS version it has not.
    if ((e.needs & 0xFF) > 46 || (e.needs >> 8) == 2)
      return Fail(why, "cannot be installed: " + Label(e) + " needs version " + std::to_string((e.needs & 0xFF) / 10) + "." +
                           std::to_string((e.needs & 0xFF) % 10) + (e.needs >> 8 == 2 ? " for VMS" : "") +
                           " of ZIP to be extracted, which unzip does not have");
    if (e.link && e.size > 4095)
      return Fail(why, "cannot be installed: " + Label(e) + " is a link of " + std::to_string(e.size) +
                           " bytes, longer than a link can be, which unzip leaves out");
    if (e.link && e.method == 8 && e.packed > 128)
      return Fail(why, "cannot be installed: " + Label(e) + " is a link whose text is deflated to more than 128 bytes, "
                           "which bsdtar cannot read");
    if (e.method != 0 && e.method != 8)
      return Fail(why, "uses compression method " + std::to_string(e.method) + " (" + MethodName(e.method) + ") for " +
                           Label(e) + ", which cannot be unpacked: only stored and deflated entries can");
    if (e.otherName)
      return Fail(why, "cannot be installed: " + Label(e) + " has a Unicode path field that names another file (\"" +
                           platform::PrintableText(*e.otherName) + "\"), which unzip uses and zipfile does not");
    if (!IsUtf8(e.name) || e.name.find('\0') != std::string::npos)
      return Fail(why, "cannot be installed: " + Label(e) + " has a name that is not UTF-8");
    // A name made on MS-DOS or OS/2 is in their code page: unzip turns it into Latin-1.
    if ((e.host == 0 || e.host == 6) && (e.flags & 0x800) == 0 && !e.fieldName &&
        std::any_of(e.name.begin(), e.name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      return Fail(why, "cannot be installed: " + Label(e) +
                           " has a name made on MS-DOS that is not ASCII, which unzip reads in another code page");
    std::string reason;
    const auto relative = EntryPath(e.name, e.host, &reason);
    if (!relative) return Fail(why, "cannot be installed: " + Label(e) + " " + reason);
    e.path = *relative;
    if (e.folder && e.size != 0)
      return Fail(why, "cannot be installed: " + Label(e) + " is a folder that holds " + std::to_string(e.size) +
                           " bytes of data");
    if (e.path.empty()) {
      if (!e.folder) return Fail(why, "cannot be installed: " + Label(e) + " names no file");
      continue;
    }
    // Every folder on the way, and the entry itself: a name is a file once, or a folder.
    const Entry* clash = nullptr;
    const size_t leaf = tree.Walk(e.path, [&](size_t node, size_t end) {
      if (end == e.path.size() && !e.folder) return true;
      if (!clash && tree[node].file) clash = tree[node].file;
      if (!tree[node].folder) tree[node].folder = &e;
      return true;
    });
    if (clash)
      return Fail(why, "cannot be installed: " + Label(e) + " puts a folder where " + Label(*clash) + " puts a file");
    if (e.folder) continue;
    if (const Entry* other = tree[leaf].file)
      return Fail(why, "cannot be installed: " + Label(e) + " names the same file as " + Label(*other));
    if (const Entry* other = tree[leaf].folder)
      return Fail(why, "cannot be installed: " + Label(e) + " puts a file where " + Label(*other) + " puts a folder");
    tree[leaf].file = &e;
  }
  // unzip finds "overlapped components" in an archive where it reads a Unicode path field and
  // another entry has a data descriptor.
  const auto unicode = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.unicodeField; });
  const auto later = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return (e.flags & 8) != 0; });
  if (unicode != entries_.end() && later != entries_.end())
    return Fail(why, "cannot be installed: " + Label(*unicode) + " has a Unicode path field and " + Label(*later) +
                         " a data descriptor, which unzip cannot read together");
  return true;
}

bool Archive::Open(const std::string& path, std::string* why) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return Fail(why, "cannot be opened: " + std::string(std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) return Fail(why, "is not a file");
  size_ = static_cast<uint64_t>(st.st_size);
  return FindEnd(why) && CheckOtherEnds(false, why) && ReadDirectory(why) && CheckLayout(why) &&
         CheckOtherEnds(true, why) && CheckEntries(why);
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

// Copies the entry into the new file `fd` (-1: only checks it) from where the checks found its
// data: stored bytes as they are, deflated ones inflated, refusing data past the declared size,
// short of it or with another CRC than the directory gives (empty entries too).
bool Archive::WriteEntry(const Entry& e, int fd, std::vector<unsigned char>& in, std::vector<unsigned char>& out,
                         std::string* why) {
  const std::string label = Label(e);
  uint64_t written = 0;
  uint32_t crc = Crc32(nullptr, 0);
  const auto emit = [&](const unsigned char* data, size_t n) {
    if (n > e.size - written)
      return Fail(why, "is damaged: " + label + " unpacks to more than the " + std::to_string(e.size) + " bytes it declares");
    // unzip makes the link, which ends at the first NUL.
    if (e.link && std::memchr(data, 0, n) != nullptr)
      return Fail(why, "cannot be installed: " + label + " is a link whose text holds a NUL, which unzip cuts short there");
    for (size_t done = 0; fd >= 0 && done < n;) {
      const ssize_t w = ::write(fd, data + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return WriteFailed(why, "writing " + platform::PrintableText(e.path) + ":", w == 0 ? ENOSPC : errno);
      done += static_cast<size_t>(w);
    }
    crc = Crc32(data, n, crc);
    written += n;
    return true;
  };
  const auto read = [&](uint64_t from, size_t n) {
    errno = 0;
    if (ReadAt(fd_, e.data + from, in, n)) return true;
    return Fail(why, "cannot be read: " + std::string(errno ? std::strerror(errno) : "it became shorter"));
  };
  if (e.method == 0) {
    for (uint64_t from = 0; from < e.packed;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(e.packed - from, in.capacity()));
      if (!read(from, n) || !emit(in.data(), n)) return false;
      from += n;
    }
  } else {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Fail(why, "cannot be unpacked: out of memory");
    int result = Z_OK;
    bool ok = true;
    for (uint64_t from = 0; ok && result != Z_STREAM_END;) {
      // With its input all read, inflate may still hold output for a buffer it filled before:
      // only its saying it can go no further ends the data early.
      if (z.avail_in == 0 && from < e.packed) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(e.packed - from, in.capacity()));
        if (!(ok = read(from, n))) break;
        from += n;
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
      }
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      result = inflate(&z, Z_NO_FLUSH);
      if (result == Z_BUF_ERROR && z.avail_in == 0 && from == e.packed) {
        ok = Fail(why, "is damaged: " + label + " ends before its deflated data does");
        break;
      }
      if (result != Z_OK && result != Z_STREAM_END) {
        ok = Fail(why, "is damaged: " + label + " does not hold valid deflated data");
        break;
      }
      ok = emit(out.data(), out.size() - z.avail_out);
      if (ok && result == Z_STREAM_END && (z.avail_in != 0 || from != e.packed))
        ok = Fail(why, "is damaged: " + label + " holds more than its deflated data");
    }
    inflateEnd(&z);
    if (!ok) return false;
  }
  if (written != e.size) return Fail(why, "is damaged: " + label + " is shorter than it declares");
  if (crc != e.crc)
    return Fail(why, "is damaged: " + label + " fails its CRC check (its data gives " + Hex32(crc) + ", it declares " +
                         Hex32(e.crc) + ")");
  return true;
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
  std::vector<unsigned char> in, out(256 * 1024);
  in.reserve(256 * 1024);
  const size_t total = entries_.size();
  for (size_t k = 0; k < total; ++k) {
    if (k % 5 == 0) ReportStatus(L"", static_cast<unsigned char>(k * 100.0 / total), false);
    const Entry& e = entries_[k];
    if (e.folder) {
      // Its data too is read as zipfile reads it: nothing, with the CRC of nothing.
      if ((e.packed != 0 || e.crc != 0) && !WriteEntry(e, -1, in, out, why)) return false;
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
    bool ok = WriteEntry(e, fd, in, out, why);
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
