// Image and button cells: images read from blobs and XPM text, buttons drawn only for true values
// and a click that needs its press and release on one cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include "canvas.h"
#include "comp/data_source_manual.h"
#include "control_fixture.h"
#include "gui/list/list_cells.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/controls/image_select.h"
#include "gui/controls/rich_text.h"
#include "gui/base/form_events.h"
#include "gui/list/thin_image_button.h"
#include "gui/list/thin_rich_text.h"
#include "gui/list/thin_text.h"
#include "test_support.h"

namespace {

using gui::SuperList;
using gui::SuperListBox;
using gui::SuperListColumn;
using gui::SuperListField;
using util::Variant;

// The length is passed next to the pointer, so zero bytes at the front or inside of the string
// count as data. Two of the tests rely on that: one blob starts with a zero byte and another
// consists of four of them.
Variant Blob(const std::string& bytes) {
  Variant value;
  value.SetBlob(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  return value;
}

// A red image encoded as PNG, 4 x 2 unless told.
std::string RedPng(const wxSize& size = wxSize(4, 2)) {
  // wxImage can write only those types whose handler is registered, so this has to come before
  // SaveFile.
  gui::EnsureImageHandlers();
  wxImage image(size);
  image.SetRGB(wxRect(size), 255, 0, 0);
  wxMemoryOutputStream out;
  // The helper returns a string, and gtest's ASSERT macros work only in functions returning void,
  // so a failed save is reported here and the caller goes on with whatever bytes came out.
  EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
  // The string is first sized to the stream's length, because CopyTo fills a buffer that must
  // already be large enough.
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// The header "3 2 1 1" means 3 pixels wide, 2 high, 1 colour and 1 character per pixel. The letter
// b maps to blue, and the two rows of three letters give the 3 x 2 blue image that the XPM case
// expects.
const char* const kBlueXpm =
    "/* XPM */\n"
    "static const char *blue[] = {\n"
    "\"3 2 1 1\",\n"
    "\"b c #0000FF\",\n"
    "\"bbb\",\n"
    "\"bbb\"};\n";

// Every case goes into a new cell, so no image can be left over from the case before it. The
// values that hold no readable image must leave the cell's image invalid.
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
  // A size of (0, 0) in the table stands for "no image". Such a case ends after the first check,
  // since an invalid wxImage has no size or pixels to compare.
  for (const auto& c : cases) {
    gui::ThinControlImage cell;
    cell.SetValue(c.value);
    if (c.size == wxSize(0, 0)) {
      EXPECT_FALSE(cell.image.IsOk()) << c.name;
      continue;
    }
    // The reads below need a valid image, so a failure here leaves the whole test, including the
    // cases still to come.
    ASSERT_TRUE(cell.image.IsOk()) << c.name;
    EXPECT_EQ(cell.image.GetSize(), c.size) << c.name;
    // Neither the PNG made by RedPng nor the XPM text defines any transparency, so the alpha
    // channel found here was not asked for by the source.
    EXPECT_TRUE(cell.image.HasAlpha()) << c.name << ": an alpha channel is added";
    // Both sources have one colour throughout, so a single pixel is enough to tell that the
    // colours were read in the right channel order.
    EXPECT_EQ(Rgb(wxColour(cell.image.GetRed(0, 0), cell.image.GetGreen(0, 0), cell.image.GetBlue(0, 0))),
              Rgb(c.colour))
        << c.name;
  }
}

TEST(ListImageCell, DrawnScaledToTheCellHeight) {
  gui::ThinControlImage cell;
  // The cell is smaller than the 80 x 30 canvas on purpose: the strip right of x = 60 shows
  // whether drawing leaves the cell.
  cell.SetRect(wxRect(0, 0, 60, 22));
  cell.SetBackgroundColour(*wxGREEN);
  cell.SetValue(Blob(RedPng()));
  Canvas canvas(80, 30);
  cell.Draw(canvas.dc());
  // (22 - 2) / 2 = 10 times: 40 x 20 from the top-left corner, the rest of the cell filled.
  EXPECT_EQ(Rgb(canvas.At(0, 0)), Rgb(*wxRED));
  // The last pixel of the 40 x 20 image. Together with (0, 0) it fixes both the position and the
  // scale, as a smaller or shifted image would miss one of the two.
  EXPECT_EQ(Rgb(canvas.At(39, 19)), Rgb(*wxRED));
  // Five pixels past the image's right edge and still inside the 60 pixel wide cell, so the cell's
  // background shows.
  EXPECT_EQ(Rgb(canvas.At(45, 10)), Rgb(*wxGREEN));
  // Row 20 is the first one below the image: the image ends at row 19 and the cell at row 21.
  EXPECT_EQ(Rgb(canvas.At(20, 20)), Rgb(*wxGREEN));
  EXPECT_EQ(Rgb(canvas.At(70, 10)), Rgb(wxColour(10, 20, 30))) << "nothing outside the cell";

  gui::ThinControlImage empty;
  empty.SetRect(wxRect(0, 0, 60, 22));
  empty.SetBackgroundColour(*wxGREEN);
  // Four zero bytes form no image, so this cell has a value but nothing to show.
  empty.SetValue(Blob(std::string(4, '\0')));
  Canvas untouched(80, 30);
  empty.Draw(untouched.dc());
  // All 2400 pixels keep the canvas's own colour. Not even the green background is painted, which
  // differs from the cell with an image above.
  EXPECT_EQ(untouched.Count(wxColour(10, 20, 30)), 80 * 30) << "no image, no drawing";
}

// A list with a name column and a button column over the bool "go".
class ListButtonTest : public ::testing::Test {
 protected:
  // Sets up three rows whose "go" values are true, false, true, so that row 1 is the one without a
  // button. The columns are 200 and 100 pixels wide, which puts the button column at x = 200 to
  // 299; the pixel positions in the tests depend on these widths.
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
    // Command events travel up to parent windows, so the frame hears the clicks of the list inside
    // it. The event's integer is the row, as the click tests check.
    frame_->Bind(wxEVT_COMMAND_LEFT_CLICK, [this](wxCommandEvent& event) { clicks_.push_back(event.GetInt()); });
    frame_->Show();
  }
  // Destroy only schedules a top-level window for deletion and idle processing carries it out.
  // Doing both here ends the frame while clicks_, which its handler writes to, still exists.
  ~ListButtonTest() override {
    frame_->Destroy();
    wxTheApp->ProcessIdle();
  }

  SuperListBox* Body() const { return list_->GetListBox(); }
  // x = 250 is the middle of the button column and 4 pixels below the row's top is inside the row.
  // A change of the column widths has to be followed here.
  wxPoint ButtonAt(int row) const { return wxPoint(250, Body()->GetRowTop(row) + 4); }
  // Hands the event straight to the list body's handlers, so no real pointer is needed and the
  // handling is finished on return. A motion event needs leftDown to say that the button is still
  // held.
  void Mouse(wxEventType type, const wxPoint& at, bool leftDown = false) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetId(Body()->GetId());
    event.SetEventObject(Body());
    event.m_leftDown = leftDown;
    Body()->GetEventHandler()->ProcessEvent(event);
  }
  std::vector<int> TakeClicks() {
    // Events that were queued rather than sent directly reach the frame's handler only here, so
    // reading clicks_ without this step could miss them.
    wxTheApp->ProcessPendingEvents();
    std::vector<int> taken;
    // The swap empties clicks_, so each call returns only the clicks since the previous call.
    taken.swap(clicks_);
    return taken;
  }

