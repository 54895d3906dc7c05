// "wxTreeCtrl": the data-bound tree.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlTreeCtrl : public GuiControl {
 public:
  GuiControlTreeCtrl(const wxString& name, GuiItem* parent) : GuiControl(kKindTreeCtrl, name, parent) {}
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // 0 and 22 select by key and read the selected row's value, 5 is the read-only flag.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlTreeCtrlHandler : public GuiControlHandler {
 public:
  GuiControlTreeCtrlHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
