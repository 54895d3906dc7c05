/*
 * Turns two resource classes into one item type, and that item into either a formatted text box or
 * a spin control. The handler's constructor registers the style and format names, and CreateItem
 * then stores limits and common settings in the item. CreateWindow picks the control by the item's
 * kind, while property reads and writes go by the actual type of the window passed in. Ids without
 * a special rule for the control fall through to GuiControl.
 */
#include "gui/items/text_box_item.h"

#include <wx/spinctrl.h>

#include "gui/controls/text_ctrl.h"
#include "gui/items/window_helpers.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxTextCtrl", kKindTextBox}, {L"wxSpinCtrl", kKindSpinCtrl}};

// Shifting an unsigned 1 keeps the high bits well defined before the cast to int; Bit(20) is
// 0x100000.
constexpr int Bit(int n) { return static_cast<int>(1u << n); }

// wxTE_CLICKABLE must keep the same value as kStyleClickable below, which decides on underlining.
// The zero of wxTE_LEFT adds no bit, so it cannot be told apart from giving no alignment.
const StyleName kStyles[] = {
    {L"wxTE_PASSWORD", 0x800},
    {L"wxTE_NO_VSCROLL", 0x2},
    {L"wxTE_READONLY", 0x10},
    {L"wxTE_MULTILINE", 0x20},
    {L"wxTE_PROCESS_TAB", 0x40},
    {L"wxTE_LEFT", 0},
    {L"wxTE_CENTER", 0x100},
    {L"wxTE_RIGHT", 0x200},
    {L"wxTE_CENTRE", 0x100},
    {L"wxTE_RICH", 0x80},
    {L"wxTE_PROCESS_ENTER", 0x400},
    {L"wxTE_AUTO_URL", 0x1000},
    {L"wxTE_NOHIDESEL", 0x2000},
    {L"wxTE_DONTWRAP", Bit(30)},
    {L"wxTE_CHARWRAP", 0x4000},
    {L"wxTE_WORDWRAP", 0x1},
    {L"wxTE_RICH2", 0x8000},
    // The value of wxTE_NO_VSCROLL: either name means both.
    {L"NO_FOCUS", 0x2},
    {L"wxTE_CLICKABLE", 0x4},
    {L"TE_FOCUSIFREADONLY", 0x10000},
};

// Each format has a bit of its own here, but the numbers overlap the styles: 0x10000 is both
// wxFMT_CURRENCY and TE_FOCUSIFREADONLY. Formats and styles must therefore stay in separate
// numbers, as CreateTextBox passes them.
const StyleName kFormats[] = {
    {L"wxFMT_CURRENCY", 0x10000}, {L"wxFMT_CURRENCY_CRDR", 0x80000}, {L"wxFMT_FIXED", 0x20000},
    {L"wxFMT_FIXED_3DP", Bit(29)}, {L"wxFMT_PERCENT", Bit(21)},       {L"wxFMT_PRECISE", Bit(22)},
    {L"wxFMT_INTEGER", Bit(23)},   {L"wxFMT_DATE", 0x40000},          {L"wxFMT_DATETIME", Bit(20)},
    {L"wxFMT_TIME", Bit(24)},      {L"wxFMT_TIME_INT", Bit(25)},      {L"wxFMT_COMMAS", Bit(27)},
    {L"wxFMT_NULLZERO", Bit(28)},
};

}  // namespace

GuiControlTextBoxHandler::GuiControlTextBoxHandler() {
  AddStyleNames(kStyles);
  AddStyleNames(kFormats, true);
}

void GuiControlTextBoxHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiControlTextBoxHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes&) {
  const int kind = FindClassKind(kClasses, classText);
  // Returning before the allocation leaves nothing to free when the class text gives no kind.
  if (!kind) return nullptr;
  auto* item = new GuiControlTextBox(kind, name, parent);
  // Without the property the length is -1, which CreateTextBox treats like 0: no limit is set.
  item->SetMaxLength(GetIntProperty(properties, "maxlength", -1));
  // Each end has its own default, so a resource giving only a min of 50 gets 50 to 100. Text boxes
  // store the range too but do not use it.
  item->SetRange(GetIntProperty(properties, "min", 0), GetIntProperty(properties, "max", 100));
  ReadCommon(item, properties);
  return item;
}

