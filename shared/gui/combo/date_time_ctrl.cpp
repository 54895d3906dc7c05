/*
 * Joins a date box and a time box into one date-and-time value. SetValue writes the same moment to
 * both boxes, each in its own format; GetValue joins their texts with DateTimeText and parses the
 * result.
 */
#include "gui/combo/date_time_ctrl.h"

#include <wx/sizer.h>

#include "gui/combo/calendar_selector.h"
#include "gui/combo/super_combo.h"
#include "gui/controls/text_ctrl.h"
#include "util/dates.h"
#include "util/debug_output.h"
#include "util/formatter.h"
#include "util/string_helpers.h"

namespace gui {

wxString DateTimeText(const wxString& date, const wxString& time) {
  // Ten characters are the length of "2024-03-05", so a time after the date is cut off. "20240305"
  // is shorter, passes whole, and becomes "2024-03-05".
  const std::wstring day = date.Left(10).ToStdWstring();
  if (!util::IsDigits(day)) return wxString(day) + " " + time;
  return wxString(util::FormatDate(util::ParseDate(day), L"%Y-%m-%d")) + " " + time;
}

DateTime::DateTime(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style, "panel"), autoPm_((style & DATE_TIME_USE_AUTO_PM) != 0) {
  CreateControls();
  SetSizeHints(size);
}

void DateTime::CreateControls() {
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(sizer);
  // Always a drop button, and an empty value is allowed, so a null date clears the box.
  dateBox_ = new SuperCombo(this, kDateBoxId, wxString(), wxSize(85, -1),
                            GetWindowStyleFlag() | wxMC_DROP | wxMC_NOT_MANDATORY);
  dateBox_->SetSelector(new CalendarSelector(wxString(), 0));
  sizer->Add(dateBox_, 5, wxEXPAND | wxRIGHT, 2);
  timeBox_ = new TextCtrl(this, kTimeBoxId, wxString(), wxDefaultPosition, wxSize(62, -1), 0, 0, wxString());
  // Takes autoPm_, which the constructor's initialiser list sets before CreateControls runs.
  // GetValue parses with the same flag, so both read a bare time alike.
  timeBox_->SetFormatter(new util::FormatterTime(L"%sI:%M %p", autoPm_));
  sizer->Add(timeBox_, 4, wxEXPAND | wxLEFT, 2);
  sizer->Fit(this);
  sizer->SetSizeHints(this);
}

void DateTime::SetValue(const wxDateTime& value) {
  dateBox_->SetValue(util::FormatDate(value), false, 0, true);
  // The box receives the whole date and time as text, and its formatter picks out the time to
  // show.
  timeBox_->SetVariant(util::FormatDate(value, L"datetime"));
}

wxDateTime DateTime::GetValue() const {
  const wxString date = dateBox_->GetValue();
  // Without a date, a time left in the other box counts for nothing.
  if (date.empty()) return util::NullDate();
  const wxString text = DateTimeText(date, timeBox_->GetValue());
  util::DebugOutput(text.ToStdWstring());
  return util::ParseDate(text.ToStdWstring(), false, false, autoPm_);
}

bool DateTime::AcceptsFocus() const { return IsShown() && IsEnabled(); }

}  // namespace gui
