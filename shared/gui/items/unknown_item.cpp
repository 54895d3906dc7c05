/*
 * Makes an item whose window comes from a member function of the owning form, called with the
 * item's name, id, geometry and style.
 */
#include "gui/items/unknown_item.h"

#include <wx/window.h>

namespace gui {

void GuiControlUnknownHandler::GetClassNames(wxArrayString& names) const {
  names.push_back("unknown");
  names.push_back("wxWindow");
}

GuiItem* GuiControlUnknownHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlUnknown(name, parent);
  ReadCommon(item, properties);
  return item;
}

wxObject* GuiControlUnknown::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                          CustomControlFactory factory) {
  // Calling through a member pointer needs both the object and the pointer, so this test must come
  // before the call.
  if (!form || !factory) return nullptr;
  wxWindow* window = (form->*factory)(name_, parent, id_, GetPosition(), GetSize(), GetStyle());
  ApplyCommonSettings(window);
  return window;
}

}  // namespace gui
