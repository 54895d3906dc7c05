// A borderless dialog that destroys itself as soon as the keyboard focus leaves it and its
// children, or when Tab is pressed on it.
#pragma once

#include <wx/dialog.h>

namespace gui {

class PopupWindow : public wxDialog {
 public:
  PopupWindow(wxWindow* parent, int id, const wxString& title, const wxPoint& position, const wxSize& size,
              long style, const wxString& name = "dialog");

  // Switches tab traversal on once a child can take the focus, and has the child's focus events
  // reach the popup too.
  void AddChild(wxWindowBase* child) override;

 private:
  void OnKillFocus(wxFocusEvent& event);
  void OnKeyDown(wxKeyEvent& event);
};

}  // namespace gui
