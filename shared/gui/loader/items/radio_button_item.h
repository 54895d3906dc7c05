// "wxRadioButton": one button of a group; the form values the group.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlRadioButton : public GuiControl {
 public:
  GuiControlRadioButton(const wxString& name, GuiItem* parent) : GuiControl(kKindRadioButton, name, parent) {}
};

class GuiControlRadioButtonHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
