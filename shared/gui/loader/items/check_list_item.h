// "wxCheckList", "wxCheckListBox", "wxRadioBox" and "wxNotebookTab": controls made from an
// entry list, which share one item class.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlCheckList : public GuiControl {
 public:
  GuiControlCheckList(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}

  const wxArrayString& GetEntries() const { return entries_; }
  void SetEntries(const wxArrayString& entries) { entries_ = entries; }

 private:
  wxArrayString entries_;
};

class GuiControlCheckListHandler : public GuiControlHandler {
 public:
  GuiControlCheckListHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
