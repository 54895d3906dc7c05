// "wxChoice": the native drop-down choice with its entry list.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Describes a drop-down choice and operates its live window. The handler stores the entries read
// from the resource, and window creation and the property and list calls override the base
// control. Those calls take the window as an argument, since this class holds no window pointer of
// its own.
class GuiControlChoice : public GuiControl {
 public:
  GuiControlChoice(const wxString& name, GuiItem* parent) : GuiControl(kKindChoice, name, parent) {}
  // Value: the selected entry's text; the list operations change the entries.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
  bool AppendItem(wxWindow* window, const wxString& text, int image = -1) override;
  bool AppendItems(wxWindow* window, const wxArrayString& texts) override;
  wxArrayString GetItems(wxWindow* window) override;
  bool ClearItems(wxWindow* window) override;
  bool DeleteItems(wxWindow* window, const wxArrayString& texts) override;

  const wxArrayString& GetEntries() const { return entries_; }
  // Replaces the whole list with a copy, so the caller's array may go away afterwards.
  void SetEntries(const wxArrayString& entries) { entries_ = entries; }

 private:
  wxArrayString entries_;
};

// Registers no style names of its own, unlike the combo box handler.
class GuiControlChoiceHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
