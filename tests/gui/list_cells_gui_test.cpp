// Image and button cells: images read from blobs and XPM text, buttons drawn only for true values
// and a click that needs its press and release on one cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "canvas.h"
#include "comp/data_source_manual.h"
#include "control_fixture.h"
#include "gui/list/list_cells.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_image_button.h"

namespace {

using gui::SuperList;
using gui::SuperListBox;
using gui::SuperListColumn;
using gui::SuperListField;
using util::Variant;

Variant Blob(const std::string& bytes) {
  Variant value;
  value.SetBlob(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  return value;
}

// A 4 x 2 red image encoded as PNG.
std::string RedPng() {
  gui::EnsureImageHandlers();
  wxImage image(4, 2);
  image.SetRGB(wxRect(0, 0, 4, 2), 255, 0, 0);
  wxMemoryOutputStream out;
  EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

const char* const kBlueXpm =
    "/* XPM */\n"
    "static const char *blue[] = {\n"
    "\"3 2 1 1\",\n"
    "\"b c #0000FF\",\n"
    "\"bbb\",\n"
    "\"bbb\"};\n";

TEST(ListImageCell, ValuesAsImages) {
  const std::string png = RedPng();
  const struct {
    const char* name;
    Variant value;
    wxSize size;  // (0, 0) for no image
    wxColour colour;
  } cases[] = {
      {"a PNG blob", Blob(png), wxSize(4, 2), *wxRED},
      {"a blob whose first byte is 0", Blob(std::string(1, '\0') + png.substr(1)), wxSize(0, 0), wxColour()},
      {"a blob of other bytes", Blob("not an image"), wxSize(0, 0), wxColour()},
      {"XPM text", Variant(std::wstring(wxString(kBlueXpm).ToStdWstring())), wxSize(3, 2), *wxBLUE},
      {"empty text", Variant(std::wstring()), wxSize(0, 0), wxColour()},
  };
  for (const auto& c : cases) {
    gui::ThinControlImage cell;
    cell.SetValue(c.value);
    if (c.size == wxSize(0, 0)) {
      EXPECT_FALSE(cell.image.IsOk()) << c.name;
      continue;
    }
    ASSERT_TRUE(cell.image.IsOk()) << c.name;
    EXPECT_EQ(cell.image.GetSize(), c.size) << c.name;
    EXPECT_TRUE(cell.image.HasAlpha()) << c.name << ": an alpha channel is added";
    EXPECT_EQ(Rgb(wxColour(cell.image.GetRed(0, 0), cell.image.GetGreen(0, 0), cell.image.GetBlue(0, 0))),
              Rgb(c.colour))
        << c.name;
  }
}

TEST(ListImageCell, DrawnScaledToTheCellHeight) {
  gui::ThinControlImage cell;
  cell.SetRect(wxRect(0, 0, 60, 22));
  cell.SetBackgroundColour(*wxGREEN);
  cell.SetValue(Blob(RedPng()));
  Canvas canvas(80, 30);
  cell.Draw(canvas.dc());
  // (22 - 2) / 2 = 10 times: 40 x 20 from the top-left corner, the rest of the cell filled.
  EXPECT_EQ(Rgb(canvas.At(0, 0)), Rgb(*wxRED));
  EXPECT_EQ(Rgb(canvas.At(39, 19)), Rgb(*wxRED));
  EXPECT_EQ(Rgb(canvas.At(45, 10)), Rgb(*wxGREEN));
  EXPECT_EQ(Rgb(canvas.At(20, 20)), Rgb(*wxGREEN));
  EXPECT_EQ(Rgb(canvas.At(70, 10)), Rgb(wxColour(10, 20, 30))) << "nothing outside the cell";

  gui::ThinControlImage empty;
  empty.SetRect(wxRect(0, 0, 60, 22));
  empty.SetBackgroundColour(*wxGREEN);
  empty.SetValue(Blob(std::string(4, '\0')));
  Canvas untouched(80, 30);
  empty.Draw(untouched.dc());
  EXPECT_EQ(untouched.Count(wxColour(10, 20, 30)), 80 * 30) << "no image, no drawing";
}

// A list with a name column and a button column over the bool "go".
class ListButtonTest : public ::testing::Test {
 protected:
  ListButtonTest()
      : overlay_("GTK_OVERLAY_SCROLLING", "0"),
        frame_(new wxFrame(nullptr, wxID_ANY, "buttons", wxDefaultPosition, wxSize(500, 300))) {
    source_ = new util::DataSourceManual(std::vector<util::DataSourceField>{
        {L"id", util::VariantInt}, {L"name", util::VariantString}, {L"go", util::VariantBool}});
    source_->AddRow({Variant(1), Variant(std::wstring(L"first")), Variant(true)});
    source_->AddRow({Variant(2), Variant(std::wstring(L"second")), Variant(false)});
    source_->AddRow({Variant(3), Variant(std::wstring(L"third")), Variant(true)});
    list_ = new SuperList(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    list_->SetDataSource(source_, "id", true);
    gui::SuperListFieldButton button(source_, L"go", 0, L"", 0, true, 0);
    button.SetLabel("Go");
    list_->SetColumns({SuperListColumn("Name", SuperListField(source_, L"name"), 0, 200),
                       SuperListColumn("Action", button, 0, 100)});
    frame_->Bind(wxEVT_COMMAND_LEFT_CLICK, [this](wxCommandEvent& event) { clicks_.push_back(event.GetInt()); });
    frame_->Show();
  }
  ~ListButtonTest() override {
    frame_->Destroy();
    wxTheApp->ProcessIdle();
  }

  SuperListBox* Body() const { return list_->GetListBox(); }
  wxPoint ButtonAt(int row) const { return wxPoint(250, Body()->GetRowTop(row) + 4); }
  void Mouse(wxEventType type, const wxPoint& at, bool leftDown = false) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetId(Body()->GetId());
    event.SetEventObject(Body());
    event.m_leftDown = leftDown;
    Body()->GetEventHandler()->ProcessEvent(event);
  }
  std::vector<int> TakeClicks() {
    wxTheApp->ProcessPendingEvents();
    std::vector<int> taken;
    taken.swap(clicks_);
    return taken;
  }

  testsupport::ScopedEnv overlay_;
  wxFrame* frame_;
  util::DataSourceManual* source_;
  SuperList* list_;
  std::vector<int> clicks_;
};

TEST_F(ListButtonTest, DrawnOnlyInCellsWhoseValueIsTrue) {
  const wxColour fill(10, 20, 30);
  for (int row = 0; row < 3; ++row) {
    const int height = Body()->OnMeasureItem(row);
    Canvas canvas(400, height, fill);
    Body()->OnDrawItem(canvas.dc(), wxRect(0, 0, 400, height), row);
    const int drawn = 100 * height - canvas.Count(fill, wxRect(200, 0, 100, height));
    if (row == 1) {
      EXPECT_EQ(drawn, 0) << "a false value shows no button";
    } else {
      EXPECT_GT(drawn, 100) << "row " << row;
    }
  }
}

TEST_F(ListButtonTest, AClickNeedsPressAndReleaseOnOneCell) {
  Mouse(wxEVT_LEFT_DOWN, ButtonAt(0), true);
  Mouse(wxEVT_LEFT_UP, ButtonAt(0));
  EXPECT_EQ(TakeClicks(), std::vector<int>{0});

  // Pressed on row 0, moved to row 2 and released there: the move cancels the press.
  Mouse(wxEVT_LEFT_DOWN, ButtonAt(0), true);
  Mouse(wxEVT_MOTION, ButtonAt(2), true);
  Mouse(wxEVT_LEFT_UP, ButtonAt(2));
  EXPECT_TRUE(TakeClicks().empty());

  // A cell without a button ignores the click.
  Mouse(wxEVT_LEFT_DOWN, ButtonAt(1), true);
  Mouse(wxEVT_LEFT_UP, ButtonAt(1));
  EXPECT_TRUE(TakeClicks().empty());

  Mouse(wxEVT_LEFT_DOWN, ButtonAt(2), true);
  Mouse(wxEVT_LEFT_UP, ButtonAt(2));
  EXPECT_EQ(TakeClicks(), std::vector<int>{2});
}

}  // namespace
