/*
 * Turns a "DateTime" resource object into a date and time entry and converts between its
 * wxDateTime and text. The handler reads the common settings, CreateWindow builds the control from
 * them, and the property calls parse text on the way in and format it on the way out. Ids other
 * than the two value ids go to GuiControl.
 */
#include "gui/items/date_time_item.h"

#include "gui/combo/date_time_ctrl.h"
#include "gui/items/window_helpers.h"
#include "util/dates.h"

namespace gui {

// A single style entry is registered, so its address and a count of 1 stand in for a table.
GuiControlDateTimeHandler::GuiControlDateTimeHandler() { AddStyleNames(&kDateTimeAutoPm, 1); }

void GuiControlDateTimeHandler::GetClassNames(wxArrayString& names) const { names.push_back("DateTime"); }

GuiItem* GuiControlDateTimeHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlDateTime(name, parent);
  ReadCommon(item, properties);
  return item;
}

wxObject* GuiControlDateTime::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                           CustomControlFactory) {
  // The control takes the auto-PM flag from the style and builds its boxes; the item's size is
  // its minimum size.
  auto* entry = new DateTime(parent, id_, GetPosition(), GetSize(), GetStyle());
  ApplyCommonSettings(entry);
  return entry;
}

bool GuiControlDateTime::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* entry = dynamic_cast<DateTime*>(window);
  if (id != kPropValue && id != kPropShownValue) return GuiControl::SetProperty(window, id, text);
  if (!entry) return false;
  // A new wxDateTime is invalid. If the parser leaves it so, the control is handed an invalid date
  // and the call still returns true.
  wxDateTime date;
  util::ParseDateText(date, text.ToStdWstring(), false, false, false);
  entry->SetValue(date);
  return true;
}

wxString GuiControlDateTime::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* entry = dynamic_cast<DateTime*>(window);
  if (id != kPropValue && id != kPropShownValue) return GuiControl::GetProperty(window, id, defaultText);
  if (!entry) return wxString();
  // For the shown value a non-empty default text wins and the control's date is not read;
  // kPropValue ignores the default.
  if (id == kPropShownValue && !defaultText.empty()) return defaultText;
  return util::FormatDate(entry->GetValue(), L"datetime");
}

}  // namespace gui
