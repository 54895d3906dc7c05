/*
 * Builds check box items whose initial state travels as the value text.
 */
#include "gui/loader/items/check_box_item.h"

namespace gui {

void GuiControlCheckBoxHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxCheckBox"); }

GuiItem* GuiControlCheckBoxHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlCheckBox(name, parent);
  ReadCommon(item, properties);
  // Set after the common read, which also handles a value, so "checked" decides; without it the
  // value is "0".
  item->SetValue(GetTextProperty(properties, "checked", "0"));
  return item;
}

int GuiControlCheckBoxHandler::ResolveStyleName(const wxString& name) const {
  return name == "wxCHK_3STATE" ? 0x1000 : 0;
}

}  // namespace gui
