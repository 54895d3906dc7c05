// "wxStaticText": the labels of the forms, with the TITLE and WRAP name rules.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlStaticText : public GuiControl {
 public:
  GuiControlStaticText(const wxString& name, GuiItem* parent) : GuiControl(kKindStaticText, name, parent) {}
  // A `gui::StaticText` with the TITLE, WRAP and clickable rules; its value is its label.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;

  int GetWrap() const { return wrap_; }
  void SetWrap(int width) { wrap_ = width; }

 private:
  int wrap_ = 0;
};

class GuiControlStaticTextHandler : public GuiControlHandler {
 public:
  GuiControlStaticTextHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
