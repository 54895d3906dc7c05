// Update archives against the common readers: an archive installs only when unzip and Python's
// zipfile read the same entries from it, with the same data, and 7-Zip and bsdtar read it without
// error; what installs is the tree unzip extracts. Hand-made archives, archives of every size
// around the reader's buffers, and seeded mutations of what zip and zipfile write.
#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "engine/archive.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The whole wait status is compared, so a nonzero exit code and death by a signal both count as
// failure.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The shell's own lookup finds the tool on the path without running it.
bool HasTool(const char* tool) { return Shell(std::string("command -v ") + tool + " >/dev/null 2>&1"); }

// Goes through the whole list before returning, so that one run names all the missing tools.
// Callers assert on the result: a machine without the peers fails the tests instead of passing
// them with nothing compared.
bool HasPeers() {
  bool all = true;
  for (const char* tool : {"zip", "unzip", "python3", "7z", "bsdtar"})
    if (!HasTool(tool)) {
      ADD_FAILURE() << tool << " is missing: scripts/install-deps.sh installs it";
      all = false;
    }
  return all;
}

// Single quotes keep spaces and "$" literal in the shell; the path itself must hold no single
// quote, which would end the quoting early.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Reads a little-endian number of up to four bytes, starting from the highest: the bytes 16 00
// (hex) give 0 and then 0x16, which is 22. at() throws when the offset lies past the end, so a bad
// offset does not read foreign memory.
uint32_t Le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s.at(at + static_cast<size_t>(i)));
  return v;
}

