/*
 * Turns a "wxComboBox" resource object into a combo box whose value is its text part. The handler
 * reads the common settings and the entries into the item, and CreateWindow passes both the
 * starting text and the entries to the control. Property calls then act on the window, with
 * GuiControl taking foreign windows and other ids.
 */
#include "gui/items/combo_box_item.h"

#include <wx/combobox.h>

#include "gui/items/window_helpers.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// The values are separate bits, so styles add up: wxCB_DROPDOWN with wxCB_SORT is 0x20 + 0x8 =
// 0x28.
const StyleName kStyles[] = {{L"wxCB_SIMPLE", 0x4}, {L"wxCB_DROPDOWN", 0x20}, {L"wxCB_READONLY", 0x10}, {L"wxCB_SORT", 0x8}};

}  // namespace

GuiControlComboBoxHandler::GuiControlComboBoxHandler() { AddStyleNames(kStyles); }

void GuiControlComboBoxHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxComboBox"); }

GuiItem* GuiControlComboBoxHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlComboBox(name, parent);
  ReadCommon(item, properties);
  item->SetEntries(ReadContent(properties));
  return item;
}

wxObject* GuiControlComboBox::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                           CustomControlFactory) {
  auto* combo = new wxComboBox(parent, id_, GetValue(), GetPosition(), GetSize(), entries_, GetStyle(),
                               wxDefaultValidator, "comboBox");
  ApplyCommonSettings(combo);
  return combo;
}

bool GuiControlComboBox::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* combo = dynamic_cast<wxComboBox*>(window);
  if (!combo) return GuiControl::SetProperty(window, id, text);
  switch (id) {
    case kPropValue:
    case kPropShownValue:
      // With the wxCB_READONLY style wxWidgets ignores a text that is not among the entries; the
      // call still returns true.
      combo->SetValue(text);
      return true;
    case kPropReadOnly:
      // This disables the whole control, list included, whereas the wxCB_READONLY style only stops
      // typing.
      combo->Enable(!TextToBool(text));
      return true;
    default:
      return GuiControl::SetProperty(window, id, text);
  }
}

wxString GuiControlComboBox::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* combo = dynamic_cast<wxComboBox*>(window);
  if (!combo) return GuiControl::GetProperty(window, id, defaultText);
  if (id == kPropValue) return combo->GetValue();
  if (id == kPropShownValue) return ShownValue(defaultText, combo->GetValue());
  return GuiControl::GetProperty(window, id, defaultText);
}

}  // namespace gui
