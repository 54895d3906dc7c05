/*
 * Paints flat buttons, check boxes and bevelled boxes from the system colours. The flat button is
 * composed in a memory bitmap and copied to the target in one step, while the other shapes are
 * drawn straight onto the DC. The button functions share the colour rules of FlatButtonFaceColour
 * and FlatButtonBorderColour, and missing hover or disabled images are derived by Inverted, whose
 * cache is the only state kept between calls. The two box functions differ just in the colours
 * they hand to DrawBox.
 */
#include "gui/draw/owner_draw.h"

#include <map>
#include <utility>

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "util/image_database.h"
#include "util/tokeniser.h"

namespace gui {

namespace {

// Rebuilding the colour from its three channels drops any transparency of the theme colour.
wxColour System(wxSystemColour index) {
  const wxColour c = wxSystemSettings::GetColour(index);
  return wxColour(c.Red(), c.Green(), c.Blue());
}

// Each channel is halved rounding down: 240 and 51 give 145.
wxColour Mean(const wxColour& a, const wxColour& b) {
  return wxColour((a.Red() + b.Red()) >> 1, (a.Green() + b.Green()) >> 1, (a.Blue() + b.Blue()) >> 1);
}

// The tooltip background is the normal face; GTK themes may answer it dark (black here), which
// would put black text on black, so a dark one gives way to a pale yellow.
wxColour InfoBackground() {
  const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
  // The weights add up to 1000, so the result stays within 0 to 255. The pale yellow below scores
  // 251 and black 0; a grey of 128 is just accepted.
  const int luminance = (c.Red() * 299 + c.Green() * 587 + c.Blue() * 114) / 1000;
  if (c.IsOk() && luminance >= 128) return wxColour(c.Red(), c.Green(), c.Blue());
  return wxColour(255, 255, 225);
}

// Source is the plain negative, used under the mouse. OrFace also merges in the face colour, used
// for a disabled button.
enum class Invert { Source, OrFace };

// GTK copies without inverting under wxSRC_INVERT and wxOR_INVERT, so the inverted image is made
// by hand: NOT source, or (NOT source) OR face. Masked pixels keep their colour. Kept per bitmap
// (the key holds a copy, so the bitmap's data stays alive); never destroyed, as GDK may be gone at
// exit.
const wxBitmap& Inverted(const wxBitmap& source, Invert mode, const wxColour& face) {
  using Key = std::pair<const void*, unsigned long>;
  struct Entry {
    wxBitmap source;
    wxBitmap inverted;
  };
  static auto* cache = new std::map<Key, Entry>;
  // GetRGB fills only the low 24 bits, so this code for the plain negative cannot equal that of a
  // face colour.
  const unsigned long code = mode == Invert::Source ? 0x1000000UL : face.GetRGB();
  const Key key(source.GetRefData(), code);
  auto found = cache->find(key);
  if (found != cache->end()) return found->second.inverted;
  // Clearing destroys the bitmaps that earlier calls returned by reference, so a caller must use
  // the result before calling again.
  if (cache->size() > 256) cache->clear();
  wxImage image = source.ConvertToImage();
  const bool masked = image.HasMask();
  const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
  unsigned char* rgb = image.GetData();
  const long count = static_cast<long>(image.GetWidth()) * image.GetHeight();
  for (long i = 0; i < count; ++i, rgb += 3) {
    if (masked && rgb[0] == mr && rgb[1] == mg && rgb[2] == mb) continue;
    rgb[0] = static_cast<unsigned char>(~rgb[0]);
    rgb[1] = static_cast<unsigned char>(~rgb[1]);
    rgb[2] = static_cast<unsigned char>(~rgb[2]);
    // With a face of 240 in each channel, a white pixel becomes 0 and then 240 and melts into the
    // button, while a black one becomes 255 and stands out.
    if (mode == Invert::OrFace) {
      rgb[0] |= face.Red();
      rgb[1] |= face.Green();
      rgb[2] |= face.Blue();
    }
    // A changed pixel must not turn into the mask colour.
    if (masked && rgb[0] == mr && rgb[1] == mg && rgb[2] == mb) rgb[2] ^= 1;
  }
  Entry& entry = (*cache)[key];
  entry.source = source;
  entry.inverted = wxBitmap(image);
  return entry.inverted;
}

void DrawFace(wxDC& dc, const wxRect& rect, int flags) {
  dc.SetPen(wxPen(FlatButtonBorderColour(), 1, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(FlatButtonFaceColour(flags), wxBRUSHSTYLE_SOLID));
  dc.DrawRectangle(rect);
}

// True only if all the bits are set, whereas a plain "&" is satisfied by one of them.
bool Has(int flags, int bits) { return (flags & bits) == bits; }

}  // namespace

wxColour FlatButtonBorderColour() { return Mean(System(wxSYS_COLOUR_BTNFACE), System(wxSYS_COLOUR_HIGHLIGHT)); }

// The order of the tests matters: disabled overrides the mouse states, and pressed counts only
// together with hover, so a button held down with the pointer moved off it looks normal.
wxColour FlatButtonFaceColour(int flags) {
  if (flags & kButtonDisabled) return System(wxSYS_COLOUR_BTNFACE);
  if (Has(flags, kButtonHover | kButtonPressed)) return wxColour(115, 126, 190);
  if (flags & kButtonHover) return wxColour(193, 210, 238);
  return InfoBackground();
}

// The presence of a pressed image selects the mode. With one, the images are whole button faces
// and neither frame nor label is drawn; without one, the face is painted here and the image is an
// icon beside the label.
void DrawFlatButton(wxDC& dc, const wxRect& rect, const ButtonBitmaps& images, int flags, const wxString& label,
                    const wxFont& font) {
  const int w = rect.width, h = rect.height;
  if (w <= 0 || h <= 0) return;
  wxBitmap canvas(w, h, 24);
  wxMemoryDC mem(canvas);
  const bool hover = flags & kButtonHover, pressed = flags & kButtonPressed, disabled = flags & kButtonDisabled;
  if (images.pressed.IsOk()) {
    const wxBitmap& face = disabled ? images.disabled
                           : hover  ? (pressed ? images.pressed : images.hover)
                                    : images.normal;
    if (face.IsOk()) mem.DrawBitmap(face, 0, 0, true);
  } else {
    DrawFace(mem, wxRect(0, 0, w, h), flags);
    const wxBitmap& normal = images.normal;
    const int iw = normal.IsOk() ? normal.GetWidth() : 0;
    const int ih = normal.IsOk() ? normal.GetHeight() : 0;
    const bool left = flags & kButtonAlignLeft;
    // A left-aligned image stands 8 pixels from the left edge, with or without a label.
    int x = left ? 8 : w / 2 - iw / 2;
    const int y = h / 2 - ih / 2;
    if (!label.empty()) {
      mem.SetTextForeground(disabled ? System(wxSYS_COLOUR_BTNSHADOW)
                            : Has(flags, kButtonHover | kButtonPressed) ? *wxWHITE
                                                                         : *wxBLACK);
      mem.SetFont(font.IsOk() ? font : *wxNORMAL_FONT);
      wxCoord tw = 0, th = 0;
      mem.GetTextExtent(label, &tw, &th);
      // Image, a gap of 4 and label are centred as one group. With w 100, an image 16 wide and a
      // label 40 wide, the label starts at 40 and the image at 20, so the group runs from 20 to
      // 80. Left-aligned, they start at 28 and 8.
      const int tx = left ? iw + 12 : (w - tw) / 2 + (iw + 4) / 2;
      mem.DrawText(label, tx, (h - th) / 2);
      x = tx - iw - 4;
    }
    if (normal.IsOk()) {
      if (disabled) {
        if (images.disabled.IsOk()) {
          mem.DrawBitmap(images.disabled, x, y, true);
        } else {
          mem.DrawBitmap(Inverted(normal, Invert::OrFace, FlatButtonFaceColour(flags)), x, y, true);
        }
      } else if (hover) {
        // A pressed button under the mouse takes this branch too.
        mem.DrawBitmap(images.hover.IsOk() ? images.hover : Inverted(normal, Invert::Source, wxColour()), x, y, true);
      } else {
        mem.DrawBitmap(normal, x, y, true);
      }
    }
  }
  // A bitmap can be selected into only one memory DC at a time, so it is released before the
  // second one takes it.
  mem.SelectObject(wxNullBitmap);
  wxMemoryDC copy(canvas);
  dc.Blit(rect.x, rect.y, w, h, &copy, 0, 0, wxCOPY, false);
}

void DrawButtonLabel(wxDC& dc, const wxRect& rect, const wxString& label, const wxFont& font, int flags) {
  DrawFace(dc, rect, flags);
  dc.SetTextForeground(Has(flags, kButtonHover | kButtonPressed) ? *wxWHITE
                       : (flags & kButtonDisabled)              ? System(wxSYS_COLOUR_BTNSHADOW)
                                                                 : *wxBLACK);
  if (font.IsOk()) dc.SetFont(font);
  const int w = rect.width, h = rect.height;
  wxCoord tw = 0, th = 0;
  if (label.Find('\n') == wxNOT_FOUND) {
    dc.GetTextExtent(label, &tw, &th);
    dc.DrawText(label, (w - tw) / 2, (h - th) / 2);
    return;
  }
  const int n = static_cast<int>(label.Freq('\n')) + 1;
  util::StringTokeniser lines(label.ToStdWstring(), 2, 0, true);
  int k = 0;
  while (lines.HasMoreTokens()) {
    const wxString line = lines.NextToken();
    if (line.empty()) continue;
    dc.GetTextExtent(line, &tw, &th);
    dc.DrawText(line, (w - tw) / 2, th * k + (h - th * n) / 2);
    ++k;
  }
}

void DrawCheckBox(wxDC& dc, const wxRect& rect, bool checked, bool focused, bool pressed, int alignment) {
  const int w = rect.width, h = rect.height;
  if (w <= 0 || h <= 0) return;
  // Straight onto the DC: a GTK 3 paint DC cannot be read back, so the cell's background is not
  // copied out first.
  wxDCClipper clip(dc, rect);
  const int y = rect.y + (h - 13) / 2;
  // Left and right alignment both leave 2 pixels beside the 13-pixel box: in a width of 21 the box
  // starts at 2 or 6, and centred at 4.
  const int x = rect.x + (alignment == wxALIGN_CENTRE ? (w - 13) / 2 : alignment == wxALIGN_RIGHT ? w - 15 : 2);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(focused && pressed ? *wxLIGHT_GREY_BRUSH : *wxWHITE_BRUSH);
  dc.DrawRectangle(x, y, 13, 13);
  if (focused) {
    // Dots on every second pixel, at offsets 2 to 10, form a dotted square just inside the frame
    // as the focus mark.
    for (int k = 1; k <= 5; ++k) {
      dc.DrawPoint(x + 2 * k, y + 1);
      dc.DrawPoint(x + 1, y + 2 * k);
      dc.DrawPoint(x + 11, y + 2 * k);
      dc.DrawPoint(x + 2 * k, y + 11);
    }
  }
  if (checked) {
    const wxBitmap& check = util::GetImage(L"check");
    if (check.IsOk()) dc.DrawBitmap(check, x + 3, y + 3, true);
  }
}

namespace {

// From the outside in at the top and left (first, second), then from the inside out at the bottom
// and right (third, fourth).
struct BoxPens {
  wxColour first, second, third, fourth;
};

void DrawBox(wxDC& dc, const wxRect& rect, const wxColour& face, const BoxPens& pens) {
  // r and b lie one pixel beyond the filled area. For a rectangle at 10, 10 of 50 by 20, the fill
  // ends at 59 and 29 and the fourth pen draws at 60 and 30, so the caller must leave room for it.
  const int x = rect.x, y = rect.y, r = rect.x + rect.width, b = rect.y + rect.height;
  dc.SetPen(wxPen(face, 1, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(face, wxBRUSHSTYLE_SOLID));
  dc.DrawRectangle(rect);
  dc.SetPen(wxPen(pens.first, 1, wxPENSTYLE_SOLID));
  dc.DrawLine(x, y, r, y);
  dc.DrawLine(x, y, x, b);
  dc.SetPen(wxPen(pens.second, 1, wxPENSTYLE_SOLID));
  dc.DrawLine(x + 1, y + 1, r, y + 1);
  dc.DrawLine(x + 1, y + 1, x + 1, b);
  dc.SetPen(wxPen(pens.third, 1, wxPENSTYLE_SOLID));
  dc.DrawLine(x + 1, b - 1, r, b - 1);
  dc.DrawLine(r - 1, y + 1, r - 1, b);
  dc.SetPen(wxPen(pens.fourth, 1, wxPENSTYLE_SOLID));
  dc.DrawLine(r, y - 1, r, b + 1);
  dc.DrawLine(x - 1, b, r + 1, b);
}

}  // namespace

void DrawRaisedBox(wxDC& dc, const wxRect& rect, const wxColour& colour) {
  wxColour face = System(wxSYS_COLOUR_BTNFACE), dark = System(wxSYS_COLOUR_3DDKSHADOW),
           shadow = System(wxSYS_COLOUR_BTNSHADOW);
  if (colour.IsOk()) {
    // The edges are softened with the system face, so this must come before face takes the
    // caller's colour.
    dark = Mean(face, dark);
    shadow = Mean(face, shadow);
    face = colour;
  }
  DrawBox(dc, rect, face, {System(wxSYS_COLOUR_BTNHIGHLIGHT), System(wxSYS_COLOUR_3DLIGHT), shadow, dark});
}

// Light and dark change places compared with the raised box, and the edges are blended with the
// caller's colour instead of the system face.
void DrawSunkenBox(wxDC& dc, const wxRect& rect, const wxColour& colour) {
  wxColour face = System(wxSYS_COLOUR_BTNFACE), dark = System(wxSYS_COLOUR_3DDKSHADOW),
           shadow = System(wxSYS_COLOUR_BTNSHADOW);
  if (colour.IsOk()) {
    face = colour;
    dark = Mean(colour, dark);
    shadow = Mean(colour, shadow);
  }
  DrawBox(dc, rect, face, {shadow, dark, System(wxSYS_COLOUR_BTNHIGHLIGHT), System(wxSYS_COLOUR_3DLIGHT)});
}

}  // namespace gui
