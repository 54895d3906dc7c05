/*
 * Turns a "DateRange" resource object into a date-range picker and exchanges its value as range
 * text. The handler reads only the common settings; the starting range is fixed in CreateWindow.
 * Texts from there and from SetProperty pass through the same conversion, so both are read by the
 * same year-end rule.
 */
#include "gui/items/date_range_item.h"

#include "gui/combo/date_range_ctrl.h"
#include "gui/items/window_helpers.h"
#include "gui/loader/style_names.h"

namespace gui {

namespace {

// The values are separate bits, so names combine: DATE_RANGE_NO_DAY with DATE_RANGE_NO_WEEK is
// 0x10 + 0x20 = 0x30.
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

namespace {

// Texts set through the properties keep financial years ending in December, whatever the
// control's own pages follow.
DateRangeValue FromText(const wxString& text) { return DateRangeValue(text.ToStdWstring(), 12); }

}  // namespace

wxObject* GuiControlDateRange::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                            CustomControlFactory) {
  auto* picker = new DateRange(parent, id_, GetPosition(), GetSize(), GetStyle());
  ApplyCommonSettings(picker);
  // This must come before SetDefaultValue, which is given what the picker holds at that moment;
  // the other way round, the picker's earlier value would become the default.
  picker->SetValue(FromText("-1"), 0, DateRange::kReasonChange);
  // A window of a resource takes its first value, not filtered, as the one Cancel goes back to.
  picker->SetDefaultValue(picker->GetValue());
  return picker;
}

bool GuiControlDateRange::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* picker = dynamic_cast<DateRange*>(window);
  // The id is tested before the window, so other ids reach the base for any window, while a value
  // id on a window that is not a picker fails here.
  if (id != kPropValue && id != kPropShownValue) return GuiControl::SetProperty(window, id, text);
  if (!picker) return false;
  picker->SetValue(FromText(text), 0, DateRange::kReasonChange);
  return true;
}

wxString GuiControlDateRange::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* picker = dynamic_cast<DateRange*>(window);
  if (id != kPropValue && id != kPropShownValue) return GuiControl::GetProperty(window, id, defaultText);
  if (!picker) return wxString();
  // The answer is the range text held in the value, not a pair of dates.
  const wxString range = picker->GetValue().rangeText;
  return id == kPropValue ? range : ShownValue(defaultText, range);
}

}  // namespace gui
