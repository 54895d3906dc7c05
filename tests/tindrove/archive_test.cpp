#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>
#include <fstream>
#include <vector>

#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include "engine/app_access.h"
#include "engine/archive.h"
#include "engine/install_journal.h"
#include "platform/platform.h"
#include "engine/status.h"
#include "test_support.h"
#include "util/progress.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Every file and folder below root, with file contents.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    tree[name] = entry.is_directory() ? "<folder>" : testsupport::ReadFile(entry.path());
  }
  return tree;
}

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

std::string Hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct RawEntry {
  std::string name;
  std::string data;
  bool badCrc = false;
  unsigned flags = 0;    // general-purpose bits, as stored
  unsigned method = 0;   // 0 stored, 8 deflated here; any other number is written as is
  int64_t declared = -1; // the size the directory declares, when not the data's own
  bool zip64 = false;    // sizes in ZIP64 extra fields
  uint32_t unixMode = 0; // made on Unix with this mode, when not 0
  std::string extra = "";  // more extra fields of its central header
  int host = -1;         // the system it was made on (0 MS-DOS, 3 Unix), when not the default
};

std::string Deflate(const std::string& data) {
  wxMemoryOutputStream memory;
  {
    wxZlibOutputStream deflate(memory, 9, wxZLIB_NO_HEADER);
    deflate.Write(data.data(), data.size());
    deflate.Close();
  }
  std::string out(memory.GetLength(), '\0');
  memory.CopyTo(out.data(), out.size());
  return out;
}

void Put64(std::string& out, uint64_t value) {
  Put(out, static_cast<uint32_t>(value), 4);
  Put(out, static_cast<uint32_t>(value >> 32), 4);
}

// A ZIP with names exactly as given, which the usual tools would clean, and headers as asked.
std::string RawZip(const std::vector<RawEntry>& entries) {
  std::string out, central;
  for (const auto& e : entries) {
    const uint32_t crc = Crc32(e.data) ^ (e.badCrc ? 1u : 0u);
    const std::string packed = e.method == 8 ? Deflate(e.data) : e.data;
    const uint64_t size = e.declared >= 0 ? static_cast<uint64_t>(e.declared) : e.data.size();
    std::string extra;
    if (e.zip64) {
      Put(extra, 1, 2);
      Put(extra, 16, 2);
      Put64(extra, size);
      Put64(extra, packed.size());
    }
    const uint32_t size32 = e.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(size);
    const uint32_t packed32 = e.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(packed.size());
    const auto offset = static_cast<uint32_t>(out.size());
    Put(out, 0x04034b50, 4);
    Put(out, e.zip64 ? 45 : 20, 2); Put(out, e.flags, 2); Put(out, e.method, 2); Put(out, 0, 2); Put(out, 0, 2);
    Put(out, crc, 4); Put(out, packed32, 4); Put(out, size32, 4);
    Put(out, e.name.size(), 2); Put(out, extra.size(), 2);
    out += e.name + extra + packed;
    Put(central, 0x02014b50, 4);
    Put(central, (e.host >= 0 ? e.host << 8 : e.unixMode ? 3 << 8 : 0) | 20, 2); Put(central, e.zip64 ? 45 : 20, 2); Put(central, e.flags, 2);
    Put(central, e.method, 2); Put(central, 0, 2); Put(central, 0, 2);
    Put(central, crc, 4); Put(central, packed32, 4); Put(central, size32, 4);
    Put(central, e.name.size(), 2); Put(central, extra.size() + e.extra.size(), 2); Put(central, 0, 2); Put(central, 0, 2);
    Put(central, 0, 2); Put(central, e.unixMode << 16, 4); Put(central, offset, 4);
    central += e.name + extra + e.extra;
  }
  const auto dirOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put(out, 0x06054b50, 4);
  Put(out, 0, 2); Put(out, 0, 2); Put(out, entries.size(), 2); Put(out, entries.size(), 2);
  Put(out, central.size(), 4); Put(out, dirOffset, 4); Put(out, 0, 2);
  return out;
}

// The archive's local entries, without its central directory and end record.
std::string LocalEntries(const std::string& zip) {
  const size_t end = zip.size() - 22;
  uint32_t dirOffset = 0;
  for (int i = 3; i >= 0; --i) dirOffset = (dirOffset << 8) | static_cast<unsigned char>(zip[end + 16 + i]);
  return zip.substr(0, dirOffset);
}

