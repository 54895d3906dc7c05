// The owner-draw helpers and the in-cell text renderer, drawn into memory DCs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "../util/zip_maker.h"
#include "gui/draw/owner_draw.h"
#include "gui/draw/word_wrapper.h"
#include "gui/draw/wrapped_text.h"
#include "loader_fixture.h"
#include "test_support.h"
#include "util/data_files.h"
#include "util/image_database.h"

namespace {

using gui::ButtonBitmaps;

// Colours compared as text, so that a failure shows the channels.
std::string Rgb(const wxColour& c) {
  // Alpha is left out of the text, so two colours that differ only in alpha compare as equal
  // through this helper.
  return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue());
}

// Rebuilds the system colour from its three channels, which drops any transparency the theme gives
// it. Pixels read back through Canvas::At carry no alpha either, so the two can be compared.
wxColour System(wxSystemColour index) {
  const wxColour c = wxSystemSettings::GetColour(index);
  return wxColour(c.Red(), c.Green(), c.Blue());
}

// Each channel is halved with integer division, so an odd sum rounds down: 200 and 101 give 150.
// An expected value has to round the same way as the drawing code, because the tests compare exact
// channels.
wxColour Mean(const wxColour& a, const wxColour& b) {
  return wxColour((a.Red() + b.Red()) / 2, (a.Green() + b.Green()) / 2, (a.Blue() + b.Blue()) / 2);
}

// A bitmap filled with one colour, drawn on through a memory DC and read back as an image.
class Canvas {
 public:
  // The default fill is an arbitrary dark colour that serves as a marker: a pixel that still reads
  // 10,20,30 was not painted over.
  Canvas(int w, int h, const wxColour& fill = wxColour(10, 20, 30)) : bitmap_(w, h, 24), dc_(bitmap_) {
    dc_.SetBackground(wxBrush(fill));
    dc_.Clear();
  }
  wxDC& dc() { return dc_; }
  // The first read ends the drawing. It takes the bitmap out of the DC, converts it once and keeps
  // the result, so At, Count and Farthest must come after the last drawing call. Anything drawn
  // through dc() later has no bitmap behind it and would not appear in the cached image.
  const wxImage& Image() {
    if (!read_) {
      // The bitmap is released from the DC before it is converted, since wxWidgets does not want a
      // bitmap used elsewhere while it is selected for drawing.
      dc_.SelectObject(wxNullBitmap);
      image_ = bitmap_.ConvertToImage();
      read_ = true;
    }
    return image_;
  }
  // The point must lie inside the bitmap; there is no range check here.
  wxColour At(int x, int y) {
    const wxImage& image = Image();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
  // Pixels of exactly the colour inside the rectangle.
  int Count(const wxColour& colour, const wxRect& area) {
    int count = 0;
    // GetBottom() and GetRight() name the last row and column inside the rectangle, hence the + 1.
    // A rectangle (28, 8, 4, 4) visits x 28 to 31 and y 8 to 11, 16 pixels.
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
      for (int x = area.x; x < area.GetRight() + 1; ++x) count += At(x, y) == colour;
    }
    return count;
  }
  // The colour farthest from the given one inside the rectangle: the core of drawn text.
  wxColour Farthest(const wxColour& from, const wxRect& area) {
    wxColour best = from;
    // Starting below zero lets the first pixel win even when it equals the reference colour. Later
    // pixels must be strictly farther, so a tie keeps the earlier one, and an empty rectangle
    // returns the reference colour itself.
    int distance = -1;
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
      for (int x = area.x; x < area.GetRight() + 1; ++x) {
        const wxColour c = At(x, y);
        // The distance is the sum of the channel differences. Smoothed glyph edges are blends of
        // text and background, so they score lower than a pixel fully covered by the text colour.
        const int d = std::abs(c.Red() - from.Red()) + std::abs(c.Green() - from.Green()) +
                      std::abs(c.Blue() - from.Blue());
        if (d > distance) {
          distance = d;
          best = c;
        }
      }
    }
    return best;
  }

 private:
  // Declared before dc_, because members are built in this order and destroyed in reverse: the DC
  // needs a finished bitmap to select and must be gone before the bitmap is.
  wxBitmap bitmap_;
  wxMemoryDC dc_;
  wxImage image_;
  bool read_ = false;
};

