// "wxPanel": a plain child window holding other items.
#pragma once

#include <map>
#include <utility>

#include <wx/weakref.h>
#include <wx/window.h>

#include "gui/loader/item_handler.h"

namespace gui {

// The panel style bit that keeps a panel's children until RestoreChild asks for them.
constexpr int kStyleDeferLoad = 0x1;

class GuiContainerPanel : public GuiContainer {
 public:
  GuiContainerPanel(const wxString& name, GuiItem* parent) : GuiContainer(kKindPanel, name, parent) {}
  // The whole description, the deferred windows included; the children are shared.
  GuiItem* Clone() const override { return new GuiContainerPanel(*this); }
  // A `gui::Panel`; with DEFER_LOAD its children wait for RestoreChild.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // Makes the children a DEFER_LOAD window is waiting for, once.
  void RestoreChild(wxWindow* window) override;
  void ForgetChild(wxWindow* window) override;
  bool IsDeferred(wxWindow* window) const;

  bool IsPanelHidden() const { return panelHidden_; }
  void SetPanelHidden(bool hidden) { panelHidden_ = hidden; }

 private:
  GuiContainerPanel(const GuiContainerPanel&) = default;

  bool panelHidden_ = false;
  // Windows made with DEFER_LOAD whose children wait for RestoreChild. The weak reference tells
  // a window still alive from a later one made at the same address.
  struct Deferred {
    OwningForm* form;
    CustomControlFactory factory;
    wxWeakRef<wxWindow> window;
  };
  std::map<wxWindow*, Deferred> deferred_;
};

class GuiContainerPanelHandler : public GuiContainerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
