/*
 * Works out a popup's rectangle by arithmetic alone, with the display lookup kept in a separate
 * function.
 */
#include "gui/controls/popup_placement.h"

#include <algorithm>

#include <wx/display.h>

namespace gui {

wxRect PlacePopup(const wxRect& owner, const wxRect& area, const wxSize& popup) {
  int y = owner.y + owner.height - 1;
  // Owner y 700 and height 20, popup height 300, area 0 to 1000: 719 + 300 passes 969, so y
  // becomes 401.
  if (y + popup.y > area.y + area.height - 31) y = owner.y + 1 - popup.y;
  int x = owner.x;
  if (x + popup.x > area.x + area.width - 1) x = area.x + area.width - 1 - popup.x;
  return wxRect(x, y, std::max(popup.x, owner.width), popup.y);
}

wxRect PopupWorkArea(const wxWindow* window) {
  const int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
  if (index == wxNOT_FOUND) return wxGetClientDisplayRect();
  return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

}  // namespace gui