wxBitmap Solid(const wxColour& colour, int size = 4) {
  wxImage image(size, size);
  image.SetRGB(wxRect(0, 0, size, size), colour.Red(), colour.Green(), colour.Blue());
  return wxBitmap(image);
}

// Large and bold, so that the strokes are thick enough to hold pixels of the pure text colour,
// which Farthest looks for.
wxFont BigBold() { return wxFont(wxFontInfo(24).Bold().Family(wxFONTFAMILY_SWISS)); }

// ---- Flat button faces -------------------------------------------------------------------------

TEST(FlatButton, FaceColoursByState) {
  const wxColour info = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
  // Weighted brightness on a scale of 0 to 255, as the weights add up to 1000. The fallback
  // 255,255,225 would score 251. A tooltip background below 128 is too dark for the black label,
  // so the fixed pale yellow is expected instead.
  const bool light = (info.Red() * 299 + info.Green() * 587 + info.Blue() * 114) / 1000 >= 128;
  const wxColour normal = light ? wxColour(info.Red(), info.Green(), info.Blue()) : wxColour(255, 255, 225);
  const struct {
    int flags;
    wxColour face;
  } cases[] = {
      {0, normal},
      {gui::kButtonPressed, normal},  // pressed without hover is the normal face
      {gui::kButtonHover, wxColour(193, 210, 238)},
      {gui::kButtonHover | gui::kButtonPressed, wxColour(115, 126, 190)},
      {gui::kButtonDisabled, System(wxSYS_COLOUR_BTNFACE)},
      {gui::kButtonDisabled | gui::kButtonHover | gui::kButtonPressed, System(wxSYS_COLOUR_BTNFACE)},
  };
  const wxColour border = Mean(System(wxSYS_COLOUR_BTNFACE), System(wxSYS_COLOUR_HIGHLIGHT));
  EXPECT_EQ(Rgb(gui::FlatButtonBorderColour()), Rgb(border));
  for (const auto& c : cases) {
    EXPECT_EQ(Rgb(gui::FlatButtonFaceColour(c.flags)), Rgb(c.face)) << c.flags;
    Canvas flat(60, 30);
    // With no images, no label and no font, nothing covers the middle of the button, so the pixel
    // at (25, 15) shows the bare face.
    gui::DrawFlatButton(flat.dc(), wxRect(5, 5, 40, 20), ButtonBitmaps(), c.flags, "", wxNullFont);
    EXPECT_EQ(Rgb(flat.At(25, 15)), Rgb(c.face)) << c.flags;
    // The midpoints of the four sides. The rectangle starts at 5 and is 40 by 20, so its last
    // column is 44 and its last row 24; (45, 25) below is the first point diagonally outside.
    for (const wxPoint& edge : {wxPoint(25, 5), wxPoint(5, 15), wxPoint(25, 24), wxPoint(44, 15)}) {
      EXPECT_EQ(Rgb(flat.At(edge.x, edge.y)), Rgb(border)) << c.flags << " " << edge.x << "," << edge.y;
    }
    EXPECT_EQ(flat.At(4, 4), wxColour(10, 20, 30)) << c.flags;  // nothing outside the rectangle
    EXPECT_EQ(Rgb(flat.At(45, 25)), Rgb(wxColour(10, 20, 30))) << c.flags;
    Canvas label(60, 30);
    gui::DrawButtonLabel(label.dc(), wxRect(5, 5, 40, 20), "", wxNullFont, c.flags);
    EXPECT_EQ(Rgb(label.At(25, 15)), Rgb(c.face)) << c.flags;
    EXPECT_EQ(Rgb(label.At(25, 5)), Rgb(border)) << c.flags;
  }
}

