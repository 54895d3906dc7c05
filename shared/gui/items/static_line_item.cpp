/*
 * Registers the two line styles, reads the common properties of a static line and creates the
 * wxStaticLine from them.
 */
#include "gui/items/static_line_item.h"

#include <wx/statline.h>

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// The bits equal wxWidgets' own wxLI_HORIZONTAL and wxLI_VERTICAL, so the item's style can go to
// the wxStaticLine constructor without translation.
const StyleName kStyles[] = {{L"wxLI_HORIZONTAL", 0x4}, {L"wxLI_VERTICAL", 0x8}};

}  // namespace

GuiControlStaticLineHandler::GuiControlStaticLineHandler() { AddStyleNames(kStyles); }

void GuiControlStaticLineHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxStaticLine"); }

GuiItem* GuiControlStaticLineHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlStaticLine(name, parent);
  ReadCommon(item, properties);
  return item;
}

wxObject* GuiControlStaticLine::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                             CustomControlFactory) {
  return new wxStaticLine(parent, id_, GetPosition(), GetSize(), GetStyle(), "staticLine");
}

}  // namespace gui
