/*
 * Turns nodes of class "unknown" or "wxWindow" into one placeholder item type that keeps the
 * common properties and ignores the class text and children.
 */
#include "gui/loader/items/unknown_item.h"

namespace gui {

void GuiControlUnknownHandler::GetClassNames(wxArrayString& names) const {
  names.push_back("unknown");
  names.push_back("wxWindow");
}

GuiItem* GuiControlUnknownHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlUnknown(name, parent);
  ReadCommon(item, properties);
  return item;
}

}  // namespace gui