TEST(FlatButton, LabelColoursByStateAndHelper) {
  const wxColour shadow = System(wxSYS_COLOUR_BTNSHADOW);
  const struct {
    int flags;
    wxColour flat, label;  // DrawFlatButton tests disabled first, DrawButtonLabel hover and pressed first
  } cases[] = {
      {0, *wxBLACK, *wxBLACK},
      {gui::kButtonHover, *wxBLACK, *wxBLACK},
      {gui::kButtonHover | gui::kButtonPressed, *wxWHITE, *wxWHITE},
      {gui::kButtonDisabled, shadow, shadow},
      {gui::kButtonDisabled | gui::kButtonHover | gui::kButtonPressed, shadow, *wxWHITE},
  };
  // Kept 10 pixels away from the button's edge, so that the border colour cannot be taken for the
  // farthest colour in place of the text.
  const wxRect inside(10, 10, 100, 40);
  for (const auto& c : cases) {
    const wxColour face = gui::FlatButtonFaceColour(c.flags);
    Canvas flat(120, 60);
    gui::DrawFlatButton(flat.dc(), wxRect(0, 0, 120, 60), ButtonBitmaps(), c.flags, "HI", BigBold());
    EXPECT_EQ(Rgb(flat.Farthest(face, inside)), Rgb(c.flat)) << c.flags;
    Canvas label(120, 60);
    gui::DrawButtonLabel(label.dc(), wxRect(0, 0, 120, 60), "HI", BigBold(), c.flags);
    EXPECT_EQ(Rgb(label.Farthest(face, inside)), Rgb(c.label)) << c.flags;
  }
}

TEST(FlatButton, MultiLineLabelCentresTheBlockAndSkipsEmptyLines) {
  const wxFont font = BigBold();
  // Used only to measure the line height, because the height of the real canvas depends on it.
  Canvas probe(10, 10);
  probe.dc().SetFont(font);
  wxCoord tw = 0, th = 0;
  probe.dc().GetTextExtent("I", &tw, &th);
  const int h = th * 3 + 20;
  // Three lines, the middle one empty: the block is three lines high, the two drawn lines adjacent.
  Canvas lines(80, h);
  gui::DrawButtonLabel(lines.dc(), wxRect(0, 0, 80, h), "I\n\nI", font, 0);
  const int top = (h - th * 3) / 2;
  const wxColour face = gui::FlatButtonFaceColour(0);
  // A row counts as inked when at least one of its 78 pixels differs from the face. Columns 0 and
  // 79 are left out because the border would make each row look inked; the loop below skips the
  // first and last row for the same reason.
  auto rowHasInk = [&](int y) { return lines.Count(face, wxRect(1, y, 78, 1)) < 78; };
  int first = -1, last = -1;
  for (int y = 1; y < h - 1; ++y) {
    if (!rowHasInk(y)) continue;
    if (first < 0) first = y;
    last = y;
  }
  ASSERT_GE(first, 0);
  EXPECT_GE(first, top);
  EXPECT_LT(last, top + 2 * th);  // nothing in the third line's band
  auto bandHasInk = [&](int from, int to) {
    for (int y = from; y < to; ++y) {
      if (rowHasInk(y)) return true;
    }
    return false;
  };
  // The range check above would also pass with both letters in one band, so each of the first two
  // bands must hold ink of its own.
  EXPECT_TRUE(bandHasInk(top, top + th));
  EXPECT_TRUE(bandHasInk(top + th, top + 2 * th));
}

// ---- Images --------------------------------------------------------------------------------------

