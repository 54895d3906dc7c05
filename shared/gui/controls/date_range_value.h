// A run of periods of one kind (0 days, 1 weeks, 2 months, 3 quarters, 4 years, 5 financial
// years), or no restriction ("Not filtered"), with its dates, its text form and a text for people.
// The text form is "kind", "kind LAST", "kind THIS", "kind n" (n periods from the current one) or
// "kind first last" (what Set writes).
#pragma once

#include <wx/datetime.h>

#include <string>

namespace gui {

class DataSourceDateRange;

class DateRangeValue {
 public:
  // Each starts with null dates and empty texts, then runs Parse, Set or SetDates.
  DateRangeValue(const std::wstring& text, int financialYearMonth);
  DateRangeValue(int kind, int fromRow, int toRow, int financialYearMonth);
  DateRangeValue(const wxDateTime& from, const wxDateTime& to, int financialYearMonth);

  // A month of 12 is taken as 6 (July) wherever a month is given here.
  void Set(int kind, int fromRow, int toRow, int financialYearMonth);
  // The single period `offset` periods after the one that holds today.
  void SetRelative(int kind, int offset, int financialYearMonth);
  // The run of days holding the two dates, as kind 0.
  void SetDates(const wxDateTime& from, const wxDateTime& to, int financialYearMonth);
  void Parse(const std::wstring& text, int financialYearMonth);
  // A new source of the kind (the caller deletes it); null for a kind outside 0-5.
  DataSourceDateRange* CreateSource(int kind) const;
  bool IsNotFiltered() const;
  int GetFinancialYearMonth() const { return financialYearMonth; }
  void SetFinancialYearMonth(int month) { financialYearMonth = month; }

  wxDateTime from;
  wxDateTime to;
  std::wstring rangeText;
  std::wstring displayText;
  int kind = 0;
  int fromRow = -1;
  int toRow = -1;
  int financialYearMonth = 6;

 private:
  void SetMonth(int month) { financialYearMonth = month == 12 ? 6 : month; }
  void SetNotFiltered();
  // The row that holds today plus the offset in a source of the kind; false without a source.
  bool RowFromToday(int kind, int offset, int& row) const;
};

}  // namespace gui
