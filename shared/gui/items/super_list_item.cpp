/*
 * Creates SuperList controls and maps the value and read-only properties onto them. The handler
 * takes the list's own settings from its properties, but whether to keep the height comes from the
 * flag of the sizer cell around it. CreateWindow passes these on to the list and its inner list
 * box, and the property methods reach the selection by key.
 */
#include "gui/items/super_list_item.h"

#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/items/sizer_item.h"
#include "gui/loader/style_names.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

// A sizer flag, tested on the cell. ML_STATUSBAR has the same number but belongs to the list's own
// style, so the two must not be mixed.
constexpr int kFixedMinSize = 0x8000;

// wxLB_NEEDED_SB is 0, so naming it sets no bit.
const StyleName kStyles[] = {
    {L"ML_HRULES", 0x1000},      {L"ML_VRULES", 0x2000},   {L"ML_COLUMN_HEADERS", 0x4000},
    {L"ML_STATUSBAR", 0x8000},   {L"ML_NOSORT", 0x10000},  {L"ML_NO_COLLAPSE_STATUS", 0x20000},
    {L"wxLB_SINGLE", 0x20},      {L"wxLB_SORT", 0x10},     {L"wxLB_MULTIPLE", 0x40},
    {L"wxLB_EXTENDED", 0x80},    {L"wxLB_OWNERDRAW", 0x100}, {L"wxLB_NEEDED_SB", 0},
    {L"wxLB_ALWAYS_SB", 0x200},  {L"wxLB_HSCROLL", 0x40000000}, {L"wxLB_INT_HEIGHT", 0x800},
    {L"NO_FOCUS", 0x2},
};

}  // namespace

GuiControlSuperListHandler::GuiControlSuperListHandler() { AddStyleNames(kStyles); }

void GuiControlSuperListHandler::GetClassNames(wxArrayString& names) const { names.push_back("SuperList"); }

GuiItem* GuiControlSuperListHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                const PropertyMap& properties, const ChildNodes&) {
  // Takes the exact class text only and returns null for anything else, before an item is
  // allocated.
  if (classText != "SuperList") return nullptr;
  auto* item = new GuiControlSuperList(name, parent);
  ReadCommon(item, properties);
  item->SetMinWidth(GetIntProperty(properties, "minwidth", 0));
  const auto* cell = dynamic_cast<const GuiSizerObj*>(parent);
  // A spacer is also a GuiSizerObj, so the kind is checked besides the cast. A list that is not
  // directly in a sizer item gets false.
  item->SetKeepHeight(cell && cell->GetKind() == kKindSizerItem && (cell->GetFlag() & kFixedMinSize));
  return item;
}

wxObject* GuiControlSuperList::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  auto* list = new SuperList(parent, GetId(), GetPosition(), GetSize(), GetStyle());
  ApplyCommonSettings(list);
  if (GetFont().IsOk()) list->SetFont(GetFont());
  // A width of 0 leaves the list box's minimum width alone.
  if (minWidth_ != 0 && list->GetListBox()) list->GetListBox()->SetMinWidth(minWidth_);
  if (keepHeight_) list->SetKeepHeight(true);
  return list;
}

bool GuiControlSuperList::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* list = dynamic_cast<SuperList*>(window);
  if (id != kPropValue && id != kPropShownValue && id != kPropReadOnly) {
    return GuiControl::SetProperty(window, id, text);
  }
  if (!list) return false;
  // Setting either value id selects the row with that key. A list without a list box ignores the
  // key and still returns true.
  if (id == kPropReadOnly) {
    list->SetReadOnly(util::StringToBool(text.ToStdWstring()));
  } else if (list->GetListBox()) {
    list->GetListBox()->SelectByKey(text);
  }
  return true;
}

wxString GuiControlSuperList::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* list = dynamic_cast<SuperList*>(window);
  if (id != kPropValue && id != kPropShownValue && id != kPropReadOnly) {
    return GuiControl::GetProperty(window, id, defaultText);
  }
  if (!list) return wxString();
  if (id == kPropReadOnly) return util::BoolToString(list->IsReadOnly());
  // With a text, the shown value is that text unchanged, while the value is what GetSelectedValue
  // finds for it. With an empty text both give the selected key.
  if (id == kPropShownValue && !defaultText.empty()) return defaultText;
  if (id == kPropValue && !defaultText.empty()) return list->GetSelectedValue(defaultText);
  return list->GetSelectedKey();
}

}  // namespace gui