// Appends the low byte first and drops whatever does not fit the width: 0x12345 put into two bytes
// becomes 45 23. Lengths and counts above 65,535 are therefore cut in the two-byte fields.
void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Overwrites in place and leaves out bytes that would fall past the end, so the string keeps its
// length even when a mutated offset points near its end.
void Set(std::string& s, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes && at + static_cast<size_t>(i) < s.size(); ++i)
    s[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// This is the CRC-32 that ZIP headers hold, begun from zlib's start value 0; empty data gives 0.
uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string RawDeflate(const std::string& data) {
  z_stream z{};
  // Negative window bits ask zlib for a bare deflate stream without its own header and checksum,
  // which is the form ZIP's method 8 stores.
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst case, so the single Z_FINISH call below has room to complete
  // without a loop; the surplus is cut off by total_out.
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One entry of an archive as its two headers give it; every field may be set apart.
struct Entry {
  // The names may differ between the two headers, as may the fields below that begin with "l",
  // which are those of the local header. Build writes them as they stand and checks nothing.
  std::string name, lname;  // central, local
  std::string packed;       // the bytes after the local header
  std::string descriptor;   // the bytes after them
  // The high byte of made is the system and the low byte the version times ten: 0x314 is Unix with
  // 2.0, while a plain 20 is MS-DOS with 2.0.
  unsigned made = 0x314, needs = 20, lneeds = 20, flags = 0, lflags = 0, method = 0, lmethod = 0;
  uint32_t crc = 0, lcrc = 0;
  // Kept apart from the real length of packed, so that an entry can claim a size that its data
  // does not have.
  uint32_t size = 0, packedSize = 0, lsize = 0, lpackedSize = 0;
  // The Unix mode sits in the upper 16 bits and the MS-DOS attributes in the lower ones.
  uint32_t external = 0;
  unsigned disk = 0;
  std::string extra, lextra, comment;
};

// A file entry made on Unix (0644), both headers alike.
Entry FileEntry(const std::string& name, const std::string& data, bool deflated = false) {
  // Callers begin with this consistent entry and then set single fields apart, so that a refusal
  // can be traced to the field they changed. A name ending in "/" with empty data makes a folder.
  Entry e;
  e.name = e.lname = name;
  // Method 8 is deflate and 0 is stored; the CRC and size below describe the unpacked data in both
  // cases.
  e.method = e.lmethod = deflated ? 8 : 0;
  e.packed = deflated ? RawDeflate(data) : data;
  e.crc = e.lcrc = Crc(data);
  e.size = e.lsize = static_cast<uint32_t>(data.size());
  e.packedSize = e.lpackedSize = static_cast<uint32_t>(e.packed.size());
  // S_IFREG is 0x8000 and 0644 is 0x1A4, so the field becomes 0x81A40000.
  e.external = (S_IFREG | 0644u) << 16;
  return e;
}

// The order of the entries is the order of both the data and the central directory in the built
// archive.
struct Zip {
  std::vector<Entry> entries;
  std::string comment;
};

// The archive's bytes, offsets as they fall.
std::string Build(const Zip& zip) {
  // One pass fills two buffers: the local headers with their data go to out, the central headers
  // to dir, which is appended after the last entry.
  std::string out, dir;
  for (const auto& e : zip.entries) {
    // The local header starts where the output now ends; this must be taken before anything of the
    // entry is written, as the central header points back to it.
    const size_t offset = out.size();
    // The name and extra lengths come from the real strings, while CRC, sizes, method and flags
    // come from the fields. The last four bytes on this line are the time and date, the same in
    // both headers.
    Put(out, 0x04034b50, 4); Put(out, e.lneeds, 2); Put(out, e.lflags, 2); Put(out, e.lmethod, 2); Put(out, 0x5a21, 4);
    Put(out, e.lcrc, 4); Put(out, e.lpackedSize, 4); Put(out, e.lsize, 4); Put(out, e.lname.size(), 2);
    Put(out, e.lextra.size(), 2);
    // The data goes out as it is, whatever lpackedSize says, and a descriptor follows directly
    // after it.
    out += e.lname + e.lextra + e.packed + e.descriptor;
    Put(dir, 0x02014b50, 4); Put(dir, e.made, 2); Put(dir, e.needs, 2); Put(dir, e.flags, 2); Put(dir, e.method, 2);
    Put(dir, 0x5a21, 4); Put(dir, e.crc, 4); Put(dir, e.packedSize, 4); Put(dir, e.size, 4); Put(dir, e.name.size(), 2);
    Put(dir, e.extra.size(), 2); Put(dir, e.comment.size(), 2); Put(dir, e.disk, 2); Put(dir, 0, 2); Put(dir, e.external, 4);
    Put(dir, offset, 4);
    dir += e.name + e.extra + e.comment;
  }
  // The directory begins right after the last entry, at 0 when there are none; the end record
  // below gives this offset and the directory's length.
  const size_t at = out.size();
  out += dir;
  // The end record has 22 fixed bytes: signature 4, two disk numbers 4, two counts 4, directory
  // size 4, directory offset 4, comment length 2.
  Put(out, 0x06054b50, 4); Put(out, 0, 4); Put(out, zip.entries.size(), 2); Put(out, zip.entries.size(), 2);
  Put(out, dir.size(), 4); Put(out, at, 4); Put(out, zip.comment.size(), 2);
  return out + zip.comment;
}

// What zip and zipfile write, read back into entries (no ZIP64 records).
std::optional<Zip> Parse(const std::string& bytes) {
  // 22 bytes is the length of an end record without a comment, the smallest an archive can be.
  if (bytes.size() < 22) return std::nullopt;
  // Searching from the back finds the end record before anything alike in the data. The length 4
  // is given for the signature because the search is for raw bytes. An archive comment that held
  // the signature would be found instead.
  const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return std::nullopt;
  Zip zip;
  // Offset 10 holds the total number of entries and offset 16 the start of the central directory.
  const size_t count = Le(bytes, end + 10, 2), dirAt = Le(bytes, end + 16, 4);
  zip.comment = bytes.substr(end + 22);
  std::vector<size_t> offsets;
  size_t p = dirAt;
  // The central headers are read first, since the end of an entry's local part is known only from
  // where the next one begins.
  for (size_t i = 0; i < count; ++i) {
    Entry e;
    e.made = Le(bytes, p + 4, 2); e.needs = Le(bytes, p + 6, 2); e.flags = Le(bytes, p + 8, 2); e.method = Le(bytes, p + 10, 2);
    e.crc = Le(bytes, p + 16, 4); e.packedSize = Le(bytes, p + 20, 4); e.size = Le(bytes, p + 24, 4);
    // A central header has 46 fixed bytes, then name, extra field and comment, whose three lengths
    // lead to the next header. With lengths 10, 24 and 0 the next one begins 80 bytes on.
    const size_t n = Le(bytes, p + 28, 2), x = Le(bytes, p + 30, 2), c = Le(bytes, p + 32, 2);
    e.disk = Le(bytes, p + 34, 2); e.external = Le(bytes, p + 38, 4);
    offsets.push_back(Le(bytes, p + 42, 4));
    e.name = bytes.substr(p + 46, n);
    e.extra = bytes.substr(p + 46 + n, x);
    e.comment = bytes.substr(p + 46 + n + x, c);
    p += 46 + n + x + c;
    zip.entries.push_back(e);
  }
  for (size_t i = 0; i < count; ++i) {
    Entry& e = zip.entries[i];
    const size_t o = offsets[i];
    e.lneeds = Le(bytes, o + 4, 2); e.lflags = Le(bytes, o + 6, 2); e.lmethod = Le(bytes, o + 8, 2);
    e.lcrc = Le(bytes, o + 14, 4); e.lpackedSize = Le(bytes, o + 18, 4); e.lsize = Le(bytes, o + 22, 4);
    // The local lengths are read again, because a local extra field may be longer or shorter than
    // the central one, and the data starts after the local one.
    const size_t n = Le(bytes, o + 26, 2), x = Le(bytes, o + 28, 2);
    e.lname = bytes.substr(o + 30, n);
    e.lextra = bytes.substr(o + 30 + n, x);
    const size_t data = o + 30 + n + x;
    // The central size is used, as a local header written to a pipe may hold zeros there.
    e.packed = bytes.substr(data, e.packedSize);
    const size_t next = i + 1 < count ? offsets[i + 1] : dirAt;
    // Whatever lies between the packed data and the next header is kept as the descriptor. With
    // data at 100, a packed size of 40 and the next header at 156, that is 16 bytes. This needs
    // entries listed in the order in which they lie in the archive.
    e.descriptor = bytes.substr(data + e.packedSize, next - data - e.packedSize);
  }
  return zip;
}

// Info-ZIP's Unicode path field.
std::string UnicodePath(const std::string& stored, const std::string& utf8, unsigned version = 1) {
  std::string field;
  // The field's length covers the version byte, the four-byte CRC and the name, so "ledger" gives
  // 5 + 6 = 11. The CRC is that of the stored name and ties the field to it: a reader ignores the
  // field when the two do not match.
  Put(field, 0x7075, 2); Put(field, 5 + utf8.size(), 2); Put(field, version, 1); Put(field, Crc(stored), 4);
  return field + utf8;
}

// A data descriptor with its signature.
std::string Descriptor(const Entry& e) {
  std::string d;
  // The values are the central ones, so a caller may zero the local fields before or after this
  // call, but has to set the central ones first. The result is 16 bytes long.
  Put(d, 0x08074b50, 4); Put(d, e.crc, 4); Put(d, e.packedSize, 4); Put(d, e.size, 4);
  return d;
}

// What each peer made of an archive.
struct Verdict {
  // Exit codes; -1 means that none was found, which Forbidden treats as a failure.
  int unzipTest = -1, unzipExtract = -1, sevenZip = -1, bsdtar = -1;
  bool zipfile = false;
  std::string zipfileError;
  // zipfile's entries: the stored name (code page 437 undone), its name in UTF-8, folder, data.
  struct Item {
    // Both names are kept, since unzip may write a file under either when the UTF-8 flag is
    // missing.
    std::string raw, utf8;
    bool folder;
    uint64_t size;
    uint32_t crc;
  };
  std::vector<Item> items;
  std::map<std::string, std::string> unzipTree;  // path -> bytes, link text or "<folder>"
  std::string log;  // the peers' own words
};

std::string FromHex(const std::string& hex) {
  std::string out;
  // Names cross from Python as hex, so that spaces, line breaks and bytes that are no valid text
  // cannot break the line format.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Files as their bytes, links as their text, folders as "<folder>".
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  // An archive from which nothing was extracted gives an empty tree, not an error.
  if (!fs::is_directory(root)) return tree;
  std::error_code ec;
  // The error code form ends the walk at a folder that cannot be read, where the throwing form
  // would abort the whole test.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().lexically_relative(root).string();
    // A link is never followed: its text may be no name at all.
    const auto type = it->symlink_status(ec).type();
    // zipfile lists a link as an entry whose data is the link's text, so storing the text here
    // lets Forbidden compare the two like any file.
    if (type == fs::file_type::symlink)
      tree[name] = fs::read_symlink(it->path(), ec).string();
    else if (type == fs::file_type::directory)
      tree[name] = "<folder>";
    else
      tree[name] = testsupport::ReadFile(it->path());
  }
  return tree;
}

// Writes one result file per archive: a status line, then a line per entry. An exception ends that
// archive with an error status and the loop goes on to the next. Reading each entry makes zipfile
// check its CRC. Names without flag 0x800 were decoded from code page 437, so encoding them back
// gives the stored bytes; "-" stands for an empty name, which would otherwise shift the fields.
constexpr const char* kZipfileReader = R"(
import sys, zipfile, warnings, zlib
warnings.simplefilter('ignore')
for path in sys.argv[1:]:
    out = []
    try:
        with zipfile.ZipFile(path) as z:
            for i in z.infolist():
                raw = i.filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437')
                data = z.read(i)
                out.append('%s %s %d %d %d' % (raw.hex() or '-', i.filename.encode('utf-8', 'surrogateescape').hex() or '-',
                                               i.is_dir(), len(data), zlib.crc32(data)))
        status = 'ok'
    except Exception as e:
        status = 'error ' + type(e).__name__ + ': ' + str(e).replace('\n', ' ')
    with open(path + '.py', 'w') as f:
        f.write(status + '\n' + ''.join(line + '\n' for line in out))
)";

