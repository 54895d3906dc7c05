/*
 * Turns a "WebBrowse" resource node into an item from its common properties alone; the class text
 * and child nodes are not used.
 */
#include "gui/loader/items/web_browse_item.h"

namespace gui {

void GuiControlWebBrowseHandler::GetClassNames(wxArrayString& names) const { names.push_back("WebBrowse"); }

GuiItem* GuiControlWebBrowseHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlWebBrowse(name, parent);
  ReadCommon(item, properties);
  return item;
}

}  // namespace gui
