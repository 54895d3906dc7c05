// "wxCheckList", "wxCheckListBox", "wxRadioBox" and "wxNotebookTab": controls made from an
// entry list, which share one item class.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlCheckList : public GuiControl {
 public:
  GuiControlCheckList(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}
  // The check list box and the radio box; the notebook of tabs comes with its window class.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
  bool AppendItem(wxWindow* window, const wxString& text, int image = -1) override;
  bool ClearItems(wxWindow* window) override;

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
