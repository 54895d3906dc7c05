// "wxSashWindow" and "wxSashLayoutWindow": containers with draggable edges.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiContainerSash : public GuiContainer {
 public:
  GuiContainerSash(int kind, const wxString& name, GuiItem* parent) : GuiContainer(kind, name, parent) {}
  // A wxSashWindow, or a `gui::SashLayoutWindow` docked by its name and pinned to its size.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
};

// Orientation, alignment and the sash edges shown for a layout window of that name: each side
// word in the name, lower-cased, shows its sash; the last one found sets the docking.
struct SashSides {
  int orientation = -1;  // wxLayoutOrientation; -1: no side word
  int alignment = -1;    // wxLayoutAlignment
  bool edges[4] = {};    // by wxSashEdgePosition: top, right, bottom, left
};
SashSides SashSidesOf(const wxString& name);

class GuiContainerSashHandler : public GuiContainerHandler {
 public:
  GuiContainerSashHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
