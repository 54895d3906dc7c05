// "wxBitmapButton", "FlatButton" and "FlatChoice": buttons drawn from an image set.
#pragma once

#include "gui/draw/button_bitmaps.h"
#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlBitmapButton : public GuiControl {
 public:
  GuiControlBitmapButton(int kind, const wxString& name, GuiItem* parent) : GuiControl(kind, name, parent) {}
  // The native bitmap button, the flat button or the flat choice, by kind.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;

  const ButtonBitmaps& GetBitmaps() const { return bitmaps_; }
  // Refills the image set from an image name.
  void SetBitmaps(const wxString& imageName) { bitmaps_.LoadImage(imageName); }

 private:
  ButtonBitmaps bitmaps_;
};

class GuiControlBitmapButtonHandler : public GuiControlHandler {
 public:
  GuiControlBitmapButtonHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
