// "wxToggleButton" and the owner-drawn "FlatToggleButton".
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// The kind separates plain from flat buttons; only the plain kind gets a window from CreateWindow.
class GuiControlToggleButton : public GuiControl {
 public:
  GuiControlToggleButton(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}
};

// CreateItem does not refuse a class text it does not know but falls back to the plain kind.
class GuiControlToggleButtonHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