// Runs `zip` in the folder; -D leaves the folder entries out.
void ZipFolder(const fs::path& folder, const fs::path& archive) {
  const std::string command = "cd '" + folder.string() + "' && zip -q -r -D '" + archive.string() + "' .";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class RecordingProgress : public util::Progress {
 public:
  RecordingProgress() : util::Progress(101) {}
  void Update(const std::wstring&) override { positions.push_back(position); }
  std::vector<int> positions;
};

TEST(UnzipArchive, UnpacksNestedFilesAndReplacesReadOnlyOnes) {
  testsupport::TempDir dir;
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>(i * 7 % 256);
  const fs::path source = dir.path() / "source";
  dir.Write("source/top.txt", "new top");
  dir.Write("source/a/b/c.txt", "deep");
  dir.Write("source/a/d.txt", std::string(5000, 'd'));
  dir.Write("source/deep/x/y/z.bin", binary);
  fs::create_directories(source / "empty");  // ignored by -D, so no folder entries at all
  ZipFolder(source, dir.path() / "update.zip");

  const fs::path target = dir.path() / "target";
  dir.Write("target/top.txt", "old top");
  dir.Write("target/keep.txt", "untouched");
  fs::permissions(target / "top.txt", fs::perms::owner_read | fs::perms::group_read);
  ASSERT_TRUE(UnzipArchive((dir.path() / "update.zip").wstring(), target.wstring()));

  auto expected = Snapshot(source);
  expected.erase("empty");
  expected["keep.txt"] = "untouched";
  EXPECT_EQ(Snapshot(target), expected);
  EXPECT_NE(fs::status(target / "top.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

// Sets the process's umask for the scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(UnzipArchive, FilesAre0644Or0755WhateverTheEntryOrTheUmaskSays) {
  struct Case {
    const char* name;
    uint32_t zipped;  // the entry's Unix mode, file type included
    fs::perms unpacked;
    std::string content;  // what the file holds
  };
  const Case cases[] = {
      {"program", S_IFREG | 0755, fs::perms(0755), "program"},
      {"private", S_IFREG | 0600, fs::perms(0644), "private"},
      {"setuid", S_IFREG | 04755, fs::perms(0755), "setuid"},
      {"shared", S_IFREG | 02775, fs::perms(0755), "shared"},
      {"writable", S_IFREG | 0666, fs::perms(0644), "writable"},
      {"everything", S_IFREG | 07777, fs::perms(0755), "everything"},
      {"no type", 0700, fs::perms(0755), "no type"},
      // A link entry is a plain file holding the link's text, never a link and nothing to run.
      {"link", S_IFLNK | 0777, fs::perms(0644), "/etc/passwd"},
      {"fifo", S_IFIFO | 0755, fs::perms(0755), "fifo"},
      {"device", S_IFCHR | 0666, fs::perms(0644), "device"},
  };
  std::vector<RawEntry> entries;
  for (const auto& c : cases) {
    RawEntry e{c.name, c.content};
    e.unixMode = c.zipped;
    entries.push_back(e);
  }
  for (const mode_t mask : {0000, 0022, 0077}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    testsupport::TempDir dir;
    dir.Write("update.zip", RawZip(entries));
    // A file already there passes none of its bits on when the archive carries some.
    dir.Write("target/program", "old");
    fs::permissions(dir.path() / "target/program", fs::perms(0644));
    ScopedUmask umask(mask);
    ASSERT_TRUE(UnzipArchive((dir.path() / "update.zip").wstring(), (dir.path() / "target").wstring()));
    for (const auto& c : cases) {
      const fs::path path = dir.path() / "target" / c.name;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << c.name;
      EXPECT_EQ(fs::status(path).permissions(), c.unpacked) << c.name;
      EXPECT_EQ(testsupport::ReadFile(path), c.content) << c.name;
    }
  }
}

TEST(UnzipArchive, ReportsProgressBeforeEveryFifthEntry) {
  testsupport::TempDir dir;
  const fs::path archive = dir.path() / "twelve.zip";
  {
    wxFFileOutputStream file(archive.string());
    wxZipOutputStream zip(file);
    zip.PutNextDirEntry("made/folder");
    for (int i = 0; i < 11; ++i) {
      zip.PutNextEntry(wxString::Format("n/m/file%d.txt", i));  // no folder entries for n and n/m
      zip.Write("data", 4);
    }
    ASSERT_TRUE(zip.Close());
  }
  RecordingProgress progress;
  SetProgressWindow(&progress);
  ResetStatusTargets();
  const bool ok = UnzipArchive(archive.wstring(), (dir.path() / "target").wstring());
  SetProgressWindow(nullptr);
  ResetStatusTargets();

  ASSERT_TRUE(ok);
  EXPECT_EQ(progress.positions, (std::vector<int>{0, 41, 83}));
  EXPECT_TRUE(fs::is_directory(dir.path() / "target/made/folder"));
  EXPECT_EQ(testsupport::ReadFile(dir.path() / "target/n/m/file10.txt"), "data");
}

// Every file and folder below root, with the size and CRC of each file, short enough to print.
std::map<std::string, std::string> Summary(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& [name, content] : Snapshot(root))
    tree[name] = content == "<folder>" && fs::is_directory(root / name)
                     ? content
                     : std::to_string(content.size()) + " bytes, CRC " + std::to_string(Crc32(content));
  return tree;
}

// Runs a shell command; false when it fails.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

bool HasTool(const char* tool) { return Shell(std::string("command -v ") + tool + " >/dev/null 2>&1"); }

// Info-ZIP's Unicode path extra field: the UTF-8 name for the stored name whose CRC it gives.
std::string UnicodePath(const std::string& stored, const std::string& utf8, uint32_t crcChange = 0) {
  std::string field;
  Put(field, 0x7075, 2);
  Put(field, static_cast<uint32_t>(5 + utf8.size()), 2);
  field += '\1';
  Put(field, Crc32(stored) ^ crcChange, 4);
  return field + utf8;
}

// Each name lands where unzip puts it: "." and empty parts drop out, "\" separates only in a name
// made on MS-DOS without "/", and the Unicode path field names the file when it matches.
TEST(UnzipArchive, NamesLandWhereUnzipPutsThem) {
  testsupport::TempDir dir;
  RawEntry unixBackslash{"m\\n.txt", "n"};
  unixBackslash.host = 3;
  RawEntry cp437{"caf\x82.txt", "cp437"};
  cp437.extra = UnicodePath(cp437.name, "caf\xC3\xA9.txt");
  dir.Write("update.zip", RawZip({{"./c.txt", "c"}, {"d\\e.txt", "e"}, {"f/./g/", ""}, {"h//i.txt", "i"}, {"j/k\\l.txt", "l"},
                                  unixBackslash, cp437}));
  const fs::path target = dir.path() / "target";
  std::wstring error;
  ASSERT_TRUE(InstallArchive((dir.path() / "update.zip").wstring(), target.wstring(), ArchiveInstall(), &error))
      << platform::ToUtf8(error);
  const std::map<std::string, std::string> expected = {
      {"c.txt", "c"},         {"d", "<folder>"}, {"d/e.txt", "e"},         {"f", "<folder>"},
      {"f/g", "<folder>"},    {"h", "<folder>"}, {"h/i.txt", "i"},         {"j", "<folder>"},
      {"j/k\\l.txt", "l"},    {"m\\n.txt", "n"}, {"caf\xC3\xA9.txt", "cp437"}};
  EXPECT_EQ(Snapshot(target), expected);
  ASSERT_TRUE(HasTool("unzip")) << "unzip is missing: scripts/install-deps.sh installs it";
  const fs::path reference = dir.path() / "unzip";
  // Exit code 1: a warning, that the names use "\" as their separator.
  ASSERT_TRUE(Shell("unzip -q -o '" + (dir.path() / "update.zip").string() + "' -d '" + reference.string() +
                    "' >/dev/null 2>&1; test $? -le 1"));
  EXPECT_EQ(Snapshot(target), Snapshot(reference));
}

TEST(UnzipArchive, RefusedOrDamagedArchivesLeaveTheTargetAlone) {
  testsupport::TempDir dir;
  const fs::path source = dir.path() / "source";
  for (int i = 0; i < 20; ++i) dir.Write("source/f" + std::to_string(i) + ".txt", std::string(3000, static_cast<char>('a' + i)));
  ZipFolder(source, dir.path() / "good.zip");
  const std::string good = testsupport::ReadFile(dir.path() / "good.zip");

  const RawEntry first{"first.txt", "written before the bad entry"};
  struct Case {
    const char* what;
    std::string archive;
  };
  const std::vector<Case> cases = {
      {"parent", RawZip({first, {"../x", "x"}})},
      {"absolute", RawZip({first, {"/abs", "x"}})},
      {"climbing out", RawZip({first, {"a/../../x", "x"}})},
      {"backslash parent", RawZip({first, {"..\\x", "x"}})},
      {"drive letter", RawZip({first, {"C:\\x", "x"}})},
      {"bad CRC", RawZip({first, {"bad.txt", "damaged data", true}})},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut before the end record", good.substr(0, good.size() - 10)},
      {"not an archive", "just some text"},
      {"file over a folder", RawZip({first, {"folder", "x"}})},
      {"folder under a file", RawZip({first, {"keep.txt/inner", "x"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir work;
    const fs::path target = work.path() / "app" / "target";
    work.Write("app/target/keep.txt", "kept");
    fs::create_directories(target / "folder");
    const auto before = Snapshot(work.path() / "app");
    const fs::path archive = work.Write("archive.zip", c.archive);

    EXPECT_FALSE(UnzipArchive(archive.wstring(), target.wstring()));
    EXPECT_EQ(Snapshot(work.path() / "app"), before);
    EXPECT_FALSE(fs::exists(work.path() / "x"));
    EXPECT_FALSE(fs::exists("/abs"));
  }
  EXPECT_FALSE(UnzipArchive((dir.path() / "missing.zip").wstring(), (dir.path() / "never").wstring()));
  EXPECT_FALSE(fs::exists(dir.path() / "never"));
}


// Writes every file below the current folder into a ZIP on standard output, which is a pipe, so
// zipfile cannot seek back: each entry gets a data descriptor and zero sizes in its local header.
constexpr const char* kPythonZipToPipe = R"(
import os, sys, zipfile
method = zipfile.ZIP_DEFLATED if sys.argv[1] == 'deflated' else zipfile.ZIP_STORED
with zipfile.ZipFile(sys.stdout.buffer, 'w', compression=method) as z:
    for root, dirs, files in os.walk('.'):
        dirs.sort()
        for f in sorted(files):
            p = os.path.join(root, f)[2:]
            info = zipfile.ZipInfo.from_file(p, p)
            info.compress_type = method
            with open(p, 'rb') as src, z.open(info, 'w', force_zip64=len(sys.argv) > 2) as dst:
                dst.write(src.read())
)";

// Archives of the common writers are installed as unzip extracts them, modes as the program sets them.
TEST(UnzipArchive, InstallsWhatRealToolsWriteAsUnzipExtractsIt) {
  for (const char* tool : {"zip", "unzip", "python3", "7z"})
    ASSERT_TRUE(HasTool(tool)) << tool << " is missing: scripts/install-deps.sh installs it";
  testsupport::TempDir dir;
  std::string binary;
  for (uint32_t i = 0; i < 300000; ++i) binary += static_cast<char>((i * 7919u + i / 13) % 251);
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "ledger line " + std::to_string(i) + "\n";
  dir.Write("source/readme.txt", text);
  dir.Write("source/bin/ledger", binary);
  fs::permissions(dir.path() / "source/bin/ledger", fs::perms(0755));
  dir.Write("source/lib/data/table.dat", text + binary.substr(0, 5000));
  dir.Write("source/lib/data/\xC3\xBCnicode.txt", "u");
  dir.Write("source/empty.txt", "");
  dir.Write("python.py", kPythonZipToPipe);
  const std::string python = "python3 '" + (dir.path() / "python.py").string() + "'";
  struct Case {
    const char* writer;
    std::string command;  // run in the source folder; writes $A
    bool modes;           // carries Unix modes
  };
  const Case cases[] = {
      {"Info-ZIP, deflated", "zip -q -r \"$A\" .", true},
      {"Info-ZIP, stored", "zip -q -r -0 \"$A\" .", true},
      {"Info-ZIP, ZIP64 records", "zip -q -r -fz \"$A\" .", true},
      {"Info-ZIP, streamed with ZIP64 data descriptors", "cat bin/ledger | zip -q - - | cat > \"$A\"", false},
      {"Info-ZIP, streamed file list", "find . -type f | sort | zip -q -@ - | cat > \"$A\"", true},
      {"zipfile to a pipe, stored", python + " stored | cat > \"$A\"", true},
      {"zipfile to a pipe, deflated", python + " deflated | cat > \"$A\"", true},
      {"zipfile to a pipe, force_zip64", python + " deflated zip64 | cat > \"$A\"", true},
      {"zipfile to a pipe, stored, force_zip64", python + " stored zip64 | cat > \"$A\"", true},
      {"7-Zip, deflated", "7z a -tzip -bso0 -bsp0 \"$A\" . >/dev/null", true},
      {"7-Zip, stored", "7z a -tzip -mx0 -bso0 -bsp0 \"$A\" . >/dev/null", true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.writer);
    const fs::path archive = dir.path() / ("archive" + std::to_string(i) + ".zip");
    ASSERT_TRUE(Shell("cd '" + (dir.path() / "source").string() + "' && A='" + archive.string() + "' && " + c.command));
    const fs::path reference = dir.path() / ("unzip" + std::to_string(i));
    ASSERT_TRUE(Shell("unzip -q '" + archive.string() + "' -d '" + reference.string() + "'"));
    const fs::path target = dir.path() / ("target" + std::to_string(i));
    dir.Write(target.filename().string() + "/old.txt", "stays");
    std::wstring error;
    EXPECT_TRUE(InstallArchive(archive.wstring(), target.wstring(), ArchiveInstall(), &error)) << platform::ToUtf8(error);
    auto expected = Summary(reference);
    expected["old.txt"] = "5 bytes, CRC " + std::to_string(Crc32("stays"));
    EXPECT_EQ(Summary(target), expected);
    if (c.modes) {
      EXPECT_EQ(fs::status(target / "bin/ledger").permissions(), fs::perms(0755));
      EXPECT_EQ(fs::status(target / "readme.txt").permissions(), fs::perms(0644));
    }
  }
}

// Info-ZIP writes 65,535 entries with a plain end record (0xFFFF is the count, not a ZIP64 mark).
TEST(UnzipArchive, InstallsExactly65535EntriesWithoutZip64Records) {
  ASSERT_TRUE(HasTool("zip")) << "zip is missing: scripts/install-deps.sh installs it";
  testsupport::TempDir dir;
  for (int f = 0; f < 65535; ++f) {
    const fs::path path = dir.path() / "source" / ("d" + std::to_string(f / 1000)) / ("f" + std::to_string(f));
    if (f % 1000 == 0) fs::create_directories(path.parent_path());
    std::ofstream{path};  // empty: no blocks to write, sync and free again
  }
  const fs::path archive = dir.path() / "many.zip";
  ASSERT_TRUE(Shell("cd '" + (dir.path() / "source").string() + "' && zip -q -r -D -0 '" + archive.string() + "' ."));
  const std::string bytes = testsupport::ReadFile(archive);
  ASSERT_EQ(bytes.substr(bytes.size() - 22, 4), std::string("PK\x05\x06", 4));
  ASSERT_EQ(bytes.substr(bytes.size() - 12, 2), std::string("\xFF\xFF", 2)) << "the count is not 0xFFFF";
  ASSERT_EQ(bytes.find(std::string("PK\x06\x07", 4)), std::string::npos) << "the archive has a ZIP64 locator";
  std::wstring error;
  ASSERT_TRUE(InstallArchive(archive.wstring(), (dir.path() / "target").wstring(), ArchiveInstall(), &error))
      << platform::ToUtf8(error);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "target/d65/f65534"));
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "target")) files += entry.is_regular_file();
  EXPECT_EQ(files, 65535u);
}

// Each refusal says its own reason in one line, before anything changes.
TEST(UnzipArchive, RefusalsSayTheirReasonAndChangeNothing) {
  testsupport::TempDir dir;
  const RawEntry first{"first.txt", "written before the bad entry"};
  const std::string two = RawZip({first, {"second.txt", "second"}});
  RawEntry plainButFlagged{"flagged.txt", "plain text"};
  plainButFlagged.flags = 1;
  RawEntry bzip2{"packed.txt", "BZh9 not really"};
  bzip2.method = 12;
  RawEntry inflates{"big.txt", std::string(100000, 'z')};
  inflates.method = 8;
  inflates.declared = 1000;
  RawEntry huge{"huge.bin", "x"};
  huge.zip64 = true;
  huge.declared = int64_t(1) << 50;
  RawEntry escape{"\x1B]2;owned\x07/../../x", "x"};
  std::string zeroEntries = LocalEntries(two);
  Put(zeroEntries, 0x06054b50, 4);
  Put(zeroEntries, 0, 4); Put(zeroEntries, 0, 4); Put(zeroEntries, 0, 4);
  Put(zeroEntries, static_cast<uint32_t>(LocalEntries(two).size()), 4); Put(zeroEntries, 0, 2);
  struct Case {
    const char* what;
    std::string archive;
    std::string reason;  // the line after the archive's name
  };
  RawEntry zeroWithCrc{"zero.txt", ""};
  zeroWithCrc.badCrc = true;  // 00000001 where empty data gives 0
  RawEntry storedTooShort{"short.txt", "stored"};
  storedTooShort.declared = 100;
  RawEntry cp437{"caf\x82.txt", "x"};
  cp437.extra = UnicodePath(cp437.name, "caf\xC3\xA9.txt", 1);  // the field belongs to another name
  std::vector<Case> cases = {
      {"end record of 0 entries", zeroEntries, " is damaged: it holds data its central directory does not list"},
      {"end record alone", std::string("PK\x05\x06", 4) + std::string(18, '\0'), " is empty: it holds nothing to install"},
      {"central directory lost", LocalEntries(two), " is damaged: its central directory is missing"},
      {"not an archive", std::string(100, 'x'), " is not a ZIP archive"},
      {"encrypted flag on plain data", RawZip({first, plainButFlagged}),
       " is encrypted (entry 2 \"flagged.txt\"), and encrypted archives cannot be installed"},
      {"unsupported method", RawZip({first, bzip2}),
       " uses compression method 12 (BZip2) for entry 2 \"packed.txt\", which cannot be unpacked: only stored and deflated "
       "entries can"},
      {"inflates past its size", RawZip({first, inflates}),
       " is damaged: entry 2 \"big.txt\" unpacks to more than the 1000 bytes it declares"},
      {"stored short of its size", RawZip({first, storedTooShort}), " is damaged: entry 2 \"short.txt\" is shorter than it declares"},
      {"bad CRC", RawZip({first, {"bad.txt", "damaged data", true}}),
       " is damaged: entry 2 \"bad.txt\" fails its CRC check (its data gives " + Hex(Crc32("damaged data")) +
           ", it declares " + Hex(Crc32("damaged data") ^ 1) + ")"},
      {"CRC of an empty entry", RawZip({first, zeroWithCrc}),
       " is damaged: entry 2 \"zero.txt\" fails its CRC check (its data gives 00000000, it declares 00000001)"},
      {"control characters in a name", RawZip({first, escape}),
       " cannot be installed: entry 2 \"\\x1B]2;owned\\x07/../../x\" names a file outside its folder"},
      {"a line feed in a name", RawZip({first, {"a\nb/../../x", "x"}}),
       " cannot be installed: entry 2 \"a\\x0Ab/../../x\" names a file outside its folder"},
      {"an empty name", RawZip({first, {"", "x"}}), " cannot be installed: entry 2 \"\" has an empty name"},
      {"an inner \"..\"", RawZip({first, {"docs/../inner.txt", "x"}}),
       " cannot be installed: entry 2 \"docs/../inner.txt\" has a \"..\" part, which the common tools skip rather than follow"},
      {"absolute", RawZip({first, {"/abs", "x"}}), " cannot be installed: entry 2 \"/abs\" has an absolute name"},
      {"a drive", RawZip({first, {"C:\\x", "x"}}), " cannot be installed: entry 2 \"C:\\\\x\" names a drive"},
      {"\".\" alone as a file", RawZip({first, {".", "x"}}), " cannot be installed: entry 2 \".\" names no file"},
      {"the same name twice", RawZip({first, {"a.txt", "a"}, {"./a.txt", "again"}}),
       " cannot be installed: entry 3 \"./a.txt\" names the same file as entry 2 \"a.txt\""},
      {"a file, then a folder of its name", RawZip({first, {"b", "b"}, {"b/c.txt", "c"}}),
       " cannot be installed: entry 3 \"b/c.txt\" puts a folder where entry 2 \"b\" puts a file"},
      {"a folder, then a file of its name", RawZip({first, {"b/c.txt", "c"}, {"b", "b"}}),
       " cannot be installed: entry 3 \"b\" puts a file where entry 2 \"b/c.txt\" puts a folder"},
      {"not UTF-8", RawZip({first, {"caf\xE9.txt", "x"}}), " cannot be installed: entry 2 \"caf\\xE9.txt\" has a name that is not UTF-8"},
      {"a Unicode path of another name", RawZip({first, cp437}),
       " cannot be installed: entry 2 \"caf\\x82.txt\" has a name that is not UTF-8"},
  };
  if (HasTool("zip")) {
    dir.Write("secret/locked.txt", "locked");
    ASSERT_TRUE(Shell("cd '" + (dir.path() / "secret").string() + "' && zip -q -P secret ../locked.zip locked.txt"));
    cases.push_back({"really encrypted", testsupport::ReadFile(dir.path() / "locked.zip"),
                     " is encrypted (entry 1 \"locked.txt\"), and encrypted archives cannot be installed"});
  } else {
    ADD_FAILURE() << "zip is missing: scripts/install-deps.sh installs it";
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir work;
    const fs::path target = work.path() / "app" / "target";
    work.Write("app/target/keep.txt", "kept");
    const auto before = testsupport::FileTree(work.path() / "app");
    const fs::path archive = work.Write("archive.zip", c.archive);
    std::wstring error;
    EXPECT_FALSE(InstallArchive(archive.wstring(), target.wstring(), ArchiveInstall(), &error));
    EXPECT_EQ(platform::ToUtf8(error), archive.string() + c.reason);
    EXPECT_EQ(testsupport::FileTree(work.path() / "app"), before);
  }
  // Declared sizes beyond the free space of the install folder's file system.
  testsupport::TempDir work;
  work.Write("app/keep.txt", "kept");
  const auto before = testsupport::FileTree(work.path() / "app");
  const fs::path archive = work.Write("archive.zip", RawZip({first, huge}));
  std::wstring error;
  EXPECT_FALSE(InstallArchive(archive.wstring(), (work.path() / "app").wstring(), ArchiveInstall(), &error));
  const std::string prefix = archive.string() + " does not fit on the file system of " + (work.path() / "app").string() + ": it needs ";
  EXPECT_EQ(platform::ToUtf8(error).substr(0, prefix.size()), prefix) << platform::ToUtf8(error);
  EXPECT_EQ(testsupport::FileTree(work.path() / "app"), before);
}

// The pieces of an archive, for layouts that no tool writes: stored entries made on MS-DOS.
std::string LocalHeader(const std::string& name, const std::string& data) {
  std::string out;
  Put(out, 0x04034b50, 4); Put(out, 20, 2); Put(out, 0, 2); Put(out, 0, 2); Put(out, 0, 4);
  Put(out, Crc32(data), 4); Put(out, data.size(), 4); Put(out, data.size(), 4); Put(out, name.size(), 2); Put(out, 0, 2);
  return out + name + data;
}

std::string CentralHeader(const std::string& name, const std::string& data, size_t offset, const std::string& comment = "") {
  std::string out;
  Put(out, 0x02014b50, 4); Put(out, 20, 2); Put(out, 20, 2); Put(out, 0, 2); Put(out, 0, 2); Put(out, 0, 4);
  Put(out, Crc32(data), 4); Put(out, data.size(), 4); Put(out, data.size(), 4); Put(out, name.size(), 2); Put(out, 0, 2);
  Put(out, comment.size(), 2); Put(out, 0, 2); Put(out, 0, 2); Put(out, 0, 4); Put(out, static_cast<uint32_t>(offset), 4);
  return out + name + comment;
}

std::string EndRecord(size_t count, size_t dirSize, size_t dirOffset, const std::string& comment = "") {
  std::string out;
  Put(out, 0x06054b50, 4); Put(out, 0, 4); Put(out, count, 2); Put(out, count, 2);
  Put(out, static_cast<uint32_t>(dirSize), 4); Put(out, static_cast<uint32_t>(dirOffset), 4); Put(out, comment.size(), 2);
  return out + comment;
}

// An archive holds one reading, the one unzip, zipfile and 7-Zip make: an end record or central
// directory that another reader could take instead is refused, and so are bytes no record
// accounts for. Each layout is also tried with `unzip -t`.
TEST(UnzipArchive, AnArchiveThatCanBeReadTwoWaysIsRefused) {
  const std::string honest = "honest program", evil = "hidden program";  // of one size
  const std::string a = LocalHeader("ledger", honest), b = LocalHeader("readme.txt", evil);
  const std::string locals = a + b;
  // The other directory: the same names and sizes, each naming the other's data.
  const auto swapped = [&](size_t at) {
    const std::string dir = CentralHeader("ledger", evil, a.size()) + CentralHeader("readme.txt", honest, 0);
    return dir + EndRecord(2, dir.size(), at);
  };
  const std::string dir = CentralHeader("ledger", honest, 0) + CentralHeader("readme.txt", evil, a.size());
  const std::string plain = locals + dir + EndRecord(2, dir.size(), locals.size());
  // Another directory in the first central entry's comment, after its 46 bytes and name.
  const std::string inComment = swapped(locals.size() + 46 + 6);
  const std::string commentDir = CentralHeader("ledger", honest, 0, inComment) + CentralHeader("readme.txt", evil, a.size());
  // Another directory as the data of a stored last entry (it counts three entries, as the real one).
  const std::string third = "data.bin";
  const size_t thirdAt = locals.size(), innerAt = thirdAt + 30 + third.size();
  std::string inner = CentralHeader("ledger", evil, a.size()) + CentralHeader("readme.txt", honest, 0) +
                      CentralHeader(third, "", thirdAt);
  inner += EndRecord(3, inner.size(), innerAt);
  const std::string withInner = locals + LocalHeader(third, inner);
  const std::string innerDir = dir + CentralHeader(third, inner, thirdAt);
  // A second end record after the real one, naming a directory between the two.
  const std::string evilDir = CentralHeader("ledger", evil, a.size()) + CentralHeader("readme.txt", honest, 0);
  const std::string twoEnds = plain + evilDir + EndRecord(2, evilDir.size(), plain.size());
  // A ZIP as the stored last entry, found within the last 64 KiB: its end record names its own
  // directory only where it begins, so nobody reads it as the outer one's.
  const std::string nested = RawZip({{"inside.txt", "nested"}});
  const std::string withNested = locals + LocalHeader("nested.zip", nested);
  const std::string nestedDir = dir + CentralHeader("nested.zip", nested, locals.size());
  // The local header of the program names another file than the directory does.
  std::string renamed = plain;
  renamed.replace(30, 6, "LEDGER");
  struct Case {
    const char* what;
    std::string archive;
    std::string reason;  // after the archive's name; empty: installed as unzip extracts it
    int unzipTest;  // the exit code of `unzip -t`: 0 no errors, 1 warnings, 2 and above errors
  };
  const std::vector<Case> cases = {
      {"plain", plain, "", 0},
      {"another directory in a central entry's comment",
       locals + commentDir + EndRecord(2, commentDir.size(), locals.size()),
       " can be read in two ways: besides its last end record, it holds another at byte " +
           std::to_string(locals.size() + 52 + inComment.size() - 22) + " that names a central directory of its own",
       0},
      {"another directory in the end record's comment",
       locals + dir + EndRecord(2, dir.size(), locals.size(), swapped(locals.size() + dir.size() + 22)),
       " can be read in two ways: besides its last end record, it holds another at byte " +
           std::to_string(locals.size() + dir.size()) + " that names a central directory of its own",
       1},
      {"another directory in a stored entry's data",
       withInner + innerDir + EndRecord(3, innerDir.size(), withInner.size()),
       " can be read in two ways: besides its last end record, it holds another at byte " +
           std::to_string(innerAt + inner.size() - 22) + " that names a central directory of its own",
       0},
      {"two end records in a row", plain + EndRecord(2, dir.size(), locals.size()),
       " is damaged: 22 bytes lie between its central directory and its end record", 2},
      {"a second end record with a directory of its own", twoEnds,
       " can be read in two ways: besides its last end record, it holds another at byte " +
           std::to_string(locals.size() + dir.size()) + " that names a central directory of its own",
       1},
      {"bytes after the end record", plain + "trailing", " is damaged: 8 bytes follow its end record that it does not account for",
       0},
      {"a comment cut short", plain.substr(0, plain.size() - 2) + "\x10\0"s,
       " is damaged: its end record's comment is cut short", 0},
      {"bytes before the first entry, offsets as written", "#!stub\n" + plain,
       " is damaged: 7 bytes lie between its central directory and its end record", 1},
      {"bytes before the first entry, offsets moved",
       "#!stub\n" + locals + CentralHeader("ledger", honest, 7) + CentralHeader("readme.txt", evil, 7 + a.size()) +
           EndRecord(2, dir.size(), 7 + locals.size()),
       " is damaged: it holds data its central directory does not list", 0},
      {"a local header of another name", renamed,
       " can be read in two ways: the local header of entry 1 \"ledger\" gives another name than its central directory", 1},
      {"a stored ZIP last", withNested + nestedDir + EndRecord(3, nestedDir.size(), withNested.size()), "", 0},
  };
  const bool unzip = HasTool("unzip");
  EXPECT_TRUE(unzip) << "unzip is missing: scripts/install-deps.sh installs it";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir work;
    const fs::path target = work.path() / "app";
    work.Write("app/keep.txt", "kept");
    const auto before = testsupport::FileTree(target);
    const fs::path archive = work.Write("archive.zip", c.archive);
    if (unzip) {
      const int status = std::system(("unzip -tq '" + archive.string() + "' >'" + (work.path() / "unzip.txt").string() + "' 2>&1").c_str());
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.unzipTest) << testsupport::ReadFile(work.path() / "unzip.txt");
    }
    std::wstring error;
    const bool installed = InstallArchive(archive.wstring(), target.wstring(), ArchiveInstall(), &error);
    if (!c.reason.empty()) {
      EXPECT_FALSE(installed);
      EXPECT_EQ(platform::ToUtf8(error), archive.string() + c.reason);
      EXPECT_EQ(testsupport::FileTree(target), before);
      continue;
    }
    ASSERT_TRUE(installed) << platform::ToUtf8(error);
    EXPECT_EQ(testsupport::ReadFile(target / "ledger"), honest);
    if (!unzip) continue;
    const fs::path reference = work.path() / "unzip";
    ASSERT_TRUE(Shell("unzip -q -o '" + archive.string() + "' -d '" + reference.string() + "'"));
    auto expected = Snapshot(reference);
    expected["keep.txt"] = "kept";
    EXPECT_EQ(Snapshot(target), expected);
  }
}