TEST(FlatButton, APressedImageMakesAFullFaceWithoutLabel) {
  // The images are given in the order normal, hover, disabled, pressed. Each has its own colour,
  // so the colour on the canvas tells which one was chosen.
  const ButtonBitmaps images(Solid(*wxRED, 20), Solid(*wxGREEN, 20), Solid(*wxBLUE, 20), Solid(*wxCYAN, 20));
  const struct {
    int flags;
    wxColour shown;
  } cases[] = {
      {0, *wxRED},
      {gui::kButtonPressed, *wxRED},
      {gui::kButtonHover, *wxGREEN},
      {gui::kButtonHover | gui::kButtonPressed, *wxCYAN},
      {gui::kButtonDisabled | gui::kButtonHover, *wxBLUE},
  };
  for (const auto& c : cases) {
    Canvas canvas(20, 20);
    gui::DrawFlatButton(canvas.dc(), wxRect(0, 0, 20, 20), images, c.flags, "LABEL", BigBold());
    // All 400 pixels must have the image's colour, which leaves no room for a border or for the
    // label that was passed in.
    EXPECT_EQ(canvas.Count(c.shown, wxRect(0, 0, 20, 20)), 400) << c.flags;
  }
}

TEST(FlatButton, ImagePlacesAndInvertedFallbacks) {
  const wxColour red(200, 30, 10);
  const ButtonBitmaps normalOnly(Solid(red));
  // Centred without a label: x = 30 - 2, y = 10 - 2.
  Canvas centred(60, 20);
  gui::DrawFlatButton(centred.dc(), wxRect(0, 0, 60, 20), normalOnly, 0, "", wxNullFont);
  EXPECT_EQ(centred.Count(red, wxRect(28, 8, 4, 4)), 16);
  // The same count over the whole canvas shows that the image was drawn once and nowhere else.
  EXPECT_EQ(centred.Count(red, wxRect(0, 0, 60, 20)), 16);
  // Left-aligned: 8 pixels from the left edge, with or without a label.
  for (const wxString& label : {wxString(), wxString("Go")}) {
    Canvas left(80, 20);
    gui::DrawFlatButton(left.dc(), wxRect(0, 0, 80, 20), normalOnly, gui::kButtonAlignLeft, label, wxNullFont);
    EXPECT_EQ(left.Count(red, wxRect(8, 8, 4, 4)), 16) << label;
  }
  // Hover without a hover image: the normal image inverted.
  Canvas hover(60, 20);
  gui::DrawFlatButton(hover.dc(), wxRect(0, 0, 60, 20), normalOnly, gui::kButtonHover, "", wxNullFont);
  // Each channel is taken from 255: 200, 30, 10 become 55, 225, 245. The point (29, 9) lies inside
  // the image, which covers x 28 to 31 and y 8 to 11.
  EXPECT_EQ(Rgb(hover.At(29, 9)), Rgb(wxColour(55, 225, 245)));
  // Disabled without a disabled image: the inverted image ORed with the face.
  const wxColour face = gui::FlatButtonFaceColour(gui::kButtonDisabled);
  Canvas disabled(60, 20);
  gui::DrawFlatButton(disabled.dc(), wxRect(0, 0, 60, 20), normalOnly, gui::kButtonDisabled, "", wxNullFont);
  // The OR works on the bits of each channel. A face of 240,240,240, for example, would give
  // 247,241,245.
  EXPECT_EQ(Rgb(disabled.At(29, 9)), Rgb(wxColour(55 | face.Red(), 225 | face.Green(), 245 | face.Blue())));
  // The given images win over the fallbacks.
  const ButtonBitmaps full(Solid(red), Solid(*wxGREEN), Solid(*wxBLUE), wxNullBitmap);
  Canvas given(60, 20);
  gui::DrawFlatButton(given.dc(), wxRect(0, 0, 60, 20), full, gui::kButtonDisabled, "", wxNullFont);
  EXPECT_EQ(Rgb(given.At(29, 9)), Rgb(*wxBLUE));
}

// ---- Check box and boxes ---------------------------------------------------------------------------

