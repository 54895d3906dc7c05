#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fstream>
#include <vector>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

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

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct RawEntry {
  std::string name;
  std::string data;
  bool badCrc = false;
};

// A stored (uncompressed) ZIP with names exactly as given, which the usual tools would clean.
std::string RawZip(const std::vector<RawEntry>& entries) {
  std::string out, central;
  for (const auto& e : entries) {
    const uint32_t crc = Crc32(e.data) ^ (e.badCrc ? 1u : 0u);
    const auto offset = static_cast<uint32_t>(out.size());
    Put(out, 0x04034b50, 4);
    Put(out, 20, 2); Put(out, 0, 2); Put(out, 0, 2); Put(out, 0, 2); Put(out, 0, 2);
    Put(out, crc, 4); Put(out, e.data.size(), 4); Put(out, e.data.size(), 4);
    Put(out, e.name.size(), 2); Put(out, 0, 2);
    out += e.name + e.data;
    Put(central, 0x02014b50, 4);
    Put(central, 20, 2); Put(central, 20, 2); Put(central, 0, 2); Put(central, 0, 2); Put(central, 0, 2); Put(central, 0, 2);
    Put(central, crc, 4); Put(central, e.data.size(), 4); Put(central, e.data.size(), 4);
    Put(central, e.name.size(), 2); Put(central, 0, 2); Put(central, 0, 2); Put(central, 0, 2); Put(central, 0, 2);
    Put(central, 0, 4); Put(central, offset, 4);
    central += e.name;
  }
  const auto dirOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put(out, 0x06054b50, 4);
  Put(out, 0, 2); Put(out, 0, 2); Put(out, entries.size(), 2); Put(out, entries.size(), 2);
  Put(out, central.size(), 4); Put(out, dirOffset, 4); Put(out, 0, 2);
  return out;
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

// An entry is installed 0755 when the archive marks it executable for its owner, else 0644:
// never with its other bits (private, group or other write, set-id).
TEST(UnzipArchive, GivesEntriesOnlyTheirExecutableBit) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    fs::perms zipped;
    fs::perms unpacked;
  };
  const Case cases[] = {
      {"program", fs::perms(0755), fs::perms(0755)},
      {"private", fs::perms(0600), fs::perms(0644)},
      {"setuid", fs::perms(04755), fs::perms(0755)},
      {"shared", fs::perms(02775), fs::perms(0755)},
      {"everyone's", fs::perms(0666), fs::perms(0644)},
  };
  for (const auto& c : cases) {
    const auto path = dir.Write(std::string("source/") + c.name, c.name);
    fs::permissions(path, c.zipped);
  }
  ZipFolder(dir.path() / "source", dir.path() / "update.zip");
  // A file already there does not pass its own bits on when the archive carries some.
  dir.Write("target/program", "old");
  fs::permissions(dir.path() / "target/program", fs::perms(0644));
  ASSERT_TRUE(UnzipArchive((dir.path() / "update.zip").wstring(), (dir.path() / "target").wstring()));
  for (const auto& c : cases)
    EXPECT_EQ(fs::status(dir.path() / "target" / c.name).permissions(), c.unpacked) << c.name;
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

TEST(UnzipArchive, NamesAreResolvedInsideTheTarget) {
  testsupport::TempDir dir;
  dir.Write("update.zip", RawZip({{"a/../b.txt", "b"}, {"./c.txt", "c"}, {"d\\e.txt", "e"}, {"f/./g/", ""}}));
  const fs::path target = dir.path() / "target";
  ASSERT_TRUE(UnzipArchive((dir.path() / "update.zip").wstring(), target.wstring()));
  const std::map<std::string, std::string> expected = {
      {"b.txt", "b"}, {"c.txt", "c"}, {"d", "<folder>"}, {"d/e.txt", "e"}, {"f", "<folder>"}, {"f/g", "<folder>"}};
  EXPECT_EQ(Snapshot(target), expected);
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
