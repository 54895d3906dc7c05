// "unknown" and "wxWindow": a window the owning form makes itself.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlUnknown : public GuiControl {
 public:
  GuiControlUnknown(const wxString& name, GuiItem* parent) : GuiControl(kKindUnknown, name, parent) {}
  // The window the owning form's factory makes for the item's name; null without form or factory.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
};

class GuiControlUnknownHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