TEST(CheckBox, PlacementFrameAndFocusDots) {
  const wxColour back(200, 100, 50);
  const struct {
    // Offsets of the 13-pixel box within the 40-pixel cell: 2 at the left, 13 when centred (27 / 2
    // rounded down) and 25 at the right, where the box ends at 37 and leaves the same 2 pixels
    // free.
    int alignment, x;
  } places[] = {{0, 2}, {wxALIGN_CENTRE, (40 - 13) / 2}, {wxALIGN_RIGHT, 40 - 15}};
  for (const auto& p : places) {
    Canvas canvas(50, 30, back);
    gui::DrawCheckBox(canvas.dc(), wxRect(5, 5, 40, 20), false, false, false, p.alignment);
    const int x = 5 + p.x, y = 5 + 3;  // a 20-pixel-high cell puts the box at y = 3
    for (const wxPoint& edge : {wxPoint(x + 6, y), wxPoint(x, y + 6), wxPoint(x + 12, y + 6), wxPoint(x + 6, y + 12)}) {
      EXPECT_EQ(Rgb(canvas.At(edge.x, edge.y)), Rgb(*wxBLACK)) << p.alignment << " " << edge.x << "," << edge.y;
    }
    EXPECT_EQ(Rgb(canvas.At(x + 6, y + 6)), Rgb(*wxWHITE)) << p.alignment;
    // The place of the first focus dot, as the focused case further down shows, so white here
    // means that no dots were drawn.
    EXPECT_EQ(canvas.At(x + 2, y + 1), *wxWHITE) << p.alignment;  // no dots
    EXPECT_EQ(canvas.At(x - 1, y), back) << p.alignment;          // the cell's background stays
    EXPECT_EQ(Rgb(canvas.At(5, 5)), Rgb(back)) << p.alignment;
  }
  Canvas focused(50, 30, back);
  gui::DrawCheckBox(focused.dc(), wxRect(5, 5, 40, 20), false, true, false, 0);
  const int x = 7, y = 8;
  // The dots form a ring one pixel inside the frame, at the even offsets 2 to 10 along each side.
  // The odd offset checked after the loop must stay white, which tells dots from a solid line.
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(Rgb(focused.At(x + 2 * k, y + 1)), Rgb(*wxBLACK)) << k;
    EXPECT_EQ(Rgb(focused.At(x + 1, y + 2 * k)), Rgb(*wxBLACK)) << k;
    EXPECT_EQ(Rgb(focused.At(x + 11, y + 2 * k)), Rgb(*wxBLACK)) << k;
    EXPECT_EQ(Rgb(focused.At(x + 2 * k, y + 11)), Rgb(*wxBLACK)) << k;
  }
  EXPECT_EQ(Rgb(focused.At(x + 3, y + 1)), Rgb(*wxWHITE));
  Canvas pressed(50, 30, back);
  // The grey inside needs both focus and press; pressed without focus, the last case, stays white.
  gui::DrawCheckBox(pressed.dc(), wxRect(5, 5, 40, 20), false, true, true, 0);
  EXPECT_EQ(Rgb(pressed.At(x + 6, y + 6)), Rgb(wxLIGHT_GREY_BRUSH->GetColour()));
  Canvas pressedOnly(50, 30, back);
  gui::DrawCheckBox(pressedOnly.dc(), wxRect(5, 5, 40, 20), false, false, true, 0);
  EXPECT_EQ(Rgb(pressedOnly.At(x + 6, y + 6)), Rgb(*wxWHITE));
}

TEST(CheckBox, CheckedShowsTheCheckImageInsideTheBox) {
  // The check image is a PNG, and wxImage can decode one only after its handler has been
  // registered.
  wxInitAllImageHandlers();
  testsupport::TempDir dir;
  const auto archive = dir.path() / "images.dat";
  ASSERT_TRUE(testzip::Write(archive, {{"check.png", PngBytes(wxColour(0, 150, 0))}}));
  util::RegisterDataFile(L"image", archive.wstring());
  const wxColour back(200, 100, 50);
  Canvas canvas(50, 30, back);
  gui::DrawCheckBox(canvas.dc(), wxRect(5, 5, 40, 20), true, false, false, 0);
  // The pixels are already on the canvas, so the image cache and the archive can be let go before
  // the checks. The archive is closed while the temporary directory still exists, as dir is
  // destroyed only at the end of the test.
  util::ClearImages();
  util::CloseDataFiles();
  // The 4 x 4 image at (x + 3, y + 3) of the box at (7, 8).
  EXPECT_EQ(canvas.Count(wxColour(0, 150, 0), wxRect(10, 11, 4, 4)), 16);
  // No pixel of the image's colour may lie outside the place checked above.
  EXPECT_EQ(canvas.Count(wxColour(0, 150, 0), wxRect(0, 0, 50, 30)), 16);
}

