/*
 * Makes scrolling containers. The handler copies the properties into the item, and CreateWindow
 * makes the children first and sets the scroll range afterwards, from the window's sizer if there
 * is one and otherwise from the item's stored units.
 */
#include "gui/items/scrolled_item.h"

#include <algorithm>

#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "gui/items/window_helpers.h"

namespace gui {

wxObject* GuiContainerScrolled::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                             CustomControlFactory factory) {
  long style = GetStyle() | wxCLIP_CHILDREN;
  // A style that names neither direction gets both; one that names a single direction is kept as
  // it is.
  if (!(style & (wxHSCROLL | wxVSCROLL))) style |= wxHSCROLL | wxVSCROLL;
  auto* window = new wxScrolledWindow(parent, id_, GetPosition(), GetSize(), style);
  ShowUnlessTitled(window, panelHidden_, GetTitle());
  if (GetWindowColour().IsOk()) window->SetBackgroundColour(GetWindowColour());
  window->SetScrollRate(50, 50);
  CreateChildWindows(window, nullptr, form, factory);
  // Checked only after the children are made, since making them can give the window its sizer.
  if (wxSizer* sizer = window->GetSizer()) {
    const wxSize least = sizer->GetMinSize();
    // The larger value wins on each axis: a sizer minimum of 300x900 in a 400x600 item gives
    // 400x900. A default size of -1 loses to the sizer.
    window->SetVirtualSize(std::max(least.x, GetSize().x), std::max(least.y, GetSize().y));
  } else {
    // Replaces the 50-pixel rate set above with the item's own numbers; a zero rate means no
    // scrolling on that axis.
    window->SetScrollbars(ppux_, ppuy_, unitsx_, unitsy_, 0, 0, false);
  }
  return window;
}

void GuiContainerScrolledHandler::GetClassNames(wxArrayString& names) const {
  names.push_back("wxScrolledWindow");
}

GuiItem* GuiContainerScrolledHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes& children) {
  auto* item = new GuiContainerScrolled(name, parent);
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  item->SetPanelHidden(GetIntProperty(properties, "hidden", 0) != 0);
  item->SetPixelsPerUnit(GetIntProperty(properties, "ppux", 0), GetIntProperty(properties, "ppuy", 0));
  item->SetUnits(GetIntProperty(properties, "unitsx", 0), GetIntProperty(properties, "unitsy", 0));
  if (HasProperty(properties, "bg")) item->SetWindowColour(ReadColour(GetTextProperty(properties, "bg")));
  return item;
}

}  // namespace gui
