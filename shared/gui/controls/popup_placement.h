// Where a drop-down popup opens next to the control that owns it.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

namespace gui {

// Below the owner, its top row over the owner's bottom row; above it, bottom row over top row,
// when less than 31 pixels of the work area would remain under it; moved left to end inside the
// area's right edge; never narrower than the owner. All in screen coordinates.
wxRect PlacePopup(const wxRect& owner, const wxRect& workArea, const wxSize& popup);

// The client area of the display that shows the window; the desktop's when no display does
// (or no window is given).
wxRect PopupWorkArea(const wxWindow* window);

}  // namespace gui
