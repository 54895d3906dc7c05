// "wxTextCtrl" and "wxSpinCtrl": formatted text boxes and spin controls.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Declared only, because pointers are all this header needs.
class TextCtrl;

// The setters only store values that CreateWindow reads later, so they must run before it; a
// window already made is not changed by them.
class GuiControlTextBox : public GuiControl {
 public:
  GuiControlTextBox(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}
  // The formatted text box or the spin control.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;

  int GetMaxLength() const { return maxLength_; }
  void SetMaxLength(int length) { maxLength_ = length; }
  int GetMin() const { return min_; }
  int GetMax() const { return max_; }
  void SetRange(int min, int max) { min_ = min, max_ = max; }

 private:
  wxWindow* CreateTextBox(wxWindow* parent);
  // The box has already passed the cast in SetProperty, so it is used without a null check.
  bool SetTextBoxProperty(TextCtrl* box, int id, const wxString& text);
  wxString GetTextBoxProperty(TextCtrl* box, int id, const wxString& defaultText);

  // Only values above 0 on a single-line box become a limit.
  int maxLength_ = -1;
  // The same 0 to 100 that CreateItem uses for missing properties.
  int min_ = 0;
  int max_ = 100;
};

class GuiControlTextBoxHandler : public GuiControlHandler {
 public:
  // Also fills the whole format table.
  GuiControlTextBoxHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
