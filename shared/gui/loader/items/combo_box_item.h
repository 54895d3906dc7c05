// "wxComboBox": the native combo box with its entry list.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Describes a combo box as the common control fields plus its entries, which the handler copies in
// once the common fields are read.
class GuiControlComboBox : public GuiControl {
 public:
  GuiControlComboBox(const wxString& name, GuiItem* parent) : GuiControl(kKindComboBox, name, parent) {}

  const wxArrayString& GetEntries() const { return entries_; }
  void SetEntries(const wxArrayString& entries) { entries_ = entries; }

 private:
  wxArrayString entries_;
};

// Serves a single class name, so the item's kind is fixed in its constructor.
class GuiControlComboBoxHandler : public GuiControlHandler {
 public:
  // Registers the combo style names before an object can be read.
  GuiControlComboBoxHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
