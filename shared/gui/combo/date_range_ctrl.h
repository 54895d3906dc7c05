// The date-range picker: a notebook with a page per kind of period (days, weeks, months,
// quarters, years, financial years), each a list of its periods with last/this/next buttons,
// arrows and "Clear filter"; the Days page also takes a first and a last day typed into two date
// boxes. Every change of value goes through SetValue, which shows it on all pages, calls
// OnValueChosen and queues one change notice (wxEVT_COMMAND_ENTER with the control's id).
#pragma once

#include <array>

#include <wx/panel.h>

#include "gui/controls/date_range_value.h"

class wxBookCtrlEvent;

namespace gui {

class Notebook;
class SuperCombo;
class SuperList;

// Style bits of the creation style (OK and Cancel have no resource names).
constexpr long DATE_RANGE_NO_MULTI = 0x2;
constexpr long DATE_RANGE_OK = 0x4;
constexpr long DATE_RANGE_CANCEL = 0x8;
constexpr long DATE_RANGE_NO_DAY = 0x10;
constexpr long DATE_RANGE_NO_WEEK = 0x20;
constexpr long DATE_RANGE_NO_MONTH = 0x40;
constexpr long DATE_RANGE_NO_QUARTER = 0x80;
constexpr long DATE_RANGE_NO_YEAR = 0x100;
constexpr long DATE_RANGE_NO_FINYEAR = 0x200;
constexpr long DATE_RANGE_FY_JULY = 0x400;

class DateRange : public wxPanel {
 public:
  // Why a value was set, as OnValueChosen hears it.
  enum Reason { kReasonChange = 0, kReasonOk = 4, kReasonCancel = 8, kReasonClear = 16 };
  // The buttons of a page, by role.
  enum ButtonRole { kClear, kPrevious, kLast, kThis, kNext, kPlus, kRoles };
  static constexpr int kKinds = 6;

  DateRange(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = 0);

  // originListId: a list that already shows the value (0 for none). A value whose kind has no
  // page keeps the page shown.
  void SetValue(const DateRangeValue& value, int originListId, int reason);
  const DateRangeValue& GetValue() const { return current_; }
  // What Cancel restores: today's day until the first filtered value is set.
  const DateRangeValue& GetDefaultValue() const { return defaultValue_; }
  // Makes the value what Cancel restores, whatever its kind, and keeps it so.
  void SetDefaultValue(const DateRangeValue& value) {
    defaultValue_ = value;
    defaultSet_ = true;
  }
  int GetFinancialYearMonth() const { return financialYearMonth_; }
  void SetFinancialYearMonth(int month) { financialYearMonth_ = month; }

  // Shown and enabled; the style bit 0x2 is "DATE_RANGE_NO_MULTI" here, not "NO_FOCUS".
  bool AcceptsFocus() const override;

  Notebook* GetNotebook() const { return notebook_; }
  // Null for an absent page.
  SuperList* GetList(int kind) const { return kind >= 0 && kind < kKinds ? lists_[kind] : nullptr; }
  SuperCombo* GetFromBox() const { return fromBox_; }
  SuperCombo* GetToBox() const { return toBox_; }
  // -1 until the window exists.
  int GetButtonId(ButtonRole role, int kind) const { return buttonIds_[role][kind]; }
  int GetPageId(int kind) const { return pageIds_[kind]; }
  int GetOkId() const { return okId_; }
  int GetCancelId() const { return cancelId_; }

 protected:
  // Called by SetValue with its reason; nothing here.
  virtual void OnValueChosen(int reason);

  virtual void OnButton(wxCommandEvent& event);
  virtual void OnListSelect(wxCommandEvent& event);
  virtual void OnPageChanged(wxBookCtrlEvent& event);
  virtual void OnDateKillFocus(wxFocusEvent& event);

 private:
  void BuildPage(int kind);
  // Binds a new source of the kind to its list, owned by the list, with the one "Date" column;
  // financial years begin in the month.
  void BindSource(int kind, int month);
  // The first and last day on the date boxes and the lists but the one that shows them already.
  void ShowDates(const wxDateTime& from, const wxDateTime& to, int originListId);
  // The value of the kind's list selection (not filtered when nothing is selected).
  void SetFromList(int kind, int originListId);
  // The notebook page of a kind; -1 when the kind has none.
  int PageOfKind(int kind) const;
  int KindOfPage(int pageId) const;

  long style_;
  DateRangeValue current_;
  bool defaultSet_ = false;
  DateRangeValue defaultValue_;
  Notebook* notebook_ = nullptr;
  std::array<SuperList*, kKinds> lists_{};
  SuperCombo* fromBox_ = nullptr;
  SuperCombo* toBox_ = nullptr;
  int financialYearMonth_ = 6;
  int notebookId_ = -1;
  std::array<int, kKinds> pageIds_;
  int okId_ = -1;
  int cancelId_ = -1;
  int fromBoxId_ = -1;
  int toBoxId_ = -1;
  std::array<int, kKinds> listIds_;
  std::array<std::array<int, kKinds>, kRoles> buttonIds_;
  // The page changes the control makes itself, and those while it is built, are no choices.
  bool ownPageChange_ = false;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
