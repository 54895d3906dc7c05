/*
 * Offers a focus move to the parent as a navigation event first, and walks the parent's children
 * for a sibling only when that event goes unhandled.
 */
#include "gui/controls/navigation.h"

#include <wx/window.h>

namespace gui {

wxWindow* NextSibling(wxWindow* from, bool forward) {
  const wxWindowList& siblings = from->GetParent()->GetChildren();
  wxWindowList::compatibility_iterator node = siblings.Find(from);
  // Counting from 1 visits each other sibling at most once, so the wrap-around ends before it
  // returns to `from`; an only child gives null.
  for (size_t step = 1; node && step < siblings.size(); ++step) {
    node = forward ? node->GetNext() : node->GetPrevious();
    if (!node) node = forward ? siblings.GetFirst() : siblings.GetLast();
    wxWindow* window = node->GetData();
    if (!window->IsTopLevel() && window->CanAcceptFocusFromKeyboard()) return window;
  }
  return nullptr;
}

void NavigateFrom(wxWindow* from, int flags) {
  if (!from->GetParent()) return;
  wxNavigationKeyEvent event;
  event.SetFlags(flags);
  event.SetEventObject(from);
  event.SetCurrentFocus(from);
  if (from->GetParent()->GetEventHandler()->ProcessEvent(event)) return;
  if (wxWindow* next = NextSibling(from, (flags & wxNavigationKeyEvent::IsForward) != 0)) next->SetFocusFromKbd();
}

}  // namespace gui
