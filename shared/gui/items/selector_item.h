// "ColourSelector", "ImageSelector" and "wxCalendarCtrl": selector windows sharing one item class.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlSelector : public GuiControl {
 public:
  GuiControlSelector(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}
  // The colour swatch set from the value text or the image picker taking drops, with no common
  // settings and no font; the calendar with the item's font and the common settings.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // The colour swatch's and the calendar's value (0, 22; the calendar's date as "%Y%m%d");
  // everything else goes to the control base.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlSelectorHandler : public GuiControlHandler {
 public:
  GuiControlSelectorHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
