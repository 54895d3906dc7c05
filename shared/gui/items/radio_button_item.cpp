/*
 * Makes radio button items and their windows. The checked state travels as text from the property
 * through the item's value to the button, and later reads and writes try the two-state helpers
 * before the control base.
 */
#include "gui/items/radio_button_item.h"

#include "gui/controls/check_box.h"
#include "gui/items/check_box_item.h"

namespace gui {

void GuiControlRadioButtonHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxRadioButton"); }

GuiItem* GuiControlRadioButtonHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                  const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlRadioButton(name, parent);
  ReadCommon(item, properties);
  // A missing property counts as "0", so the button starts unselected.
  item->SetValue(GetTextProperty(properties, "checked", "0"));
  return item;
}

wxObject* GuiControlRadioButton::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                              CustomControlFactory) {
  auto* button = new RadioButton(parent, id_, GetLabel(), GetPosition(), GetSize(), GetStyle());
  ApplyCommonSettings(button);
  // Only the exact text "1" selects the button; "true" would leave it off.
  button->SetValue(GetValue() == "1");
  return button;
}

bool GuiControlRadioButton::SetProperty(wxWindow* window, int id, const wxString& text) {
  // The base is asked only when the helper returns false.
  return SetTwoStateProperty<wxRadioButton>(window, id, text) || GuiControl::SetProperty(window, id, text);
}

wxString GuiControlRadioButton::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  wxString value;
  // The value is used only if the helper reports that it answered.
  if (GetTwoStateProperty<wxRadioButton>(window, id, defaultText, &value)) return value;
  return GuiControl::GetProperty(window, id, defaultText);
}

}  // namespace gui
