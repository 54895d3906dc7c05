/*
 * Builds the month diary from its resource entry and offers the month on show as a number. The
 * handler turns the properties into an item, the item makes the window later, and from then on the
 * two property methods translate between the 1 to 12 of the text and the zero-based month that the
 * Diary control counts in.
 */
#include "gui/items/diary_item.h"

#include "gui/controls/diary.h"
#include "gui/items/window_helpers.h"
#include "util/clock.h"

namespace gui {

void GuiControlDiaryHandler::GetClassNames(wxArrayString& names) const { names.push_back("Diary"); }

GuiItem* GuiControlDiaryHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                            const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlDiary(name, parent);
  ReadCommon(item, properties);
  return item;
}

wxObject* GuiControlDiary::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  auto* diary = new Diary(parent, id_, GetPosition(), GetSize(), GetStyle());
  ApplyCommonSettings(diary);
  diary->SetMonth(util::Today());
  return diary;
}

bool GuiControlDiary::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* diary = dynamic_cast<Diary*>(window);
  if (!diary || (id != kPropValue && id != kPropShownValue)) return GuiControl::SetProperty(window, id, text);
  // Text "3" becomes month index 2; when the control refuses the number, the caller gets its
  // false.
  return diary->SetMonthNumber(TextToInt(text) - 1);
}

wxString GuiControlDiary::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* diary = dynamic_cast<Diary*>(window);
  if (!diary || (id != kPropValue && id != kPropShownValue)) return GuiControl::GetProperty(window, id, defaultText);
  const wxString month = wxString::Format("%d", diary->GetMonth() + 1);
  return id == kPropValue ? month : ShownValue(defaultText, month);
}

}  // namespace gui