// Runs the four peers on every archive (unzip extracting into <archive>.unzip), four at a time.
std::vector<Verdict> AskPeers(const fs::path& folder, const std::vector<fs::path>& archives) {
  const fs::path script = folder / "peers.sh", reader = folder / "zipfile_reader.py", list = folder / "archives.txt";
  {
    std::string names;
    // One path a line for xargs, which splits at blanks and interprets quotes; the paths must hold
    // neither.
    for (const auto& a : archives) names += a.string() + "\n";
    FILE* f = std::fopen(list.c_str(), "w");
    std::fputs(names.c_str(), f);
    std::fclose(f);
    f = std::fopen(reader.c_str(), "w");
    std::fputs(kZipfileReader, f);
    std::fclose(f);
    f = std::fopen(script.c_str(), "w");
    // Each peer's exit code goes to a file of its own beside the archive. The script ends with an
    // echo, so a peer's failure does not become the script's, which would make xargs fail and keep
    // the Python step after "&&" from running. 7z reads from /dev/null, so it cannot wait for an
    // answer.
    std::fputs(R"(a=$1
unzip -tq "$a" >"$a.ut" 2>&1; echo $? >"$a.utrc"
mkdir -p "$a.unzip"; unzip -qq -o "$a" -d "$a.unzip" >"$a.ux" 2>&1; echo $? >"$a.uxrc"
7z t "$a" >"$a.7z" 2>&1 </dev/null; echo $? >"$a.7zrc"
bsdtar -xOf "$a" >/dev/null 2>"$a.bt"; echo $? >"$a.btrc"
)",
               f);
    std::fclose(f);
  }
  // The shell script takes one archive at a time in four processes. Python gets up to 200 archives
  // per start, which saves starting the interpreter for each.
  const std::string command = "xargs -P4 -n1 bash " + Quote(script) + " <" + Quote(list) + " && xargs -n200 python3 " +
                              Quote(reader) + " <" + Quote(list);
  EXPECT_TRUE(Shell(command)) << command;
  std::vector<Verdict> verdicts;
  for (const auto& a : archives) {
    Verdict v;
    const auto code = [&](const char* ext) {
      const std::string text = testsupport::ReadFile(a.string() + ext);
      // Without this test an empty text would reach atoi and come out as 0, the code for success.
      return text.empty() ? -1 : std::atoi(text.c_str());
    };
    v.unzipTest = code(".utrc");
    v.unzipExtract = code(".uxrc");
    v.sevenZip = code(".7zrc");
    v.bsdtar = code(".btrc");
    std::istringstream py(testsupport::ReadFile(a.string() + ".py"));
    std::string status;
    std::getline(py, status);
    v.zipfile = status == "ok";
    v.zipfileError = status;
    // After an error the list holds the entries that were read before it, so v.zipfile has to be
    // checked before the items mean anything.
    for (std::string line; std::getline(py, line);) {
      std::istringstream fields(line);
      std::string raw, utf8;
      int folder = 0;
      uint64_t size = 0;
      uint32_t crc = 0;
      fields >> raw >> utf8 >> folder >> size >> crc;
      // Turns "-" back into an empty name before the hex is decoded.
      v.items.push_back({raw == "-" ? "" : FromHex(raw), utf8 == "-" ? "" : FromHex(utf8), folder != 0, size, crc});
    }
    v.unzipTree = Tree(a.string() + ".unzip");
    v.log = "unzip -t " + std::to_string(v.unzipTest) + ", unzip " + std::to_string(v.unzipExtract) + ", 7z " +
            std::to_string(v.sevenZip) + ", bsdtar " + std::to_string(v.bsdtar) + ", zipfile " + status + "\n" +
            testsupport::ReadFile(a.string() + ".ut") + testsupport::ReadFile(a.string() + ".bt");
    verdicts.push_back(std::move(v));
  }
  return verdicts;
}

// Where unzip puts a name that zipfile lists: "." and empty parts drop out; nothing for "..".
std::optional<std::string> Landing(const std::string& name) {
  std::string path;
  size_t start = 0;
  // The condition is "<=" so that a last part of no characters is still visited; the step past it
  // ends the loop. "./d//f.txt" splits into ".", "d", "" and "f.txt" and lands at "d/f.txt", while
  // "." lands at an empty path.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    // A ".." anywhere gives no landing place at all, so such an entry cannot match a file and the
    // archive counts as forbidden.
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") path += (path.empty() ? "" : "/") + part;
    start = end + 1;
  }
  return path;
}

// Whether the rule lets the archive install: unzip and zipfile read the same files with the same
// data (names as unzip makes them of names without the UTF-8 flag, and of "\"), and no peer fails.
// The reason when not.
std::string Forbidden(const Verdict& v) {
  // Exit code 1 is unzip's warning: the archive was still processed. From the other peers nothing
  // but 0 is accepted.
  if (v.unzipTest < 0 || v.unzipTest > 1) return "unzip -t fails";
  if (v.unzipExtract < 0 || v.unzipExtract > 1) return "unzip fails";
  if (v.sevenZip != 0) return "7z fails";
  if (v.bsdtar != 0) return "bsdtar fails";
  if (!v.zipfile) return "zipfile fails";
  // Folders are left out on both sides, because unzip also creates parents that have no entry of
  // their own.
  std::map<std::string, std::string> files;
  for (const auto& [path, content] : v.unzipTree)
    if (content != "<folder>") files[path] = content;
  size_t listed = 0;
  for (const auto& item : v.items) {
    if (item.folder) continue;
    ++listed;
    bool found = false;
    // Up to four spellings are tried: the stored bytes and the UTF-8 name, each first as it is and
    // then with backslashes turned into slashes. name is a copy, so the item keeps its own.
    for (std::string name : {item.raw, item.utf8}) {
      for (int backslash = 0; backslash < 2 && !found; ++backslash) {
        if (backslash) std::replace(name.begin(), name.end(), '\\', '/');
        const auto path = Landing(name);
        // Only the size and CRC of zipfile's data were reported, so those are compared with the
        // bytes unzip wrote.
        found = path && files.count(*path) && files[*path].size() == item.size && Crc(files[*path]) == item.crc;
      }
    }
    if (!found) return "zipfile reads \"" + item.utf8 + "\" (" + std::to_string(item.size) + " bytes), unzip does not";
  }
  // The loop above proves that each listed file was written; the counts catch the reverse. They
  // also catch duplicates: two entries "a" with the same data both match, but give 2 listed
  // against 1 file.
  if (listed != files.size())
    return "zipfile reads " + std::to_string(listed) + " files, unzip writes " + std::to_string(files.size());
  return "";
}

// Our unpack of the archive into a staging folder, as an install makes it: the tree, or nullopt
// with the line.
std::optional<std::map<std::string, std::string>> Unpack(const fs::path& archive, std::string* why) {
  // The staging folder lies beside the archive under a name of its own, so it does not mix with
  // the folder unzip wrote for the same archive.
  const fs::path staging = archive.string() + ".ours";
  fs::create_directories(staging);
  // The unpacker works through an open folder, as the callers in an install do; the path is passed
  // along with it.
  const int fd = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<UnpackedEntry> unpacked;
  const bool ok = UnpackArchiveAt(archive.string(), fd, staging.string(), &unpacked, why);
  ::close(fd);
  // A failed unpack is not compared, so what it may have left in the folder plays no part.
  if (!ok) return std::nullopt;
  return Tree(staging);
}

// One archive judged: empty when what we did the rule allows.
std::string Judge(const fs::path& archive, const Verdict& v, bool* installed = nullptr, std::string* line = nullptr) {
  std::string why;
  const auto ours = Unpack(archive, &why);
  if (installed) *installed = ours.has_value();
  if (line) *line = why;
  // A refusal is accepted here whatever the peers say, provided its line begins with the archive's
  // path. Tests that expect an archive to install have to check *installed themselves.
  if (!ours) return why.rfind(archive.string() + " ", 0) == 0 ? "" : "the line does not begin with the archive: " + why;
  const std::string forbidden = Forbidden(v);
  if (!forbidden.empty()) return "installed, though " + forbidden + "\n" + v.log;
  // The whole trees are compared, folders included, which is stricter than the file-only match in
  // Forbidden. The two loops below name the paths that are missing or different on either side.
  if (*ours != v.unzipTree) {
    std::string diff = "installed otherwise than unzip extracts:";
    for (const auto& [path, content] : *ours)
      if (!v.unzipTree.count(path) || v.unzipTree.at(path) != content) diff += "\n  ours:  " + path + " (" + std::to_string(content.size()) + " bytes)";
    for (const auto& [path, content] : v.unzipTree)
      if (!ours->count(path) || ours->at(path) != content) diff += "\n  unzip: " + path + " (" + std::to_string(content.size()) + " bytes)";
    return diff;
  }
  return "";
}

