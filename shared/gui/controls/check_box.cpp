#include "gui/controls/check_box.h"

#include "gui/controls/navigation.h"
#include "gui/loader/gui_item.h"

namespace gui {

template <class Base>
bool FocusCueButton<Base>::AcceptsFocus() const {
  return this->IsShown() && this->IsThisEnabled() && !this->HasFlag(kStyleNoFocus);
}

template <class Base>
void FocusCueButton<Base>::BindHandlers() {
  // The toolkit always shows focus cues and accelerator underlines: nothing to switch on.
  this->Bind(wxEVT_CHAR, &FocusCueButton::OnChar, this);
  this->Bind(wxEVT_SET_FOCUS, &FocusCueButton::OnSetFocus, this);
  this->Bind(wxEVT_KILL_FOCUS, &FocusCueButton::OnKillFocus, this);
}

template <class Base>
void FocusCueButton<Base>::OnChar(wxKeyEvent& event) {
  int flags = -1;
  const int key = event.GetKeyCode();
  if (key == WXK_TAB) {
    flags = event.ShiftDown() ? tabBackward_ : tabForward_;
  } else if (!event.ControlDown() && !event.ShiftDown() && !event.AltDown()) {
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_RIGHT || key == WXK_DOWN) {
      flags = wxNavigationKeyEvent::IsForward;
    } else if (key == WXK_LEFT || key == WXK_UP) {
      flags = wxNavigationKeyEvent::IsBackward;
    }
  }
  // Passed on after navigating, the key would move the focus a second time: the toolkit moves
  // between radio buttons and along the tab order on these keys by itself.
  if (flags >= 0 && this->GetParent()) {
    NavigateFrom(this, flags);
    return;
  }
  event.Skip();
}

template <class Base>
void FocusCueButton<Base>::OnSetFocus(wxFocusEvent&) {
  if (!highlighted_) {
    before_ = this->UseBgCol() ? this->GetBackgroundColour() : wxNullColour;
    highlighted_ = true;
  }
  wxColour highlight;
  AssignHighlightColour(highlight);
  this->SetBackgroundColour(highlight);
  this->Refresh(true);
}

template <class Base>
void FocusCueButton<Base>::OnKillFocus(wxFocusEvent&) {
  // Back to the colour from before the focus came, so a colour of the control's own stays.
  this->SetBackgroundColour(before_);
  highlighted_ = false;
  this->Refresh(true);
}

template class FocusCueButton<wxCheckBox>;
template class FocusCueButton<wxRadioButton>;

CheckBox::CheckBox(wxWindow* parent, int id, const wxString& label, const wxPoint& position, const wxSize& size,
                   long style)
    : FocusCueButton(wxNavigationKeyEvent::IsForward, wxNavigationKeyEvent::IsBackward) {
  Create(parent, id, label, position, size, style | wxWANTS_CHARS, wxDefaultValidator, "check");
  BindHandlers();
}

RadioButton::RadioButton(wxWindow* parent, int id, const wxString& label, const wxPoint& position,
                         const wxSize& size, long style)
    : FocusCueButton(wxNavigationKeyEvent::IsForward | wxNavigationKeyEvent::FromTab,
                     wxNavigationKeyEvent::IsBackward | wxNavigationKeyEvent::FromTab) {
  Create(parent, id, label, position, size, style | wxWANTS_CHARS, wxDefaultValidator, "radioButton");
  BindHandlers();
}

}  // namespace gui
