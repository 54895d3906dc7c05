/*
 * Serves runs of calendar dates as read-only rows that are computed on demand, with nothing stored
 * per row. Each subclass turns a row number into its first and last day and supplies the row
 * count; the base builds the column values, the default texts and the date search from those. All
 * date arithmetic goes through whole day numbers: a row's start is worked out as a day number and
 * only then made into a wxDateTime. Rows count from the fixed start bound, so moving that bound
 * renumbers them.
 */
#include "gui/controls/date_range_source.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "util/dates.h"

namespace gui {

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date (month 1-12). Rows are counted on
// calendar dates, not on elapsed time, so a zone whose offset differs at the two bounds, or
// whose daylight saving starts at midnight, has the same rows as any other.
int64_t DayNumber(int64_t year, int month, int day) {
  // Years are counted from March, which puts the leap day last; January and February therefore
  // belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division is rounded down for negative years too, so the year within the 400-year era stays
  // between 0 and 399.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  // Days since 1 March. For 1 January 2000 the year is 1999, the era 4, yoe 399 and doy 306, which
  // makes doe 146037 and the result 10957.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The day's first moment: midnight, or the end of a daylight-saving gap that swallows it.
wxDateTime DateOfDayNumber(int64_t number) {
  // The inverse of DayNumber: 10957 gives era 4, doe 146037, yoe 399, doy 306 and mp 10, which is
  // day 1 of month 1, and the year goes back up from 1999 to 2000.
  const int64_t z = number + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                    static_cast<int>(year));
}

// The bounds' calendar days (month 1-12); both bounds are at 01:00.
struct Bound {
  int year, month, day;
};
constexpr Bound kStart{2000, 1, 1};
constexpr Bound kEnd{2030, 12, 31};
constexpr int kBoundHour = 1;

wxDateTime BoundDate(const Bound& bound) {
  // wxDateTime counts months from 0, the bounds from 1.
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(bound.day), static_cast<wxDateTime::Month>(bound.month - 1),
                    bound.year, kBoundHour, 0, 0, 0);
}

int64_t StartDay() { return DayNumber(kStart.year, kStart.month, kStart.day); }
int64_t EndDay() { return DayNumber(kEnd.year, kEnd.month, kEnd.day); }

// The day number of the start bound moved by whole years and months; a day past the new
// month's end is cut to it.
int64_t StartPlus(int64_t years, int64_t months) {
  // Months counted from year 0, so any number of months carries into the year. With a start of
  // January 2000, 14 months give 24014, which is year 2001 and month 2, counted from 0: 1 March
  // 2001.
  const int64_t total = (kStart.year + years) * 12 + (kStart.month - 1) + months;
  // Rounds down below zero, keeping the month between 0 and 11.
  const int64_t year = total >= 0 ? total / 12 : (total - 11) / 12;
  const int month = static_cast<int>(total - year * 12);
  const int last = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month), static_cast<int>(year));
  return DayNumber(year, month + 1, std::min<int>(kStart.day, last));
}

int ClampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

constexpr int kBoundYears = kEnd.year - kStart.year;

std::wstring Dmy(const wxDateTime& date) { return util::FormatDate(date, L"%d/%m/%Y"); }

}  // namespace

wxDateTime DateRangeStart() { return BoundDate(kStart); }
wxDateTime DateRangeEnd() { return BoundDate(kEnd); }

// ---- The base ----------------------------------------------------------------------------------

std::wstring DataSourceDateRange::GetRowText(int row) const { return Dmy(GetFrom(row)) + L" - " + Dmy(GetTo(row)); }

std::wstring DataSourceDateRange::GetRangeText(int firstRow, int lastRow) const {
  if (firstRow == lastRow) return GetRowText(firstRow);
  return util::FormatDate(GetFrom(firstRow), L"standard") + L" - " + util::FormatDate(GetTo(lastRow), L"standard");
}

