// The framework's check box and radio button: a highlighted background while focused, Enter and
// the arrow keys moving on as in a data-entry form, and the style bit 0x2 keeping them out of
// the focus order.
#pragma once

#include <wx/checkbox.h>
#include <wx/radiobut.h>

namespace gui {

// The style bit that keeps a control out of the focus order ("NO_FOCUS").
constexpr long kStyleNoFocus = 0x2;

// The behaviour both twins add to their base; the navigation flags of Tab and Shift+Tab differ.
template <class Base>
class FocusCueButton : public Base {
 public:
  bool AcceptsFocus() const override;

 protected:
  FocusCueButton(int tabForward, int tabBackward) : tabForward_(tabForward), tabBackward_(tabBackward) {}
  // Binds the handlers once the native control exists.
  void BindHandlers();

 private:
  void OnChar(wxKeyEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnKillFocus(wxFocusEvent& event);

  int tabForward_, tabBackward_;
  // The background to go back to on kill-focus; null when the control had none of its own.
  wxColour before_;
  bool highlighted_ = false;
};

class CheckBox : public FocusCueButton<wxCheckBox> {
 public:
  CheckBox(wxWindow* parent, int id, const wxString& label, const wxPoint& position = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = 0);
};

class RadioButton : public FocusCueButton<wxRadioButton> {
 public:
  RadioButton(wxWindow* parent, int id, const wxString& label, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
};

}  // namespace gui
