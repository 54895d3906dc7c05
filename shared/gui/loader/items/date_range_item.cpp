/*
 * Builds date range items from the common control properties alone; what sets one picker apart
 * from another is mostly its style bits.
 */
#include "gui/loader/items/date_range_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// Each name is a separate bit, so restrictions add up: no day 0x10 with no week 0x20 makes 0x30. A
// new name needs a bit not used here.
const StyleName kStyles[] = {
    {L"DATE_RANGE_NO_MULTI", 0x2},     {L"DATE_RANGE_NO_DAY", 0x10},   {L"DATE_RANGE_NO_WEEK", 0x20},
    {L"DATE_RANGE_NO_MONTH", 0x40},    {L"DATE_RANGE_NO_QUARTER", 0x80}, {L"DATE_RANGE_NO_YEAR", 0x100},
    {L"DATE_RANGE_NO_FINYEAR", 0x200}, {L"DATE_RANGE_FY_JULY", 0x400},
};

}  // namespace

GuiControlDateRangeHandler::GuiControlDateRangeHandler() { AddStyleNames(kStyles); }

void GuiControlDateRangeHandler::GetClassNames(wxArrayString& names) const { names.push_back("DateRange"); }

GuiItem* GuiControlDateRangeHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlDateRange(name, parent);
  ReadCommon(item, properties);
  return item;
}

}  // namespace gui
