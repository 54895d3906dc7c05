// The framework's month calendar: wx's generic calendar, which honours the first-weekday styles,
// Mark and SetDateRange and draws the same everywhere. It starts on today, begins its weeks on
// util::FirstWeekDay and keeps today's day marked in bold while the shown date lies in this month.
#pragma once

#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>

namespace gui {

class Calendar : public wxGenericCalendarCtrl {
 public:
  Calendar(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = 0);

  // Shown, enabled and without the style bit 0x2 ("NO_FOCUS"; wxCAL_SHOW_HOLIDAYS among the
  // calendar's own names).
  bool AcceptsFocus() const override;
  // A date set by code moves the mark as a click would.
  bool SetDate(const wxDateTime& date) override;

 protected:
  // Marks today's day when the selected date lies in today's month, else takes the mark away.
  virtual void OnDateChanged(wxCalendarEvent& event);

 private:
  void UpdateMark();

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
