/*
 * Builds a data-bound tree from a resource item and maps three property ids onto it. Value and
 * shown value both select by key when written but differ when read, where the text argument plays
 * two roles. Other ids go to GuiControl before the window's type is looked at.
 */
#include "gui/items/tree_ctrl_item.h"

#include "gui/controls/tree_ctrl.h"
#include "gui/items/window_helpers.h"
#include "gui/loader/style_names.h"

namespace gui {

namespace {

// wxTR_DEFAULT_STYLE is 0x1 plus 0x8, the same as wxTR_HAS_BUTTONS with wxTR_LINES_AT_ROOT. The
// names with 0 add no bit and so cannot switch off a bit another name sets.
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

wxObject* GuiControlTreeCtrl::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  auto* tree = new TreeCtrl(parent, GetId(), GetPosition(), GetSize(), GetStyle(), wxDefaultValidator, "treeCtrl");
  ApplyCommonSettings(tree);
  tree->SetFont(GetFont());
  // An unset colour is not applied, which leaves the tree with the colour it already has.
  if (GetBackgroundColour().IsOk()) tree->SetBackgroundColour(GetBackgroundColour());
  if (GetForegroundColour().IsOk()) tree->SetForegroundColour(GetForegroundColour());
  return tree;
}

bool GuiControlTreeCtrl::SetProperty(wxWindow* window, int id, const wxString& text) {
  if (id != kPropValue && id != kPropShownValue && id != kPropReadOnly) {
    return GuiControl::SetProperty(window, id, text);
  }
  auto* tree = dynamic_cast<TreeCtrl*>(window);
  // For these three ids a window of another type is refused, not handed on to GuiControl.
  if (!tree) return false;
  if (id == kPropReadOnly) {
    tree->SetReadOnly(TextToBool(text));
  } else {
    // A key no item has leaves the selection as it is.
    tree->SelectByKey(text.ToStdWstring());
  }
  return true;
}

wxString GuiControlTreeCtrl::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  if (id != kPropValue && id != kPropShownValue && id != kPropReadOnly) {
    return GuiControl::GetProperty(window, id, defaultText);
  }
  auto* tree = dynamic_cast<TreeCtrl*>(window);
  if (!tree) return wxString();
  if (id == kPropReadOnly) return BoolToText(tree->IsReadOnly());
  if (id == kPropShownValue && !defaultText.empty()) return defaultText;
  // For kPropValue the text is a column name, not a fallback: "uid" asks for the selected row's
  // uid column. For kPropShownValue it is empty by now, so the column name is empty too.
  const std::wstring column = id == kPropValue ? defaultText.ToStdWstring() : std::wstring();
  return tree->GetSelectedValue(column).ToString(0, 2);
}

}  // namespace gui
