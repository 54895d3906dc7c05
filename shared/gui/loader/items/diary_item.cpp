/*
 * Builds diary items from the common control properties; child objects are ignored, and no style
 * names are added.
 */
#include "gui/loader/items/diary_item.h"

namespace gui {

void GuiControlDiaryHandler::GetClassNames(wxArrayString& names) const { names.push_back("Diary"); }

GuiItem* GuiControlDiaryHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                            const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlDiary(name, parent);
  ReadCommon(item, properties);
  return item;
}

}  // namespace gui
