// "wxScrolledWindow": a container window that scrolls its children.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Carries two ways to size the scroll area: the children's sizer, or the numbers below when the
// window has none.
class GuiContainerScrolled : public GuiContainer {
 public:
  GuiContainerScrolled(const wxString& name, GuiItem* parent) : GuiContainer(kKindScrolled, name, parent) {}
  // A wxScrolledWindow scrolling 50 pixels a unit, its virtual size taken from its sizer.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;

  bool IsPanelHidden() const { return panelHidden_; }
  void SetPanelHidden(bool hidden) { panelHidden_ = hidden; }
  wxSize GetPixelsPerUnit() const { return wxSize(ppux_, ppuy_); }
  void SetPixelsPerUnit(int x, int y) { ppux_ = x, ppuy_ = y; }
  wxSize GetUnits() const { return wxSize(unitsx_, unitsy_); }
  void SetUnits(int x, int y) { unitsx_ = x, unitsy_ = y; }

 private:
  // Read when a window is made; changing it later does not affect an existing window.
  bool panelHidden_ = false;
  // Pixels per scroll unit, across and down. Zero is also what the handler stores for a missing
  // property.
  int ppux_ = 0, ppuy_ = 0;
  // Length of the scroll range in units: 20 units of 10 pixels make 200 pixels.
  int unitsx_ = 0, unitsy_ = 0;
};

class GuiContainerScrolledHandler : public GuiContainerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
