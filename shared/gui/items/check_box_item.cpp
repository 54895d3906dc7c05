/*
 * Turns a "wxCheckBox" resource object into a live check box and serves its state as text. The
 * handler fills an item from the properties, the item creates the window, and later property calls
 * work on the window they are handed, not on the item. The two templates hold the get and set
 * logic for a button class, and what they decline goes on to GuiControl.
 */
#include "gui/items/check_box_item.h"

#include "gui/controls/check_box.h"
#include "gui/items/window_helpers.h"

namespace gui {

template <class Button>
bool SetTwoStateProperty(wxWindow* window, int id, const wxString& text) {
  auto* button = dynamic_cast<Button*>(window);
  if (!button) return false;
  if (id == kPropValue || id == kPropShownValue) {
    button->SetValue(TextToBool(text));
    return true;
  }
  if (id == kPropReadOnly) {
    button->Enable(!TextToBool(text));
    return true;
  }
  return false;
}

template <class Button>
bool GetTwoStateProperty(wxWindow* window, int id, const wxString& defaultText, wxString* value) {
  auto* button = dynamic_cast<Button*>(window);
  // On false *value is left untouched. Read-only can be set through these templates but not read,
  // so that query reaches GuiControl.
  if (!button || (id != kPropValue && id != kPropShownValue)) return false;
  *value = BoolToText(button->GetValue());
  if (id == kPropShownValue) *value = ShownValue(defaultText, *value);
  return true;
}

// The template bodies are in this source file, so other files can link only to the versions
// instantiated here. The wxCheckBox pair comes from the calls below; another button class used
// elsewhere needs its own two lines.
template bool SetTwoStateProperty<wxRadioButton>(wxWindow*, int, const wxString&);
template bool GetTwoStateProperty<wxRadioButton>(wxWindow*, int, const wxString&, wxString*);

void GuiControlCheckBoxHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxCheckBox"); }

GuiItem* GuiControlCheckBoxHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlCheckBox(name, parent);
  ReadCommon(item, properties);
  item->SetValue(GetTextProperty(properties, "checked", "0"));
  return item;
}

int GuiControlCheckBoxHandler::ResolveStyleName(const wxString& name) const {
  return name == "wxCHK_3STATE" ? 0x1000 : 0;
}

wxObject* GuiControlCheckBox::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                           CustomControlFactory) {
  auto* box = new CheckBox(parent, id_, GetLabel(), GetPosition(), GetSize(), GetStyle());
  ApplyCommonSettings(box);
  box->SetFont(GetFont());
  // Only the text "1" starts it on; texts set later go through the flag rule.
  box->SetValue(GetValue() == "1");
  return box;
}

bool GuiControlCheckBox::SetProperty(wxWindow* window, int id, const wxString& text) {
  // The base is asked only when the template returns false, which covers both a foreign window and
  // an id it does not know.
  return SetTwoStateProperty<wxCheckBox>(window, id, text) || GuiControl::SetProperty(window, id, text);
}

wxString GuiControlCheckBox::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  wxString value;
  if (GetTwoStateProperty<wxCheckBox>(window, id, defaultText, &value)) return value;
  return GuiControl::GetProperty(window, id, defaultText);
}

}  // namespace gui
