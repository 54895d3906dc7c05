// What the colour swatch and the image picker share: never a focus stop, a best size of 20 x 20 and
// a repaint when enabled or disabled.
#pragma once

#include <wx/window.h>

namespace gui {

template <class Base>
class SmallPicker : public Base {
 public:
  using Base::Base;

  bool Enable(bool enable = true) override {
    const bool changed = Base::Enable(enable);
    this->Refresh();
    return changed;
  }
  bool AcceptsFocus() const override { return false; }
  // A panel otherwise answers by its children, and these have none.
  bool AcceptsFocusFromKeyboard() const override { return false; }

 protected:
  wxSize DoGetBestSize() const override { return CalcBestSize(); }
  virtual wxSize CalcBestSize() const { return wxSize(20, 20); }
};

}  // namespace gui
