/*
 * Builds notebooks and their pages with two handlers. Both read the common fields first and then
 * the child objects, so pages are built while their notebook is being read.
 */
#include "gui/loader/items/notebook_item.h"

namespace gui {

void GuiControlNotebookHandler::GetClassNames(wxArrayString& names) const {
  names.push_back("wxNotebook");
  names.push_back("wxFoldbar");
}

GuiItem* GuiControlNotebookHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes& children) {
  // Fold bars reach this handler by name and are refused before allocation, so their children are
  // not read either.
  if (classText != "wxNotebook") return nullptr;
  auto* item = new GuiControlNotebook(name, parent);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  return item;
}

void GuiControlNotebookPageHandler::GetClassNames(wxArrayString& names) const { names.push_back("notebookpage"); }

GuiItem* GuiControlNotebookPageHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes& children) {
  auto* item = new GuiControlNotebookPage(name, parent);
  ReadCommon(item, properties);
  // Children built here become owned by the page, not by the notebook.
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