// Faults each archive of the table once showed: the rule's verdict, ours, and our line.
TEST(ArchivePeers, HandMadeArchivesInstallOnlyWhereThePeersAgree) {
  ASSERT_TRUE(HasPeers());
  testsupport::TempDir dir;
  // This entry comes first in most cases, so the one under test is entry 2, as the expected lines
  // say.
  const Entry readme = FileEntry("readme.txt", "read me\n");
  const std::string script = "#!/bin/sh\necho evil\n";
  const auto with = [&](Entry e) { return Build(Zip{{readme, e}, ""}); };
  // Makes a sound entry, applies one change and builds the archive around it, so that a table row
  // shows just what is unusual about its case.
  const auto changed = [&](const std::function<void(Entry&)>& change, const std::string& name = "ledger",
                           const std::string& data = "ledger program\n") {
    Entry e = FileEntry(name, data);
    change(e);
    return with(e);
  };
  // The smallest archive there is: the end record's signature and 18 zero bytes, 22 in all, naming
  // no entries.
  std::string emptyZip;
  Put(emptyZip, 0x06054b50, 4);
  emptyZip += std::string(18, '\0');
  // The empty archive is placed in a central comment, where it lies between the data and the real
  // end record.
  Entry commented = readme;
  commented.comment = emptyZip;
  const std::string noted = Build(Zip{{commented, FileEntry("ledger", "program")}, ""});
  struct Case {
    const char* what;
    std::string archive;
    std::string reason;  // after the archive's name; empty: installed as unzip extracts it
  };
  const std::vector<Case> cases = {
      // A final "." part: unzip writes "ledger/_", zipfile reads "ledger/.".
      {"a final \".\" part", with(FileEntry("ledger/.", script)),
       " cannot be installed: entry 2 \"ledger/.\" ends in a \".\" part, which the common tools read in different ways"},
      {"\"./\" at the end of a folder", with(FileEntry("d/./", "")), ""},
      // Folder attributes without a trailing "/": a file to unzip and zipfile.
      {"a Unix folder mode on a file with data", changed([](Entry& e) { e.external = (S_IFDIR | 0755u) << 16; }), ""},
      {"a Unix folder mode on an empty file", changed([](Entry& e) { e.external = (S_IFDIR | 0755u) << 16; }, "ledger", ""), ""},
      {"an MS-DOS folder attribute on a file", changed([](Entry& e) { e.made = 20; e.external = 0x10; }), ""},
      {"7-Zip's folder mode and attribute on a file",
       changed([](Entry& e) { e.made = 20; e.external = ((S_IFDIR | 0755u) << 16) | 0x8010; }), ""},
      {"a folder mode on a script in a folder", [&] {
         // The script keeps its data and name; the mode alone claims a folder, inside a folder
         // that has a proper entry.
         Entry tool = FileEntry("bin/tool.sh", script);
         tool.external = (S_IFDIR | 0755u) << 16;
         return Build(Zip{{readme, FileEntry("bin/", ""), tool}, ""});
       }(),
       ""},
      {"a folder that holds data", with(FileEntry("ledger/", "data")),
       " cannot be installed: entry 2 \"ledger/\" is a folder that holds 4 bytes of data"},
      // The Unicode path field.
      {"a Unicode path beside the UTF-8 flag",
       changed([](Entry& e) { e.flags = e.lflags = 0x800; e.extra = UnicodePath(e.name, "ledger"); }, "readme2.txt"), ""},
      {"a Unicode path in both headers beside the UTF-8 flag",
       changed([](Entry& e) { e.flags = e.lflags = 0x800; e.extra = e.lextra = UnicodePath(e.name, "ledger"); }, "readme2.txt"),
       " cannot be installed: entry 2 \"readme2.txt\" has a Unicode path field in its local header that names another file, "
       "which bsdtar uses"},
      {"a Unicode path of another name",
       changed([](Entry& e) { e.extra = e.lextra = UnicodePath(e.name, "ledger"); }, "readme2.txt"),
       " cannot be installed: entry 2 \"readme2.txt\" has a Unicode path field that names another file (\"ledger\"), which "
       "unzip uses and zipfile does not"},
      {"a Unicode path that is not UTF-8",
       changed([](Entry& e) { e.extra = e.lextra = UnicodePath(e.name, "led\xFFger"); }, "readme2.txt"),
       " cannot be installed: entry 2 \"readme2.txt\" has a Unicode path field that names another file (\"led\\xFFger\"), "
       "which unzip uses and zipfile does not"},
      {"a Unicode path holding a NUL",
       changed([](Entry& e) { e.extra = e.lextra = UnicodePath(e.name, std::string("led\0ger", 7)); }, "readme2.txt"),
       " cannot be installed: entry 2 \"readme2.txt\" has a Unicode path field that names another file (\"led\\x00ger\"), "
       "which unzip uses and zipfile does not"},
      {"a Unicode path of a folder without its \"/\"",
       changed([](Entry& e) { e.extra = e.lextra = UnicodePath(e.name, "d"); }, "d/", ""),
       " cannot be installed: entry 2 \"d/\" has a Unicode path field that names another file (\"d\"), which unzip uses "
       "and zipfile does not"},
      {"a Unicode path of the code page 437 name",
       changed([](Entry& e) { e.extra = e.lextra = UnicodePath(e.name, "caf\xC3\xA9.txt"); }, "caf\x82.txt"), ""},
      {"a Unicode path of version 2", changed([](Entry& e) { e.extra = UnicodePath(e.name, "ledger", 2); }, "readme2.txt"), ""},
      {"an MS-DOS name that is not ASCII", changed([](Entry& e) { e.made = 20; }, "caf\xC3\xA9.txt"),
       " cannot be installed: entry 2 \"caf\xC3\xA9.txt\" has a name made on MS-DOS that is not ASCII, which unzip reads in "
       "another code page"},
      {"a Unix name in UTF-8 without the flag", with(FileEntry("caf\xC3\xA9.txt", "x")), ""},
      // Another reader fails.
      {"a local Unicode path beside a data descriptor",
       changed([](Entry& e) {
         e.flags = e.lflags = 8;
         // The central values stay as they are, which is what Descriptor reads on the next line;
         // the zeros belong to the local header.
         e.lcrc = e.lsize = e.lpackedSize = 0;
         e.descriptor = Descriptor(e);
         e.extra = e.lextra = UnicodePath(e.name, e.name);
       }),
       " cannot be installed: entry 2 \"ledger\" has a Unicode path field and entry 2 \"ledger\" a data descriptor, which "
       "unzip cannot read together"},
      {"a Unicode path and another entry's data descriptor", [&] {
         // Byte 0x82 is "é" in code page 437, so the Unicode path names the same file as zipfile
         // reads. The descriptor that clashes with it belongs to a different entry, which shows
         // that the rule spans the whole archive.
         Entry named = FileEntry("caf\x82.txt", "x");
         named.extra = named.lextra = UnicodePath(named.name, "caf\xC3\xA9.txt");
         Entry streamed = FileEntry("ledger", "program");
         streamed.flags = streamed.lflags = 8;
         streamed.lcrc = streamed.lsize = streamed.lpackedSize = 0;
         streamed.descriptor = Descriptor(streamed);
         return Build(Zip{{named, readme, streamed}, ""});
       }(),
       " cannot be installed: entry 1 \"caf\xC3\xA9.txt\" has a Unicode path field and entry 3 \"ledger\" a data descriptor, "
       "which unzip cannot read together"},
      {"a local Unicode path of another name beside the UTF-8 flag",
       changed([](Entry& e) {
         e.flags = e.lflags = 0x800;
         // The field is set in the local header alone, so a check of the central directory would
         // miss it.
         e.lextra = UnicodePath(e.name, "\x82x");
       }),
       " cannot be installed: entry 2 \"ledger\" has a Unicode path field in its local header that names another file, "
       "which bsdtar uses"},
      {"a local Unicode path of version 2 that is not UTF-8",
       changed([](Entry& e) { e.lextra = UnicodePath(e.name, "\x82x", 2); }),
       " cannot be installed: entry 2 \"ledger\" has a Unicode path field in its local header that names another file, "
       "which bsdtar uses"},
      {"a link of 4,095 bytes", [&] {
         // This length and the 4,096 of the next case stand on the two sides of the limit: the
         // first installs, the second is refused.
         Entry e = FileEntry("link", std::string(4095, 'a'));
         e.external = (S_IFLNK | 0777u) << 16;
         return with(e);
       }(),
       ""},
      {"a link of 4,096 bytes", [&] {
         Entry e = FileEntry("link", std::string(4096, 'a'));
         e.external = (S_IFLNK | 0777u) << 16;
         return with(e);
       }(),
       " cannot be installed: entry 2 \"link\" is a link of 4096 bytes, longer than a link can be, which unzip leaves out"},
      {"a link holding a NUL", [&] {
         Entry e = FileEntry("link", std::string("a\0b", 3));
         e.external = (S_IFLNK | 0777u) << 16;
         return with(e);
       }(),
       " cannot be installed: entry 2 \"link\" is a link whose text holds a NUL, which unzip cuts short there"},
      {"a link deflated to 128 bytes", [&] {
         std::string text(123, 'x');  // random bytes, stored in a deflate block of their own
         std::mt19937 random(128);
         for (char& c : text) c = static_cast<char>('a' + random() % 26);
         Entry e = FileEntry("link", text, true);
         e.external = (S_IFLNK | 0777u) << 16;
         // Should zlib's result exceed 128 bytes, an empty archive is returned and the case fails,
         // rather than quietly testing the wrong side of the limit.
         return e.packed.size() <= 128 ? with(e) : std::string();
       }(),
       ""},
      {"a link deflated to more than 128 bytes", [&] {
         std::string text;
         for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
         Entry e = FileEntry("link", text, true);
         e.external = (S_IFLNK | 0777u) << 16;
         return with(e);
       }(),
       " cannot be installed: entry 2 \"link\" is a link whose text is deflated to more than 128 bytes, which bsdtar "
       "cannot read"},
      {"flag bit 1 in the local header only", changed([](Entry& e) { e.lflags = 2; }),
       " can be read in two ways: the local header of entry 2 \"ledger\" gives other flags than its central directory"},
      {"flag bit 1 in both headers", changed([](Entry& e) { e.flags = e.lflags = 2; }), ""},
      {"flag bit 13", changed([](Entry& e) { e.flags = e.lflags = 0x2000; }),
       " is encrypted (entry 2 \"ledger\"), and encrypted archives cannot be installed"},
      {"flag bit 5", changed([](Entry& e) { e.flags = e.lflags = 0x20; }),
       " cannot be installed: entry 2 \"ledger\" holds patch data (flag bit 5), which zipfile cannot read"},
      {"flag bit 6", changed([](Entry& e) { e.flags = e.lflags = 0x40; }),
       " is encrypted (entry 2 \"ledger\"), and encrypted archives cannot be installed"},
      {"a descriptor and another local CRC",
       changed([](Entry& e) {
         e.flags = e.lflags = 8;
         e.lcrc = 5;
         e.lsize = e.lpackedSize = 0;
         e.descriptor = Descriptor(e);
       }),
       " can be read in two ways: the local header of entry 2 \"ledger\" gives another CRC than its central directory"},
      {"a descriptor and another local size",
       changed([](Entry& e) {
         e.flags = e.lflags = 8;
         e.lcrc = 0;
         e.lpackedSize = 0;
         // One nonzero size is enough: with a descriptor, zeros in the local header are accepted,
         // as a later case shows, but 7 disagrees with the central size.
         e.lsize = 7;
         e.descriptor = Descriptor(e);
       }),
       " can be read in two ways: the local header of entry 2 \"ledger\" gives other sizes than its central directory"},
      {"a descriptor and a local size of 0xFFFFFFFE",
       changed([](Entry& e) {
         e.flags = e.lflags = 8;
         e.lcrc = e.lsize = 0;
         e.lpackedSize = 0xFFFFFFFE;
         e.descriptor = Descriptor(e);
       }),
       " can be read in two ways: the local header of entry 2 \"ledger\" gives other sizes than its central directory"},
      {"a descriptor and zeros in the local header",
       changed([](Entry& e) {
         e.flags = e.lflags = 8;
         e.lcrc = e.lsize = e.lpackedSize = 0;
         e.descriptor = Descriptor(e);
       }),
       ""},
      {"a central extra field past its block", changed([](Entry& e) { e.extra = std::string("UT\x09\0\1\0\0\0\0", 9); }),
       " is damaged: an extra field of entry 2 \"ledger\" runs past the end of its central header"},
      {"a local extra field past its block", changed([](Entry& e) { e.lextra = std::string("UT\x09\0\1\0\0\0\0", 9); }),
       " is damaged: an extra field of entry 2 \"ledger\" runs past the end of its local header"},
      {"an entry on disk 2", changed([](Entry& e) { e.disk = 1; }), " spans several disks (entry 2 \"ledger\" begins on another)"},
      {"version 4.6 needed", changed([](Entry& e) { e.needs = 46; }), ""},
      {"version 5.1 needed", changed([](Entry& e) { e.needs = 51; }),
       " cannot be installed: entry 2 \"ledger\" needs version 5.1 of ZIP to be extracted, which unzip does not have"},
      {"version 2.0 for VMS needed", changed([](Entry& e) { e.needs = 0x214; }),
       " cannot be installed: entry 2 \"ledger\" needs version 2.0 for VMS of ZIP to be extracted, which unzip does not have"},
      // An empty archive inside, and zero padding.
      {"an empty archive stored inside",
       Build(Zip{{readme, FileEntry("templates/", ""), FileEntry("templates/empty.zip", emptyZip)}, ""}), ""},
      {"an empty archive stored last", with(FileEntry("templates/empty.zip", emptyZip)), ""},
      {"an end record naming nothing in a central comment", noted,
       " can be read in two ways: besides its last end record, it holds another at byte " +
           std::to_string(noted.find(emptyZip)) + " that names no entries"},
      {"zeros to a block of 10,240 bytes", [&] {
         std::string bytes = with(FileEntry("ledger", "program"));
         // Pads the file to 10,240 bytes in total, so the number of zeros depends on the archive's
         // own length.
         return bytes + std::string(10240 - bytes.size(), '\0');
       }(),
       ""},
      {"a byte after the zeros", with(FileEntry("ledger", "program")) + std::string(100, '\0') + "x",
       " is damaged: 101 bytes follow its end record that it does not account for"},
  };
  std::vector<fs::path> archives;
  for (size_t i = 0; i < cases.size(); ++i) archives.push_back(dir.Write("case" + std::to_string(i) + ".zip", cases[i].archive));
  // The peers are asked once for the whole table, which lets the archives run four at a time;
  // verdicts come back in the order of the paths.
  const auto verdicts = AskPeers(dir.path(), archives);
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    bool installed = false;
    std::string line;
    EXPECT_EQ(Judge(archives[i], verdicts[i], &installed, &line), "");
    // An empty reason demands more than Judge does: the archive has to be installed, and the peers
    // have to agree on it by themselves, so that a changed peer is told apart from a change in the
    // reader.
    if (c.reason.empty()) {
      EXPECT_TRUE(installed) << line;
      EXPECT_EQ(Forbidden(verdicts[i]), "") << "the peers no longer agree on it";
    } else {
      EXPECT_FALSE(installed);
      // The full line is compared, path included, so changing the wording of a refusal means
      // changing this table.
      EXPECT_EQ(line, archives[i].string() + c.reason);
    }
  }
}