  // Members are constructed in the order of their declaration. This one stands before frame_, so
  // the setting is in place before the first window is made; moving it down would lose that.
  testsupport::ScopedEnv overlay_;
  wxFrame* frame_;
  util::DataSourceManual* source_;
  SuperList* list_;
  std::vector<int> clicks_;
};

// Draws each row onto a canvas of one known colour and counts the pixels of the button column that
// no longer have it. For a height of 20 the column has 100 * 20 = 2000 pixels; if 1700 still have
// the fill, 300 were drawn.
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
      // A line one pixel high across the column would give exactly 100, so more than a mere
      // separator must have been drawn.
      EXPECT_GT(drawn, 100) << "row " << row;
    }
  }
}

// The steps share one list, so each also shows that the step before left no press behind.
// TakeClicks after every step keeps the clicks apart.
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

  // A normal click still works after the cancelled and the ignored one, and its event carries row
  // 2 rather than the row pressed first.
  Mouse(wxEVT_LEFT_DOWN, ButtonAt(2), true);
  Mouse(wxEVT_LEFT_UP, ButtonAt(2));
  EXPECT_EQ(TakeClicks(), std::vector<int>{2});
}

TEST(ListImageCell, ADoubleClickZoomsAnyImageTypeAndTheWindowGoes) {
  gui::ThinControlImage cell;
  // Larger than the window, so that the picker scrolls over the image's own size.
  cell.SetValue(Blob(RedPng(wxSize(1200, 900))));
  // A weak reference turns null when its window is deleted, so it can be tested after the dialog
  // is gone, which a plain pointer could not.
  wxWeakRef<wxDialog> seen;
  wxSize shown;
  {
    // The double click below does not return until the zoom window's modal loop ends, so
    // everything to be checked about the window is checked in this callback, while it is open.
    testsupport::LetDialogRun run(L"Zoom", [&](wxDialog& dialog) {
      seen = &dialog;
      EXPECT_EQ(dialog.GetName(), "dialog");
      EXPECT_EQ(dialog.GetSize(), wxSize(800, 600));
      ASSERT_EQ(dialog.GetChildren().size(), 1u);
      auto* picker = dynamic_cast<gui::ImageSelect*>(dialog.GetChildren().front());
      ASSERT_NE(picker, nullptr);
      // Copied out now because the picker goes away with its dialog. The virtual size is the
      // scrollable area, here larger than the 800 x 600 window.
      shown = picker->GetVirtualSize();
      // CallAfter queues the closing, so the loop ends only after this callback has returned and
      // its checks are done.
      dialog.CallAfter([&dialog] { dialog.EndModal(wxID_OK); });
    });
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    cell.OnMouseEvent(click);
  }
  EXPECT_EQ(shown, wxSize(1200, 900)) << "a PNG is shown, not only JPEG";
  EXPECT_FALSE(seen) << "the window is destroyed after its loop";
  testsupport::TakeShownDialogs();
}

