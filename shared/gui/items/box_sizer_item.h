// "wxBoxSizer" and "wxStaticBoxSizer": a row or column of cells, the second framed by a box.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiSizerBoxSizer : public GuiSizer {
 public:
  GuiSizerBoxSizer(int kind, const wxString& name, GuiItem* parent) : GuiSizer(kind, name, parent) {}
  // A wxBoxSizer, or a wxStaticBoxSizer around a box with the item's label, font and id.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // Label (id 1) of the static box handed in; nothing for a plain box sizer.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;

  int GetOrientation() const { return orientation_; }
  void SetOrientation(int orientation) { orientation_ = orientation; }
  const wxString& GetLabel() const { return label_; }
  void SetLabel(const wxString& label) { label_ = label; }
  const wxFont& GetFont() const { return font_; }
  void SetFont(const wxFont& font) { font_ = font; }

 private:
  int orientation_ = 4;
  wxString label_;
  wxFont font_;
};

class GuiSizerBoxSizerHandler : public GuiSizerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
