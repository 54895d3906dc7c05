/*
 * Makes a native or an owner-drawn toggle button from a resource item and carries its pressed
 * state as flag text. The "checked" property becomes the item's value, which CreateWindow turns
 * into the starting state. Afterwards SetProperty and GetProperty work on the live window, not on
 * the item, and choose the branch by the window's type.
 */
#include "gui/items/toggle_button_item.h"

#include <wx/tglbtn.h>

#include "gui/controls/flat_button.h"
#include "gui/items/window_helpers.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxToggleButton", kKindToggleButton}, {L"FlatToggleButton", kKindFlatToggleButton}};

}  // namespace

void GuiControlToggleButtonHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiControlToggleButtonHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes&) {
  // Class text that matches neither name falls back to the native toggle, so an item is made in
  // each case.
  auto* item = new GuiControlToggleButton(FindClassKind(kClasses, classText, kKindToggleButton), name, parent);
  ReadCommon(item, properties);
  // Runs after ReadCommon so that "checked", or "0" when it is missing, is the value that stays.
  item->SetValue(GetTextProperty(properties, "checked", "0"));
  return item;
}

wxObject* GuiControlToggleButton::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                               CustomControlFactory) {
  if (kind_ == kKindFlatToggleButton) {
    auto* flat = new FlatToggleButton(parent, id_, GetLabel(), GetPosition(), GetSize(), GetStyle(), GetValue() == "1");
    ApplyCommonSettings(flat);
    return flat;
  }
  if (kind_ != kKindToggleButton) return nullptr;
  auto* toggle = new wxToggleButton(parent, id_, GetLabel(), GetPosition(), GetSize(), GetStyle(),
                                    wxDefaultValidator, "check");
  // Only the text "1" starts it on; texts set later go through the flag rule.
  toggle->SetValue(GetValue() == "1");
  ApplyCommonSettings(toggle);
  return toggle;
}

bool GuiControlToggleButton::SetProperty(wxWindow* window, int id, const wxString& text) {
  if (auto* flat = dynamic_cast<FlatToggleButton*>(window)) {
    // The flat button takes its label here, while a label for the native toggle goes to
    // GuiControl.
    if (id == kPropLabel) {
      flat->SetLabel(text);
      return true;
    }
    if (id != kPropValue && id != kPropShownValue) return GuiControl::SetProperty(window, id, text);
    // The state is a plain field, so writing it draws nothing; Refresh asks for the repaint.
    flat->down = TextToBool(text);
    flat->Refresh();
    return true;
  }
  auto* toggle = dynamic_cast<wxToggleButton*>(window);
  if (!toggle || (id != kPropValue && id != kPropShownValue)) return GuiControl::SetProperty(window, id, text);
  toggle->SetValue(TextToBool(text));
  return true;
}

wxString GuiControlToggleButton::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  if (auto* flat = dynamic_cast<FlatToggleButton*>(window)) {
    if (id == kPropValue) return BoolToText(flat->down);
    // For a pressed button this gives "1" with an empty default text, and "On" when the default is
    // "On".
    if (id == kPropShownValue) return ShownValue(defaultText, BoolToText(flat->down));
    return GuiControl::GetProperty(window, id, defaultText);
  }
  auto* toggle = dynamic_cast<wxToggleButton*>(window);
  if (!toggle) return GuiControl::GetProperty(window, id, defaultText);
  if (id == kPropValue) return BoolToText(toggle->GetValue());
  if (id == kPropShownValue) return ShownValue(defaultText, BoolToText(toggle->GetValue()));
  return GuiControl::GetProperty(window, id, defaultText);
}

}  // namespace gui