// ---- Rich text -------------------------------------------------------------------------------

std::wstring RichXml(const std::wstring& words) {
  // The words go into the XML as they are, without escaping, so callers must not pass characters
  // such as & or <.
  return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" "
         L"xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>" +
         words + L"</text></paragraph></paragraphlayout></richtext>";
}

// Plain words without markup characters, long enough to wrap in the narrow widths the layout tests
// use.
const std::wstring kLongWords =
    L"Rich text in a list cell wraps its words at the width of the cell and grows the row by its lines";

// Two caches are told apart here: one inside each cell, keyed by text, and one shared by all
// cells, keyed by integer. Entries are compared by address, so equal pointers mean that the layout
// was reused and not made again.
TEST(ListRichTextCell, EntriesSharedPerTextAndPerInteger) {
  wxBitmap bitmap(400, 200);
  wxMemoryDC dc(bitmap);
  // The cells are held by pointers so that the test can end one of them while the other lives on.
  auto first = std::make_unique<gui::ThinControlRichText>();
  auto second = std::make_unique<gui::ThinControlRichText>();
  first->SetRect(wxRect(0, 0, 200, 40));
  second->SetRect(wxRect(0, 0, 200, 40));
  gui::RichTextCacheData* xml = first->GetCachedByText(RichXml(L"bold words"), dc);
  EXPECT_EQ(first->GetCachedByText(RichXml(L"bold words"), dc), xml) << "one entry per text";
  EXPECT_GT(xml->content_height, 0);
  EXPECT_NE(second->GetCachedByText(RichXml(L"bold words"), dc), xml) << "texts are kept per cell";
  EXPECT_GT(first->GetCachedByText(L"plain words", dc)->content_height, 0) << "plain text shows as text";
  EXPECT_EQ(first->GetCachedByText(L"", dc)->content_height, 0) << "the empty text clears";
  // Three different texts were asked for: the rich one, the plain one and the empty one. Asking
  // for the rich one twice added nothing.
  EXPECT_EQ(first->OwnCacheSize(), 3u);

  gui::RichTextCacheData* five = first->GetCachedById(5, dc);
  EXPECT_EQ(second->GetCachedById(5, dc), five) << "integers are shared by all cells";
  EXPECT_GT(first->GetCachedById(0, dc)->content_height, 0) << "0 is laid out as its text";
  // The entries for 5 and 0; the second cell's request for 5 found the first cell's entry.
  EXPECT_EQ(gui::ThinControlRichText::SharedCacheSize(), 2u);
  // The current value picks the cache: an int by number, anything else by text.
  first->SetValue(Variant(5));
  EXPECT_EQ(first->GetCached(dc), five);
  first->SetValue(Variant(std::wstring(L"plain words")));
  EXPECT_EQ(first->GetCached(dc), first->GetCachedByText(L"plain words", dc));

  second.reset();
  // The first cell is still alive and used these entries, yet they are gone. A pointer such as
  // five must therefore not be used after any cell has ended.
  EXPECT_EQ(gui::ThinControlRichText::SharedCacheSize(), 0u) << "any cell's end empties the shared cache";
  EXPECT_EQ(first->OwnCacheSize(), 3u);
  // Only checked for being non-null, since the old address in five no longer means anything.
  EXPECT_NE(first->GetCachedById(5, dc), nullptr);
  EXPECT_EQ(gui::ThinControlRichText::SharedCacheSize(), 1u) << "made again on the next use";
  first.reset();
  EXPECT_EQ(gui::ThinControlRichText::SharedCacheSize(), 0u);
}

