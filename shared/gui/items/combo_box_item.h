// "wxComboBox": the native combo box with its entry list.
#pragma once

#include <wx/combobox.h>

#include "gui/loader/item_handler.h"
#include "gui/items/entry_list_item.h"

namespace gui {

class GuiControlComboBox : public GuiControlEntryList<wxComboBox> {
 public:
  GuiControlComboBox(const wxString& name, GuiItem* parent) : GuiControlEntryList(kKindComboBox, name, parent) {}
  // Value: the text part; the list operations change the entries.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlComboBoxHandler : public GuiControlHandler {
 public:
  GuiControlComboBoxHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
