/*
 * Turns a "wxChoice" resource object into a drop-down whose value is the text of the selected
 * entry, not its position. The handler reads the entries into the item, and CreateWindow hands
 * them to the control. After that, property calls read and change the window's selection.
 */
#include "gui/items/choice_item.h"

#include <wx/choice.h>

#include "gui/items/window_helpers.h"

namespace gui {

void GuiControlChoiceHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxChoice"); }

GuiItem* GuiControlChoiceHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlChoice(name, parent);
  ReadCommon(item, properties);
  item->SetEntries(ReadContent(properties));
  return item;
}

wxObject* GuiControlChoice::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  auto* choice =
      new wxChoice(parent, id_, GetPosition(), GetSize(), entries_, GetStyle(), wxDefaultValidator, "choice");
  ApplyCommonSettings(choice);
  return choice;
}

bool GuiControlChoice::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* choice = dynamic_cast<wxChoice*>(window);
  // One test sends both foreign windows and all other ids to the base, so read-only has no special
  // handling here as it has for the combo box.
  if (!choice || (id != kPropValue && id != kPropShownValue)) return GuiControl::SetProperty(window, id, text);
  // An entry no one has leaves the selection as it is, and still succeeds.
  choice->SetStringSelection(text);
  return true;
}

wxString GuiControlChoice::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* choice = dynamic_cast<wxChoice*>(window);
  if (!choice) return GuiControl::GetProperty(window, id, defaultText);
  // With nothing selected this is the empty string.
  if (id == kPropValue) return choice->GetStringSelection();
  if (id == kPropShownValue) return ShownValue(defaultText, choice->GetStringSelection());
  return GuiControl::GetProperty(window, id, defaultText);
}

}  // namespace gui
