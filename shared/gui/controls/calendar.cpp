#include "gui/controls/calendar.h"

#include <wx/settings.h>

#include "util/clock.h"
#include "util/dates.h"

namespace gui {

namespace {

// The generic calendar shows a marked day with the mark attribute: bold, as the native Windows
// calendar shows its marked days. Set once, before the first calendar marks a day.
void UseBoldMark() {
  static const bool done = [] {
    wxCalendarDateAttr mark(wxCAL_BORDER_NONE);
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    mark.SetFont(bold);
    wxCalendarDateAttr::SetMark(mark);
    return true;
  }();
  (void)done;
}

// wx refuses both first-weekday bits at once: a given Monday start stays alone.
long WithFirstWeekDay(long style) {
  if (util::FirstWeekDay() == 1 || (style & wxCAL_MONDAY_FIRST)) return (style & ~wxCAL_SUNDAY_FIRST) | wxCAL_MONDAY_FIRST;
  return style | wxCAL_SUNDAY_FIRST;
}

}  // namespace

wxBEGIN_EVENT_TABLE(Calendar, wxGenericCalendarCtrl)
  EVT_CALENDAR_SEL_CHANGED(wxID_ANY, Calendar::OnDateChanged)
wxEND_EVENT_TABLE()

Calendar::Calendar(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style) {
  UseBoldMark();
  const wxDateTime today = util::Today();
  Create(parent, id, today, position, size, WithFirstWeekDay(style), "CalendarCtrl");
  Mark(today.GetDay(), true);
}

bool Calendar::AcceptsFocus() const { return IsShown() && IsEnabled() && !HasFlag(0x2); }

bool Calendar::SetDate(const wxDateTime& date) {
  if (!wxGenericCalendarCtrl::SetDate(date)) return false;
  UpdateMark();
  return true;
}

void Calendar::OnDateChanged(wxCalendarEvent& event) {
  UpdateMark();
  event.Skip();
}

void Calendar::UpdateMark() {
  const wxDateTime today = util::Today();
  const wxDateTime date = GetDate();
  // A mark belongs to a day number whatever month is shown.
  Mark(today.GetDay(), date.IsValid() && date.GetYear() == today.GetYear() && date.GetMonth() == today.GetMonth());
}

}  // namespace gui
