// "wxRadioButton": one button each; the toolkit's group style groups them.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlRadioButton : public GuiControl {
 public:
  GuiControlRadioButton(const wxString& name, GuiItem* parent) : GuiControl(kKindRadioButton, name, parent) {}
  // As the check box, without the item's font.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlRadioButtonHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
