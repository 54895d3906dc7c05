/*
 * Exercises the data file registry, the search paths, the common application data folder and the
 * elevation check against real files in temporary folders. The registry is shared state: a path is
 * registered under a key, an entry is then opened by that key, and closing drops both open files
 * and registrations, so the fixture closes after each of its tests. The folder tests steer the
 * code through the environment variables VOSTREL_ROOT and VOSTREL_ADMIN, set for a limited scope,
 * and compare results with what is on disk.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/stream.h>
#include <wx/string.h>

#include "test_support.h"
#include "util/data_files.h"
#include "zip_maker.h"

namespace {

namespace fs = std::filesystem;

// Collects the stream in pieces of up to 256 bytes, appending just the count that LastRead
// reports. A read that yields nothing ends the loop even if CanRead still says yes, so it cannot
// spin at the end of an entry.
std::string ReadAll(wxInputStream& in) {
  std::string out;
  char buffer[256];
  while (in.CanRead()) {
    in.Read(buffer, sizeof buffer);
    out.append(buffer, in.LastRead());
    if (in.LastRead() == 0) break;
  }
  return out;
}

// Gives each test a fresh folder with a small zip in it, but registers nothing: a test chooses its
// own keys.
class DataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_ = dir_.path() / "images.dat";
    // Two names differ in case alone and hold different bytes, so a lookup that folded case would
    // return the wrong content. The bytes c3 bc are the UTF-8 form of the letter U+00FC, which a
    // later case asks for as a wide character.
    ASSERT_TRUE(testzip::Write(archive_, {{"readme.txt", "top level"},
                                          {"buttons/ok.png", "ok bytes"},
                                          {"Buttons/OK.png", "other case"},
                                          {"bilder/gr\xc3\xbcn.png", "utf-8 name"}}));
  }
  // Registrations outlive a test object, and the first test expects the key "image" to be unknown
  // at its start. This also runs before dir_ is destroyed, so the archives are closed while their
  // folder still exists.
  void TearDown() override { util::CloseDataFiles(); }

  testsupport::TempDir dir_;
  fs::path archive_;
};

TEST_F(DataFilesTest, RegisteredPathIsGivenOnlyWhileTheFileExists) {
  EXPECT_EQ(util::GetDataFilePath(L"image"), L"");
  util::RegisterDataFile(L"image", (dir_.path() / "nothing.dat").wstring());
  EXPECT_EQ(util::GetDataFilePath(L"image"), L"");
  // Registering a key again replaces its path: the missing file from above no longer counts.
  util::RegisterDataFile(L"image", archive_.wstring());
  EXPECT_EQ(util::GetDataFilePath(L"image"), archive_.wstring());
}

TEST_F(DataFilesTest, EntriesAreFoundWithEitherSeparatorAndExactCase) {
  util::RegisterDataFile(L"image", archive_.wstring());
  struct Case {
    std::wstring name;
    const char* content;  // null: not found
  };
  const std::vector<Case> cases = {
      {L"readme.txt", "top level"},
      {L"buttons/ok.png", "ok bytes"},
      {L"buttons\\ok.png", "ok bytes"},
      {L"Buttons\\OK.png", "other case"},
      {L"bilder\\gr\u00fcn.png", "utf-8 name"},
      {L"buttons/OK.png", nullptr},
      {L"README.TXT", nullptr},
      {L"ok.png", nullptr},
  };
  // Every entry is read to its end before the next is opened, as the shared stream requires.
  for (const auto& c : cases) {
    SCOPED_TRACE(wxString(c.name).utf8_string());
    wxInputStream* in = util::OpenDataFileEntry(c.name, L"image", false);
    if (!c.content) {
      EXPECT_EQ(in, nullptr);
      continue;
    }
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(ReadAll(*in), c.content);
  }
}

// Covers a file that exists but is no zip, a registered path with no file behind it, and a key
// that was never registered. The caller gets null for all three and cannot tell them apart.
TEST_F(DataFilesTest, UnusableDataFilesGiveNothing) {
  const auto garbage = dir_.Write("garbage.dat", std::string(2048, 'x'));
  util::RegisterDataFile(L"garbage", garbage.wstring());
  util::RegisterDataFile(L"gone", (dir_.path() / "gone.dat").wstring());
  EXPECT_EQ(util::OpenDataFileEntry(L"readme.txt", L"garbage", false), nullptr);
  EXPECT_EQ(util::OpenDataFileEntry(L"readme.txt", L"gone", false), nullptr);
  EXPECT_EQ(util::OpenDataFileEntry(L"readme.txt", L"never-registered", false), nullptr);
}

TEST_F(DataFilesTest, CloseDataFilesForgetsOpenFilesAndRegistrations) {
  util::RegisterDataFile(L"image", archive_.wstring());
  // The stream is deliberately left unread, so the close below happens while an entry is still
  // open. The pointer must not be used after that.
  ASSERT_NE(util::OpenDataFileEntry(L"readme.txt", L"image", false), nullptr);

  util::CloseDataFiles();
  EXPECT_EQ(util::GetDataFilePath(L"image"), L"");
  EXPECT_EQ(util::OpenDataFileEntry(L"readme.txt", L"image", false), nullptr);

  // A new registration opens the file afresh, here a different archive under the same key.
  const auto other = dir_.path() / "other.dat";
  ASSERT_TRUE(testzip::Write(other, {{"readme.txt", "second archive"}}));
  util::RegisterDataFile(L"image", other.wstring());
  wxInputStream* in = util::OpenDataFileEntry(L"readme.txt", L"image", false);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadAll(*in), "second archive");
}

// The number returned is the position of the folder in the order added, and the name is replaced
// by the full path found. Folder "first" exists but is empty, so the search must go past it.
TEST_F(DataFilesTest, SearchPathsFindTheFirstFolderHoldingTheFile) {
  const auto first = dir_.path() / "first";
  const auto second = dir_.path() / "second";
  dir_.Write("second/panel.xrc", "<resource/>");
  dir_.Write("third/panel.xrc", "<resource/>");
  fs::create_directories(first);

  std::wstring name = L"panel.xrc";
  // On a miss the start position comes back and the name is emptied. Position 0 is also a valid
  // hit, so a caller has to test the name and not the number.
  EXPECT_EQ(util::ResolveSearchPath(name, L"panel", 0), 0);
  EXPECT_EQ(name, L"");
  EXPECT_EQ(util::FindInSearchPath(L"panel.xrc", L"panel"), L"");

  util::AddSearchPath(L"panel", first.wstring());
  util::AddSearchPath(L"panel", second.wstring());
  util::AddSearchPath(L"panel", (dir_.path() / "third").wstring());
  name = L"panel.xrc";
  EXPECT_EQ(util::ResolveSearchPath(name, L"panel", 0), 1);
  EXPECT_EQ(name, (second / "panel.xrc").wstring());
  name = L"panel.xrc";
  // The search begins at position 2, so "second" at position 1 is skipped although it holds the
  // file too. Passing a hit plus one therefore finds the next match.
  EXPECT_EQ(util::ResolveSearchPath(name, L"panel", 2), 2);
  EXPECT_EQ(name, (dir_.path() / "third" / "panel.xrc").wstring());
  name = L"absent.xrc";
  EXPECT_EQ(util::ResolveSearchPath(name, L"panel", 1), 1);
  EXPECT_EQ(name, L"");
  // Folders belong to their key: those added for "panel" are not searched for "image".
  EXPECT_EQ(util::FindInSearchPath(L"panel.xrc", L"image"), L"");

  util::ClearSearchPaths();
  EXPECT_EQ(util::FindInSearchPath(L"panel.xrc", L"panel"), L"");
}

TEST(CommonAppDataDir, LiesBelowTheMachineRootAndIsMadeOnRequest) {
  testsupport::TempDir root;
  // The variable moves the machine root into the temporary folder, where drive C appears as the
  // subfolder "c". Nothing is written to the real system folders.
  testsupport::ScopedEnv env("VOSTREL_ROOT", root.path().c_str());
  const fs::path expected = root.path() / "c" / "ProgramData" / "Vostrel" / "Vostrel Updater";

  EXPECT_EQ(util::GetCommonAppDataDir(L"", false), (root.path() / "c" / "ProgramData").wstring());
  EXPECT_EQ(util::GetCommonAppDataDir(L"Vostrel/Vostrel Updater", false), expected.wstring());
  // Without the request flag the path is only worked out, and the disk stays as it was.
  EXPECT_FALSE(fs::exists(expected));
  EXPECT_EQ(util::GetCommonAppDataDir(L"Vostrel/Vostrel Updater", true), expected.wstring());
  EXPECT_TRUE(fs::is_directory(expected));
}

TEST(CommonAppDataDir, IsTheCurrentFolderWhenItCannotBeMade) {
  testsupport::TempDir root;
  // A plain file named "c" blocks the creation of any folder below it, which makes the call fail
  // whatever the user's rights.
  root.Write("c", "a file where the drive folder should be");
  testsupport::ScopedEnv env("VOSTREL_ROOT", root.path().c_str());
  EXPECT_EQ(util::GetCommonAppDataDir(L"Vostrel", true), L".");
}

TEST(NeedsElevation, FollowsTheWriteAccessOfFolderAndFile) {
  struct Case {
    const char* what;
    fs::perms folderMode;
    const char* file;       // made in the folder unless null
    fs::perms fileMode;
    const wchar_t* asked;   // the file name passed
    bool expected;
  };
  const auto all = fs::perms::all;
  // Read and enter for everybody, write for nobody (0555), so even the owner cannot create a file
  // there.
  const auto shared = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  const auto rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  const auto ro = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const std::vector<Case> cases = {
      {"open folder", all, nullptr, {}, L"", false},
      {"folder closed to others", shared, nullptr, {}, L"", true},
      {"writable file", all, "app.exe", rw, L"app.exe", false},
      {"file closed to others in an open folder", all, "app.exe", ro, L"app.exe", true},
      {"named file does not exist", all, nullptr, {}, L"app.exe", false},
  };
  // Forces the answer for an ordinary user, so the outcome rests on the permission bits below.
  testsupport::ScopedEnv user("VOSTREL_ADMIN", "0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const fs::path folder = dir.path() / "app";
    fs::create_directories(folder);
    if (c.file) {
      dir.Write(std::string("app/") + c.file, "binary");
      fs::permissions(folder / c.file, c.fileMode);
    }
    // The folder's mode comes last: once write access is gone, an ordinary user could no longer
    // create the file inside it.
    fs::permissions(folder, c.folderMode);
    EXPECT_EQ(util::NeedsElevation(folder.wstring(), c.asked), c.expected);
    // The probe file never stays behind.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, c.file ? 1u : 0u);
  }
}

// A run killed in the middle of the test must leave no file behind: no name appears in the folder
// at any moment of it.
TEST(NeedsElevation, TheProbeNeverNamesAFileInTheFolder) {
  testsupport::TempDir dir;
  const fs::path folder = dir.path() / "app";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);  // writable for an ordinary user too
  // Non-blocking, because the passing case has no event to read. The read then returns -1, the
  // loop below is skipped and the list of names stays empty.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // inotify reports just what happens after the watch is added, so it must be in place before the
  // first check. Both new names and names moved in are caught.
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  for (const char* admin : {"0", "1"}) {
    testsupport::ScopedEnv user("VOSTREL_ADMIN", admin);
    EXPECT_FALSE(util::NeedsElevation(folder.wstring(), L"app.exe")) << "VOSTREL_ADMIN=" << admin;
  }
  // Records are read in place through a cast, so the buffer needs the alignment of inotify_event.
  alignas(inotify_event) char events[4096];
  const ssize_t n = ::read(watch, events, sizeof events);
  std::string named;
  for (ssize_t at = 0; at < n;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    named += std::string(event->len ? event->name : "?") + " ";
    // Records vary in length: a fixed header followed by len bytes of name, so the step adds both.
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  EXPECT_EQ(named, "");
  ::close(watch);
}

TEST(NeedsElevation, MissingFolderNeedsItAndAnAdministratorNeverDoes) {
  testsupport::TempDir dir;
  const fs::path folder = dir.path() / "app";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  {
    // The inner block ends this forced value before the unforced one below is set up.
    testsupport::ScopedEnv user("VOSTREL_ADMIN", "0");
    EXPECT_TRUE(util::NeedsElevation((dir.path() / "missing").wstring(), L""));
  }
  // Unforced, the folder's owner (this process) may write there.
  testsupport::ScopedEnv unforced("VOSTREL_ADMIN", nullptr);
  EXPECT_FALSE(util::NeedsElevation(folder.wstring(), L""));
}

}  // namespace
