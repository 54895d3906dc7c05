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
};

class GuiControlNotebookPage : public GuiControl {
 public:
  GuiControlNotebookPage(const wxString& name, GuiItem* parent) : GuiControl(kKindNotebookPage, name, parent) {}
  int GetMaxChildren() const override { return INT_MAX; }
};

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
