// The window header over a region window of a real manager: its image sets, the collapse
// button by orientation and state, closing and snapshots through its buttons, and its painting.
#include <gtest/gtest.h>

#include <string>

#include <wx/settings.h>

#include "../util/zip_maker.h"
#include "control_fixture.h"
#include "gui/controls/flat_button.h"
#include "gui/forms/window_header.h"
#include "gui/forms/region.h"
#include "util/data_files.h"
#include "util/image_database.h"

namespace {

using namespace gui;

// Normal images of every set in their own colours; of the "close" set also hover and pressed.
const struct {
  // Each image has a colour of its own, so a single pixel tells which set a button is showing.
  const char* set;
  const char* image;
  wxColour colour;
} kImages[] = {{"close", "close_xpm", {200, 0, 0}},  {"up", "up_xpm", {0, 200, 0}},
               {"down", "dn_xpm", {0, 0, 200}},      {"left", "lt_xpm", {200, 200, 0}},
               {"right", "rt_xpm", {0, 200, 200}},   {"print", "prn_xpm", {200, 0, 200}}};

// Gives the null colour for a set that is not in the table.
wxColour NormalOf(const char* set) {
  for (const auto& image : kImages) {
    if (std::string(image.set) == set) return image.colour;
  }
  return wxNullColour;
}

// Names an image by its top left pixel, which is enough because each test image has its own plain
// colour. A set without a normal image gives "none".
std::string FaceOf(const ButtonBitmaps& images) {
  if (!images.normal.IsOk()) return "none";
  const wxImage image = images.normal.ConvertToImage();
  return Rgb(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)));
}

// A real manager, except that a snapshot is noted by its size instead of being saved.
class RecordingManager : public Manager {
 public:
  RecordingManager() : Manager(nullptr, "manager", wxSize(800, 600)) {}
  void SaveSnapshot(wxWindow*, const wxBitmap& bitmap) override { snapshots.push_back(bitmap.GetSize()); }
  std::vector<wxSize> snapshots;
};

class WindowHeaderTest : public FormTest {
 protected:
  // wxWidgets reads PNG files only after its image handlers are set up; once for the whole suite
  // is enough.
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  // Packs the images into an archive in the test's own folder and registers it under "image", so
  // that the header finds these and not the program's own. EXPECT is used because a constructor
  // cannot return early with ASSERT.
  WindowHeaderTest() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& image : kImages) entries.push_back({std::string(image.image) + ".png", PngBytes(image.colour)});
    entries.push_back({"close_h_xpm.png", PngBytes(wxColour(1, 2, 3))});
    entries.push_back({"close_s_xpm.png", PngBytes(wxColour(4, 5, 6))});
    const auto archive = dir_.path() / "images.dat";
    EXPECT_TRUE(testzip::Write(archive, entries));
    util::RegisterDataFile(L"image", archive.wstring());
    // Discards dialogs left from earlier, since one test checks that reading images shows none.
    testsupport::TakeShownDialogs();
    manager_ = new RecordingManager;
    file_ = WriteResource("header.xrc", Root("MAIN", kKindPanel, ""));
  }
  ~WindowHeaderTest() override {
    // The windows go first, with Flush finishing the delayed deletion. Only then are the images
    // dropped and the archive closed, so no live button is left behind with them.
    manager_->Destroy();
    Flush();
    util::ClearImages();
    util::CloseDataFiles();
  }
  // Puts a form into region "R", which is made on the first call with an extent of 200. If the
  // region exists already, the orientation passed is ignored.
  RegionWindow* Place(int orientation, const char* name = "ONE") {
    Region* region = manager_->FindRegion("R");
    if (!region) region = manager_->AddRegion("R", orientation, 200, kRegionStacked);
    manager_->Show();
    auto* form = new RecordingForm(region, file_, "MAIN", &formLog_);
    return region->PlaceForm(form, name, name);
  }
  // Plays a whole click: the pointer enters, presses, releases and leaves. Events the button has
  // queued are then run, so the effect can be checked as soon as this returns.
  static void Click(wxWindow* button) {
    SendMouse(button, wxEVT_ENTER_WINDOW, wxPoint(2, 2));
    SendMouse(button, wxEVT_LEFT_DOWN, wxPoint(2, 2));
    SendMouse(button, wxEVT_LEFT_UP, wxPoint(2, 2));
    SendMouse(button, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    wxTheApp->ProcessPendingEvents();
  }

  RecordingManager* manager_;
  wxString file_;
  FormLog formLog_;
};

TEST_F(WindowHeaderTest, ImageSetsByNameAndTheirFallback) {
  for (const auto& image : kImages) EXPECT_EQ(FaceOf(WindowHeader::GetButtonBitmaps(image.set)), Rgb(image.colour));
  const ButtonBitmaps& close = WindowHeader::GetButtonBitmaps("close");
  // Comparing addresses shows that an unknown name gives the very same set as "close", not a copy.
  // Names are matched by case, so "Close" counts as unknown.
  for (const char* other : {"", "Close", "nothing"}) EXPECT_EQ(&WindowHeader::GetButtonBitmaps(other), &close) << other;
  EXPECT_NE(&WindowHeader::GetButtonBitmaps("up"), &close);
  EXPECT_TRUE(close.hover.IsOk());
  EXPECT_TRUE(close.pressed.IsOk());
  EXPECT_FALSE(close.disabled.IsOk()) << "a missing image is empty";
  EXPECT_FALSE(WindowHeader::GetButtonBitmaps("up").hover.IsOk());
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty()) << "missing images are read quietly";
}

