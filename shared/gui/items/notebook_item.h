// "wxNotebook" and its "notebookpage" objects, each of which turns its children into pages.
// The notebook handler also claims "wxFoldbar" and builds nothing for it.
#pragma once

#include <climits>

#include "gui/loader/item_handler.h"

namespace gui {

class GuiControlNotebook : public GuiControl {
 public:
  GuiControlNotebook(const wxString& name, GuiItem* parent) : GuiControl(kKindNotebook, name, parent) {}
  int GetMaxChildren() const override { return INT_MAX; }
  // A gui::Notebook named "notebook" with the windows of every child; no common settings.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // 0 and 22: the selected page by its window name (get 0 with a page's window name: that page's
  // caption); set selects by index or window name.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

// No window of its own: each child's window becomes a page captioned with the page's label.
class GuiControlNotebookPage : public GuiControl {
 public:
  GuiControlNotebookPage(const wxString& name, GuiItem* parent) : GuiControl(kKindNotebookPage, name, parent) {}
  int GetMaxChildren() const override { return INT_MAX; }
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
};

// Selects the page at the index; an index outside the pages changes nothing and writes one debug
// line. The notebook then records that index, also when a page-change handler refused it.
void SelectNotebookPage(wxWindow* window, int index, const wxString& itemName);

class GuiControlNotebookHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

class GuiControlNotebookPageHandler : public GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
