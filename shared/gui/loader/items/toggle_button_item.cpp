/*
 * Builds toggle button items and connects the plain kind to a live wxToggleButton. The "checked"
 * text read from the node is kept as the item's value until CreateWindow turns it into the first
 * state. From then on the property methods read and write the control itself, so the stored value
 * does not follow the user's clicks.
 */
#include "gui/loader/items/toggle_button_item.h"

#include <wx/tglbtn.h>

#include "gui/loader/items/window_helpers.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxToggleButton", kKindToggleButton}, {L"FlatToggleButton", kKindFlatToggleButton}};

}  // namespace

void GuiControlToggleButtonHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiControlToggleButtonHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes&) {
  // A class text missing from the table becomes a plain toggle button instead of being refused.
  auto* item = new GuiControlToggleButton(FindClassKind(kClasses, classText, kKindToggleButton), name, parent);
  ReadCommon(item, properties);
  item->SetValue(GetTextProperty(properties, "checked", "0"));
  return item;
}

wxObject* GuiControlToggleButton::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                               CustomControlFactory) {
  // The flat kind gets null here, so callers must be ready for an item without a window.
  if (kind_ != kKindToggleButton) return nullptr;
  // "check" is the wxWidgets window name, the same for each toggle, so FindWindowByName cannot
  // find one by its item name.
  auto* toggle = new wxToggleButton(parent, id_, GetLabel(), GetPosition(), GetSize(), GetStyle(),
                                    wxDefaultValidator, "check");
  // Only the text "1" starts it on; texts set later go through the flag rule.
  toggle->SetValue(GetValue() == "1");
  ApplyCommonSettings(toggle);
  return toggle;
}

bool GuiControlToggleButton::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* toggle = dynamic_cast<wxToggleButton*>(window);
  // Both value ids set the same state; a different id or window is left to the base.
  if (!toggle || (id != kPropValue && id != kPropShownValue)) return GuiControl::SetProperty(window, id, text);
  toggle->SetValue(TextToBool(text));
  return true;
}

wxString GuiControlToggleButton::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* toggle = dynamic_cast<wxToggleButton*>(window);
  if (!toggle) return GuiControl::GetProperty(window, id, defaultText);
  if (id == kPropValue) return BoolToText(toggle->GetValue());
  // Unlike kPropValue, the shown value also takes defaultText into account.
  if (id == kPropShownValue) return ShownValue(defaultText, BoolToText(toggle->GetValue()));
  return GuiControl::GetProperty(window, id, defaultText);
}

}  // namespace gui
