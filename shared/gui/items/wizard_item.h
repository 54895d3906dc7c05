// "wxWizard" and its pages "wxWizardPageSimple", "wxWizardPage".
#pragma once

#include <wx/bitmap.h>

#include "gui/loader/item_handler.h"

namespace gui {

class GuiContainerWizard : public GuiContainer {
 public:
  GuiContainerWizard(const wxString& name, GuiItem* parent) : GuiContainer(kKindWizard, name, parent) {}
  // The wizard under the application's top window (the parent handed in is not used), its pages
  // chained in resource order and the wizard fitted to them.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;

  const wxBitmap& GetBitmap() const { return bitmap_; }
  void SetBitmap(const wxBitmap& bitmap) { bitmap_ = bitmap; }

 private:
  wxBitmap bitmap_;
};

class GuiContainerWizardPage : public GuiContainer {
 public:
  GuiContainerWizardPage(const wxString& name, GuiItem* parent) : GuiContainer(kKindWizardPage, name, parent) {}
  // A page named after the item; null when the parent is not a wizard.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
};

class GuiContainerWizardHandler : public GuiContainerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

class GuiContainerWizardPageHandler : public GuiContainerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
