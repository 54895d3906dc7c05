// "wxHtmlWindow": simple pages given as text or loaded from a location.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlHTMLWindow : public GuiControl {
 public:
  GuiControlHTMLWindow(const wxString& name, GuiItem* parent) : GuiControl(kKindHtmlWindow, name, parent) {}
  // Value (0, 22): the page's source; 8: a page loaded from a location.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
};

class GuiControlHTMLWindowHandler : public GuiControlHandler {
 public:
  GuiControlHTMLWindowHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
