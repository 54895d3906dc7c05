/*
 * Turns three selector classes into one control item type, with the class text choosing the kind
 * and "value" giving the starting text.
 */
#include "gui/loader/items/selector_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {
    {L"ColourSelector", kKindColourSelector}, {L"ImageSelector", kKindImageSelector}, {L"wxCalendarCtrl", kKindCalendar},
};

// wxCAL_NO_MONTH_CHANGE, 0xc, includes the 0x4 of wxCAL_NO_YEAR_CHANGE, so a test for the year bit
// alone also succeeds when months are locked.
const StyleName kStyles[] = {
    {L"wxCAL_SUNDAY_FIRST", 0x80},   {L"wxCAL_MONDAY_FIRST", 0x1},    {L"wxCAL_SHOW_HOLIDAYS", 0x2},
    {L"wxCAL_NO_YEAR_CHANGE", 0x4},  {L"wxCAL_NO_MONTH_CHANGE", 0xc}, {L"wxCAL_SEQUENTIAL_MONTH_SELECTION", 0x10},
    {L"wxCAL_SHOW_SURROUNDING_WEEKS", 0x20},
};

}  // namespace

GuiControlSelectorHandler::GuiControlSelectorHandler() { AddStyleNames(kStyles); }

void GuiControlSelectorHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiControlSelectorHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  // The class text is matched whole, with no '#' part cut off. A kind of 0 means no match, so no
  // table entry may use 0.
  const int kind = FindClassKind(kClasses, classText);
  if (!kind) return nullptr;
  auto* item = new GuiControlSelector(kind, name, parent);
  ReadCommon(item, properties);
  item->SetValue(GetTextProperty(properties, "value"));
  return item;
}

}  // namespace gui