TEST_F(WindowHeaderTest, CollapseButtonByOrientationAndState) {
  struct Case {
    int orientation;
    bool collapsed;
    const char* set;  // null: no button
  };
  // The arrow of an open panel points to the edge where the region lies, that of a collapsed one
  // points away from it: left gives "left" when open and "right" when collapsed. The last case has
  // no region and so no side to point to.
  const Case cases[] = {{kRegionTop, false, "up"},      {kRegionTop, true, "down"},   {kRegionLeft, false, "left"},
                        {kRegionLeft, true, "right"},   {kRegionRight, false, "right"}, {kRegionRight, true, "left"},
                        {kRegionBottom, false, "down"}, {kRegionBottom, true, "up"},  {0, false, nullptr}};
  Region* region = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << (c.collapsed ? " collapsed" : " expanded"));
    // Each orientation occurs twice, open and collapsed, and the second case uses the region made
    // by the first.
    if (c.orientation) {
      const wxString name = wxString::Format("R%d", c.orientation);
      region = manager_->FindRegion(name);
      if (!region) region = manager_->AddRegion(name, c.orientation, 100, kRegionStacked);
    }
    RegionWindow record;
    record.region = c.orientation ? region : nullptr;
    auto* header = new WindowHeader(manager_, wxID_ANY, "Title",
                                    kHeaderCollapsible | (c.collapsed ? unsigned(kHeaderCollapsed) : 0u), &record);
    FlatHeaderButton* button = header->GetCollapseButton();
    // x is a running position that the call moves on: from 50 to 70 where there is a button.
    int x = 50;
    header->UpdateCollapseButton(x);
    if (!c.set) {
      EXPECT_EQ(button, nullptr);
      // A collapsible header without a region has no button, yet x still changes, from 50 to 32.
      // Only the header below, which is not collapsible at all, leaves x as it was.
      EXPECT_EQ(x, 32);
    } else {
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(header->GetCollapseButton(), button) << "made once";
      EXPECT_EQ(button->GetPosition(), wxPoint(4, 4));
      EXPECT_EQ(button->GetSize(), wxSize(14, 14));
      EXPECT_EQ(FaceOf(button->GetBitmaps()), Rgb(NormalOf(c.set)));
      EXPECT_EQ(button->GetToolTipText(), c.collapsed ? "Show this panel" : "Hide this panel");
      EXPECT_EQ(x, 70);
    }
    // The header holds the address of a record on the stack, so it has to go before the record
    // does at the end of this round.
    header->Destroy();
  }
  RegionWindow record;
  auto* plain = new WindowHeader(manager_, wxID_ANY, "Title", 0, &record);
  int x = 50;
  plain->UpdateCollapseButton(x);
  EXPECT_EQ(plain->GetCollapseButton(), nullptr);
  EXPECT_EQ(x, 50);
}

TEST_F(WindowHeaderTest, ButtonsCollapseExpandCloseAndSnapshot) {
  RegionWindow* window = Place(kRegionLeft);
  ASSERT_NE(window, nullptr);
  auto* header = new WindowHeader(window->panel, wxID_ANY, "Tasks", kHeaderCollapsible, window);
  // The buttons are placed for this width. Each is 14 wide with a gap of 4, so the close button
  // stands at 300-18 = 282 and the snapshot button another 18 to the left, at 264.
  header->SetSize(300, 24);
  EXPECT_EQ(header->GetCloseButton()->GetId(), WindowHeader::kCloseId);
  EXPECT_EQ(header->GetCloseButton()->GetPosition(), wxPoint(282, 4)) << "kept at the right edge";
  EXPECT_EQ(header->GetSnapshotButton()->GetId(), WindowHeader::kSnapshotId);
  EXPECT_EQ(header->GetSnapshotButton()->GetPosition(), wxPoint(264, 4));
  EXPECT_FALSE(header->GetCloseButton()->AcceptsFocus());

  // One click has to change three things together: the header's style flag, the extent of the
  // region in the manager, and the arrow with its tooltip. The second click must bring back the
  // extent of 200 from before.
  Click(header->GetCollapseButton());
  EXPECT_NE(header->GetStyle() & kHeaderCollapsed, 0u);
  EXPECT_EQ(manager_->GetRegionExtent("R"), kCollapsedExtent);
  EXPECT_EQ(FaceOf(header->GetCollapseButton()->GetBitmaps()), Rgb(NormalOf("right")));
  EXPECT_EQ(header->GetCollapseButton()->GetToolTipText(), "Show this panel");
  Click(header->GetCollapseButton());
  EXPECT_EQ(header->GetStyle() & kHeaderCollapsed, 0u);
  EXPECT_EQ(manager_->GetRegionExtent("R"), 200);
  EXPECT_EQ(FaceOf(header->GetCollapseButton()->GetBitmaps()), Rgb(NormalOf("left")));
  EXPECT_EQ(header->GetCollapseButton()->GetToolTipText(), "Hide this panel");

  Click(header->GetSnapshotButton());
  EXPECT_EQ(manager_->snapshots.size(), 1u);

  // Makes the form refuse to close. Taking the log first removes older calls, so a "QueryClose"
  // found afterwards comes from this click.
  formLog_.queryClose = false;
  formLog_.Take();
  Click(header->GetCloseButton());
  EXPECT_NE(formLog_.Take().find("QueryClose"), std::string::npos);
  EXPECT_TRUE(header->GetCloseButton()->IsThisEnabled()) << "a refused close enables the button again";
  EXPECT_NE(manager_->FindRegion("R")->FindWindow("ONE"), nullptr);
}

