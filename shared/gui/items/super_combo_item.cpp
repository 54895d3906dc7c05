/*
 * Creates SuperCombo controls with a popup selector picked by name, and translates property ids
 * into calls on the live combo. The handler stores just the selector's name; CreateWindow makes
 * the selector itself, with the item's style bits choosing its variant. Reading the value property
 * can also look up a field of the current value through the selector.
 */
#include "gui/items/super_combo_item.h"

#include "gui/combo/calendar_selector.h"
#include "gui/combo/date_range_selector.h"
#include "gui/combo/list_selector.h"
#include "gui/combo/super_combo.h"
#include "gui/items/window_helpers.h"
#include "gui/loader/style_names.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

const StyleName kStyles[] = {
    {L"wxMC_EDIT", 0x40},          {L"wxMC_DROP", 0x20},         {L"wxMC_AUTO_DROP", 0x80},
    {L"wxMC_NO_LIMIT", 0x100},     {L"wxMC_NOT_MANDATORY", 0x200}, {L"wxSC_SHORT_YEAR_ROLLOVER", 0x400},
    {L"wxSC_FY_JULY", 0x800},
};

constexpr int kReadOnlyStyle = 0x10;  // wxTE_READONLY

constexpr long kDateTimeFormatBit = 0x100000;  // the value of "wxFMT_DATETIME"; no style name has it
constexpr long kShortYearRollover = 0x400;     // wxSC_SHORT_YEAR_ROLLOVER
constexpr long kFinancialYearJuly = 0x800;     // wxSC_FY_JULY
const wchar_t* const kDateTimeFormat = L"%sd/%sm/%Y %sI:%M%p";

// The selector a resource names, compared lower-cased as a whole; null for any other name.
ComboSelector* MakeNamedSelector(const std::wstring& name, long style) {
  // The July bit reaches the range selectors only. With style 0x800, "daterangemonthbased" gets
  // DATE_RANGE_NO_DAY, DATE_RANGE_NO_WEEK and DATE_RANGE_FY_JULY together.
  const long july = (style & kFinancialYearJuly) ? DATE_RANGE_FY_JULY : 0;
  if (name == L"calendar") {
    // A plain "calendar" passes an empty format; the date and time bit switches it to the format
    // that "caltime" uses regardless of style.
    return new CalendarSelector((style & kDateTimeFormatBit) ? kDateTimeFormat : L"",
                                (style & kShortYearRollover) ? 1 : 0);
  }
  if (name == L"caltime") return new CalendarSelector(kDateTimeFormat, 0);
  if (name == L"daterange") return new DateRangeSelector(july);
  if (name == L"daterangemonthbased") return new DateRangeSelector(DATE_RANGE_NO_DAY | DATE_RANGE_NO_WEEK | july);
  return nullptr;
}

}  // namespace

GuiControlSuperComboHandler::GuiControlSuperComboHandler() { AddStyleNames(kStyles); }

void GuiControlSuperComboHandler::GetClassNames(wxArrayString& names) const { names.push_back("SuperCombo"); }

GuiItem* GuiControlSuperComboHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlSuperCombo(name, parent);
  ReadCommon(item, properties);
  item->SetSelector(GetTextProperty(properties, "selector"));
  return item;
}

wxObject* GuiControlSuperCombo::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                             CustomControlFactory) {
  auto* combo = new SuperCombo(parent, GetId(), GetValue(), GetSize(), GetStyle());
  if (GetFont().IsOk()) combo->SetFont(GetFont());
  ApplyCommonSettings(combo);
  // Lower-casing lets "DateRange" match "daterange". An unknown or empty name gives null, and the
  // combo gets no selector here.
  if (ComboSelector* selector = MakeNamedSelector(util::ToLower(selector_.ToStdWstring()), GetStyle())) {
    combo->SetSelector(selector);
    // A range combo starts not filtered.
    if (dynamic_cast<DateRangeSelector*>(selector)) combo->SetValue("-1", false, 0, true);
  }
  // Comes last, after the starting value of a range combo has been set.
  if (GetStyle() & kReadOnlyStyle) combo->SetReadOnly(true);
  return combo;
}

// Works only once the combo holds a SuperListSelector; with another selector, or none, it returns
// false. The pointer must really be a util::DataSource, since a cast from void* checks nothing.
bool GuiControlSuperCombo::SetPointerProperty(wxWindow* window, int id, void* pointer) {
  auto* combo = dynamic_cast<SuperCombo*>(window);
  auto* lists = combo ? dynamic_cast<SuperListSelector*>(combo->GetSelector()) : nullptr;
  if (id != kPropPointer || !lists) return false;
  lists->SetDataSource(static_cast<util::DataSource*>(pointer));
  return true;
}

bool GuiControlSuperCombo::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* combo = dynamic_cast<SuperCombo*>(window);
  // Other ids go to the base class before the window's type matters; the three ids handled here
  // need a SuperCombo.
  if (id != kPropValue && id != kPropShownValue && id != kPropReadOnly) return GuiControl::SetProperty(window, id, text);
  if (!combo) return false;
  if (id == kPropReadOnly)
    combo->SetReadOnly(TextToBool(text));
  else
    combo->SetValue(text, false, 0, true);
  return true;
}

wxString GuiControlSuperCombo::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* combo = dynamic_cast<SuperCombo*>(window);
  if (id != kPropValue && id != kPropShownValue && id != kPropReadOnly)
    return GuiControl::GetProperty(window, id, defaultText);
  if (!combo) return wxString();
  if (id == kPropReadOnly) return BoolToText(combo->IsReadOnly());
  ComboSelector* selector = combo->GetSelector();
  // A text that is not empty is formatted in place of the combo's current value, so a caller can
  // ask how another value would look.
  if (id == kPropShownValue) {
    if (!selector) return wxString();
    return selector->GetDisplayText(defaultText.empty() ? combo->GetValue() : defaultText);
  }
  // For the value, the text says which part is wanted: empty gives the value itself, "2" gives
  // field 2 of it, and a text that is not all digits goes to LookupText. The last two need a
  // selector and give an empty string without one.
  if (defaultText.empty()) return combo->GetValue();
  if (!selector) return wxString();
  if (util::IsDigits(defaultText.ToStdWstring()))
    return selector->LookupField(combo->GetValue(), util::StringToInt(defaultText.ToStdWstring()));
  return selector->LookupText(combo->GetValue(), defaultText);
}

}  // namespace gui
