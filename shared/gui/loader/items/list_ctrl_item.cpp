/*
 * Builds list control items; view, alignment and sorting all arrive as style bits through the
 * common read.
 */
#include "gui/loader/items/list_ctrl_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// The mask names cover groups of the others: type 0x3c is 0x4, 0x8, 0x10 and 0x20 together,
// alignment 0xc0 is 0x40 and 0x80, and sort 0xc000 is 0x4000 and 0x8000. The virtual and user-text
// names share 0x200 and mean the same bit.
const StyleName kStyles[] = {
    {L"wxLC_VRULES", 0x1},          {L"wxLC_HRULES", 0x2},          {L"wxLC_ICON", 0x4},
    {L"wxLC_SMALL_ICON", 0x8},      {L"wxLC_LIST", 0x10},           {L"wxLC_REPORT", 0x20},
    {L"wxLC_ALIGN_TOP", 0x40},      {L"wxLC_ALIGN_LEFT", 0x80},     {L"wxLC_AUTOARRANGE", 0x100},
    {L"wxLC_VIRTUAL", 0x200},       {L"wxLC_EDIT_LABELS", 0x400},   {L"wxLC_NO_HEADER", 0x800},
    {L"wxLC_NO_SORT_HEADER", 0x1000}, {L"wxLC_SINGLE_SEL", 0x2000}, {L"wxLC_SORT_ASCENDING", 0x4000},
    {L"wxLC_SORT_DESCENDING", 0x8000}, {L"wxLC_MASK_TYPE", 0x3c},   {L"wxLC_MASK_ALIGN", 0xc0},
    {L"wxLC_MASK_SORT", 0xc000},    {L"wxLC_USER_TEXT", 0x200},
};

}  // namespace

GuiControlListCtrlHandler::GuiControlListCtrlHandler() { AddStyleNames(kStyles); }

void GuiControlListCtrlHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxListCtrl"); }

GuiItem* GuiControlListCtrlHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlListCtrl(name, parent);
  ReadCommon(item, properties);
  return item;
}

}  // namespace gui
