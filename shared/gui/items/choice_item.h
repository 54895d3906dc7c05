// "wxChoice": the native drop-down choice with its entry list.
#pragma once

#include <wx/choice.h>

#include "gui/loader/item_handler.h"
#include "gui/items/entry_list_item.h"

namespace gui {

class GuiControlChoice : public GuiControlEntryList<wxChoice> {
 public:
  GuiControlChoice(const wxString& name, GuiItem* parent) : GuiControlEntryList(kKindChoice, name, parent) {}
  // Value: the selected entry's text; the list operations change the entries.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlChoiceHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
