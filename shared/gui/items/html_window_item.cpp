/*
 * Shows HTML pages in a wxHtmlWindow made from a resource entry. The handler registers the style
 * names and builds the item, the item creates the window, and SetProperty then fills it, either
 * with source text or from a location. Reading is not overridden, so it stays with GuiControl.
 */
#include "gui/items/html_window_item.h"

#include <wx/html/htmlwin.h>

#include "gui/items/window_helpers.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// GetStyle() goes to the wxHtmlWindow constructor as it is, so each bit must equal the toolkit's
// own flag of that name.
const StyleName kStyles[] = {
    {L"wxHW_SCROLLBAR_NEVER", 0x2}, {L"wxHW_SCROLLBAR_AUTO", 0x4}, {L"wxHW_NO_SELECTION", 0x8},
};

}  // namespace

GuiControlHTMLWindowHandler::GuiControlHTMLWindowHandler() { AddStyleNames(kStyles); }

void GuiControlHTMLWindowHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxHtmlWindow"); }

GuiItem* GuiControlHTMLWindowHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlHTMLWindow(name, parent);
  ReadCommon(item, properties);
  return item;
}

wxObject* GuiControlHTMLWindow::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                             CustomControlFactory) {
  auto* window = new wxHtmlWindow(parent, id_, GetPosition(), GetSize(), GetStyle(), "htmlWindow");
  ApplyCommonSettings(window);
  return window;
}

bool GuiControlHTMLWindow::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* html = dynamic_cast<wxHtmlWindow*>(window);
  if (!html) return GuiControl::SetProperty(window, id, text);
  switch (id) {
    case kPropValue:
    case kPropShownValue:
      html->SetPage(text);
      return true;
    case kPropLoadFrom:
      html->LoadPage(text);
      return true;
    default:
      return GuiControl::SetProperty(window, id, text);
  }
}

}  // namespace gui