// A binary search, which needs the rows in ascending date order. A date before the first row gives
// row 0 and one after the last gives the last row; an empty source gives 0 as well, so the result
// alone does not prove that a row exists. Among the 31 year rows, 15 June 2003 tries rows 15, 8, 4
// and 2, then finds row 3.
int DataSourceDateRange::FindRow(const wxDateTime& date) const {
  int low = 0;
  int high = GetStoredRowCount() - 1;
  for (;;) {
    if (high <= 0 && low == 0) return 0;
    if (high - low < 2) return date <= GetTo(low) ? low : high;
    // With at least two rows between the ends, mid lies strictly between them, so each pass
    // shrinks the range and the loop ends.
    const int mid = low + (high - low + 1) / 2;
    if (GetFrom(mid) > date)
      high = mid;
    else if (date <= GetTo(mid))
      return mid;
    else
      low = mid;
  }
}

// The column numbers and types here must match those of GetStoredValue.
util::DataSourceField DataSourceDateRange::GetField(int column) const {
  switch (column) {
    case 0: return util::DataSourceField(L"id", util::VariantInt, 2, nullptr);
    case 1: return util::DataSourceField(L"range", util::VariantString, 2, nullptr);
    case 2: return util::DataSourceField(L"from", util::VariantDate, 2, nullptr);
    case 3: return util::DataSourceField(L"to", util::VariantDate, 2, nullptr);
    default: return util::DataSourceField(L"", util::VariantString, 2, nullptr);
  }
}

util::Variant DataSourceDateRange::GetStoredValue(int column, int row) const {
  switch (column) {
    // The id is the row number itself, so it means a different period in each subclass.
    case 0: return util::Variant(row);
    case 1: return util::Variant(GetRowText(row));
    case 2: return util::Variant(GetFrom(row));
    case 3: return util::Variant(GetTo(row));
    default: return util::Variant();
  }
}

std::wstring DataSourceDateRange::GetStoredString(int column, int row) const {
  return GetStoredValue(column, row).ToString(0, 2);
}

// ---- Days --------------------------------------------------------------------------------------

int DataSourceDateRangeDays::GetStoredRowCount() const { return ClampToInt(EndDay() - StartDay()); }

std::wstring DataSourceDateRangeDays::GetRowText(int row) const {
  return util::FormatDate(GetFrom(row), L"%a, %d %b %Y");
}

wxDateTime DataSourceDateRangeDays::GetFrom(int row) const { return DateOfDayNumber(StartDay() + row); }

wxDateTime DataSourceDateRangeDays::GetTo(int row) const { return GetFrom(row); }

// ---- Weeks -------------------------------------------------------------------------------------

int DataSourceDateRangeWeeks::GetStoredRowCount() const {
  // Only whole weeks count: the bounds are 11322 days apart, which gives 1617 rows.
  return ClampToInt((EndDay() - StartDay()) / 7);
}

std::wstring DataSourceDateRangeWeeks::GetRowText(int row) const {
  const wxDateTime from = GetFrom(row);
  // The dates are placed inside the pattern itself; that works because they hold only digits and
  // slashes, no format codes.
  return L"Week " + util::FormatDate(from, L"%sW %swY (" + Dmy(from) + L" - " + Dmy(GetTo(row)) + L")");
}

std::wstring DataSourceDateRangeWeeks::GetRangeText(int firstRow, int lastRow) const {
  if (firstRow == lastRow) return GetRowText(firstRow);
  const wxDateTime from = GetFrom(firstRow);
  const wxDateTime to = GetTo(lastRow);
  // When both ends lie in the same calendar year, the year is given only once, after the last
  // week.
  const wchar_t* first = from.GetYear() == to.GetYear() ? L"%sW" : L"%sW %swY";
  return L"Weeks " + util::FormatDate(from, first) + L" - " + util::FormatDate(to, L"%sW %swY") + L" (" + Dmy(from) +
         L" - " + Dmy(to) + L")";
}

wxDateTime DataSourceDateRangeWeeks::GetFrom(int row) const {
  // The offset relies on the start bound, 1 January 2000, being a Saturday: a first weekday of 1
  // (Monday) gives 3 January for row 0, and 0 (Sunday) gives 2 January. Another start date needs
  // another offset. The row is widened before the multiplication so that it cannot overflow an
  // int.
  return DateOfDayNumber(StartDay() + util::FirstWeekDay() + 7 * static_cast<int64_t>(row) + 1);
}

wxDateTime DataSourceDateRangeWeeks::GetTo(int row) const {
  return DateOfDayNumber(StartDay() + 7 * static_cast<int64_t>(row) + util::FirstWeekDay() + 7);
}

// ---- Months ------------------------------------------------------------------------------------

