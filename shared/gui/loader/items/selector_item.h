// "ColourSelector", "ImageSelector" and "wxCalendarCtrl": selector windows sharing one item class.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Holds no state of its own; code that needs to know which selector it has must ask for the kind.
class GuiControlSelector : public GuiControl {
 public:
  GuiControlSelector(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}
};

// One handler serves the three names, and CreateItem returns null for a class text that matches
// none of them.
class GuiControlSelectorHandler : public GuiControlHandler {
 public:
  GuiControlSelectorHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
