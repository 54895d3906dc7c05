// "wxCheckBox": a two-state (or three-state) check box.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlCheckBox : public GuiControl {
 public:
  GuiControlCheckBox(const wxString& name, GuiItem* parent) : GuiControl(kKindCheckBox, name, parent) {}
  // Value: the state, "1" or "0"; read-only (5) disables the window.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

// The property ids of a check box or radio button window (`Button` has GetValue and SetValue);
// false or the empty text when the window is not one, so the caller goes on to the control base.
template <class Button>
bool SetTwoStateProperty(wxWindow* window, int id, const wxString& text);
template <class Button>
bool GetTwoStateProperty(wxWindow* window, int id, const wxString& defaultText, wxString* value);

class GuiControlCheckBoxHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
  // "wxCHK_3STATE" 0x1000.
  int ResolveStyleName(const wxString& name) const override;
};

}  // namespace gui
