/*
 * Builds the "SuperCombo" item, makes its window and carries property reads and writes between the
 * form and the live control. CreateItem stores the selector's name as text, and CreateWindow
 * resolves it later. The property methods take the window as an argument and work on that control,
 * not on the values stored in the item. What a property read returns depends on the combo's
 * current selector.
 */
#include "gui/loader/items/super_combo_item.h"

#include "gui/controls/list_selector.h"
#include "gui/controls/super_combo.h"
#include "gui/loader/items/window_helpers.h"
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

// The selector a resource names, compared lower-cased as a whole. The date selectors
// ("calendar", "caltime", "daterange", "daterangemonthbased") come with the date controls; until
// then no name gives one.
ComboSelector* MakeNamedSelector(const std::wstring&, long) { return nullptr; }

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
  // The combo keeps its own default font unless the item has a valid one.
  if (GetFont().IsOk()) combo->SetFont(GetFont());
  ApplyCommonSettings(combo);
  if (ComboSelector* selector = MakeNamedSelector(util::ToLower(selector_.ToStdWstring()), GetStyle()))
    combo->SetSelector(selector);
  // The style bit only turns read-only on; kPropReadOnly can change it later.
  if (GetStyle() & kReadOnlyStyle) combo->SetReadOnly(true);
  return combo;
}

// Attaches a data source to the combo's list. A null or different window, or a selector that is
// not a SuperListSelector, leaves lists null and gives false. The pointer's type cannot be
// checked, so the caller must pass a util::DataSource.
bool GuiControlSuperCombo::SetPointerProperty(wxWindow* window, int id, void* pointer) {
  auto* combo = dynamic_cast<SuperCombo*>(window);
  auto* lists = combo ? dynamic_cast<SuperListSelector*>(combo->GetSelector()) : nullptr;
  if (id != kPropPointer || !lists) return false;
  lists->SetDataSource(static_cast<util::DataSource*>(pointer));
  return true;
}

bool GuiControlSuperCombo::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* combo = dynamic_cast<SuperCombo*>(window);
  // Ids not handled here go to the base before the combo is tested, so they reach it whatever the
  // window is.
  if (id != kPropValue && id != kPropShownValue && id != kPropReadOnly) return GuiControl::SetProperty(window, id, text);
  if (!combo) return false;
  if (id == kPropReadOnly)
    combo->SetReadOnly(TextToBool(text));
  else
    combo->SetValue(text, false, 0, true);
  return true;
}

// For the two value ids, defaultText is an argument of the query and not a fallback result.
wxString GuiControlSuperCombo::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* combo = dynamic_cast<SuperCombo*>(window);
  if (id != kPropValue && id != kPropShownValue && id != kPropReadOnly)
    return GuiControl::GetProperty(window, id, defaultText);
  if (!combo) return wxString();
  if (id == kPropReadOnly) return BoolToText(combo->IsReadOnly());
  ComboSelector* selector = combo->GetSelector();
  if (id == kPropShownValue) {
    if (!selector) return wxString();
    // A given text is translated to its display form; an empty one means the combo's current
    // value.
    return selector->GetDisplayText(defaultText.empty() ? combo->GetValue() : defaultText);
  }
  if (defaultText.empty()) return combo->GetValue();
  if (!selector) return wxString();
  // For kPropValue the text picks a field of the current value's entry: "2" goes to LookupField as
  // the number 2, and a text that is not all digits goes to LookupText as it stands. Empty text
  // has already returned the plain value.
  if (util::IsDigits(defaultText.ToStdWstring()))
    return selector->LookupField(combo->GetValue(), util::StringToInt(defaultText.ToStdWstring()));
  return selector->LookupText(combo->GetValue(), defaultText);
}

}  // namespace gui
