// Drawing shared by the owner-drawn controls: the flat button face with its images and label,
// the check box of a cell, and the raised and sunken boxes of header cells.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "gui/draw/button_bitmaps.h"

class wxDC;

namespace gui {

// Button state bits of DrawFlatButton and DrawButtonLabel.
enum ButtonDrawFlag {
  kButtonHover = 1,
  kButtonPressed = 2,
  kButtonDisabled = 4,
  kButtonAlignLeft = 16,  // DrawFlatButton only
};

// The face of a flat button in a state, and its one-pixel border.
wxColour FlatButtonFaceColour(int flags);
wxColour FlatButtonBorderColour();

// A whole flat button, drawn off screen and copied into rect. With a pressed image the button
// is one of its images and nothing else.
void DrawFlatButton(wxDC& dc, const wxRect& rect, const ButtonBitmaps& images, int flags, const wxString& label,
                    const wxFont& font);

// The face and the (possibly multi-line) label of a button without images, straight on dc.
// Text positions come from the rectangle's size only: its origin is the origin of dc.
void DrawButtonLabel(wxDC& dc, const wxRect& rect, const wxString& label, const wxFont& font, int flags);

// The 13 x 13 box of a cell's check box over the cell's own background.
void DrawCheckBox(wxDC& dc, const wxRect& rect, bool checked, bool focused, bool pressed, int alignment);

// A face framed by a two-pixel 3D border; wxNullColour gives the button face colour.
void DrawRaisedBox(wxDC& dc, const wxRect& rect, const wxColour& colour);
void DrawSunkenBox(wxDC& dc, const wxRect& rect, const wxColour& colour);

}  // namespace gui