// Fills the file system as the unpack begins, so that writing its first file finds no room.
class DiskFiller : public util::Progress {
 public:
  explicit DiskFiller(fs::path filler) : util::Progress(101), filler_(std::move(filler)) {}
  void Update(const std::wstring&) override {
    if (filled_) return;
    filled_ = true;
    const int fd = ::open(filler_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const std::string block(64 * 1024, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }

 private:
  fs::path filler_;
  bool filled_ = false;
};

TEST(UnzipArchive, AFullDiskWhileUnpackingSaysTheDiskIsFull) {
  testsupport::TempDir dir;
  const fs::path mount = dir.path() / "small";
  fs::create_directories(mount);
  const fs::path archive = dir.Write("update.zip", RawZip({{"a.txt", "new a"}, {"big.bin", std::string(512 * 1024, 'b')}}));
  const fs::path result = dir.path() / "result";
  // A small file system of its own, in a mount namespace that ends with the child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=2m") != 0)
      ::_exit(77);
    const fs::path target = mount / "app";
    fs::create_directories(target);
    std::ofstream(target / "a.txt") << "old a";
    const auto before = testsupport::FileTree(target);
    DiskFiller filler(mount / "filler");
    SetProgressWindow(&filler);
    ResetStatusTargets();
    std::wstring error;
    const bool installed = InstallArchive(archive.wstring(), target.wstring(), ArchiveInstall(), &error);
    SetProgressWindow(nullptr);
    std::ofstream(result) << (installed ? "installed" : "refused") << "\n"
                          << (testsupport::FileTree(target) == before ? "unchanged" : "changed") << "\n"
                          << platform::ToUtf8(error);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "cannot mount a small file system here (needs root): the full-disk line of an unpack stays untested";
  const std::string text = testsupport::ReadFile(result);
  const std::string prefix = "refused\nunchanged\n" + archive.string() + " cannot be unpacked: the file system of " +
                             (mount / "app").string() + " is full (";
  EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
  EXPECT_NE(text.find(" bytes needed, "), std::string::npos) << text;
}

class InstallSteps : public ::testing::Test {
 protected:
  InstallSteps() { SetSettingsFolder(settings_.wstring()); }
  ~InstallSteps() override {
    SetInstallStepHook(nullptr);
    SetSettingsFolder(L"");
  }

  // The application: twenty files the archive replaces (one read-only), a program, a file it keeps.
  void LayOld() const {
    fs::remove_all(target_);
    for (int i = 0; i < 20; ++i) dir_.Write("app/lib/f" + std::to_string(i) + ".dat", "old " + std::to_string(i));
    dir_.Write("app/App", "old program");
    dir_.Write("app/keep.txt", "kept");
    fs::permissions(target_ / "lib/f3.dat", fs::perms(0440));
    fs::permissions(target_ / "App", fs::perms(0755));
  }
  // Replaces the twenty files and the program, and adds ten files in folders that do not exist yet.
  void WriteArchive() const {
    std::vector<RawEntry> entries;
    entries.push_back({"App", "new program"});
    for (int i = 0; i < 20; ++i) entries.push_back({"lib/f" + std::to_string(i) + ".dat", "new " + std::to_string(i)});
    for (int i = 0; i < 10; ++i) entries.push_back({"added/sub/n" + std::to_string(i) + ".txt", "added"});
    dir_.Write("update.zip", RawZip(entries));
  }
  bool Install() const {
    ArchiveInstall how;
    how.last = "App";
    return InstallArchive(archive_.wstring(), target_.wstring(), how, nullptr);
  }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(target_))
      if (entry.path().filename().string().rfind(".unpack-", 0) == 0) names.push_back(entry.path().string());
    for (const auto& entry : fs::directory_iterator(settings_)) names.push_back(entry.path().string());
    return names;
  }

