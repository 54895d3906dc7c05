/*
 * Shows one colour as a rectangle and lets the user replace it with the mouse. The colour is held
 * as a wxColour; text is parsed on the way in and formatted on the way out, so a name set as text
 * reads back in hex. A left press followed by a release asks the chooser, which is one function
 * shared by all swatches in the process, and Paint then draws the result.
 */
#include "gui/controls/colour_select.h"

#include <initializer_list>

#include <wx/colordlg.h>
#include <wx/dcclient.h>

#include "util/c_number.h"

namespace gui {

namespace {

// Built on first use, so another file's static initialiser may already install a chooser.
ColourChooser& Chooser() {
  static ColourChooser chooser;
  return chooser;
}

wxColour ChooseColour(wxWindow* parent, const wxColour& initial) {
  // Calling an empty std::function would throw, so an empty one means the toolkit's dialog.
  if (Chooser()) return Chooser()(parent, initial);
  return wxGetColourFromUser(parent, initial, wxEmptyString);
}

// The mask keeps the result within one channel's range, 0 to 255.
int HexPair(const wxString& text, size_t at) { return util::CHexToInt(text.Mid(at, 2).ToStdWstring()) & 0xff; }

}  // namespace

ColourChooser SetColourChooser(ColourChooser chooser) {
  ColourChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}

ColourSelect::ColourSelect(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long) {
  wxPanel::Create(parent, id, position, size, wxWANTS_CHARS, "panel");
  SetCursor(wxCursor(wxCURSOR_HAND));
  Bind(wxEVT_PAINT, &ColourSelect::Paint, this);
  using MouseType = wxEventTypeTag<wxMouseEvent>;
  for (const MouseType& type : std::initializer_list<MouseType>{
           wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
           wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK,
           wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_LEAVE_WINDOW,
           wxEVT_ENTER_WINDOW, wxEVT_MOUSEWHEEL, wxEVT_MAGNIFY}) {
    Bind(type, &ColourSelect::OnMouse, this);
  }
}

// For example, "0xff8000" gives the pairs ff, 80 and 00, so red 255, green 128 and blue 0.
wxColour ColourSelect::ParseColour(const wxString& text) {
  if (text.empty()) return wxNullColour;
  // The second character is not looked at: any 8-character text starting with "0" is hex pairs.
  if (text.length() == 8 && text[0] == '0') return wxColour(HexPair(text, 2), HexPair(text, 4), HexPair(text, 6));
  wxColour colour;
  colour.Set(text);
  return colour;
}

void ColourSelect::SetValue(const wxString& text) { SetColour(ParseColour(text)); }

wxString ColourSelect::GetValue() const {
  // The channels of an invalid colour must not be read: the toolkit asserts.
  if (!colour_.IsOk()) return "0x000000";
  return wxString::Format("0x%02x%02x%02x", colour_.Red(), colour_.Green(), colour_.Blue());
}

void ColourSelect::SetColour(const wxColour& colour) {
  colour_ = colour;
  Refresh();
}

void ColourSelect::Paint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetPen(wxPen(wxColour("BLACK"), 1, wxPENSTYLE_SOLID));
  // An unset colour paints only the frame.
  dc.SetBrush(colour_.IsOk() ? wxBrush(colour_, wxBRUSHSTYLE_SOLID) : *wxTRANSPARENT_BRUSH);
  const wxSize size = GetSize();
  dc.DrawRectangle(0, 0, size.x, size.y);
}

void ColourSelect::OnMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN) {
    if (!HasCapture()) CaptureMouse();
    state_ |= kPressed;
    Refresh();
  } else if (type == wxEVT_LEFT_UP) {
    if (state_ & kPressed) {
      // The pressed state and the mouse capture are given up before the chooser opens: a dialog
      // run with the capture still held here would not get its own clicks.
      state_ &= ~kPressed;
      if (HasCapture()) ReleaseMouse();
      const wxColour chosen = ChooseColour(this, colour_);
      // A cancelled choice comes back invalid and leaves the old colour in place.
      if (chosen.IsOk()) colour_ = chosen;
    }
    Refresh();
  }
  event.Skip();
}

}  // namespace gui