// The sizes of entries around every multiple of the reader's 256 KiB buffers (input and output),
// of data that deflates to almost nothing, a little and not at all, as zip and zipfile write them.
TEST(ArchivePeers, EntriesOfEverySizeAroundTheBuffersInstall) {
  ASSERT_TRUE(HasPeers());
  testsupport::TempDir dir;
  constexpr size_t kBuffer = 256 * 1024;
  // The loop adds twelve sizes, three around each multiple: 262143, 262144 and 262145 for the
  // first, up to 1048577 for the last.
  std::vector<size_t> sizes;
  for (size_t k = 1; k <= 4; ++k)
    for (const size_t size : {k * kBuffer - 1, k * kBuffer, k * kBuffer + 1}) sizes.push_back(size);
  // Where the output fills exactly as the input runs out, for runs of zeros and repeated lines.
  const std::vector<size_t> filling = {262165, 786453, 1048596, 1048597, 786433};
  // A fixed seed gives the same noise in each run, so a failing size can be repeated.
  std::mt19937 random(20261218);
  std::string noise(4 * kBuffer, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // The lines are made five buffers long because the largest size cut from them, 1048597, is more
  // than four buffers; substr would silently return less from a shorter text.
  std::string lines, text;
  while (lines.size() < 5 * kBuffer) lines += "2026-03-09,ledger,1042.50,EUR,settled\n";
  // The multiplication makes the numbers jump instead of counting up, so the text shrinks less
  // than plain repetition: i = 1 gives 7919, and i = 13 gives 102947 - 100003 = 2944.
  for (int i = 0; text.size() < 4 * kBuffer; ++i)
    text += "Line " + std::to_string(i * 7919 % 100003) + " of the ledger, account " + std::to_string(i % 97) + "\n";
  for (const size_t size : sizes) {
    if (size > 3 * kBuffer + 1) continue;  // incompressible data is slow to write: three buffers
    dir.Write("source/random/" + std::to_string(size), noise.substr(0, size));
    dir.Write("source/text/" + std::to_string(size), text.substr(0, size));
  }
  // Added after the loop above on purpose: the random and text folders do not get these sizes, the
  // lines and zeros folders do.
  for (const size_t size : filling) sizes.push_back(size);
  for (const size_t size : sizes) dir.Write("source/lines/" + std::to_string(size), lines.substr(0, size));
  // Zeros, every size up to 40 past a buffer, so that some entry's output fills the buffer just as
  // its input runs out, whatever the writer's blocks.
  for (size_t size = kBuffer + 2; size <= kBuffer + 40; ++size) sizes.push_back(size);
  for (const size_t size : sizes) dir.Write("source/zeros/" + std::to_string(size), std::string(size, '\0'));
  // Run from inside the source folder; "[2:]" drops the leading "./" from each name.
  dir.Write("zipfile.py", R"(
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in sorted(os.walk('.')):
        for f in sorted(files):
            z.write(os.path.join(root, f)[2:])
)");
  std::vector<fs::path> archives;
  // Each kind of data is packed by both writers, as their deflate output and headers may differ.
  for (const std::string kind : {"zeros", "random", "lines", "text"}) {
    const fs::path folder = dir.path() / "source" / kind;
    archives.push_back(dir.path() / (kind + "-zip.zip"));
    ASSERT_TRUE(Shell("cd " + Quote(folder) + " && zip -q -r " + Quote(archives.back()) + " ."));
    archives.push_back(dir.path() / (kind + "-zipfile.zip"));
    ASSERT_TRUE(Shell("cd " + Quote(folder) + " && python3 " + Quote(dir.path() / "zipfile.py") + " " + Quote(archives.back())));
  }
  // Stored, the data itself meets the input buffer's edges.
  archives.push_back(dir.path() / "random-stored.zip");
  // "-0" makes zip store the data without compressing it.
  ASSERT_TRUE(Shell("cd " + Quote(dir.path() / "source/random") + " && zip -q -r -0 " + Quote(archives.back()) + " ."));
  const auto verdicts = AskPeers(dir.path(), archives);
  for (size_t i = 0; i < archives.size(); ++i) {
    SCOPED_TRACE(archives[i].filename().string());
    // Checked before our own result: if the peers disagree here, the fault lies with the input and
    // not with the reader under test.
    EXPECT_EQ(Forbidden(verdicts[i]), "");
    bool installed = false;
    std::string line;
    EXPECT_EQ(Judge(archives[i], verdicts[i], &installed, &line), "");
    EXPECT_TRUE(installed) << line;
  }
}

// One seeded mutation of an archive: a change to its entries, then perhaps to its bytes. Says
// what it did in *what.
std::string Mutate(const Zip& base, std::mt19937& random, std::string* what) {
  // Works on a copy, as the caller draws many mutations from the same base.
  Zip zip = base;
  // n must not be 0. Each pick and chance takes one number from the shared generator, so a seed
  // replays only while the order and number of draws stay the same; one more draw changes all the
  // cases after it.
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const int changes = 1 + static_cast<int>(pick(3));
  // One to three changes are made. The loop also ends when a removal has left no entries, since
  // there would be nothing to pick from.
  for (int k = 0; k < changes && !zip.entries.empty(); ++k) {
    // The reference points into the vector, so the cases that add or remove entries must not use e
    // afterwards. The text for the log is copied before the change, while the name is still the
    // old one.
    Entry& e = zip.entries[pick(zip.entries.size())];
    const std::string which = "entry \"" + e.name + "\": ";
    static const unsigned kBits[] = {1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80, 0x800, 0x1000, 0x2000, 0x4000};
    // 0xFFFFFFFF is the mark that sends a reader to a ZIP64 field; its neighbour 0xFFFFFFFE is an
    // ordinary, impossibly large size.
    static const uint32_t kSizes[] = {0, 1, 0xFFFFFFFF, 0xFFFFFFFE, 0x7FFFFFFF};
    static const uint32_t kAttributes[] = {0x10, 0x20, (S_IFDIR | 0755u) << 16, ((S_IFDIR | 0755u) << 16) | 0x8010,
                                           (S_IFREG | 0755u) << 16, (S_IFLNK | 0777u) << 16, 0x8000, 0};
    static const unsigned kVersions[] = {10, 20, 45, 46, 47, 51, 63, 64, 0x214, 0x314, 0xA14};
    // Parts that readers treat differently: dots, separators, bytes that are not UTF-8, the same
    // letter in code page 437 and in UTF-8, and names that can collide with an existing entry.
    static const char* const kParts[] = {".", "..", "/", "\\", "./", "/.", "//", "\xE9", "\x82", "\xC3\xA9", "A", "ledger", ""};
    switch (pick(18)) {
      case 0: {
        const unsigned bit = kBits[pick(std::size(kBits))];
        // 0 changes the central header, 1 the local one and 2 both.
        const int where = static_cast<int>(pick(3));
        if (where != 1) e.flags ^= bit;
        if (where != 0) e.lflags ^= bit;
        *what += which + "flag " + std::to_string(bit) + (where == 0 ? " central" : where == 1 ? " local" : " both") + "; ";
        break;
      }
      case 1:
        (chance(50) ? e.crc : e.lcrc) ^= 1u << pick(32);
        *what += which + "CRC; ";
        break;
      case 2: {
        uint32_t* fields[] = {&e.size, &e.packedSize, &e.lsize, &e.lpackedSize};
        uint32_t& f = *fields[pick(4)];
        // The second form moves the size by -2 to +2, which includes no change. The arithmetic is
        // unsigned and wraps, so 0 moved by -2 becomes 0xFFFFFFFE.
        f = chance(50) ? kSizes[pick(std::size(kSizes))] : f + static_cast<uint32_t>(pick(5)) - 2;
        *what += which + "a size; ";
        break;
      }
      case 3: {
        std::string& name = chance(80) ? e.name : e.lname;
        const size_t at = name.empty() ? 0 : pick(name.size() + 1);
        const std::string part = kParts[pick(std::size(kParts))];
        // Either one character is replaced or the part is inserted; at the very end, where there
        // is no character to replace, it is appended.
        if (chance(50) && at < name.size())
          name.replace(at, 1, part);
        else
          name.insert(at, part);
        // Copying the name to the local header most of the time lets the case get past the check
        // that both headers agree and reach the rules about names.
        if (&name == &e.name && chance(70)) e.lname = e.name;
        *what += which + "name \"" + name + "\"; ";
        break;
      }
      case 4: {
        const std::string other = chance(50) ? zip.entries[pick(zip.entries.size())].name : std::string(kParts[pick(std::size(kParts))]) + "x";
        // The added "?" gives the field a CRC that does not match the stored name, and version 2
        // is one that readers do not know; both are drawn now and then.
        const std::string field = UnicodePath(chance(85) ? e.name : e.name + "?", chance(50) ? e.name : other, chance(90) ? 1 : 2);
        e.extra += field;
        if (chance(70)) e.lextra += field;
        if (chance(20)) e.flags = e.lflags = e.flags | 0x800;
        *what += which + "Unicode path \"" + other + "\"; ";
        break;
      }
      case 5: {
        std::string field;
        Put(field, chance(50) ? 0x5455 : 0x0001, 2);
        // The field claims 4 to 23 bytes but gets 0 to 7, so it often runs past the end of its
        // block.
        Put(field, 4 + pick(20), 2);
        field += std::string(pick(8), '\1');
        (chance(50) ? e.extra : e.lextra) += field;
        *what += which + "an extra field; ";
        break;
      }
      case 6:
        e.external = kAttributes[pick(std::size(kAttributes))];
        if (chance(50)) e.made = chance(50) ? 20 : 0x0B14;
        *what += which + "attributes " + std::to_string(e.external) + " made by " + std::to_string(e.made) + "; ";
        break;
      case 7:
        (chance(70) ? e.needs : e.lneeds) = kVersions[pick(std::size(kVersions))];
        *what += which + "version needed; ";
        break;
      case 8:
        e.disk = 1;
        *what += which + "disk 1; ";
        break;
      case 9:
        // Switches the entry between the two forms. When the flag goes, the local fields get real
        // values again, but half the time the descriptor's bytes stay behind as a gap between
        // entries.
        if (e.flags & 8) {
          e.flags &= ~8u;
          e.lflags &= ~8u;
          e.lcrc = e.crc, e.lsize = e.size, e.lpackedSize = e.packedSize;
          if (chance(50)) e.descriptor.clear();
        } else {
          e.flags |= 8;
          e.lflags |= 8;
          if (chance(70)) e.lcrc = e.lsize = e.lpackedSize = 0;
          e.descriptor = Descriptor(e);
          // The descriptor's signature is optional in ZIP, so the form without it, 12 bytes long,
          // is tried too.
          if (chance(20)) e.descriptor.erase(0, 4);
        }
        *what += which + "data descriptor; ";
        break;
      case 10:
        // A stored entry whose sizes agree may be truly deflated and stays valid; otherwise one
        // header alone has its method switched between 0 and 8, which makes the two disagree.
        if (e.method == 0 && e.size == e.packedSize && chance(50)) {
          const Entry made = FileEntry(e.name, e.packed, true);
          e.packed = made.packed;
          // The unpacked size and the CRC need no change, because the data itself is the same.
          e.packedSize = e.lpackedSize = made.packedSize;
          e.method = e.lmethod = 8;
        } else {
          (chance(50) ? e.method : e.lmethod) ^= 8;
        }
        *what += which + "method; ";
        break;
      case 11: {
        const size_t i = pick(zip.entries.size());
        if (chance(50))
          zip.entries.push_back(zip.entries[i]);
        else
          zip.entries.erase(zip.entries.begin() + static_cast<long>(i));
        *what += "an entry added or removed; ";
        break;
      }
      case 12: {
        std::string empty;
        Put(empty, 0x06054b50, 4);
        empty += std::string(18, '\0');
        if (chance(50))
          zip.entries.push_back(FileEntry("templates/empty.zip", empty));
        else
          zip.comment += empty;
        *what += "an empty archive inside; ";
        break;
      }
      case 13:
        // The mask lies between 1 and 255, so the byte is certain to change.
        if (!e.packed.empty()) e.packed[pick(e.packed.size())] ^= static_cast<char>(1 + pick(255));
        *what += which + "a data byte; ";
        break;
      case 14:
        e.name = e.lname = e.name + "/";
        *what += which + "a trailing \"/\"; ";
        break;
      case 15:
        e.comment = "note";
        zip.comment = chance(50) ? "archive comment" : "";
        *what += "comments; ";
        break;
      case 16:
        std::swap(e, zip.entries[pick(zip.entries.size())]);
        *what += "entries swapped; ";
        break;
      default:
        // Replaces the system in the high byte and keeps the version in the low one.
        e.made = (e.made & 0xFF) | (static_cast<unsigned>(pick(20)) << 8);
        *what += which + "made by " + std::to_string(e.made >> 8) + "; ";
        break;
    }
  }
  std::string bytes = Build(zip);
  if (chance(35)) {
    // Build always writes an end record, so the search succeeds. If an empty archive was added to
    // the comment, that later record is the one found.
    const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    switch (pick(7)) {
      case 0:
        bytes += std::string(1 + pick(12000), '\0');
        *what += "zeros appended";
        break;
      case 1:
        // The count is drawn once, before the loop; each byte then takes a draw of its own.
        for (size_t n = 1 + pick(40); n > 0; --n) bytes += static_cast<char>(random());
        *what += "bytes appended";
        break;
      case 2: {
        // Two forms are made: with the offsets corrected, as a working self-extractor has them, or
        // with the stub simply put in front, so that the offsets are short by its 17 bytes.
        std::string stub = "#!/bin/sh\nexit 0\n";
        if (chance(50)) {
          // Offsets moved as a self-extractor's would be.
          Zip moved = zip;
          bytes = stub + Build(moved);
          const size_t e2 = bytes.rfind(std::string("PK\x05\x06", 4));
          Set(bytes, e2 + 16, Le(bytes, e2 + 16, 4) + stub.size(), 4);
          // Starts at the directory's corrected offset and follows the length fields from header
          // to header; the bound on p stops the walk before it reads past the end.
          for (size_t p = Le(bytes, e2 + 16, 4), i = 0; i < moved.entries.size() && p + 46 <= bytes.size(); ++i) {
            Set(bytes, p + 42, Le(bytes, p + 42, 4) + stub.size(), 4);
            p += 46 + Le(bytes, p + 28, 2) + Le(bytes, p + 30, 2) + Le(bytes, p + 32, 2);
          }
        } else {
          bytes = stub + bytes;
        }
        *what += "bytes prepended";
        break;
      }
      case 3:
        // Keeps between 0 and size - 1 bytes, so at least one is lost.
        bytes.resize(pick(bytes.size()));
        *what += "cut short";
        break;
      case 4: {
        static const int kFields[] = {8, 10, 12, 16, 20};
        // The fields at 12 and 16 are the directory's size and offset, four bytes each; the counts
        // at 8 and 10 and the comment length at 20 have two.
        const int field = kFields[pick(std::size(kFields))], width = field == 12 || field == 16 ? 4 : 2;
        const size_t at = end + static_cast<size_t>(field);
        // Moves the value by -1, 0 or +1. A comment length of 0 moved by -1 wraps, and Set writes
        // it as 0xFFFF.
        if (at + static_cast<size_t>(width) <= bytes.size()) Set(bytes, at, Le(bytes, at, width) + pick(3) - 1, width);
        *what += "end record field " + std::to_string(field);
        break;
      }
      case 5: {
        const size_t at = pick(bytes.size());
        bytes[at] = static_cast<char>(random());
        *what += "byte " + std::to_string(at);
        break;
      }
      default: {
        // A central offset moved.
        const size_t dir = Le(bytes, end + 16, 4);
        // Shifts the first entry's local header offset by -4 to +4. The test skips archives with
        // no complete central header before the end record.
        if (dir + 46 <= end) Set(bytes, dir + 42, Le(bytes, dir + 42, 4) + pick(9) - 4, 4);
        *what += "an offset";
        break;
      }
    }
  }
  return bytes;
}

// Base archives as zip and zipfile write them: a program, a script, text, a folder, an empty file.
std::vector<Zip> BaseArchives(const fs::path& folder) {
  std::vector<Zip> bases;
  testsupport::TempDir dir;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "ledger line " + std::to_string(i) + "\n";
  // The literal is split because "E" and "F" are hex digits: written in one piece, the escape
  // would take in the "E".
  dir.Write("source/ledger", "\x7F" "ELF program " + text.substr(0, 200));
  ::chmod((dir.path() / "source/ledger").c_str(), 0755);
  dir.Write("source/bin/tool.sh", "#!/bin/sh\necho tool\n");
  dir.Write("source/doc/readme.txt", text);
  dir.Write("source/empty.txt", "");
  dir.Write("zipfile.py", R"(
import os, sys, zipfile
method = zipfile.ZIP_DEFLATED if sys.argv[2] == 'deflated' else zipfile.ZIP_STORED
with zipfile.ZipFile(sys.argv[1], 'w', method) as z:
    for root, dirs, files in sorted(os.walk('.')):
        if root != '.': z.write(root[2:])
        for f in sorted(files): z.write(os.path.join(root, f)[2:])
)");
  const fs::path source = dir.path() / "source";
  // Five ways of writing the same tree. "-D" leaves out the folder entries. The third sends the
  // archive through a pipe, where zip cannot go back to fill in the headers and so writes data
  // descriptors.
  const std::string commands[] = {
      "zip -q -r " + Quote(folder / "zip.zip") + " .",
      "zip -q -r -0 -D " + Quote(folder / "zip0.zip") + " .",
      "find . -type f | sort | zip -q -@ - | cat > " + Quote(folder / "zipfd.zip"),
      "python3 " + Quote(dir.path() / "zipfile.py") + " " + Quote(folder / "py.zip") + " deflated",
      "python3 " + Quote(dir.path() / "zipfile.py") + " " + Quote(folder / "py0.zip") + " stored",
  };
  for (const auto& command : commands) {
    EXPECT_TRUE(Shell("cd " + Quote(source) + " && " + command)) << command;
  }
  for (const char* name : {"zip.zip", "zip0.zip", "zipfd.zip", "py.zip", "py0.zip"}) {
    // The archives are taken apart into fields, so that Mutate can change one field and Build can
    // lay out the rest anew.
    auto zip = Parse(testsupport::ReadFile(folder / name));
    EXPECT_TRUE(zip) << name;
    // A base that cannot be parsed is left out; the caller's check for five then stops the test
    // before cases are drawn.
    if (zip) bases.push_back(*zip);
  }
  return bases;
}

// How many seeded cases a shard runs: VOSTREL_ARCHIVE_CASES (the long run of scripts/fuzz.sh)
// or 100; VOSTREL_ARCHIVE_SEED replays one seed's shard, and VOSTREL_ARCHIVE_KEEP names a folder
// that keeps the archives that failed.
size_t CaseCount() {
  const char* count = std::getenv("VOSTREL_ARCHIVE_CASES");
  // An empty variable counts as unset. Text that is no number gives 0, and then only the base
  // archives are judged.
  return count && *count ? static_cast<size_t>(std::strtoull(count, nullptr, 10)) : 100;
}

// The parameter is the shard's number and serves just to choose its seed.
class ArchiveMutations : public ::testing::TestWithParam<int> {};

// Seeded mutations of zip's and zipfile's archives: none installs unless the peers agree, and
// what installs is what unzip extracts. Four shards that run side by side.
TEST_P(ArchiveMutations, InstallOnlyWhatThePeersReadAlike) {
  ASSERT_TRUE(HasPeers());
  testsupport::TempDir dir;
  const auto bases = BaseArchives(dir.path());
  ASSERT_EQ(bases.size(), 5u);
  // The archives as written install.
  std::vector<fs::path> archives;
  std::vector<std::string> whats;
  for (size_t i = 0; i < bases.size(); ++i) {
    // Rebuilt from the parsed fields, not copied, so these first five also prove that Parse and
    // Build keep a valid archive valid.
    archives.push_back(dir.Write("base" + std::to_string(i) + ".zip", Build(bases[i])));
    whats.push_back("as written");
  }
  const char* fixed = std::getenv("VOSTREL_ARCHIVE_SEED");
  // The shards get the seeds 59000 to 59003. With VOSTREL_ARCHIVE_SEED set, each shard that runs
  // uses that one seed, so a replay needs no more than one of them.
  const uint64_t seed = fixed && *fixed ? std::strtoull(fixed, nullptr, 10) : 59000 + static_cast<uint64_t>(GetParam());
  std::cout << "seed " << seed << " (VOSTREL_ARCHIVE_SEED=" << seed << " replays it)" << std::endl;
  std::mt19937 random(static_cast<uint32_t>(seed));
  const size_t count = CaseCount();
  for (size_t i = 0; i < count; ++i) {
    std::string what;
    // The base comes from the same generator as the mutation, so replaying a case means drawing
    // all those before it as well.
    const size_t base = random() % bases.size();
    const std::string bytes = Mutate(bases[base], random, &what);
    archives.push_back(dir.Write("case" + std::to_string(i) + ".zip", bytes));
    whats.push_back("base " + std::to_string(base) + ": " + what);
  }
  // All archives are written before the peers start, so that they can be processed in batches.
  const auto verdicts = AskPeers(dir.path(), archives);
  size_t installed = 0, failures = 0;
  for (size_t i = 0; i < archives.size(); ++i) {
    bool done = false;
    const std::string fault = Judge(archives[i], verdicts[i], &done);
    installed += done;
    // The bases stand first in the list. Judge lets a refusal pass, so their installation has to
    // be demanded here.
    if (i < bases.size()) {
      EXPECT_TRUE(done) << archives[i] << " as written is refused";
    }
    if (fault.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << ", " << archives[i].filename().string() << " (" << whats[i] << "): " << fault;
    if (const char* keep = std::getenv("VOSTREL_ARCHIVE_KEEP"); keep && *keep)
      fs::copy_file(archives[i], fs::path(keep) / (std::to_string(seed) + "-" + archives[i].filename().string()),
                    fs::copy_options::overwrite_existing);
    // Ten failures are enough to show a pattern; the rest would only fill the log, as one fault
    // tends to hit many cases. The installed count printed below then covers just the archives
    // judged so far.
    if (failures >= 10) break;
  }
  std::cout << archives.size() << " archives, " << installed << " installed" << std::endl;
}

// Range leaves out its upper end, so the shards are 0, 1, 2 and 3; each is a test of its own that
// a runner can start in parallel.
INSTANTIATE_TEST_SUITE_P(Shards, ArchiveMutations, ::testing::Range(0, 4));

}  // namespace
