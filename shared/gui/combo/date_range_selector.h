// The date-range popup of a combo host: the host's value is a range text, shown as the range's
// text for people; the picker in the popup commits on every change and closes on OK, Cancel and
// "Clear filter".
#pragma once

#include "gui/controls/combo_selector.h"
#include "gui/combo/date_range_ctrl.h"

namespace gui {

class DateRangeSelector : public ComboSelector {
 public:
  // The date-range control's style bits; DATE_RANGE_FY_JULY also reads values with financial
  // years from July.
  explicit DateRangeSelector(long style) : style_(style) {}

  wxWindow* CreateWidget(wxWindow* parent, const WidgetParams& params) override;
  void ShowValue(wxWindow* widget, const wxString& value) override;
  wxString GetDisplayText(const wxString& value) override;
  bool IsTextEditable() override { return false; }
  bool WidgetKeepsFocus() override { return true; }
  // Typed text never changes a range.
  bool ParseText(const wxString&, wxString&, int*) override { return false; }

  long GetStyle() const { return style_; }
  // 6 with DATE_RANGE_FY_JULY, else 12 (read as July all the same).
  int GetMonth() const { return (style_ & DATE_RANGE_FY_JULY) ? 6 : 12; }

 private:
  long style_;
};

class DateRangeSelectorWidget : public DateRange {
 public:
  DateRangeSelectorWidget(wxWindow* parent, DateRangeSelector* selector);

 protected:
  // Hands the range text to the host; OK, Cancel and "Clear filter" also close.
  void OnValueChosen(int reason) override;

 private:
  void OnKey(wxKeyEvent& event);

  DateRangeSelector* selector_;

  wxDECLARE_CLASS(DateRangeSelectorWidget);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
