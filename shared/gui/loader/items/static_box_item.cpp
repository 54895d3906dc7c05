/*
 * Turns a "wxStaticBox" resource node into a control item titled by its "label" text; child nodes
 * passed to it are not read.
 */
#include "gui/loader/items/static_box_item.h"

namespace gui {

void GuiControlStaticBoxHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxStaticBox"); }

GuiItem* GuiControlStaticBoxHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlStaticBox(name, parent);
  ReadCommon(item, properties);
  item->SetLabel(GetTextProperty(properties, "label"));
  return item;
}

}  // namespace gui
