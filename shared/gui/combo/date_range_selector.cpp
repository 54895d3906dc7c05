/*
 * Puts the date-range picker into a combo's popup and translates between the host's range text and
 * the picker's value. The selector parses the text with its own month, both to fill the picker and
 * to make the display text. In the other direction, each SetValue of the picker ends in
 * OnValueChosen, which commits the range text through the selector.
 */
#include "gui/combo/date_range_selector.h"

#include "gui/combo/calendar_selector.h"

namespace gui {

wxWindow* DateRangeSelector::CreateWidget(wxWindow* parent, const WidgetParams&) {
  return new DateRangeSelectorWidget(parent, this);
}

void DateRangeSelector::ShowValue(wxWindow* widget, const wxString& value) {
  if (auto* picker = dynamic_cast<DateRangeSelectorWidget*>(widget)) {
    // This too ends in OnValueChosen, so showing a value commits it back to the host, with the
    // popup left open.
    picker->SetValue(DateRangeValue(value.ToStdWstring(), GetMonth()), 0, DateRange::kReasonChange);
  }
}

wxString DateRangeSelector::GetDisplayText(const wxString& value) {
  return DateRangeValue(value.ToStdWstring(), GetMonth()).displayText;
}

// ---- DateRangeSelectorWidget ------------------------------------------------------------------

wxIMPLEMENT_CLASS(DateRangeSelectorWidget, wxPanel);

wxBEGIN_EVENT_TABLE(DateRangeSelectorWidget, DateRange)
  EVT_KEY_DOWN(DateRangeSelectorWidget::OnKey)
  EVT_CHAR(DateRangeSelectorWidget::OnKey)
wxEND_EVENT_TABLE()

DateRangeSelectorWidget::DateRangeSelectorWidget(wxWindow* parent, DateRangeSelector* selector)
    : DateRange(parent, wxID_ANY, wxDefaultPosition, wxSize(380, -1),
                selector->GetStyle() | DATE_RANGE_OK | DATE_RANGE_CANCEL | wxBORDER_SIMPLE),
      selector_(selector) {}

void DateRangeSelectorWidget::OnValueChosen(int reason) {
  // The change reason is 0 and has no bit to test, so it keeps the popup open.
  const bool close = (reason & (kReasonOk | kReasonCancel | kReasonClear)) != 0;
  selector_->Commit(GetValue().rangeText, close, 0);
}

void DateRangeSelectorWidget::OnKey(wxKeyEvent& event) {
  const int navigation = CommitKeyNavigation(event);
  if (navigation < 0) {
    event.Skip();
    return;
  }
  // Consumed, so the key commits once: no character event follows a handled key-down.
  selector_->Commit(GetValue().rangeText, true, navigation);
}

}  // namespace gui
