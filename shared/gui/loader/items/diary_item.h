// "Diary": the month diary.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Describes a diary control by its kind and the inherited control fields alone.
class GuiControlDiary : public GuiControl {
 public:
  GuiControlDiary(const wxString& name, GuiItem* parent) : GuiControl(kKindDiary, name, parent) {}
};

// Has no constructor of its own because there are no style names to register.
class GuiControlDiaryHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
