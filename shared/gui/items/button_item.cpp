/*
 * Makes push buttons from resource entries and widens their least size to fit the label, at
 * creation and again when the label changes.
 */
#include "gui/items/button_item.h"

#include <wx/anybutton.h>
#include <wx/button.h>

namespace gui {

void FitButtonWidth(wxAnyButton* button) {
  if (!button) return;
  // wxWidgets caches the best size, so without this the width of the old label could come back.
  button->InvalidateBestSize();
  const wxSize least = button->GetMinSize();
  const int wanted = button->GetBestSize().x;
  // The least width only grows: 80 with a best width of 112 becomes 112, and a shorter label later
  // leaves it there.
  if (wanted > least.x) button->SetMinSize(wxSize(wanted, least.y));
}

void GuiControlButtonHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxButton"); }

GuiItem* GuiControlButtonHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlButton(name, parent);
  ReadCommon(item, properties);
  item->SetDefault(GetIntProperty(properties, "default", 0) != 0);
  return item;
}

wxObject* GuiControlButton::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  auto* button = new wxButton(parent, id_, GetLabel(), GetPosition(), GetSize(), GetStyle(), wxDefaultValidator,
                              "button");
  ApplyCommonSettings(button);
  if (default_) button->SetDefault();
  FitButtonWidth(button);
  return button;
}

bool GuiControlButton::SetProperty(wxWindow* window, int id, const wxString& text) {
  if (!GuiControl::SetProperty(window, id, text)) return false;
  if (id == kPropLabel) {
    FitButtonWidth(dynamic_cast<wxAnyButton*>(window));
    // A new least size moves nothing by itself; the parent's layout has to run to apply it.
    if (wxWindow* parent = window->GetParent()) parent->Layout();
  }
  return true;
}

}  // namespace gui
