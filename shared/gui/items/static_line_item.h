// "wxStaticLine": a horizontal or vertical rule.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlStaticLine : public GuiControl {
 public:
  GuiControlStaticLine(const wxString& name, GuiItem* parent) : GuiControl(kKindStaticLine, name, parent) {}
  // The line alone: no common settings, font or colours, so it keeps the name "staticLine".
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
};

class GuiControlStaticLineHandler : public GuiControlHandler {
 public:
  GuiControlStaticLineHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
