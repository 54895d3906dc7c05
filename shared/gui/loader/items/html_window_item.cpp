/*
 * Builds HTML window items from the common control properties, with style names registered by the
 * constructor.
 */
#include "gui/loader/items/html_window_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// Separate bits that may be combined: automatic scrollbars 0x4 without selection 0x8 makes 0xc.
const StyleName kStyles[] = {
    {L"wxHW_SCROLLBAR_NEVER", 0x2}, {L"wxHW_SCROLLBAR_AUTO", 0x4}, {L"wxHW_NO_SELECTION", 0x8},
};

}  // namespace

GuiControlHTMLWindowHandler::GuiControlHTMLWindowHandler() { AddStyleNames(kStyles); }

void GuiControlHTMLWindowHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxHtmlWindow"); }

// The class text is not checked, as only one name is served.
GuiItem* GuiControlHTMLWindowHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlHTMLWindow(name, parent);
  ReadCommon(item, properties);
  return item;
}

}  // namespace gui
