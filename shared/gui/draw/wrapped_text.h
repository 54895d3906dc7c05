// The text of an in-cell editor: drawn, scrolled sideways to keep the caret in view, with a
// pending click turned into a caret position, the selection and the caret.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;

namespace gui {

// Kept per control; DrawWrappedText reads it and updates first_visible, anchor, caret,
// selecting and clipped. Positions are character indexes into text.
struct TextDrawState {
  wxString text;
  int first_visible = 0;  // the first character shown while editing
  int anchor = 0;         // the fixed end of the selection
  int caret = 0;          // the moving end of the selection
  bool selecting = false;
  bool multi_line = false;  // without it every "\n" shows as a blank
  bool wrap = false;
  bool editing = false;  // scrolling, hit-testing, selection and caret apply only then
  bool caret_visible = false;
  bool overwrite = false;  // a block caret over the next character
  wxFont font;
  wxColour background;  // also the colour of selected text
  wxColour foreground;  // also the fill of the selection and the caret
  int alignment = 0;    // wxALIGN_RIGHT, wxALIGN_CENTRE or left; only when not editing
  bool click_pending = false;
  int click_x = 0;  // relative to the cell's top-left corner
  int click_y = 0;
  bool clipped = false;  // the text was wider than the text area
  // Off: the left-aligned text is not measured only to set clipped, which then stays false.
  bool measure_clipped = true;
};

void DrawWrappedText(wxDC& dc, const wxRect& rect, TextDrawState& state);

// The text as it fits the width in the DC's font: whole, or its longest start followed by "…".
wxString EllipsizedText(wxDC& dc, const wxString& text, int width);

}  // namespace gui
