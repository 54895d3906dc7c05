// "wxDialog" and "PopupWindow": top-level dialogs; the kind tells them apart.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiContainerDialog : public GuiContainer {
 public:
  GuiContainerDialog(int kind, const wxString& name, GuiItem* parent) : GuiContainer(kind, name, parent) {}
  // A wxDialog (or a borderless popup) fitted to its sizer, at least the item's size, centred on
  // the parent (or the application's top window); never shown here.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
};

class GuiContainerDialogHandler : public GuiContainerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
