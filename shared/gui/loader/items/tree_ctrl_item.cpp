/*
 * Turns a "wxTreeCtrl" resource node into an item holding just the common properties; child nodes
 * are not read.
 */
#include "gui/loader/items/tree_ctrl_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// wxTR_DEFAULT_STYLE, 0x9, equals wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT (0x1 | 0x8).
// wxTR_NO_BUTTONS and wxTR_SINGLE are 0: they add no bit, so they cannot switch off buttons or
// multiple selection named beside them.
const StyleName kStyles[] = {
    {L"wxTR_NO_BUTTONS", 0},          {L"wxTR_HAS_BUTTONS", 0x1},  {L"wxTR_NO_LINES", 0x4},
    {L"wxTR_LINES_AT_ROOT", 0x8},     {L"wxTR_TWIST_BUTTONS", 0x10}, {L"wxTR_SINGLE", 0},
    {L"wxTR_MULTIPLE", 0x20},         {L"wxTR_HAS_VARIABLE_ROW_HEIGHT", 0x80}, {L"wxTR_EDIT_LABELS", 0x200},
    {L"wxTR_ROW_LINES", 0x400},       {L"wxTR_HIDE_ROOT", 0x800},  {L"wxTR_FULL_ROW_HIGHLIGHT", 0x2000},
    {L"wxTR_DEFAULT_STYLE", 0x9},
};

}  // namespace

GuiControlTreeCtrlHandler::GuiControlTreeCtrlHandler() { AddStyleNames(kStyles); }

void GuiControlTreeCtrlHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxTreeCtrl"); }

GuiItem* GuiControlTreeCtrlHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlTreeCtrl(name, parent);
  ReadCommon(item, properties);
  return item;
}

}  // namespace gui
