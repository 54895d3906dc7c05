// "WebBrowse": the toolkit's web view with its default back end.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlWebBrowse : public GuiControl {
 public:
  GuiControlWebBrowse(const wxString& name, GuiItem* parent) : GuiControl(kKindWebBrowse, name, parent) {}
  // Starts blank; value (0, 22) loads an address.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
};

class GuiControlWebBrowseHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
