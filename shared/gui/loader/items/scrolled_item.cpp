/*
 * Turns a "wxScrolledWindow" resource node into a container item: class text, common properties
 * and children first, then the hidden state, scroll settings and background colour.
 */
#include "gui/loader/items/scrolled_item.h"

namespace gui {

void GuiContainerScrolledHandler::GetClassNames(wxArrayString& names) const {
  names.push_back("wxScrolledWindow");
}

GuiItem* GuiContainerScrolledHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes& children) {
  auto* item = new GuiContainerScrolled(name, parent);
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  item->SetPanelHidden(GetIntProperty(properties, "hidden", 0) != 0);
  // Scroll steps and unit counts missing from the node become 0, each axis on its own.
  item->SetPixelsPerUnit(GetIntProperty(properties, "ppux", 0), GetIntProperty(properties, "ppuy", 0));
  item->SetUnits(GetIntProperty(properties, "unitsx", 0), GetIntProperty(properties, "unitsy", 0));
  // Without "bg" the colour is left untouched, instead of being set from an empty text.
  if (HasProperty(properties, "bg")) item->SetWindowColour(ReadColour(GetTextProperty(properties, "bg")));
  return item;
}

}  // namespace gui
