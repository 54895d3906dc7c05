// "wxToggleButton" and the owner-drawn "FlatToggleButton".
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlToggleButton : public GuiControl {
 public:
  GuiControlToggleButton(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}
  // The native or the flat toggle, by kind. Value: the state, "1" or "0".
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlToggleButtonHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
