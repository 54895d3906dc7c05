// "wxDirPickerCtrl": a folder picker whose value is the browse dialog's starting folder.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlDirPicker : public GuiControl {
 public:
  GuiControlDirPicker(const wxString& name, GuiItem* parent) : GuiControl(kKindDirPicker, name, parent) {}

  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // Value: the picker's path, read as a folder without a trailing separator.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlPickerHandler : public GuiControlHandler {
 public:
  GuiControlPickerHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