namespace {

constexpr int kStyleClickable = 0x4;

}  // namespace

wxObject* GuiControlTextBox::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                          CustomControlFactory) {
  if (kind_ == kKindTextBox) return CreateTextBox(parent);
  if (kind_ != kKindSpinCtrl) return nullptr;
  auto* spin = new wxSpinCtrl(parent, id_, GetValue(), GetPosition(), GetSize(), GetStyle(), min_, max_, 0,
                              "wxSpinCtrl");
  ApplyCommonSettings(spin);
  wxFont font = GetFont();
  // The underline goes on a local copy, leaving the item's own font as it was.
  if (GetStyle() & kStyleClickable) font.SetUnderlined(true);
  spin->SetFont(font);
  if (background_.IsOk()) spin->SetBackgroundColour(background_);
  if (foreground_.IsOk()) spin->SetForegroundColour(foreground_);
  return spin;
}

bool GuiControlTextBox::SetProperty(wxWindow* window, int id, const wxString& text) {
  if (auto* box = dynamic_cast<TextCtrl*>(window)) return SetTextBoxProperty(box, id, text);
  auto* spin = dynamic_cast<wxSpinCtrl*>(window);
  // A null or foreign window also ends up here, since both casts then give null.
  if (!spin || (id != kPropValue && id != kPropShownValue)) return GuiControl::SetProperty(window, id, text);
  spin->SetValue(text);
  return true;
}

wxString GuiControlTextBox::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  if (auto* box = dynamic_cast<TextCtrl*>(window)) return GetTextBoxProperty(box, id, defaultText);
  auto* spin = dynamic_cast<wxSpinCtrl*>(window);
  if (!spin || (id != kPropValue && id != kPropShownValue)) return GuiControl::GetProperty(window, id, defaultText);
  const wxString value = wxString::Format("%d", spin->GetValue());
  // With the spin control at 5, an empty default text gives "5" and a default of "none" gives
  // "none"; kPropValue ignores the default.
  return id == kPropValue ? value : ShownValue(defaultText, value);
}

wxWindow* GuiControlTextBox::CreateTextBox(wxWindow* parent) {
  auto* box = new TextCtrl(parent, id_, GetValue(), GetPosition(), GetSize(), GetStyle(), GetFormatFlags(), wxString());
  // GTK asserts on a length limit of a multi-line box.
  if (maxLength_ > 0 && !box->IsMultiLine()) box->SetMaxLength(maxLength_);
  ApplyCommonSettings(box);
  wxFont font = GetFont();
  if (GetStyle() & kStyleClickable) font.SetUnderlined(true);
  box->SetFont(font);
  if (background_.IsOk()) box->SetBackgroundColour(background_);
  if (foreground_.IsOk()) box->SetForegroundColour(foreground_);
  return box;
}

bool GuiControlTextBox::SetTextBoxProperty(TextCtrl* box, int id, const wxString& text) {
  switch (id) {
    case kPropValue:
    case kPropShownValue:
      box->SetVariant(text);
      return true;
    case kPropReadOnly:
      box->SetReadOnly(TextToBool(text));
      return true;
    case kPropMaxLength:
      // Refused for the same reason CreateTextBox skips the limit; false tells the caller nothing
      // was set.
      if (box->IsMultiLine()) return false;
      box->SetMaxLength(TextToInt(text));
      return true;
    case kPropSpellCheck:
      box->SetSpellCheck(TextToBool(text));
      return true;
    case kPropCurrencyId:
      box->SetCurrencyId(TextToInt(text));
      return true;
    default:
      return GuiControl::SetProperty(box, id, text);
  }
}

wxString GuiControlTextBox::GetTextBoxProperty(TextCtrl* box, int id, const wxString& defaultText) {
  switch (id) {
    case kPropValue:
      return box->GetVariant().ToString();
    case kPropShownValue:
      return ShownValue(defaultText, box->GetVariant().ToString());
    case kPropReadOnly:
      return BoolToText(!box->IsEditable());
    case kPropMaxLength:
      return wxString::Format("%d", maxLength_);
    case kPropSpellCheck:
      return BoolToText(box->GetSpellCheck());
    case kPropCurrencyId:
      return wxString::Format("%d", box->GetCurrencyId());
    default:
      return GuiControl::GetProperty(box, id, defaultText);
  }
}

}  // namespace gui
