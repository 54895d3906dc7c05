/*
 * Lets a combo box pick a date from a calendar. The selector converts between the combo's text and
 * dates, and the widget turns clicks and keys into calls of Commit, which writes to the combo
 * through the glue. ShowValue goes the other way, but also ends in the widget's change handler, so
 * showing another day can commit it.
 */
#include "gui/combo/calendar_selector.h"

#include "util/clock.h"
#include "util/dates.h"
#include "util/formatter.h"
#include "util/variant.h"

namespace gui {

namespace {

constexpr long kWidgetStyle =
    wxCAL_SUNDAY_FIRST | wxCAL_SHOW_SURROUNDING_WEEKS | wxCAL_SEQUENTIAL_MONTH_SELECTION | wxBORDER_SIMPLE;

// Commit parses this text back into a date, so the order of day and month must suit
// util::ParseDate.
wxString DayText(const wxDateTime& date) { return util::FormatDate(date, L"%d/%m/%Y"); }

// A null bound is no limit, which the calendar takes as an invalid date.
wxDateTime BoundOf(const wxDateTime& date) { return util::IsNullDate(date) ? wxDateTime() : date; }

}  // namespace

// Gives 1 for Tab, 2 for Shift+Tab, 0 for keys that commit without moving on, and -1 for keys that
// do not commit.
int CommitKeyNavigation(const wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_TAB) return event.ShiftDown() ? 2 : 1;
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_F4 || key == WXK_F9) return 0;
  return -1;
}

// ---- CalendarSelector -------------------------------------------------------------------------

CalendarSelector::CalendarSelector(const wxString& format, int flags)
    : format_(format.empty() ? wxString("%sd/%sm/%Y") : format),
      formatter_(new util::FormatterDate(format_.ToStdWstring(), flags != 0)),
      flags_(flags),
      lower_(util::NullDate()),
      upper_(util::NullDate()) {}

// The selector owns the formatter made in its constructor.
CalendarSelector::~CalendarSelector() { delete formatter_; }

wxWindow* CalendarSelector::CreateWidget(wxWindow* parent, const WidgetParams&) {
  return new CalendarSelectorWidget(parent, this);
}

void CalendarSelector::ShowValue(wxWindow* widget, const wxString& value) {
  auto* calendar = dynamic_cast<CalendarSelectorWidget*>(widget);
  if (!calendar) return;
  const wxDateTime date = util::ParseDate(value.ToStdWstring());
  const wxDateTime day = util::IsNullDate(date) ? util::Today() : date.GetDateOnly();
  // Without this, showing the day already selected would commit it again.
  if (day.IsSameDate(calendar->GetDate())) return;
  // Must come before the event, because OnDateChanged reads the calendar's own date and not the
  // event's.
  calendar->SetDate(day);
  // As after a click on that day, close rule included.
  wxCalendarEvent event(calendar, date, wxEVT_CALENDAR_SEL_CHANGED);
  event.SetId(calendar->GetId());
  calendar->GetEventHandler()->ProcessEvent(event);
}

wxString CalendarSelector::GetDisplayText(const wxString& value) {
  return formatter_->Format(util::Variant(value.ToStdWstring()), nullptr);
}

bool CalendarSelector::ParseText(const wxString& text, wxString& value, int*) {
  const wxDateTime date = util::ParseDate(text.ToStdWstring(), false, flags_ != 0, false);
  value = util::FormatDate(date, L"%Y-%m-%d %H:%M:%S");
  return true;
}

void CalendarSelector::Commit(const wxString& value, bool close, int navigation) {
  ComboSelectorGlue* glue = GetGlue();
  if (!glue) return;
  wxDateTime date = util::ParseDate(value.ToStdWstring());
  const wxDateTime host = util::ParseDate(glue->GetValue().ToStdWstring());
  if (!util::IsNullDate(date)) {
    const bool timed = !util::IsNullDate(host);
    // The calendar gives only a day, so the hour and minute come from the combo's present value
    // and the seconds become zero. If it holds 14:35:20, the new day gets 14:35:00; without a
    // present value it gets midnight.
    date.SetHour(timed ? host.GetHour() : 0).SetMinute(timed ? host.GetMinute() : 0).SetSecond(0);
  }
  glue->SetValue(util::FormatDate(date, L"datetime"), close, navigation);
}

int CalendarSelector::GetSelectionEnd(const wxString& text) {
  // Selects the date and leaves out the time: "05/03/2024 14:35" gives 10. Without a blank the
  // result is -1.
  const int blank = text.Find(' ');
  return blank == wxNOT_FOUND ? -1 : blank;
}

void CalendarSelector::SetBounds(const wxDateTime& lower, const wxDateTime& upper) {
  // The widget reads the bounds in its constructor, so set them before it is created.
  lower_ = lower;
  upper_ = upper;
}

// ---- CalendarSelectorWidget -------------------------------------------------------------------

wxIMPLEMENT_CLASS(CalendarSelectorWidget, wxGenericCalendarCtrl);

wxBEGIN_EVENT_TABLE(CalendarSelectorWidget, Calendar)
  EVT_KILL_FOCUS(CalendarSelectorWidget::OnKillFocus)
  EVT_KEY_DOWN(CalendarSelectorWidget::OnKey)
  EVT_CHAR(CalendarSelectorWidget::OnKey)
wxEND_EVENT_TABLE()

CalendarSelectorWidget::CalendarSelectorWidget(wxWindow* parent, CalendarSelector* selector)
    : Calendar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kWidgetStyle), selector_(selector) {
  // The starting point for the first comparison in OnDateChanged.
  last_ = GetDate();
  SetDateRange(BoundOf(selector->GetLowerBound()), BoundOf(selector->GetUpperBound()));
}

void CalendarSelectorWidget::OnDateChanged(wxCalendarEvent& event) {
  const wxDateTime date = GetDate();
  // The month number alone decides: the year is not compared.
  const bool close = date.IsValid() && last_.IsValid() && date != last_ && date.GetMonth() == last_.GetMonth();
  // Updated even when the list stays open. Going from 5 March to 5 April does not close it, but a
  // click on 12 April then does.
  last_ = date;
  selector_->Commit(DayText(date), close, 0);
  Calendar::OnDateChanged(event);
}

void CalendarSelectorWidget::OnKillFocus(wxFocusEvent& event) {
  selector_->NotifyKillFocus(event.GetWindow());
  event.Skip();
}

void CalendarSelectorWidget::OnKey(wxKeyEvent& event) {
  const int navigation = CommitKeyNavigation(event);
  if (navigation < 0) {
    // Leaves the arrows and other keys to the calendar.
    event.Skip();
    return;
  }
  // Consumed, so the key commits once: no character event follows a handled key-down.
  selector_->Commit(DayText(GetDate()), true, navigation);
}

}  // namespace gui
