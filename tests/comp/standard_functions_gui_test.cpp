/*
 * Runs getimage against a real image archive: the fixture packs a generated PNG into a zip,
 * registers it as the image data file and evaluates formulas through comp::Expression. A known
 * name must give a blob that decodes to the same picture, an unknown one the empty text and one
 * dialog. Handlers, images, data files and recorded dialogs are shared by the whole process, so
 * TearDown resets them after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "../util/zip_maker.h"
#include "comp/expression.h"
#include "comp/function_registry.h"
#include "comp/standard_functions.h"
#include "test_support.h"
#include "util/data_files.h"
#include "util/image_database.h"
#include "util/variant.h"
#include "util/variant_data.h"

namespace {

std::string Png(int width, int height, unsigned char red) {
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), red, 20, 30);
  wxMemoryOutputStream out;
  // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function.
  EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

class GetImage : public ::testing::Test {
 protected:
  // The PNG handler must exist before SetUp, which already encodes an image through Png().
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  void SetUp() override {
    comp::ClearFunctionHandlers();
    comp::RegisterFunctionHandler(new comp::StandardFunctionHandler);
    const std::filesystem::path archive = dir_.path() / "images.dat";
    ASSERT_TRUE(testzip::Write(archive, {{"logo.png", Png(7, 3, 200)}}));
    util::RegisterDataFile(L"image", archive.wstring());
    testsupport::TakeShownDialogs();
  }
  void TearDown() override {
    util::ClearImages();
    util::CloseDataFiles();
    comp::ClearFunctionHandlers();
    testsupport::TakeShownDialogs();
  }

  util::Variant Eval(const std::wstring& formula) {
    comp::ParameterData data;
    return comp::Expression(formula).Evaluate(&data, -1);
  }

  // Destroyed after TearDown, so the data files are closed before the directory object goes.
  testsupport::TempDir dir_;
};

TEST_F(GetImage, GivesThePngOfANamedImage) {
  const util::Variant blob = Eval(L"getimage('logo')");
  ASSERT_EQ(blob.GetType(), util::VariantBlob);
  ASSERT_NE(blob.GetData(), nullptr);
  wxMemoryInputStream in(blob.GetData()->GetPointer(), static_cast<size_t>(blob.GetSize()));
  wxImage image;
  ASSERT_TRUE(image.LoadFile(in, wxBITMAP_TYPE_PNG));
  EXPECT_EQ(image.GetSize(), wxSize(7, 3));
  // Column 6, row 2 is the last pixel of the 7 by 3 image.
  EXPECT_EQ(image.GetRed(6, 2), 200);
  EXPECT_EQ(image.GetGreen(0, 0), 20);
  EXPECT_EQ(image.GetBlue(3, 1), 30);
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
}

TEST_F(GetImage, AMissingImageGivesTheEmptyText) {
  const util::Variant missing = Eval(L"getimage('nothing')");
  EXPECT_EQ(missing.GetType(), util::VariantString);
  EXPECT_EQ(missing.ToString(0, 2), L"");
  // The image database tells the user of the missing entry, as it does for every window.
  const std::vector<testsupport::ShownDialog> shown = testsupport::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Missing File");
}

}  // namespace
