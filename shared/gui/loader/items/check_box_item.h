// "wxCheckBox": a two-state (or three-state) check box.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Describes a check box with nothing beyond the common control fields: the checked state lives in
// the inherited value and the three-state choice in the style bits.
class GuiControlCheckBox : public GuiControl {
 public:
  GuiControlCheckBox(const wxString& name, GuiItem* parent) : GuiControl(kKindCheckBox, name, parent) {}
};

// Adds no table of style names, so the one extra style name is resolved by an override instead.
class GuiControlCheckBoxHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
  // "wxCHK_3STATE" 0x1000.
  int ResolveStyleName(const wxString& name) const override;
};

}  // namespace gui
