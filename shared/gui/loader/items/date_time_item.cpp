/*
 * Builds date and time items from the common control properties.
 */
#include "gui/loader/items/date_time_item.h"

namespace gui {

// The style name is a single object, not an array, so it is passed by address with a count of 1.
GuiControlDateTimeHandler::GuiControlDateTimeHandler() { AddStyleNames(&kDateTimeAutoPm, 1); }

void GuiControlDateTimeHandler::GetClassNames(wxArrayString& names) const { names.push_back("DateTime"); }

GuiItem* GuiControlDateTimeHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlDateTime(name, parent);
  ReadCommon(item, properties);
  return item;
}

}  // namespace gui
