/*
 * Destroys the popup on either of two events, focus loss or Tab, while AddChild hooks a handler
 * onto each child window so that focus changes there arrive here as well.
 */
#include "gui/controls/popup_window.h"

#include "gui/base/event_handlers.h"

namespace gui {

PopupWindow::PopupWindow(wxWindow* parent, int id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, position, size, style, name) {
  Bind(wxEVT_KILL_FOCUS, &PopupWindow::OnKillFocus, this);
  Bind(wxEVT_KEY_DOWN, &PopupWindow::OnKeyDown, this);
}

void PopupWindow::AddChild(wxWindowBase* child) {
  // The base call comes first, so the scan of GetChildren below includes the new child.
  wxDialog::AddChild(child);
  if (!HasFlag(wxTAB_TRAVERSAL)) {
    for (const wxWindow* window : GetChildren()) {
      if (!window->AcceptsFocus()) continue;
      SetWindowStyleFlag(GetWindowStyleFlag() | wxTAB_TRAVERSAL);
      break;
    }
  }
  if (auto* window = dynamic_cast<wxWindow*>(child)) window->PushEventHandler(new PassingEventHandler(this, false));
}

void PopupWindow::OnKillFocus(wxFocusEvent& event) {
  // Focus going nowhere counts as outside: the toolkit often names no window when the focus
  // moves to another top-level window.
  for (const wxWindow* window = event.GetWindow(); window; window = window->GetParent()) {
    // The event names the window gaining the focus, so a move between the popup's own children
    // ends here and keeps it open.
    if (window == this) {
      event.Skip();
      return;
    }
  }
  // Destroying hides the popup, which can cost it the focus again; the check prevents a second
  // Destroy.
  if (!IsBeingDeleted()) Destroy();
}

void PopupWindow::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_TAB) {
    event.Skip();
    return;
  }
  if (!IsBeingDeleted()) Destroy();
}

}  // namespace gui