  testsupport::TempDir dir_;
  fs::path settings_ = dir_.path() / "settings";
  fs::path target_ = dir_.path() / "app";
  fs::path archive_ = dir_.path() / "update.zip";
  bool made_ = fs::create_directories(settings_);
};

TEST_F(InstallSteps, AFailureAtAnyStepPutsEveryFileBack) {
  LayOld();
  WriteArchive();
  const auto old = testsupport::FileTree(target_);
  ASSERT_TRUE(Install());
  const auto installed = testsupport::FileTree(target_);
  EXPECT_EQ(testsupport::ReadFile(target_ / "lib/f3.dat"), "new 3");
  EXPECT_EQ(fs::status(target_ / "lib/f3.dat").permissions(), fs::perms(0644));  // the installer's, not the old file's
  EXPECT_EQ(testsupport::ReadFile(target_ / "added/sub/n9.txt"), "added");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});

  // 31 changes: the twenty files, the ten added ones, the program last.
  const std::vector<std::vector<std::string>> cases = {
      {"staged"}, {"journal"}, {"moved-1"}, {"moved-12"}, {"moved-30"}, {"moved-31"}, {"commit"},
      {"moved-25", "restored-3"},  // a second failure while putting back: the rest is put back at the end
  };
  for (const auto& failAt : cases) {
    SCOPED_TRACE(failAt.back());
    LayOld();
    std::set<std::string> pending(failAt.begin(), failAt.end());
    std::vector<std::string> steps;
    SetInstallStepHook([&](const std::string& step) {
      steps.push_back(step);
      return pending.erase(step) == 0;
    });
    EXPECT_FALSE(Install());
    SetInstallStepHook(nullptr);
    EXPECT_TRUE(pending.empty()) << "never reached";
    EXPECT_EQ(testsupport::FileTree(target_), old);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
  LayOld();
  ASSERT_TRUE(Install());
  EXPECT_EQ(testsupport::FileTree(target_), installed);
}

