/*
 * Checks how named images travel from a zip archive, registered as a data file, into a cache and
 * on to the memory file system. The fixture writes a small archive, registers it under the key
 * "image", and clears images, data files and recorded dialogs afterwards, since these are shared
 * by the whole process. Generated images have distinct sizes, so a size is enough to tell which
 * one was loaded or published. Tests swap the archive behind the key to tell a cached image from a
 * freshly read one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "test_support.h"
#include "util/data_files.h"
#include "util/image_database.h"
#include "zip_maker.h"

namespace {

// Encodes a picture of one colour as PNG bytes in memory. The encoding needs the image handlers,
// so SetUpTestSuite must have run first.
std::string Png(int width, int height) {
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), 200, 10, 10);
  wxMemoryOutputStream out;
  EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// The size of the image published in the memory file system under name; (0, 0) when absent.
wxSize PublishedSize(const wxString& name) {
  wxFileSystem fs;
  // OpenFile hands over ownership of the file it returns, or null when the name is not there.
  std::unique_ptr<wxFSFile> file(fs.OpenFile("memory:" + name));
  if (!file) return wxSize(0, 0);
  wxImage image(*file->GetStream(), wxBITMAP_TYPE_PNG);
  return image.IsOk() ? image.GetSize() : wxSize(0, 0);
}

class ImageDatabaseTest : public ::testing::Test {
 protected:
  // Runs once for the suite, because handlers are registered for the whole process. The file
  // system takes ownership of the handler passed to it.
  static void SetUpTestSuite() {
    wxInitAllImageHandlers();
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
  }
  void SetUp() override {
    archive_ = dir_.path() / "images.dat";
    ASSERT_TRUE(testzip::Write(archive_, {{"ok.png", Png(4, 3)},
                                          {"Red.png", Png(5, 5)},
                                          {"red.png", Png(2, 2)},
                                          {"buttons/next.png", Png(6, 1)},
                                          {"broken.png", "not an image at all"}}));
    util::RegisterDataFile(L"image", archive_.wstring());
    // Discards dialogs recorded earlier, so that a test counts only its own.
    testsupport::TakeShownDialogs();
  }
  // The data file is closed here while its directory still exists, since dir_ is destroyed after
  // TearDown.
  void TearDown() override {
    util::ClearImages();
    util::CloseDataFiles();
    testsupport::TakeShownDialogs();
  }

  testsupport::TempDir dir_;
  std::filesystem::path archive_;
};

TEST_F(ImageDatabaseTest, ImagesLoadOnceAndArePublishedByName) {
  struct Case {
    const wchar_t* name;
    wxSize size;
  };
  // Names differing only in case are different images.
  const std::vector<Case> cases = {
      {L"ok", wxSize(4, 3)}, {L"Red", wxSize(5, 5)}, {L"red", wxSize(2, 2)}, {L"buttons/next", wxSize(6, 1)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(wxString(c.name));
    const wxBitmap& bitmap = util::GetImage(c.name);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetSize(), c.size);
    EXPECT_EQ(PublishedSize(c.name), c.size);
  }
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());

  // Cached: with the data file closed and forgotten the same bitmap still comes back.
  const wxBitmap first = util::GetImage(L"ok");
  util::CloseDataFiles();
  EXPECT_TRUE(util::HasImage(L"ok"));
  EXPECT_TRUE(util::GetImage(L"ok").IsSameAs(first));
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
}

TEST_F(ImageDatabaseTest, MissingImagesAreReportedByGetImageEveryTimeAndNeverByHasImage) {
  EXPECT_FALSE(util::HasImage(L"absent"));
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());

  // The second round shows that a failed lookup is not remembered: it searches and reports again.
  // HasImage gives the same answer without a dialog.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_FALSE(util::GetImage(L"absent").IsOk());
    const auto shown = testsupport::TakeShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Missing File");
    EXPECT_EQ(shown[0].message, L"File absent.png not found in 'image' data file. Please contact Vostrel.");
  }
  // The failures left no entry in the cache.
  EXPECT_FALSE(util::GlobalImageDb().Find(L"absent"));
  // The letter case of a stored name must match.
  EXPECT_FALSE(util::HasImage(L"OK"));
}

TEST_F(ImageDatabaseTest, ClearForgetsImagesAndWithdrawsThem) {
  ASSERT_EQ(util::GetImage(L"ok").GetSize(), wxSize(4, 3));
  ASSERT_EQ(PublishedSize(L"ok"), wxSize(4, 3));

  // A different archive under the key: the cached image stands until the database is cleared.
  util::CloseDataFiles();
  const auto other = dir_.path() / "other.dat";
  ASSERT_TRUE(testzip::Write(other, {{"ok.png", Png(7, 2)}}));
  util::RegisterDataFile(L"image", other.wstring());
  // Still 4 by 3: the cache answers before the newly registered archive is looked at.
  EXPECT_EQ(util::GetImage(L"ok").GetSize(), wxSize(4, 3));

  // Clearing drops the cached bitmap and the published copy together. The next GetImage therefore
  // reads the new archive and publishes the 7 by 2 image.
  util::ClearImages();
  EXPECT_EQ(util::GlobalImageDb().Find(L"ok"), nullptr);
  EXPECT_EQ(PublishedSize(L"ok"), wxSize(0, 0));
  EXPECT_EQ(util::GetImage(L"ok").GetSize(), wxSize(7, 2));
  EXPECT_EQ(PublishedSize(L"ok"), wxSize(7, 2));
}

// An entry that exists but cannot be decoded differs from a missing one: it is cached as an
// invalid bitmap, HasImage says true and no dialog appears. Callers must check IsOk themselves.
// Nothing is published for it.
TEST_F(ImageDatabaseTest, EntryThatIsNotAnImageIsKeptAsAnEmptyBitmap) {
  EXPECT_TRUE(util::HasImage(L"broken"));
  EXPECT_NE(util::GlobalImageDb().Find(L"broken"), nullptr);
  EXPECT_FALSE(util::GetImage(L"broken").IsOk());
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
  EXPECT_EQ(PublishedSize(L"broken"), wxSize(0, 0));
}

// Load reads the archive even when the name is already cached, unlike GetImage, and replaces both
// copies.
TEST_F(ImageDatabaseTest, LoadingAgainReplacesTheCachedAndPublishedImage) {
  util::ImageDb& db = util::GlobalImageDb();
  ASSERT_TRUE(db.Load(L"ok", true));
  util::CloseDataFiles();
  const auto other = dir_.path() / "other.dat";
  ASSERT_TRUE(testzip::Write(other, {{"ok.png", Png(3, 9)}}));
  util::RegisterDataFile(L"image", other.wstring());
  ASSERT_TRUE(db.Load(L"ok", true));
  ASSERT_NE(db.Find(L"ok"), nullptr);
  EXPECT_EQ(db.Find(L"ok")->GetSize(), wxSize(3, 9));
  EXPECT_EQ(PublishedSize(L"ok"), wxSize(3, 9));
}

TEST(ObjectDb, ReadsAnyImageFormatWithoutPublishing) {
  wxInitAllImageHandlers();
  testsupport::TempDir dir;
  const auto archive = dir.path() / "icons.dat";
  wxImage image(3, 8);
  wxMemoryOutputStream out;
  ASSERT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_BMP));
  std::string bmp(out.GetSize(), '\0');
  out.CopyTo(bmp.data(), bmp.size());
  ASSERT_TRUE(testzip::Write(archive, {{"tool.bmp", bmp}}));
  util::RegisterDataFile(L"icon", archive.wstring());

  // The extension and data file key are given per database, so "tool" is looked up as "tool.bmp"
  // in the "icon" archive.
  util::ObjectDb<wxBitmap> db(L".bmp", L"icon");
  EXPECT_FALSE(db.Load(L"absent", true));
  ASSERT_TRUE(db.Load(L"tool", true));
  ASSERT_NE(db.Find(L"tool"), nullptr);
  EXPECT_EQ(db.Find(L"tool")->GetSize(), wxSize(3, 8));
  // Loading through the plain ObjectDb caches the bitmap but does not put it into the memory file
  // system.
  EXPECT_EQ(PublishedSize(L"tool"), wxSize(0, 0));
  db.Clear();
  EXPECT_EQ(db.Find(L"tool"), nullptr);
  // There is no fixture here, so the test has to close the shared data files itself.
  util::CloseDataFiles();
}

}  // namespace
