// "wxSashWindow" and "wxSashLayoutWindow": containers with draggable edges.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// The kind is the only thing that tells the two sash windows apart, as there is no subclass for
// either.
class GuiContainerSash : public GuiContainer {
 public:
  GuiContainerSash(int kind, const wxString& name, GuiItem* parent) : GuiContainer(kind, name, parent) {}
};

// CreateItem returns null for a class text outside its two names, so its result must be tested.
class GuiContainerSashHandler : public GuiContainerHandler {
 public:
  GuiContainerSashHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
