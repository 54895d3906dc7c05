// The date-and-time entry: a date box with a calendar popup beside a time box. Its value is a
// wxDateTime; the null date stands for no date.
#pragma once

#include <wx/datetime.h>
#include <wx/panel.h>

namespace gui {

class SuperCombo;
class TextCtrl;

// A time typed without am or pm is read with the parser's afternoon rule.
constexpr long DATE_TIME_USE_AUTO_PM = 0x1;

// The text the entry's value is read from: the date box's first ten characters, a blank and the
// time box's text as typed. A date of digits alone ("%Y%m%d", as SetValue gives the box) is read
// as a day first and written "%Y-%m-%d": among other tokens the parser ignores a long number.
wxString DateTimeText(const wxString& date, const wxString& time);

class DateTime : public wxPanel {
 public:
  static constexpr int kDateBoxId = 3014;
  static constexpr int kTimeBoxId = 3015;

  // Builds both boxes; the given size is the minimum size.
  DateTime(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = 0);

  // The date box ("%Y%m%d") and the time box (through its "%sI:%M %p" formatter); the null date
  // clears both.
  void SetValue(const wxDateTime& value);
  // DateTimeText of the two boxes, read by the parser; the null date when the date box is empty.
  wxDateTime GetValue() const;

  bool AcceptsFocus() const override;

  SuperCombo* GetDateBox() const { return dateBox_; }
  TextCtrl* GetTimeBox() const { return timeBox_; }
  bool GetAutoPm() const { return autoPm_; }

 private:
  void CreateControls();

  SuperCombo* dateBox_ = nullptr;
  TextCtrl* timeBox_ = nullptr;
  bool autoPm_;
};

}  // namespace gui
