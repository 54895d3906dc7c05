/*
 * Adds conditions to wxPanel's focus answers; the keyboard answer builds on the general one.
 */
#include "gui/controls/panel.h"

namespace gui {

bool Panel::AcceptsFocus() const { return !GetName().Contains("TOOLBAR") && wxPanel::AcceptsFocus(); }

bool Panel::AcceptsFocusFromKeyboard() const {
  return !GetChildren().empty() && AcceptsFocus() && HasFlag(wxTAB_TRAVERSAL);
}

}  // namespace gui
