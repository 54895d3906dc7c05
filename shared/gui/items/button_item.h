// "wxButton": a push button, optionally the default button of its window.
#pragma once

#include "gui/loader/item_handler.h"

class wxAnyButton;

namespace gui {

// The width a resource file gives a button is the least it takes: under a large desktop font, or
// with an image beside its label, it grows to hold both instead of drawing one over the other.
// Sets the least size only; a shown window lays itself out again.
void FitButtonWidth(wxAnyButton* button);

class GuiControlButton : public GuiControl {
 public:
  GuiControlButton(const wxString& name, GuiItem* parent) : GuiControl(kKindButton, name, parent) {}
  // The button, made its window's default button when the item says so.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // A new label may need more room than the button has: it grows and its window lays out again.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;

  bool IsDefault() const { return default_; }
  void SetDefault(bool isDefault) { default_ = isDefault; }

 private:
  bool default_ = false;
};

class GuiControlButtonHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
