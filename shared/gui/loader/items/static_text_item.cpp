/*
 * Turns a "wxStaticText" resource node into an item with its text and wrap setting.
 */
#include "gui/loader/items/static_text_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

const StyleName kStyles[] = {{L"wxST_NO_AUTORESIZE", 0x1}, {L"wxALIGN_RIGHT", 0x200}, {L"STATIC_CLICKABLE", 0x1000}};

}  // namespace

GuiControlStaticTextHandler::GuiControlStaticTextHandler() { AddStyleNames(kStyles); }

void GuiControlStaticTextHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxStaticText"); }

GuiItem* GuiControlStaticTextHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlStaticText(name, parent);
  ReadCommon(item, properties);
  // The "label" text is stored as the item's value, not through SetLabel, so code that wants the
  // shown text must read the value.
  item->SetValue(GetTextProperty(properties, "label"));
  // A missing "wrap" is stored as 0.
  item->SetWrap(GetIntProperty(properties, "wrap", 0));
  return item;
}

}  // namespace gui
