/*
 * Turns a choice of calendar periods into dates, a text form and a label, starting from text, row
 * numbers or two dates. Parse, SetRelative and SetDates each work out a kind and its rows and pass
 * them to Set, which asks a short-lived period source for the dates and the label. The financial
 * year month has to be stored before a source is made, because CreateSource reads it for kind 5.
 */
#include "gui/controls/date_range_value.h"

#include <memory>
#include <vector>

#include "gui/controls/date_range_source.h"
#include "util/clock.h"
#include "util/dates.h"
#include "util/string_helpers.h"
#include "util/tokeniser.h"

namespace gui {

DateRangeValue::DateRangeValue(const std::wstring& text, int financialYearMonth)
    : from(util::NullDate()), to(util::NullDate()) {
  Parse(text, financialYearMonth);
}

DateRangeValue::DateRangeValue(int kind, int fromRow, int toRow, int financialYearMonth)
    : from(util::NullDate()), to(util::NullDate()) {
  Set(kind, fromRow, toRow, financialYearMonth);
}

DateRangeValue::DateRangeValue(const wxDateTime& from, const wxDateTime& to, int financialYearMonth)
    : from(util::NullDate()), to(util::NullDate()) {
  SetDates(from, to, financialYearMonth);
}

DataSourceDateRange* DateRangeValue::CreateSource(int kind) const {
  switch (kind) {
    case 0: return new DataSourceDateRangeDays();
    case 1: return new DataSourceDateRangeWeeks();
    case 2: return new DataSourceDateRangeMonths();
    case 3: return new DataSourceDateRangeQuarters();
    case 4: return new DataSourceDateRangeYears();
    case 5: return new DataSourceDateRangeFinYears(financialYearMonth);
    default: return nullptr;
  }
}

// Looks at the dates alone, not at the kind or rows. The bounds stand at 01:00 while sources give
// a day's first moment.
bool DateRangeValue::IsNotFiltered() const { return from == DateRangeStart() && to == DateRangeEnd(); }

void DateRangeValue::SetNotFiltered() {
  from = DateRangeStart();
  to = DateRangeEnd();
  displayText = L"Not filtered";
}

void DateRangeValue::Set(int kind, int fromRow, int toRow, int financialYearMonth) {
  SetMonth(financialYearMonth);
  this->kind = kind;
  this->fromRow = fromRow;
  this->toRow = toRow;
  // Built from the arguments, in the form Parse reads back: months 5 to 7 give "2 5 7".
  rangeText = util::IntToString(kind) + L" " + util::IntToString(fromRow) + L" " + util::IntToString(toRow);
  const std::unique_ptr<DataSourceDateRange> source(CreateSource(kind));
  // A first row of -1 means no restriction, whatever the last row is.
  if (source && fromRow != -1) {
    from = source->GetFrom(fromRow);
    to = source->GetTo(toRow);
    displayText = source->GetRangeText(fromRow, toRow);
  } else if (kind == -1) {
    // The text form keeps -1; the value shows months.
    this->kind = 2;
    SetNotFiltered();
  } else if (fromRow == -1) {
    SetNotFiltered();
  }
  // A kind without a source but with rows keeps the dates and text it held.
}

bool DateRangeValue::RowFromToday(int kind, int offset, int& row) const {
  const std::unique_ptr<DataSourceDateRange> source(CreateSource(kind));
  if (!source) return false;
  row = source->FindRow(util::Today()) + offset;
  return true;
}

void DateRangeValue::SetRelative(int kind, int offset, int financialYearMonth) {
  SetMonth(financialYearMonth);
  int row = 0;
  // A kind without a source changes nothing but the financial year month.
  if (RowFromToday(kind, offset, row)) Set(kind, row, row, financialYearMonth);
}

void DateRangeValue::SetDates(const wxDateTime& from, const wxDateTime& to, int financialYearMonth) {
  SetMonth(financialYearMonth);
  const DataSourceDateRangeDays days;
  // The stored dates come from the day rows, so times of day are dropped and dates beyond the
  // bounds move to the first or last day.
  Set(0, days.FindRow(from), days.FindRow(to), financialYearMonth);
}

void DateRangeValue::Parse(const std::wstring& text, int financialYearMonth) {
  SetMonth(financialYearMonth);
  std::vector<std::wstring> tokens;
  for (util::StringTokeniser tokeniser(text); tokeniser.HasMoreTokens();) {
    std::wstring token = tokeniser.NextToken();
    if (!token.empty()) tokens.push_back(std::move(token));
  }
  if (tokens.empty()) return Set(0, -1, -1, financialYearMonth);
  const int kind = util::StringToInt(tokens[0]);
  if (tokens.size() == 1) return Set(kind, -1, -1, financialYearMonth);
  const std::wstring& second = tokens[1];
  int offset = 0;
  // The words are tested before the token count, so "2 LAST" is the previous month. One number
  // after the kind is an offset, two are absolute rows: "2 -3" is the month three before this one,
  // "2 5 7" is rows 5 to 7.
  if (util::EqualsNoCase(second, L"LAST"))
    offset = -1;
  else if (util::EqualsNoCase(second, L"THIS"))
    offset = 0;
  else if (tokens.size() >= 3)
    return Set(kind, util::StringToInt(second), util::StringToInt(tokens[2]), financialYearMonth);
  else
    offset = util::StringToInt(second);
  // A relative text of a kind without periods cannot name one: no restriction, kind kept.
  int row = 0;
  if (RowFromToday(kind, offset, row))
    Set(kind, row, row, financialYearMonth);
  else
    Set(kind, -1, -1, financialYearMonth);
}

}  // namespace gui
