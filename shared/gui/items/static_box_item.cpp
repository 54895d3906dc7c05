/*
 * Reads a static box description from the resource and later creates the wxStaticBox from it,
 * applying common settings, font and size in that order.
 */
#include "gui/items/static_box_item.h"

#include <wx/statbox.h>

#include "gui/items/window_helpers.h"

namespace gui {

void GuiControlStaticBoxHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxStaticBox"); }

GuiItem* GuiControlStaticBoxHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlStaticBox(name, parent);
  ReadCommon(item, properties);
  item->SetLabel(GetTextProperty(properties, "label"));
  return item;
}

wxObject* GuiControlStaticBox::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                            CustomControlFactory) {
  auto* box = new wxStaticBox(parent, id_, GetLabel(), GetPosition(), GetSize(), GetStyle(), "groupBox");
  ApplyCommonSettings(box);
  box->SetFont(GetFont());
  // Comes after the common settings and the font, so the item's size is the last one applied to
  // the box.
  ResizeKeepingPosition(box, GetSize());
  return box;
}

}  // namespace gui
