// The in-cell text renderer: scrolling, click hit-testing, selection, caret, tabs, wrapping.
#include <gtest/gtest.h>


#include <cstring>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "gui/draw/wrapped_text.h"

namespace {

using gui::TextDrawState;

const wxColour kBack(250, 250, 240);
const wxColour kFore(20, 40, 160);

// A fixed-width font, so that a character's place is its index times one width.
class WrappedText : public ::testing::Test {
 protected:
  WrappedText() : bitmap_(480, 120, 24), dc_(bitmap_) {
    font_ = wxFont(wxFontInfo(12).Family(wxFONTFAMILY_TELETYPE));
    dc_.SetFont(font_);
    char_ = dc_.GetTextExtent("M").x;
    height_ = dc_.GetTextExtent("Algy").y;
    Clear();
  }
  void SetUp() override {
    ASSERT_GT(char_, 0);
    ASSERT_EQ(dc_.GetTextExtent("iiiiiiiiii").x, 10 * char_) << "no fixed-width font";
  }
  void Clear() {
    dc_.SetBackground(wxBrush(wxColour(0, 0, 0)));
    dc_.Clear();
  }
  TextDrawState State(const wxString& text, bool editing) {
    TextDrawState state;
    state.text = text;
    state.editing = editing;
    state.font = font_;
    state.background = kBack;
    state.foreground = kFore;
    return state;
  }
  // A cell of the given number of characters' text area (plus the 8-pixel margins).
  wxRect Cell(int characters, int lines = 1) const { return wxRect(0, 0, characters * char_ + 8, (height_ + 2) * lines + 4); }
  void Draw(TextDrawState& state, const wxRect& rect) { gui::DrawWrappedText(dc_, rect, state); }
  wxImage Image() {
    dc_.SelectObject(wxNullBitmap);
    wxImage image = bitmap_.ConvertToImage();
    dc_.SelectObject(bitmap_);
    return image;
  }
  // Pixels inside the area that are neither the background nor black.
  int Ink(const wxRect& area) {
    const wxImage image = Image();
    int count = 0;
    for (int y = area.y; y <= area.GetBottom(); ++y) {
      for (int x = area.x; x <= area.GetRight(); ++x) {
        const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        count += c != kBack && c != wxColour(0, 0, 0);
      }
    }
    return count;
  }
  int Count(const wxColour& colour, const wxRect& area) {
    const wxImage image = Image();
    int count = 0;
    for (int y = area.y; y <= area.GetBottom(); ++y) {
      for (int x = area.x; x <= area.GetRight(); ++x) {
        count += wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colour;
      }
    }
    return count;
  }
  // The x inside the cell that a click on character n's left half uses.
  int ClickAt(int n) const { return 5 + n * char_; }

