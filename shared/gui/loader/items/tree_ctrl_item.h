// "wxTreeCtrl": the data-bound tree.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Adds nothing to the base but its fixed kind, which is how other code recognises a tree.
class GuiControlTreeCtrl : public GuiControl {
 public:
  GuiControlTreeCtrl(const wxString& name, GuiItem* parent) : GuiControl(kKindTreeCtrl, name, parent) {}
};

// Its constructor adds the wxTR style names, so it must run before a tree node is read.
class GuiControlTreeCtrlHandler : public GuiControlHandler {
 public:
  GuiControlTreeCtrlHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
