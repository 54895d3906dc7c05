// "wxStaticBitmap": an image by name from the image database, or from a file.
#pragma once

#include <wx/bitmap.h>

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlStaticBitmap : public GuiControl {
 public:
  GuiControlStaticBitmap(const wxString& name, GuiItem* parent) : GuiControl(kKindStaticBitmap, name, parent) {}
  // Value (0, 9, 22): an image of the database; 8: an image file.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;

  const wxBitmap& GetBitmap() const { return bitmap_; }
  void SetBitmap(const wxBitmap& bitmap) { bitmap_ = bitmap; }

 private:
  wxBitmap bitmap_;
};

class GuiControlStaticBitmapHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
