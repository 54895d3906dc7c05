// The controls made from an entry list whose window is a wxWidgets item container of the given
// class (the choice and the combo box): the entries read from the resource, and the five list
// operations on the window, each false (or empty) without one.
#pragma once

#include <wx/ctrlsub.h>

#include "gui/loader/item_handler.h"
#include "gui/items/window_helpers.h"

namespace gui {

template <class Window>
class GuiControlEntryList : public GuiControl {
 public:
  GuiControlEntryList(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}

  bool AppendItem(wxWindow* window, const wxString& text, int = -1) override {
    return AppendEntry(dynamic_cast<Window*>(window), text);
  }
  // Appended in one call while the window is frozen.
  bool AppendItems(wxWindow* window, const wxArrayString& texts) override {
    return AppendEntries(window, dynamic_cast<Window*>(window), texts);
  }
  wxArrayString GetItems(wxWindow* window) override { return Entries(dynamic_cast<Window*>(window)); }
  bool ClearItems(wxWindow* window) override { return ClearEntries(dynamic_cast<Window*>(window)); }
  // The first entry equal to each text, ignoring case; texts without one are skipped.
  bool DeleteItems(wxWindow* window, const wxArrayString& texts) override {
    return DeleteEntries(dynamic_cast<Window*>(window), texts);
  }

  const wxArrayString& GetEntries() const { return entries_; }
  void SetEntries(const wxArrayString& entries) { entries_ = entries; }

 protected:
  wxArrayString entries_;
};

}  // namespace gui
