/*
 * Builds push button items from the common control properties plus a default flag.
 */
#include "gui/loader/items/button_item.h"

namespace gui {

void GuiControlButtonHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxButton"); }

GuiItem* GuiControlButtonHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlButton(name, parent);
  ReadCommon(item, properties);
  // A nonzero number marks the default button; a missing property counts as 0.
  item->SetDefault(GetIntProperty(properties, "default", 0) != 0);
  return item;
}

}  // namespace gui
