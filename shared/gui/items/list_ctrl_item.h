// "wxListCtrl": the native report list.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlListCtrl : public GuiControl {
 public:
  GuiControlListCtrl(const wxString& name, GuiItem* parent) : GuiControl(kKindListCtrl, name, parent) {}
  // Value: the first selected entry's text; entries are inserted at the top.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // For kPropImageList, names A, B and C give the image indexes 0, 1 and 2, provided at least one
  // of them has an image. An empty list or another id goes to GuiControl.
  bool SetListProperty(wxWindow* window, int id, const wxArrayString& list) override;
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
  // The image is an index into the names given to SetListProperty; a negative number means no
  // image.
  bool AppendItem(wxWindow* window, const wxString& text, int image = -1) override;
  // Deletes the entries but keeps the columns, including the one AppendItem may have added.
  bool ClearItems(wxWindow* window) override;
};

class GuiControlListCtrlHandler : public GuiControlHandler {
 public:
  GuiControlListCtrlHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
