// "Diary": the month diary.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlDiary : public GuiControl {
 public:
  GuiControlDiary(const wxString& name, GuiItem* parent) : GuiControl(kKindDiary, name, parent) {}
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // The value (0 and 22) is the month shown, 1 to 12; other numbers are refused.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlDiaryHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
