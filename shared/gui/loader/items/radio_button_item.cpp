/*
 * Turns a "wxRadioButton" resource node into an item whose value is the text of its "checked"
 * property.
 */
#include "gui/loader/items/radio_button_item.h"

namespace gui {

void GuiControlRadioButtonHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxRadioButton"); }

GuiItem* GuiControlRadioButtonHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                  const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlRadioButton(name, parent);
  ReadCommon(item, properties);
  // A node without "checked" gets the text "0" rather than an empty value.
  item->SetValue(GetTextProperty(properties, "checked", "0"));
  return item;
}

}  // namespace gui
