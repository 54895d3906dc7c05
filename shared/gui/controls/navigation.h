// Keyboard navigation between sibling controls. wxGTK leaves tab traversal to GTK, whose
// `Navigate` sends no navigation event, so controls that move the focus themselves come here.
#pragma once

class wxWindow;

namespace gui {

// The next (or previous) sibling that takes the focus from the keyboard, going round; null when
// there is none.
wxWindow* NextSibling(wxWindow* from, bool forward);

// Sends the parent a wxNavigationKeyEvent with the flags; when no handler keeps it, the focus
// moves to the next (or previous) sibling.
void NavigateFrom(wxWindow* from, int flags);

}  // namespace gui