TEST(Boxes, RaisedAndSunkenFrames) {
  const wxColour face = System(wxSYS_COLOUR_BTNFACE), dark = System(wxSYS_COLOUR_3DDKSHADOW),
                 shadow = System(wxSYS_COLOUR_BTNSHADOW), light = System(wxSYS_COLOUR_3DLIGHT),
                 highlight = System(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour given(90, 160, 40);
  // The four lines are listed from the outer top and left line, through the one inside it, to the
  // inner and then the outer line at the bottom and right. A given colour also turns the two dark
  // lines into blends, while highlight and light stay pure.
  const struct {
    bool raised;
    wxColour colour, face, first, second, third, fourth;
  } cases[] = {
      {true, wxNullColour, face, highlight, light, shadow, dark},
      {true, given, given, highlight, light, Mean(face, shadow), Mean(face, dark)},
      {false, wxNullColour, face, shadow, dark, highlight, light},
      {false, given, given, Mean(given, shadow), Mean(given, dark), highlight, light},
  };
  for (const auto& c : cases) {
    Canvas canvas(50, 40);
    // The outer bottom and right line falls on x = 40 and y = 30, one pixel beyond the last column
    // and row of the wxRect (39 and 29), so the canvas has to be larger than the rectangle.
    const wxRect rect(10, 10, 30, 20);  // r = 40, b = 30
    if (c.raised) {
      gui::DrawRaisedBox(canvas.dc(), rect, c.colour);
    } else {
      gui::DrawSunkenBox(canvas.dc(), rect, c.colour);
    }
    const char* what = c.raised ? "raised" : "sunken";
    EXPECT_EQ(Rgb(canvas.At(20, 10)), Rgb(c.first)) << what;
    EXPECT_EQ(Rgb(canvas.At(10, 20)), Rgb(c.first)) << what;
    EXPECT_EQ(Rgb(canvas.At(20, 11)), Rgb(c.second)) << what;
    EXPECT_EQ(Rgb(canvas.At(11, 20)), Rgb(c.second)) << what;
    EXPECT_EQ(Rgb(canvas.At(20, 29)), Rgb(c.third)) << what;
    EXPECT_EQ(Rgb(canvas.At(39, 20)), Rgb(c.third)) << what;
    EXPECT_EQ(Rgb(canvas.At(40, 20)), Rgb(c.fourth)) << what;
    EXPECT_EQ(Rgb(canvas.At(20, 30)), Rgb(c.fourth)) << what;
    EXPECT_EQ(Rgb(canvas.At(25, 20)), Rgb(c.face)) << what;
  }
}

// ---- Word wrapping on a DC -------------------------------------------------------------------------

TEST(WordWrapperDC, MeasuresInPixels) {
  Canvas canvas(10, 10);
  // The font is set before anything is measured, because both the wrapper and the expected widths
  // take their text sizes from this DC.
  canvas.dc().SetFont(BigBold());
  const gui::WordWrapperDC wrapper(canvas.dc());
  EXPECT_EQ(wrapper.TextWidth(L"Wide words"), canvas.dc().GetTextExtent("Wide words").x);
  EXPECT_EQ(wrapper.TextWidth(L""), 0);
  EXPECT_EQ(wrapper.TextWidth(nullptr), 0);
  // Room for "Wide" and two pixels more, which is too little for a second word beside it, so the
  // three words need at least three lines.
  const int width = canvas.dc().GetTextExtent("Wide").x + 2;
  const auto lines = wrapper.Wrap("Wide words here", width, true);
  // Stops the test when there are too few lines; the width check below would pass without testing
  // anything on an empty result.
  ASSERT_GE(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_LE(line.width, width);
}

}  // namespace
