// "wxStaticBox": a framed caption.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlStaticBox : public GuiControl {
 public:
  GuiControlStaticBox(const wxString& name, GuiItem* parent) : GuiControl(kKindStaticBox, name, parent) {}
  // The box with the item's font, at the item's size.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
};

class GuiControlStaticBoxHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
