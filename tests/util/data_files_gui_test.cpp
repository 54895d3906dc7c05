/*
 * Checks when opening an entry of a registered data file raises a message box. One real zip and
 * one file of 512 x's are registered under two keys, a table of calls runs against them, and the
 * dialogs captured by the test support are taken after each call. A box is expected just where the
 * archive opens, the entry is absent and the report flag is set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "util/data_files.h"
#include "zip_maker.h"

namespace {

TEST(DataFilesMissingEntry, MessageBoxOnlyWhenAskedAndOnlyForAMissingEntry) {
  testsupport::TempDir dir;
  const auto archive = dir.path() / "images.dat";
  ASSERT_TRUE(testzip::Write(archive, {{"buttons/ok.png", "bytes"}}));
  const auto garbage = dir.Write("garbage.dat", std::string(512, 'x'));
  util::RegisterDataFile(L"image", archive.wstring());
  util::RegisterDataFile(L"garbage", garbage.wstring());
  // Taking also empties the list, so dialogs from earlier tests cannot count towards the first
  // case.
  testsupport::TakeShownDialogs();

  struct Case {
    const wchar_t* entry;
    const wchar_t* key;
    bool report;
    const wchar_t* message;  // null: no box
  };
  const std::vector<Case> cases = {
      {L"buttons\\none.png", L"image", true,
       L"File buttons\\none.png not found in 'image' data file. Please contact Vostrel."},
      {L"buttons\\none.png", L"image", false, nullptr},
      {L"buttons\\ok.png", L"image", true, nullptr},
      {L"none.png", L"unregistered", true, nullptr},
      {L"none.png", L"garbage", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(wxString(c.entry) + " in " + c.key);
    util::OpenDataFileEntry(c.entry, c.key, c.report);
    const auto shown = testsupport::TakeShownDialogs();
    if (!c.message) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    // An assert, because shown[0] below would read past an empty list.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Missing File");
    EXPECT_EQ(shown[0].message, c.message);
  }

  // Once closed, the key is unknown again and nothing is reported.
  util::CloseDataFiles();
  EXPECT_EQ(util::OpenDataFileEntry(L"buttons\\none.png", L"image", true), nullptr);
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
}

}  // namespace