TEST_F(InstallSteps, AWriteThatFailsMidwayLeavesTheApplicationAsItWas) {
  struct Case {
    const char* what;
    std::vector<RawEntry> entries;
  };
  // Every file fits under the limit, but the journal that lists 300 long names does not.
  std::vector<RawEntry> many;
  for (int i = 0; i < 300; ++i) many.push_back({"lib/" + std::string(60, 'n') + std::to_string(i) + ".dat", "new"});
  const Case cases[] = {
      {"a staged file", {{"lib/f1.dat", "new"}, {"big.bin", std::string(64 * 1024, 'b')}}},
      {"the journal", many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LayOld();
    dir_.Write("update.zip", RawZip(c.entries));
    const auto old = testsupport::FileTree(target_);
    const auto installed = testsupport::RunWithFileSizeLimit(16 * 1024, [&] { return Install(); });
    ASSERT_TRUE(installed.has_value()) << "the install crashed";
    EXPECT_FALSE(*installed);
    EXPECT_EQ(testsupport::FileTree(target_), old);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

// A file nested deep: the journal grows with the name's length (it lists the first new folder,
// not every one with its full path), the install makes the whole branch, and a roll-back removes it.
TEST_F(InstallSteps, ADeepBranchIsJournaledOnceAndRolledBackWhole) {
  std::string name;
  for (int i = 0; i < 1500; ++i) name += "d/";
  name += "deep.txt";
  LayOld();
  dir_.Write("update.zip", RawZip({{"App", "new program"}, {name, "deep"}}));
  const auto old = testsupport::FileTree(target_);
  for (const bool fail : {true, false}) {
    SCOPED_TRACE(fail ? "rolled back" : "installed");
    uintmax_t journal = 0;
    SetInstallStepHook([&](const std::string& step) {
      if (step == "journal")
        for (const auto& entry : fs::directory_iterator(target_))
          if (entry.path().filename().string().rfind(".unpack-", 0) == 0) journal = fs::file_size(entry.path() / "journal");
      return !(fail && step == "commit");
    });
    EXPECT_EQ(Install(), !fail);
    SetInstallStepHook(nullptr);
    EXPECT_GT(journal, 0u);
    EXPECT_LT(journal, 2 * name.size()) << "a journal of " << journal << " bytes for a name of " << name.size();
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    if (fail) {
      EXPECT_EQ(testsupport::FileTree(target_), old);
    } else {
      EXPECT_EQ(testsupport::ReadFile(target_ / name), "deep");
      EXPECT_EQ(testsupport::ReadFile(target_ / "App"), "new program");
    }
  }
}

TEST_F(InstallSteps, HostileArchivesAreRefusedBeforeAnythingChanges) {
  struct Case {
    const char* what;
    std::vector<RawEntry> entries;
  };
  const Case cases[] = {
      {"the same name twice", {{"a.txt", "new a"}, {"data/x.txt", "new x"}, {"a.txt", "again"}, {"z.txt", "new z"}}},
      {"the installer's own name", {{"a.txt", "new a"}, {".unpack-abcdef/journal", "x"}, {"z.txt", "new z"}}},
      {"a name once as a file, once as a folder", {{"a.txt", "new a"}, {"b", "b"}, {"b/c.txt", "c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target_);
    dir_.Write("app/a.txt", "old a");
    dir_.Write("app/z.txt", "old z");
    dir_.Write("app/data/x.txt", "old x");
    dir_.Write("update.zip", RawZip(c.entries));
    const auto old = testsupport::FileTree(target_);
    EXPECT_FALSE(UnzipArchive(archive_.wstring(), target_.wstring()));
    EXPECT_EQ(testsupport::FileTree(target_), old);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

TEST(IsNewerVersion, ComparesFourPartVersions) {
  struct Case {
    const wchar_t* installed;
    const wchar_t* offered;
    bool newer;
  };
  const Case cases[] = {
      {L"1.2.3.4", L"1.2.3.10", true},
      {L"1.2.3.10", L"1.2.3.4", false},
      {L"1.2.3.4", L"1.2.3.4", false},
      {L"1.2.3.4", L"2.0.0.0", true},
      {L"1.9.9.9", L"1.10.0.0", true},
      {L"2012.1.0.0", L"1.1.0.1", true},  // 2012 counts as 1
      {L"2012.1.0.0", L"1.1.0.0", false},
      {L"1.1.0.0", L"2013.0.0.0", true},
      {L"1.2.3", L"1.2.4.0", false},  // three parts never compare
      {L"1.2.3.0", L"1.2.4", false},
      {L"v1.2.3.4", L"v1.2.3.5", true},  // a match anywhere in the text
      {L"1.2.3.4.", L"1.2.3.5", true},
      {L"1.2.0.9", L"1.2..3.4.5.6", false},  // the empty field counts, as 0
      {L"1.2.3.4", L"1.2.3.4.5", false},  // a fifth field is never looked at
      {L"", L"1.2.3.4", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsNewerVersion(c.installed, c.offered), c.newer) << platform::ToUtf8(c.installed) << " -> " << platform::ToUtf8(c.offered);
}

TEST(IsApplicationRunning, FindsTheProgramAndEndsNothing) {
  testsupport::TempDir dir;
  const fs::path exe = dir.path() / "Apps" / "Ledger" / "ledger.exe";
  fs::create_directories(exe.parent_path());
  fs::copy_file("/bin/sleep", exe);
  char arg0[] = "ledger.exe";
  char arg1[] = "60";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);

  const std::wstring asked = (dir.path() / "apps" / "ledger" / "Ledger.exe").wstring();
  EXPECT_TRUE(IsApplicationRunning(asked, false));
  EXPECT_FALSE(IsApplicationRunning((dir.path() / "apps" / "other.exe").wstring(), true));
  {
    // A program without windows (or without a display) is found but not ended: the close is a
    // request to its windows, never a signal.
    testsupport::ScopedEnv noDisplay("DISPLAY", nullptr);
    EXPECT_TRUE(IsApplicationRunning(asked, true));
  }
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the program was ended";
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_FALSE(IsApplicationRunning(asked, false));
}

TEST(MoveFolderFiles, MovesFilesAndKeepsTheDestinationsConfig) {
  testsupport::TempDir dir;
  const fs::path program = dir.path() / "program";
  dir.Write("program/tindrove.exe", "new exe");
  dir.Write("program/config.xml", "<config/>");
  dir.Write("program/sub/inner.txt", "stays");
  const fs::path prev = dir.path() / "program" / "prev";
  dir.Write("program/prev/old.dll", "stale");
  dir.Write("program/prev/CONFIG.XML", "<prev config/>");
  fs::permissions(prev / "old.dll", fs::perms::owner_read);

  MoveFolderFiles(program.wstring(), prev.wstring());
  const std::map<std::string, std::string> expected = {
      {"config.xml", "<config/>"},       {"sub", "<folder>"},          {"sub/inner.txt", "stays"},
      {"prev", "<folder>"},              {"prev/tindrove.exe", "new exe"}, {"prev/CONFIG.XML", "<prev config/>"}};
  EXPECT_EQ(Snapshot(program), expected);

  // Rolling back into a new folder creates it.
  MoveFolderFiles(prev.wstring(), (dir.path() / "fresh" / "copy").wstring());
  EXPECT_EQ(testsupport::ReadFile(dir.path() / "fresh/copy/tindrove.exe"), "new exe");
  EXPECT_TRUE(fs::exists(prev / "CONFIG.XML"));
}

}  // namespace