// Lays out the same text twice, through the cell's cache and directly through a rich text buffer,
// and expects equal heights at a narrow and a wide width.
TEST(ListRichTextCell, HeightAsADirectLayoutGivesIt) {
  wxBitmap bitmap(400, 200);
  wxMemoryDC dc(bitmap);
  // Both layouts measure with this DC, so the font set here applies to both and cannot make their
  // heights differ.
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  std::vector<int> heights;
  for (const int width : {120, 600}) {
    gui::ThinControlRichText cell;
    cell.SetRect(wxRect(0, 0, width, 20));
    const int cached = cell.GetCachedByText(RichXml(kLongWords), dc)->content_height;
    gui::RichText box;
    box.SetValue(Variant(RichXml(kLongWords)));
    wxRichTextDrawingContext context(&box.GetBuffer());
    // Marks the whole buffer as changed, so that the Layout call works out all of it anew.
    box.GetBuffer().Invalidate(wxRICHTEXT_ALL);
    // The width stays as given while the height may grow past the 20 pixels of the rectangle,
    // which is what makes the content height depend on the wrapping.
    box.GetBuffer().Layout(dc, context, wxRect(0, 0, width, 20), wxRect(0, 0, width, 20),
                           wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
    EXPECT_EQ(cached, box.GetContentHeight()) << width;
    heights.push_back(cached);
  }
  EXPECT_GT(heights[0], heights[1]) << "a narrow cell wraps into more lines";
}

TEST(ListRichTextCell, RowsGrowToTheLaidOutTextUpToTheirMaximum) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "rich", wxDefaultPosition, wxSize(400, 300));
  auto* source = new util::DataSourceManual(
      std::vector<util::DataSourceField>{{L"id", util::VariantInt}, {L"note", util::VariantString}});
  source->AddRow({Variant(1), Variant(RichXml(kLongWords + L" " + kLongWords))});
  source->AddRow({Variant(2), Variant(RichXml(L"short"))});
  auto* list = new SuperList(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
  list->SetDataSource(source, "id", true);
  // The height of a single line and the unit of every expected height below: a row of n lines
  // measures n * base + 1.
  const int base = list->GetListBox()->GetRowHeight();
  std::vector<int> heights;
  for (const int maxLines : {1, 3, 20}) {
    // The same list gets new columns in every round, with only the line limit changed, so the
    // heights differ by nothing but that limit.
    SuperListField note(source, L"note", 0, L"", gui::kThinRichText, false, 0);
    note.max_lines = maxLines;
    // The last column takes what is left, so the note keeps its 90 pixels.
    list->SetColumns({SuperListColumn("Note", note, 0, 90), SuperListColumn("Id", SuperListField(source, L"id"), 0, 1.0)});
    heights.push_back(list->GetListBox()->OnMeasureItem(0));
    EXPECT_EQ(list->GetListBox()->OnMeasureItem(1), base + 1) << "one line stays one line";
  }
  // The same text laid out directly at the field's width.
  wxBitmap bitmap(400, 200);
  wxMemoryDC dc(bitmap);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  gui::RichText box;
  box.SetValue(Variant(RichXml(kLongWords + L" " + kLongWords)));
  wxRichTextDrawingContext context(&box.GetBuffer());
  box.GetBuffer().Layout(dc, context, wxRect(0, 0, 90, base), wxRect(0, 0, 90, base),
                         wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
  // A fraction, not a rounded count. With a base of 20 and a content height of 170 it is 8.5, and
  // the last check expects 20 * 8.5 + 1 = 171.
  const double lines = static_cast<double>(box.GetContentHeight()) / base;
  // Were the text three lines or shorter, the limit of three would cut nothing and the second
  // height would prove nothing.
  ASSERT_GT(lines, 3.0) << "the text needs more than three rows";
  EXPECT_EQ(heights[0], base + 1) << "limited to one line";
  EXPECT_EQ(heights[1], base * 3 + 1) << "limited to three lines";
  EXPECT_EQ(heights[2], static_cast<int>(base * lines + 1)) << "as laid out";
  frame->Destroy();
  wxTheApp->ProcessIdle();
}

// ---- Spell check of the text cell ------------------------------------------------------------

TEST(ListTextSpellCheck, TheCellTakesTheTextTheDialogLeaves) {
  // The result is what the stubbed dialog returns: 1 to accept and 0 to cancel. The menu flag
  // picks which of the two ways starts the check.
  const struct {
    const char* name;
    int result;
    bool menu;
    const wchar_t* expected;
  } cases[] = {
      {"F7, accepted", 1, false, L"the cat"},
      {"the menu command, accepted", 1, true, L"the cat"},
      {"cancelled", 0, false, L"teh cat"},
  };
  for (const auto& c : cases) {
    std::vector<std::wstring> checked;
    gui::SetSpellCheckRunner([&](wxWindow*, std::wstring& text) {
      checked.push_back(text);
      // The text is changed even when the result is 0, so the cancelled case shows that the cell
      // ignores the changed text and does not merely get the old one back.
      text = L"the cat";
      return c.result;
    });
    gui::ThinControlText cell;
    cell.SetValue(Variant(std::wstring(L"teh cat")));
    cell.TextFromValue();
    bool consumed = false;
    if (c.menu) {
      gui::ClickEvent event("MNU_SPELL_CHECK", wxString());
      cell.OnMenuCommand(event);
    } else {
      wxKeyEvent event(wxEVT_KEY_DOWN);
      event.m_keyCode = WXK_F7;
      cell.OnKeyEvent(event);
      // An event that was not skipped counts as handled, so F7 must be kept by the cell even when
      // the dialog is cancelled.
      consumed = !event.GetSkipped();
      EXPECT_TRUE(consumed) << c.name;
    }
    // One entry means that the dialog ran exactly once and was given the cell's own text.
    EXPECT_EQ(checked, std::vector<std::wstring>{L"teh cat"}) << c.name;
    EXPECT_EQ(cell.state.text, wxString(c.expected)) << c.name;
    // The shown text and the stored value are checked separately, because a change to only one of
    // them would leave the cell inconsistent.
    EXPECT_EQ(cell.value.ToString(), c.expected) << c.name;
  }
  // The runner is kept outside the cells and would otherwise stay set for later tests, with
  // references to locals that have ended.
  gui::SetSpellCheckRunner(nullptr);
}

}  // namespace