TEST_F(WindowHeaderTest, PaintsTintedRowsThenTheBackgroundAndTheCaption) {
  RegionWindow record;
  record.region = manager_->AddRegion("R", kRegionTop, 100, kRegionStacked);
  auto* header = new WindowHeader(manager_, wxID_ANY, "Abc", 0, &record);
  header->SetBackgroundColour(wxColour(250, 10, 10));
  header->SetSize(300, 30);
  // The expected rows are made from the system's own caption colour, as the header does it, so the
  // test does not depend on the desktop theme.
  const auto rows = MakeHeaderGradient(true, wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION));
  Canvas canvas(300, 30);
  header->Paint(canvas.dc());
  // Column 200 lies to the right of the short caption, so only gradient rows are met there. Below
  // them the header's own background must show, down to row 29.
  for (int i = 0; i < kHeaderRows; ++i) EXPECT_EQ(Rgb(canvas.At(200, i)), Rgb(rows[i])) << "row " << i;
  for (int i = kHeaderRows; i < 30; ++i) EXPECT_EQ(Rgb(canvas.At(200, i)), "250,10,10") << "row " << i;
  EXPECT_GT(canvas.Count(*wxWHITE), 0) << "the caption";

  // Collapsed at the top: horizontal and untinted.
  auto* collapsed = new WindowHeader(manager_, wxID_ANY, "Abc", kHeaderCollapsed, &record);
  collapsed->SetSize(300, 24);
  // An untinted gradient is grey whatever colour is passed, so black is only a filler here.
  const auto greys = MakeHeaderGradient(false, *wxBLACK);
  Canvas grey(300, 24);
  collapsed->Paint(grey.dc());
  for (int i = 0; i < kHeaderRows; ++i) EXPECT_EQ(Rgb(grey.At(200, i)), Rgb(greys[i])) << "row " << i;

  Canvas nothing(300, 24, *wxCYAN);
  // With no width there is nothing to paint: all 300*24 cyan pixels of the canvas must survive.
  collapsed->SetSize(0, 24);
  collapsed->Paint(nothing.dc());
  EXPECT_EQ(nothing.Count(*wxCYAN), 300 * 24);
}

TEST_F(WindowHeaderTest, CollapsedBesideItsBodyTheCaptionReadsUpwards) {
  RegionWindow record;
  record.region = manager_->AddRegion("R", kRegionLeft, 100, kRegionStacked);
  auto* header = new WindowHeader(manager_, wxID_ANY, "Ab", kHeaderCollapsed, &record);
  // Beside its body the collapsed header is narrow and tall, and the gradient runs from left to
  // right instead of from top to bottom.
  header->SetSize(24, 200);
  const auto greys = MakeHeaderGradient(false, *wxBLACK);
  Canvas canvas(24, 200);
  header->Paint(canvas.dc());
  // Row 0 of the gradient is the left column.
  for (int i = 0; i < kHeaderRows; ++i) EXPECT_EQ(Rgb(canvas.At(i, 10)), Rgb(greys[i])) << "column " << i;
  // The caption starts near the bottom and runs up from there.
  int top = 200, bottom = -1;
  // Finds the highest and lowest row with a white pixel. The gradient's greys reach 146 at most,
  // so they are not taken for the caption. If no white is found, bottom stays at -1 and the
  // assertion below fails.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 24; ++x) {
      if (canvas.At(x, y) != *wxWHITE) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(bottom, 0) << "the caption is drawn";
  // At least five rows stay free below the text: the last row is 199, so the limit is 194. The two
  // letters must also fit into the lower half.
  EXPECT_LE(bottom, 200 - 1 - 5);
  EXPECT_GT(top, 100);
}

TEST_F(WindowHeaderTest, CaptionFontIsValidHere) {
  const wxFont font = WindowHeader::CaptionFont();
  // An invalid font must not be asked for its size or weight, so the test stops here if there is
  // none.
  ASSERT_TRUE(font.IsOk());
  EXPECT_EQ(font.GetPointSize(), 12);
  EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
}

}  // namespace
