// "SuperCombo": the system's own combo with a popup selector chosen by name.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Holds the selector's name rather than a selector: a new one is made for each window, so windows
// made from the same item do not share it.
class GuiControlSuperCombo : public GuiControl {
 public:
  GuiControlSuperCombo(const wxString& name, GuiItem* parent) : GuiControl(kKindSuperCombo, name, parent) {}

  const wxString& GetSelector() const { return selector_; }
  void SetSelector(const wxString& selector) { selector_ = selector; }

  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // Id 17: a data source for a list selector.
  bool SetPointerProperty(wxWindow* window, int id, void* pointer) override;
  // Returns false for the value and read-only ids when the window is not a SuperCombo.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  // The text is more than a default: it is the value to format for the shown value, and the field
  // to look up for the value.
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;

 private:
  // Kept as the resource writes it; letter case is ignored only when the selector is made.
  wxString selector_;
};

class GuiControlSuperComboHandler : public GuiControlHandler {
 public:
  GuiControlSuperComboHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
