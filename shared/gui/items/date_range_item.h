// "DateRange": the date-range picker.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlDateRange : public GuiControl {
 public:
  GuiControlDateRange(const wxString& name, GuiItem* parent) : GuiControl(kKindDateRange, name, parent) {}
  // A gui::DateRange with the common settings, showing the range of the text "-1".
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // 0 and 22: the range text, read with financial years ending in December whatever the style.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlDateRangeHandler : public GuiControlHandler {
 public:
  GuiControlDateRangeHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