  wxBitmap bitmap_;
  wxMemoryDC dc_;
  wxFont font_;
  int char_ = 0;
  int height_ = 0;
};

TEST_F(WrappedText, APendingClickPlacesTheCaretAndStartsTheSelection) {
  TextDrawState state = State("abcdefghij", true);
  state.click_pending = true;
  state.click_x = ClickAt(4);
  Draw(state, Cell(20));
  EXPECT_EQ(state.caret, 4);
  EXPECT_EQ(state.anchor, 4);  // anchor and caret were both 0
  EXPECT_TRUE(state.selecting);
  state.click_x = ClickAt(7);
  Draw(state, Cell(20));
  EXPECT_EQ(state.caret, 7);
  EXPECT_EQ(state.anchor, 4);  // the drag extends the selection
  state.click_pending = false;
  Draw(state, Cell(20));
  EXPECT_FALSE(state.selecting);
  EXPECT_EQ(state.caret, 7);
  // Beyond the text: its end.
  TextDrawState past = State("abc", true);
  past.click_pending = true;
  past.click_x = ClickAt(9);
  Draw(past, Cell(20));
  EXPECT_EQ(past.caret, 3);
}

TEST_F(WrappedText, AClickLeftOrRightOfTheAreaMovesOneCharacterPerPaintAndScrolls) {
  TextDrawState state = State("abcdefghijklmnopqrst", true);  // 20 characters in a 10-character cell
  state.caret = state.anchor = 3;
  state.click_pending = true;
  state.click_x = -4;
  Draw(state, Cell(10));
  EXPECT_EQ(state.caret, 2);
  Draw(state, Cell(10));
  EXPECT_EQ(state.caret, 1);
  EXPECT_EQ(state.anchor, 3);
  state.click_x = Cell(10).width;  // right of the text area
  for (int paint = 0; paint < 30; ++paint) Draw(state, Cell(10));
  EXPECT_EQ(state.caret, 20);  // stops at the end
  // The caret stays in view: the view moves once the text up to the caret is wider than the area.
  EXPECT_EQ(state.first_visible, 10);
  // Moving back left past the first visible character scrolls back.
  state.click_x = -4;
  for (int paint = 0; paint < 15; ++paint) Draw(state, Cell(10));
  EXPECT_EQ(state.caret, 5);
  EXPECT_EQ(state.first_visible, 5);
}

TEST_F(WrappedText, FirstVisibleFollowsTheCaretOnlyWhileEditing) {
  const struct {
    int first, anchor, caret, expected;
  } cases[] = {
      {0, 0, 30, 21},  // scrolled so that the caret shows
      {12, 12, 5, 5},  // a caret before the first visible character
      {8, 8, 8, 8},    // anchor and caret on the first visible character: left as it is
      {99, 0, 0, 0},   // cut to the text, then to the caret
      {4, 4, 10, 4},   // in view already
  };
  for (const auto& c : cases) {
    TextDrawState state = State(wxString('x', 30), true);
    state.first_visible = c.first;
    state.anchor = c.anchor;
    state.caret = c.caret;
    Draw(state, Cell(10));
    EXPECT_EQ(state.first_visible, c.expected) << c.first << " " << c.caret;
  }
  // Not editing, the text shows from its start whatever the offset.
  Clear();
  TextDrawState shown = State("Wxyz", false);
  shown.first_visible = 3;
  Draw(shown, Cell(10));
  EXPECT_GT(Ink(wxRect(4, 2, char_, height_)), 0);  // the "W" at the left
  EXPECT_EQ(shown.first_visible, 3);
}

TEST_F(WrappedText, ClippedFlagAndAlignment) {
  TextDrawState fits = State("abcde", false);
  Draw(fits, Cell(10));
  EXPECT_FALSE(fits.clipped);
  TextDrawState wide = State("abcdefghijklmno", false);
  Draw(wide, Cell(10));
  EXPECT_TRUE(wide.clipped);
  TextDrawState right = State("abcdefghijklmno", false);
  right.alignment = wxALIGN_RIGHT;
  Draw(right, Cell(10));
  EXPECT_TRUE(right.clipped);
  // Right-aligned text ends at the right edge of the text area.
  Clear();
  TextDrawState shortRight = State("ab", false);
  shortRight.alignment = wxALIGN_RIGHT;
  const wxRect cell = Cell(10);
  Draw(shortRight, cell);
  EXPECT_EQ(Ink(wxRect(4, 2, 7 * char_, height_)), 0);
  EXPECT_GT(Ink(wxRect(4 + 8 * char_, 2, 2 * char_, height_)), 0);
  EXPECT_FALSE(shortRight.clipped);
}

// A text shown whole but wider than its cell ends in an ellipsis: the cell looks exactly as if
// the cut text with its "…" had been given, whatever the alignment. Editing shows the text itself.
TEST_F(WrappedText, ATextWiderThanItsCellEndsInAnEllipsis) {
  const wxString wide = "Ledger Accounts For Small Offices";
  const wxString cut = gui::EllipsizedText(dc_, wide, 10 * char_);
  ASSERT_TRUE(cut.StartsWith("Ledger Ac")) << cut;
  ASSERT_TRUE(cut.EndsWith(wxString::FromUTF8("\xE2\x80\xA6"))) << cut;
  ASSERT_LE(dc_.GetTextExtent(cut).x, 10 * char_);
  const wxRect cell = Cell(10);
  for (const int alignment : {0, int(wxALIGN_RIGHT), int(wxALIGN_CENTRE)}) {
    Clear();
    TextDrawState expected = State(cut, false);
    expected.alignment = alignment;
    Draw(expected, cell);
    const wxImage want = Image().GetSubImage(cell);
    Clear();
    TextDrawState state = State(wide, false);
    state.alignment = alignment;
    Draw(state, cell);
    EXPECT_TRUE(state.clipped) << alignment;
    const wxImage got = Image().GetSubImage(cell);
    EXPECT_EQ(memcmp(got.GetData(), want.GetData(), size_t(cell.width) * cell.height * 3), 0)
        << "alignment " << alignment << ": not drawn as the cut text";
  }
  // While editing the text scrolls instead.
  Clear();
  TextDrawState editing = State(wide, true);
  Draw(editing, cell);
  const wxImage edited = Image().GetSubImage(cell);
  Clear();
  TextDrawState expected = State(cut, false);
  Draw(expected, cell);
  EXPECT_NE(memcmp(edited.GetData(), Image().GetSubImage(cell).GetData(), size_t(cell.width) * cell.height * 3), 0);
}

TEST_F(WrappedText, LeadingTabsShiftTheTextAndTabsAloneDrawNothing) {
  TextDrawState tabs = State("\t\t", false);
  const wxRect cell = Cell(20);
  Draw(tabs, cell);
  EXPECT_EQ(Ink(wxRect(cell).Deflate(2)), 0);
  Clear();
  TextDrawState shifted = State("\t\tW", false);
  Draw(shifted, cell);
  EXPECT_EQ(Ink(wxRect(2, 2, 4 + 40 - 2, cell.height - 4)), 0);
  EXPECT_GT(Ink(wxRect(4 + 40, 2, char_, height_)), 0);
}

TEST_F(WrappedText, SelectionAndCaretAreDrawnInTheForeground) {
  // Letters without ascenders leave the top row of the text free.
  TextDrawState state = State("aceemnos", true);
  state.anchor = 5;
  state.caret = 2;
  Draw(state, Cell(20));
  // The selected characters stand on a foreground block.
  EXPECT_EQ(Count(kFore, wxRect(4 + 2 * char_ + 1, 3, 3 * char_ - 2, 1)), 3 * char_ - 2);
  EXPECT_EQ(Count(kFore, wxRect(4, 3, 2 * char_ - 1, 1)), 0);
  EXPECT_EQ(Count(kFore, wxRect(4 + 5 * char_ + 1, 3, 3 * char_ - 1, 1)), 0);
  EXPECT_EQ(state.anchor, 5);
  EXPECT_EQ(state.caret, 2);
  Clear();
  TextDrawState caret = State("abcdefgh", true);
  caret.anchor = caret.caret = 3;
  caret.caret_visible = true;
  Draw(caret, Cell(20));
  EXPECT_GT(Count(kFore, wxRect(4 + 3 * char_ - 1, 3, 3, height_ - 4)), height_ - 4);
  Clear();
  TextDrawState block = caret;
  block.overwrite = true;
  Draw(block, Cell(20));
  EXPECT_GT(Count(kFore, wxRect(4 + 3 * char_, 2, char_, height_)), char_ * height_ / 3);
}

TEST_F(WrappedText, WrappedLinesAndAClickOnTheSecondLine) {
  const wxRect cell = Cell(8, 3);
  TextDrawState state = State("one two three", false);
  state.wrap = true;
  Draw(state, cell);
  EXPECT_FALSE(state.clipped);
  const int step = height_ + 2;
  EXPECT_GT(Ink(wxRect(4, 2, 7 * char_, height_)), 0);
  EXPECT_GT(Ink(wxRect(4, step + 2, 5 * char_, height_)), 0);  // "three" on the second line
  // Editing: a click on the second line puts the caret there, from the overall text's start.
  TextDrawState editing = State("one two three", true);
  editing.wrap = true;
  editing.click_pending = true;
  editing.click_x = ClickAt(2);
  editing.click_y = step + 3;
  Draw(editing, cell);
  EXPECT_EQ(editing.caret, 8 + 2);
  EXPECT_EQ(editing.anchor, 10);
  EXPECT_TRUE(editing.selecting);
}

TEST_F(WrappedText, MultiLineTextKeepsItsLineBreaks) {
  TextDrawState state = State("ab\ncd", false);
  state.multi_line = true;
  Draw(state, Cell(10, 3));
  EXPECT_GT(Ink(wxRect(4, 2 + height_ + 4, 2 * char_, height_)), 0);  // "cd" on the second line
  Clear();
  TextDrawState single = State("ab\ncd", false);
  Draw(single, Cell(10, 3));  // without the flag the break shows as a blank
  EXPECT_GT(Ink(wxRect(4 + 3 * char_, 2, 2 * char_, height_)), 0);
  EXPECT_EQ(Ink(wxRect(4, 2 + height_ + 4, 5 * char_, height_)), 0);
}

// The cell drawn step by step with the DC's own calls: clip, a background rectangle with a pen and
// brush of its colour, the text at the text area's corner (shifted by leading tabs or alignment).
void DrawReference(wxDC& dc, const wxRect& rect, const TextDrawState& state, const wxString& drawn, int offset) {
  dc.SetClippingRegion(rect);
  dc.SetPen(wxPen(state.background, 1, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(state.background, wxBRUSHSTYLE_SOLID));
  dc.SetFont(state.font);
  dc.SetTextForeground(state.foreground);
  dc.DrawRectangle(rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2);
  dc.DrawText(drawn, rect.x + 4 + offset, rect.y + 2);
  dc.DestroyClippingRegion();
}

// The text as it fits the width in the font.
wxString Fitted(const wxFont& font, const wxString& text, int width) {
  wxBitmap probe(8, 8);
  wxMemoryDC dc(probe);
  dc.SetFont(font);
  return gui::EllipsizedText(dc, text, width);
}

TEST_F(WrappedText, ACellMatchesTheDCsOwnDrawingPixelForPixel) {
  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  const wxFont bold = gui.Bold();
  const wxFont underlined = gui.Underlined();
  const wxString wide = "Wide text that does not fit at all";
  struct Case {
    const char* what;
    wxString text;
    wxFont font;
    wxColour background;
    int alignment;
    wxString drawn;  // what the reference draws
    int offset;      // and how far right of the text area's corner; -1: right-aligned
    wxPoint origin;  // the DC's device origin
    wxRect outer;    // a clipping region the DC has before, when not empty
  };
  const Case cases[] = {
      {"plain", "Cell 123456.1", gui, kBack, 0, "Cell 123456.1", 0, wxPoint(0, 0), wxRect()},
      {"inside an earlier clip", "Cell 123456.1", gui, kBack, 0, "Cell 123456.1", 0, wxPoint(0, 0),
       wxRect(0, 0, 90, 30)},
      // A text wider than the cell ends in an ellipsis.
      {"bold", wide, bold, wxColour(255, 255, 255), 0, Fitted(bold, wide, 150 - 8), 0, wxPoint(0, 0), wxRect()},
      {"underlined, moved origin", "link", underlined, wxColour(240, 245, 255), 0, "link", 0, wxPoint(-30, -7), wxRect()},
      {"leading tabs", "\t\tx = 1", gui, kBack, 0, "x = 1", 40, wxPoint(0, 0), wxRect()},
      {"right-aligned", "12.50", gui, kBack, wxALIGN_RIGHT, "12.50", -1, wxPoint(0, 0), wxRect()},
      {"translucent background", "glass", gui, wxColour(200, 100, 50, 128), 0, "glass", 0, wxPoint(0, 0), wxRect()},
  };
  const wxRect cell(37, 11, 150, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextDrawState state = State(c.text, false);
    state.font = c.font;
    state.background = c.background;
    state.alignment = c.alignment;
    int offset = c.offset;
    if (offset < 0) {
      dc_.SetFont(c.font);
      offset = cell.width - 8 - dc_.GetTextExtent(c.drawn).x;
    }
    Clear();
    dc_.SetDeviceOrigin(c.origin.x, c.origin.y);
    if (!c.outer.IsEmpty()) dc_.SetClippingRegion(c.outer);
    DrawReference(dc_, cell, state, c.drawn, offset);
    dc_.SetDeviceOrigin(0, 0);
    const wxImage reference = Image();
    for (const bool measure : {true, false}) {
      Clear();
      TextDrawState drawn = state;
      drawn.measure_clipped = measure;
      dc_.SetDeviceOrigin(c.origin.x, c.origin.y);
      if (!c.outer.IsEmpty()) dc_.SetClippingRegion(c.outer);
      Draw(drawn, cell);
      wxRect box;
      dc_.GetClippingBox(box);
      EXPECT_EQ(box, wxRect(-c.origin.x, -c.origin.y, bitmap_.GetWidth(), bitmap_.GetHeight()))
          << "the DC clips nothing afterwards";
      dc_.SetDeviceOrigin(0, 0);
      const wxImage image = Image();
      int differing = 0;
      for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
          differing += image.GetRed(x, y) != reference.GetRed(x, y) ||
                       image.GetGreen(x, y) != reference.GetGreen(x, y) ||
                       image.GetBlue(x, y) != reference.GetBlue(x, y);
        }
      }
      EXPECT_EQ(differing, 0) << (measure ? "measured" : "not measured");
      EXPECT_GT(Ink(cell), 0) << "something was drawn";
      // A text shown whole is measured for its ellipsis anyway.
      if (!measure && c.alignment == 0) {
        EXPECT_EQ(drawn.clipped, c.drawn != c.text && !c.text.StartsWith("\t")) << "measured for the ellipsis";
      }
    }
  }
  // Only the measured wide text reports the cut.
  TextDrawState cut = State(wide, false);
  cut.font = bold;
  Draw(cut, cell);
  EXPECT_TRUE(cut.clipped);
}

}  // namespace
