/*
 * Turns a "wxDirPickerCtrl" resource node into an item that carries the common properties and the
 * text of "value" as its starting value.
 */
#include "gui/loader/items/picker_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// The table's values, even where the toolkit's own differ.
const StyleName kStyles[] = {
    {L"wxDIRP_DEFAULT_STYLE", 0xa}, {L"wxDIRP_DIR_MUST_EXIST", 0x8},    {L"wxDIRP_CHANGE_DIR", 0x10},
    {L"wxDIRP_SMALL", 0x8000},      {L"wxFLP_OPEN", 0x400},             {L"wxFLP_SAVE", 0x800},
    {L"wxFLP_OVERWRITE_PROMPT", 0x1000}, {L"wxFLP_FILE_MUST_EXIST", 0x2000}, {L"wxFLP_CHANGE_DIR", 0x4000},
    {L"wxFLP_SMALL", 0x8000},
};

}  // namespace

// wxDIRP_DEFAULT_STYLE, 0xa, already contains the 0x8 of wxDIRP_DIR_MUST_EXIST, so a style using
// the default needs no second name for that bit. wxDIRP_SMALL and wxFLP_SMALL are both 0x8000 and
// cannot be told apart once parsed.
GuiControlPickerHandler::GuiControlPickerHandler() { AddStyleNames(kStyles); }

void GuiControlPickerHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxDirPickerCtrl"); }

GuiItem* GuiControlPickerHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlDirPicker(name, parent);
  ReadCommon(item, properties);
  item->SetValue(GetTextProperty(properties, "value"));
  return item;
}

}  // namespace gui
