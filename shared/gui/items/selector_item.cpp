/*
 * Makes a colour swatch, an image picker or a calendar from one item class. Creation branches on
 * the kind that the handler found for the class text, while property calls branch on the actual
 * type of the given window. Only the calendar and the swatch have their values handled here, so
 * property calls for an image picker go to the control base.
 */
#include "gui/items/selector_item.h"

#include "gui/controls/calendar.h"
#include "gui/controls/colour_select.h"
#include "gui/controls/image_select.h"
#include "gui/items/window_helpers.h"
#include "gui/loader/style_names.h"
#include "util/dates.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {
    {L"ColourSelector", kKindColourSelector}, {L"ImageSelector", kKindImageSelector}, {L"wxCalendarCtrl", kKindCalendar},
};

// The month bit pattern contains the year one: 0xc is 0x8 | 0x4, so forbidding month changes
// forbids year changes as well.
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
  const int kind = FindClassKind(kClasses, classText);
  // Zero means that the class text is not in the table; the check comes before the item is
  // allocated.
  if (!kind) return nullptr;
  auto* item = new GuiControlSelector(kind, name, parent);
  ReadCommon(item, properties);
  item->SetValue(GetTextProperty(properties, "value"));
  return item;
}

wxObject* GuiControlSelector::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                           CustomControlFactory) {
  if (kind_ == kKindCalendar) {
    auto* calendar = new Calendar(parent, id_, GetPosition(), GetSize(), GetStyle());
    calendar->SetFont(GetFont());
    ApplyCommonSettings(calendar);
    return calendar;
  }
  if (kind_ == kKindImageSelector) return new ImageSelect(parent, id_, GetPosition(), GetSize(), nullptr, true);
  // Any kind other than the three in the table gets no window.
  if (kind_ != kKindColourSelector) return nullptr;
  auto* swatch = new ColourSelect(parent, id_, GetPosition(), GetSize());
  swatch->SetValue(GetValue());
  return swatch;
}

bool GuiControlSelector::SetProperty(wxWindow* window, int id, const wxString& text) {
  // Both value ids count as handled even if the text gives no valid date; the calendar then keeps
  // its current one. Other ids on a calendar fall through to the swatch test, fail it and reach
  // the base.
  if (auto* calendar = dynamic_cast<Calendar*>(window); calendar && (id == kPropValue || id == kPropShownValue)) {
    wxDateTime date;
    util::ParseDateText(date, text.ToStdWstring(), false, false, false);
    // The calendar cannot show an invalid date.
    if (date.IsValid()) calendar->SetDate(date);
    return true;
  }
  auto* swatch = dynamic_cast<ColourSelect*>(window);
  if (!swatch || (id != kPropValue && id != kPropShownValue)) return GuiControl::SetProperty(window, id, text);
  // The text goes to the swatch unparsed, in the same form that CreateWindow passes the item's
  // value.
  swatch->SetValue(text);
  return true;
}

wxString GuiControlSelector::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  if (auto* calendar = dynamic_cast<Calendar*>(window); calendar && (id == kPropValue || id == kPropShownValue)) {
    const wxString date = util::FormatDate(calendar->GetDate());
    // The plain value ignores the caller's text; only the shown value passes it to ShownValue
    // along with the date.
    return id == kPropValue ? date : ShownValue(defaultText, date);
  }
  auto* swatch = dynamic_cast<ColourSelect*>(window);
  // Also the way out for a calendar asked for anything other than its value, since it is not a
  // swatch.
  if (!swatch) return GuiControl::GetProperty(window, id, defaultText);
  if (id == kPropValue) return swatch->GetValue();
  if (id == kPropShownValue) return ShownValue(defaultText, swatch->GetValue());
  return GuiControl::GetProperty(window, id, defaultText);
}

}  // namespace gui
