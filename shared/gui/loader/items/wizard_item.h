// "wxWizard" and its pages "wxWizardPageSimple", "wxWizardPage".
#pragma once

#include <wx/bitmap.h>

#include "gui/loader/item_handler.h"

namespace gui {

// Keeps the wizard's picture as a loaded bitmap, not as a name to look up later.
class GuiContainerWizard : public GuiContainer {
 public:
  GuiContainerWizard(const wxString& name, GuiItem* parent) : GuiContainer(kKindWizard, name, parent) {}

  // The reference points into the item: it ends with the item and shows a later SetBitmap.
  const wxBitmap& GetBitmap() const { return bitmap_; }
  void SetBitmap(const wxBitmap& bitmap) { bitmap_ = bitmap; }

 private:
  // Stays an invalid bitmap when the node names none, so test IsOk before drawing it.
  wxBitmap bitmap_;
};

// One type for both page class names; it has no state beyond the base.
class GuiContainerWizardPage : public GuiContainer {
 public:
  GuiContainerWizardPage(const wxString& name, GuiItem* parent) : GuiContainer(kKindWizardPage, name, parent) {}
};

class GuiContainerWizardHandler : public GuiContainerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

// Separate from the wizard's handler because a page is made from its own node, with its own kind.
class GuiContainerWizardPageHandler : public GuiContainerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
