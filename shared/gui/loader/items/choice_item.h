// "wxChoice": the native drop-down choice with its entry list.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlChoice : public GuiControl {
 public:
  GuiControlChoice(const wxString& name, GuiItem* parent) : GuiControl(kKindChoice, name, parent) {}

  const wxArrayString& GetEntries() const { return entries_; }
  void SetEntries(const wxArrayString& entries) { entries_ = entries; }

 private:
  wxArrayString entries_;
};

class GuiControlChoiceHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