int DataSourceDateRangeMonths::GetStoredRowCount() const { return (kBoundYears + 1) * 12; }

std::wstring DataSourceDateRangeMonths::GetRowText(int row) const { return util::FormatDate(GetFrom(row), L"%B %Y"); }

std::wstring DataSourceDateRangeMonths::GetRangeText(int firstRow, int lastRow) const {
  if (firstRow == lastRow) return GetRowText(firstRow);
  return util::FormatDate(GetFrom(firstRow), L"%B %Y") + L" - " + util::FormatDate(GetTo(lastRow), L"%B %Y");
}

wxDateTime DataSourceDateRangeMonths::GetFrom(int row) const { return DateOfDayNumber(StartPlus(0, row)); }

wxDateTime DataSourceDateRangeMonths::GetTo(int row) const {
  // The day before the next month's first, so month lengths need no table: row 1 goes from 1 March
  // 2000 back to 29 February.
  return DateOfDayNumber(StartPlus(0, static_cast<int64_t>(row) + 1) - 1);
}

// ---- Quarters ----------------------------------------------------------------------------------

int DataSourceDateRangeQuarters::GetStoredRowCount() const { return kBoundYears * 4 + 4; }

std::wstring DataSourceDateRangeQuarters::GetRowText(int row) const {
  return util::FormatDate(GetFrom(row), L"%b") + L"-" + util::FormatDate(GetTo(row), L"%b %Y");
}

// A run of one quarter too names its months, not the quarter's label.
std::wstring DataSourceDateRangeQuarters::GetRangeText(int firstRow, int lastRow) const {
  return util::FormatDate(GetFrom(firstRow), L"%B %Y") + L" - " + util::FormatDate(GetTo(lastRow), L"%B %Y");
}

wxDateTime DataSourceDateRangeQuarters::GetFrom(int row) const {
  return DateOfDayNumber(StartPlus(0, 3 * static_cast<int64_t>(row)));
}

wxDateTime DataSourceDateRangeQuarters::GetTo(int row) const {
  // Row 1 takes the start plus 6 months, 1 July 2000, less a day: 30 June.
  return DateOfDayNumber(StartPlus(0, 3 * static_cast<int64_t>(row) + 3) - 1);
}

// ---- Years -------------------------------------------------------------------------------------

int DataSourceDateRangeYears::GetStoredRowCount() const { return kBoundYears + 1; }

std::wstring DataSourceDateRangeYears::GetRowText(int row) const {
  // The fixed day and month hold only while the start bound is a 1 January.
  return L"01/01 - 31/12/" + util::FormatDate(GetFrom(row), L"%Y");
}

wxDateTime DataSourceDateRangeYears::GetFrom(int row) const { return DateOfDayNumber(StartPlus(row, 0)); }

wxDateTime DataSourceDateRangeYears::GetTo(int row) const {
  return DateOfDayNumber(StartPlus(static_cast<int64_t>(row) + 1, 0) - 1);
}

// ---- Financial years ---------------------------------------------------------------------------

int DataSourceDateRangeFinYears::GetStoredRowCount() const { return kBoundYears; }

std::wstring DataSourceDateRangeFinYears::GetRowText(int row) const {
  const wxDateTime from = GetFrom(row);
  const wxDateTime to = GetTo(row);
  return Dmy(from) + L" - " + Dmy(to) + L" : " + util::FormatDate(from, L"%y") + L"/" + util::FormatDate(to, L"%y");
}

wxDateTime DataSourceDateRangeFinYears::GetFrom(int row) const {
  const int64_t year = kStart.year + static_cast<int64_t>(row);
  // month_ counts from 0, and a value outside 0 to 11 is read as January. GetTo must apply the
  // same rule, or the rows would overlap or leave gaps.
  const int month = month_ >= 0 && month_ < 12 ? month_ : 0;
  return DateOfDayNumber(DayNumber(year, month + 1, 1));
}

wxDateTime DataSourceDateRangeFinYears::GetTo(int row) const {
  const int64_t year = kStart.year + static_cast<int64_t>(row) + 1;
  const int month = month_ >= 0 && month_ < 12 ? month_ : 0;
  // The day before the next row's start: with month_ 3, row 0 runs from 1 April 2000 to 31 March
  // 2001.
  return DateOfDayNumber(DayNumber(year, month + 1, 1) - 1);
}

}  // namespace gui
