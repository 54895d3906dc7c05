/*
 * Builds drop-down choice items: the common control fields first, then the entries.
 */
#include "gui/loader/items/choice_item.h"

namespace gui {

void GuiControlChoiceHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxChoice"); }

GuiItem* GuiControlChoiceHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlChoice(name, parent);
  ReadCommon(item, properties);
  // The entries need this separate step because the common read leaves "content" alone.
  item->SetEntries(ReadContent(properties));
  return item;
}

}  // namespace gui
