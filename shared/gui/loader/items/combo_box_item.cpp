/*
 * Builds combo box items from the common control fields and the entry list, after the constructor
 * has registered the style names.
 */
#include "gui/loader/items/combo_box_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// Each name has its own bit, so they combine freely: read-only 0x10 with sort 0x8 makes 0x18.
const StyleName kStyles[] = {{L"wxCB_SIMPLE", 0x4}, {L"wxCB_DROPDOWN", 0x20}, {L"wxCB_READONLY", 0x10}, {L"wxCB_SORT", 0x8}};

}  // namespace

GuiControlComboBoxHandler::GuiControlComboBoxHandler() { AddStyleNames(kStyles); }

void GuiControlComboBoxHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxComboBox"); }

GuiItem* GuiControlComboBoxHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlComboBox(name, parent);
  ReadCommon(item, properties);
  item->SetEntries(ReadContent(properties));
  return item;
}

}  // namespace gui
