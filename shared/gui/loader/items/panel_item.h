// "wxPanel": a plain child window holding other items.
#pragma once

#include <map>
#include <utility>

#include "gui/loader/item_handler.h"

namespace gui {

class GuiContainerPanel : public GuiContainer {
 public:
  GuiContainerPanel(const wxString& name, GuiItem* parent) : GuiContainer(kKindPanel, name, parent) {}
  // The whole description, the deferred windows included; the children are shared.
  GuiItem* Clone() const override { return new GuiContainerPanel(*this); }

  bool IsPanelHidden() const { return panelHidden_; }
  void SetPanelHidden(bool hidden) { panelHidden_ = hidden; }

 private:
  GuiContainerPanel(const GuiContainerPanel&) = default;

  bool panelHidden_ = false;
  // Windows made with DEFER_LOAD whose children wait for RestoreChild.
  std::map<wxWindow*, std::pair<OwningForm*, CustomControlFactory>> deferred_;
};

class GuiContainerPanelHandler : public GuiContainerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
