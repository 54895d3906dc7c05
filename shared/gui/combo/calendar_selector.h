// The calendar popup of a combo host: the host's value is a date and time text, shown through a
// date formatter; picking a day keeps the time of day the host already holds.
#pragma once

#include <wx/datetime.h>

#include "gui/controls/calendar.h"
#include "gui/controls/combo_selector.h"

namespace util {
class FormatterDate;
}

namespace gui {

// The navigation a key that commits a date popup asks the host for: 1 after Tab, 2 after
// Shift+Tab, 0 after Return, F4 or F9; -1 for any other key.
int CommitKeyNavigation(const wxKeyEvent& event);

class CalendarSelector : public ComboSelector {
 public:
  // An empty format shows "%sd/%sm/%Y". The flags go to the formatter and to the parser of typed
  // text (1: the short-year rollover of wxSC_SHORT_YEAR_ROLLOVER).
  CalendarSelector(const wxString& format, int flags);
  ~CalendarSelector() override;

  wxWindow* CreateWidget(wxWindow* parent, const WidgetParams& params) override;
  // Moves the calendar to the value (today when it holds no date) and commits as a click would.
  void ShowValue(wxWindow* widget, const wxString& value) override;
  wxString GetDisplayText(const wxString& value) override;
  bool IsTextEditable() override { return false; }
  // The typed date as "%Y-%m-%d %H:%M:%S"; empty when it reads as no date. Always true.
  bool ParseText(const wxString& text, wxString& value, int* caret) override;
  // The committed day with the hour and minute of the host's value, as a "datetime" text.
  void Commit(const wxString& value, bool close, int navigation) override;
  // The date part of a date-and-time text: up to its first blank.
  int GetSelectionStart(const wxString&) override { return 0; }
  int GetSelectionEnd(const wxString& text) override;

  // The dates the calendar offers; a null date is no limit.
  void SetBounds(const wxDateTime& lower, const wxDateTime& upper);
  const wxDateTime& GetLowerBound() const { return lower_; }
  const wxDateTime& GetUpperBound() const { return upper_; }
  const wxString& GetFormat() const { return format_; }
  int GetFlags() const { return flags_; }

 private:
  wxString format_;
  util::FormatterDate* formatter_;
  int flags_;
  wxDateTime lower_;
  wxDateTime upper_;
};

// The calendar in the popup; it holds dates only, as the native calendar does.
class CalendarSelectorWidget : public Calendar {
 public:
  CalendarSelectorWidget(wxWindow* parent, CalendarSelector* selector);

  const wxDateTime& GetLastDate() const { return last_; }

 protected:
  // Commits the day; closes when another day of the same month number was picked.
  void OnDateChanged(wxCalendarEvent& event) override;

 private:
  void OnKillFocus(wxFocusEvent& event);
  void OnKey(wxKeyEvent& event);

  CalendarSelector* selector_;
  wxDateTime last_;

  wxDECLARE_CLASS(CalendarSelectorWidget);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
