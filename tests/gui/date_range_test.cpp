// The date-range sources and the date-range value, without a display.
#include <gtest/gtest.h>

#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/date_range_source.h"
#include "gui/controls/date_range_value.h"
#include "util/clock.h"
#include "test_support.h"

namespace {

using gui::DataSourceDateRange;
using gui::DateRangeValue;
using DT = wxDateTime;

// The text has a fixed width, ten characters of date, a blank, then the time, so the tests take
// substr(11) to compare the hour and minute alone. An invalid date is answered before Format,
// which needs a valid one.
std::string Show(const DT& date) {
  if (!date.IsValid()) return "invalid";
  return date.Format("%Y-%m-%d %H:%M").ToStdString();
}
// Leaves the time out, so that a day which begins at 01:00 because its midnight does not exist
// still compares equal to its date. It has no check for validity: the caller passes a valid date.
std::string Day(const DT& date) { return date.Format("%Y-%m-%d").ToStdString(); }
std::string U(const std::wstring& text) { return wxString(text).ToStdString(); }

// Local midnight of a day, built in the zone in force when it is called.
DT At(int day, int month, int year, int hour = 0) {
  // wxDateTime counts its months from zero, so month 12 becomes 11, December.
  return DT(static_cast<DT::wxDateTime_t>(day), static_cast<DT::Month>(month - 1), year,
            static_cast<DT::wxDateTime_t>(hour));
}

// The time zone for the scope; the test main's zone comes back at its end.
class Zone {
 public:
  // The member is initialised before the body runs, so TZ already holds the new name when tzset
  // makes the C library read it. Dates for the zone have to be built after this object, as local
  // fields become an instant at construction.
  explicit Zone(const char* tz) : env_(std::make_unique<testsupport::ScopedEnv>("TZ", tz)) { tzset(); }
  ~Zone() {
    // Ended by hand because members are destroyed after the destructor's body: without this, tzset
    // would read the name that is about to go and the process would stay in the wrong zone.
    env_.reset();
    tzset();
  }

 private:
  // A pointer rather than a plain member, so that the destructor can restore the variable before
  // its own tzset.
  std::unique_ptr<testsupport::ScopedEnv> env_;
};

// The clock stands at a day and hour, read in the zone in force at each call.
struct ClockAt {
  // Wall-clock fields instead of a wxDateTime, which would fix one instant and could show another
  // day or hour after a change of zone. The month counts from 1, as At takes it.
  int day = 14, month = 12, year = 2026, hour = 12;
};
// The one state shared by SetToday, which writes it, and FixedClock, which reads it. It outlives a
// test, so a test that depends on the date sets it first.
ClockAt& Clock() {
  static ClockAt at;
  return at;
}
// Builds the date anew at each call. CheckTextForms relies on this: its tests call SetToday first
// and change the zone afterwards, and the clock still shows 14 December at 12:00 in both zones.
DT FixedClock() { return At(Clock().day, Clock().month, Clock().year, Clock().hour); }

// Base of the tests that need a fixed today. Taking the clock away in TearDown covers a test that
// a failed ASSERT ended early, so the next test does not inherit its date.
class Clocked : public ::testing::Test {
 protected:
  void TearDown() override { util::SetClock(nullptr); }
  static void SetToday(int day, int month, int year, int hour = 12) {
    Clock() = ClockAt{day, month, year, hour};
    util::SetClock(&FixedClock);
  }
};

// CreateSource hands over an object that the caller must delete, hence the unique_ptr; it is null
// for a kind outside 0 to 5. The month counts from zero and matters to kind 5 alone: 6 begins the
// financial years in July. The value reads 12 as 6, so this helper cannot deliver a source with
// month 12.
std::unique_ptr<DataSourceDateRange> Source(int kind, int month = 6) {
  return std::unique_ptr<DataSourceDateRange>(DateRangeValue(L"", month).CreateSource(kind));
}

// The zones the rows must not depend on: the test main's, UTC, one whose offset differs at the
// two bounds (+02 in 2000, +03 in 2030), and two whose daylight saving starts at midnight.
const char* const kZones[] = {"Europe/London", "UTC", "Europe/Istanbul", "America/Santiago", "America/Havana"};

// ---- Sources ---------------------------------------------------------------------------------

struct SourceCase {
  // 0 days, 1 weeks, 2 months, 3 quarters, 4 years, 5 financial years.
  int kind;
  // Counted from zero, so 11 begins the financial years on 1 December; the other kinds do not use
  // it.
  int month;
  // Whole periods up to 30 December 2030 for days, and up to the end of 2030 for the rest. Months
  // give 31 * 12 = 372. Days give 31 * 365 + 8 leap days - 1 = 11322. Financial years from July
  // give 30, as the one begun in July 2030 would end in 2031.
  int count;
  std::string first_from, first_to, first_label;
  std::string last_from, last_to, last_label;
};

TEST(DateRangeSource, CountsFirstAndLastRowsInEveryZone) {
  const std::vector<SourceCase> cases = {
      {0, 6, 11322, "2000-01-01", "2000-01-01", "Sat, 01 Jan 2000", "2030-12-30", "2030-12-30", "Mon, 30 Dec 2030"},
      {1, 6, 1617, "2000-01-02", "2000-01-08", "Week 1 2000 (02/01/2000 - 08/01/2000)", "2030-12-22", "2030-12-28",
       "Week 52 2030 (22/12/2030 - 28/12/2030)"},
      {2, 6, 372, "2000-01-01", "2000-01-31", "January 2000", "2030-12-01", "2030-12-31", "December 2030"},
      {3, 6, 124, "2000-01-01", "2000-03-31", "Jan-Mar 2000", "2030-10-01", "2030-12-31", "Oct-Dec 2030"},
      {4, 6, 31, "2000-01-01", "2000-12-31", "01/01 - 31/12/2000", "2030-01-01", "2030-12-31", "01/01 - 31/12/2030"},
      {5, 6, 30, "2000-07-01", "2001-06-30", "01/07/2000 - 30/06/2001 : 00/01", "2029-07-01", "2030-06-30",
       "01/07/2029 - 30/06/2030 : 29/30"},
      {5, 12, 30, "2000-01-01", "2000-12-31", "01/01/2000 - 31/12/2000 : 00/00", "2029-01-01", "2029-12-31",
       "01/01/2029 - 31/12/2029 : 29/29"},
      {5, 0, 30, "2000-01-01", "2000-12-31", "01/01/2000 - 31/12/2000 : 00/00", "2029-01-01", "2029-12-31",
       "01/01/2029 - 31/12/2029 : 29/29"},
      // A month wx cannot name begins the years in January too.
      {5, 13, 30, "2000-01-01", "2000-12-31", "01/01/2000 - 31/12/2000 : 00/00", "2029-01-01", "2029-12-31",
       "01/01/2029 - 31/12/2029 : 29/29"},
      {5, 11, 30, "2000-12-01", "2001-11-30", "01/12/2000 - 30/11/2001 : 00/01", "2029-12-01", "2030-11-30",
       "01/12/2029 - 30/11/2030 : 29/30"},
  };
  for (const char* tz : kZones) {
    // Set before the sources are made and asked, and put back at the end of each turn, also when
    // an ASSERT leaves the test.
    Zone zone(tz);
    for (const SourceCase& c : cases) {
      // The source itself, not a value, so that month 12 reaches it unchanged.
      std::unique_ptr<DataSourceDateRange> source =
          c.kind == 5 ? std::make_unique<gui::DataSourceDateRangeFinYears>(c.month) : Source(c.kind);
      SCOPED_TRACE(std::string(tz) + " kind " + std::to_string(c.kind) + " month " + std::to_string(c.month));
      // An ASSERT, because the last row below is taken from the expected count; with another count
      // the checks that follow would compare the wrong row.
      ASSERT_EQ(source->GetStoredRowCount(), c.count);
      EXPECT_EQ(source->GetRowCount(), c.count);
      const int last = c.count - 1;
      EXPECT_EQ(Day(source->GetFrom(0)), c.first_from);
      EXPECT_EQ(Day(source->GetTo(0)), c.first_to);
      EXPECT_EQ(U(source->GetRowText(0)), c.first_label);
      EXPECT_EQ(Day(source->GetFrom(last)), c.last_from);
      EXPECT_EQ(Day(source->GetTo(last)), c.last_to);
      EXPECT_EQ(U(source->GetRowText(last)), c.last_label);
      // Column 1 holds the row's label and column 0 its id, which is the row number itself as
      // text.
      EXPECT_EQ(U(source->GetStoredString(1, last)), c.last_label);
      EXPECT_EQ(U(source->GetStoredString(0, last)), std::to_string(last));
    }
  }
}

// Both zones have a real midnight on the days checked here. A zone whose clocks jump at midnight
// would show 01:00 on such a day, so it has no place in this test.
TEST(DateRangeSource, RowsAreWholeDaysFromMidnight) {
  for (const char* tz : {"Europe/London", "UTC"}) {
    Zone zone(tz);
    for (int kind = 0; kind <= 5; ++kind) {
      const auto source = Source(kind);
      for (int row : {0, 1, source->GetStoredRowCount() - 1}) {
        EXPECT_EQ(Show(source->GetFrom(row)).substr(11), "00:00") << tz << " " << kind << " " << row;
        EXPECT_EQ(Show(source->GetTo(row)).substr(11), "00:00") << tz << " " << kind << " " << row;
      }
    }
    // The bounds stand at 01:00 while the rows begin at 00:00. FindRow compares the time too, so
    // the start bound already lies after the end of the first day's row.
    EXPECT_EQ(Show(gui::DateRangeStart()), "2000-01-01 01:00");
    EXPECT_EQ(Show(gui::DateRangeEnd()), "2030-12-31 01:00");
  }
}

// Every period follows the one before it without a gap or an overlap, and FindRow finds each
// period from its first and its last day, in zones whose clocks jump at midnight too.
TEST(DateRangeSource, PeriodsFollowEachOtherAndAreFound) {
  for (const char* tz : kZones) {
    Zone zone(tz);
    for (int kind = 0; kind <= 5; ++kind) {
      const auto source = Source(kind);
      const int count = source->GetStoredRowCount();
      for (int row = 0; row < count; ++row) {
        const DT from = source->GetFrom(row);
        const DT to = source->GetTo(row);
        // ASSERT rather than EXPECT in this loop: a broken rule would otherwise be reported for
        // thousands of rows. For days both ends are the same moment, so equality has to pass.
        ASSERT_LE(from, to) << tz << " kind " << kind << " row " << row;
        if (row > 0 && kind != 1) {
          // A calendar day is added, not 24 hours, so a day of 23 or 25 hours still leads to the
          // next date. The comparison is by date because the new period may begin at 01:00.
          DT next = source->GetTo(row - 1);
          next += wxDateSpan::Day();
          ASSERT_EQ(Day(from), Day(next)) << tz << " kind " << kind << " row " << row;
        }
        ASSERT_EQ(source->FindRow(from), row) << tz << " kind " << kind << " row " << row;
        // The end of a period is the start of its last day, not that day's last minute, and must
        // still belong to the row.
        ASSERT_EQ(source->FindRow(to), row) << tz << " kind " << kind << " row " << row;
      }
    }
  }
}

TEST(DateRangeSource, MidnightGapsGiveTheDayItself) {
  struct Gap {
    const char* tz;
    int day, month, year;
  };
  for (const Gap& gap : {Gap{"America/Santiago", 6, 9, 2026}, Gap{"America/Havana", 8, 3, 2026}}) {
    // The row lookup is meaningful only if the zone data has this jump, so the ASSERT below checks
    // that first. Asking for 00:00 then yields 01:00 on the same date.
    Zone zone(gap.tz);
    // The clocks really jump from 00:00 to 01:00 that day.
    ASSERT_EQ(Show(At(gap.day, gap.month, gap.year)).substr(11), "01:00") << gap.tz;
    gui::DataSourceDateRangeDays days;
    const int row = days.FindRow(At(gap.day, gap.month, gap.year));
    EXPECT_EQ(Day(days.GetFrom(row)), Day(At(gap.day, gap.month, gap.year))) << gap.tz;
    // The neighbours show that the jump neither repeats nor skips a day. Subtracting and adding 1
    // stays inside the month, as the days used are 6 and 8.
    EXPECT_EQ(Day(days.GetFrom(row - 1)), Day(At(gap.day - 1, gap.month, gap.year))) << gap.tz;
    EXPECT_EQ(Day(days.GetFrom(row + 1)), Day(At(gap.day + 1, gap.month, gap.year))) << gap.tz;
  }
}

TEST(DateRangeSource, Labels) {
  struct LabelCase {
    int kind;
    int first, last;
    std::string range;
  };
  const auto months = Source(2);
  // Row 1 is February 2000, a leap year, and row 13 is February 2001, twelve rows later.
  EXPECT_EQ(Day(months->GetTo(1)), "2000-02-29");
  EXPECT_EQ(Day(months->GetTo(13)), "2001-02-28");
  const auto quarters = Source(3);
  EXPECT_EQ(U(quarters->GetRowText(1)), "Apr-Jun 2000");
  const auto weeks = Source(1);
  // The row numbers are looked up from the Sundays on which these weeks begin, so the cases below
  // need no counted constants.
  const int dec2003 = weeks->FindRow(At(21, 12, 2003));
  const int jan2004 = weeks->FindRow(At(4, 1, 2004));
  const int jan2003 = weeks->FindRow(At(5, 1, 2003));
  // A week's number and year can differ from those of its first day: this one starts on 28
  // December 2003, but its Monday, 29 December, falls in ISO week 1 of 2004.
  EXPECT_EQ(U(weeks->GetRowText(dec2003 + 1)), "Week 1 2004 (28/12/2003 - 03/01/2004)");
  // With equal rows the range text is the row's own label, except for quarters: row 0 reads
  // "Jan-Mar 2000" but its range "January 2000 - March 2000". Several weeks write the year once if
  // both ends share it. Several financial years drop the short form such as "00/01".
  const std::vector<LabelCase> cases = {
      {0, 0, 0, "Sat, 01 Jan 2000"},
      {0, 0, 1, "01/01/2000 - 02/01/2000"},
      {1, 0, 0, "Week 1 2000 (02/01/2000 - 08/01/2000)"},
      {1, dec2003, jan2004, "Weeks 52 2003 - 2 2004 (21/12/2003 - 10/01/2004)"},
      {1, jan2003, jan2003 + 1, "Weeks 2 - 3 2003 (05/01/2003 - 18/01/2003)"},
      {2, 0, 0, "January 2000"},
      {2, 0, 2, "January 2000 - March 2000"},
      {3, 0, 0, "January 2000 - March 2000"},
      {3, 0, 1, "January 2000 - June 2000"},
      {4, 0, 0, "01/01 - 31/12/2000"},
      {4, 0, 2, "01/01/2000 - 31/12/2002"},
      {5, 0, 0, "01/07/2000 - 30/06/2001 : 00/01"},
      {5, 0, 1, "01/07/2000 - 30/06/2002"},
  };
  for (const LabelCase& c : cases)
    EXPECT_EQ(U(Source(c.kind)->GetRangeText(c.first, c.last)), c.range) << c.kind << " " << c.first << "-" << c.last;
}

TEST(DateRangeSource, FindRowAtAndBeyondTheEdges) {
  struct FindCase {
    int kind;
    DT date;
    int row;
  };
  // A date before the first period gives row 0 and one after the last period gives the last row,
  // never -1. So 31 December 2030 gives the last day, 11321, which is 30 December, and the last
  // week, 1616, which ended on the 28th. Day row 366 is 1 January 2001 because 2000 has 366 days.
  const std::vector<FindCase> cases = {
      {0, At(1, 1, 2000), 0},      {0, At(1, 1, 1990), 0},        {0, At(30, 12, 2030), 11321},
      {0, At(31, 12, 2030), 11321}, {0, At(1, 6, 2045), 11321},   {0, At(1, 1, 2001), 366},
      {1, At(1, 1, 2000), 0},      {1, At(8, 1, 2000), 0},        {1, At(9, 1, 2000), 1},
      {1, At(31, 12, 2030), 1616}, {2, At(29, 2, 2000), 1},       {2, At(15, 5, 2000), 4},
      {2, At(31, 12, 1999), 0},    {2, At(1, 1, 2031), 371},      {3, At(1, 10, 2030), 123},
      {4, At(31, 12, 2030), 30},   {4, At(1, 1, 2031), 30},       {5, At(1, 3, 2000), 0},
      {5, At(30, 6, 2001), 0},     {5, At(1, 7, 2001), 1},        {5, At(1, 7, 2035), 29},
      // The last day of a period at noon lies after its end: the comparison takes the time.
      {2, At(31, 1, 2000, 12), 1},
  };
  for (const FindCase& c : cases)
    EXPECT_EQ(Source(c.kind)->FindRow(c.date), c.row) << c.kind << " " << Show(c.date);
}

TEST(DateRangeSource, FindRowIgnoresTheFilter) {
  const auto months = Source(2);
  // Ids run from 0 to 371, so the filter keeps 101 to 371, which makes 271 rows.
  ASSERT_TRUE(months->AddFilter(L"id > 100"));
  EXPECT_EQ(months->GetRowCount(), 271);
  // This row is hidden by the filter and still found: FindRow answers with stored row numbers, not
  // with positions in the filtered list.
  EXPECT_EQ(months->FindRow(At(15, 5, 2000)), 4);
  EXPECT_EQ(months->FindRow(At(15, 12, 2030)), 371);
  // GetString counts the filtered rows instead. Its row 0 is stored row 101, and 101 = 8 * 12 + 5
  // gives June 2008.
  EXPECT_EQ(U(months->GetString(1, 0)), "June 2008");
}

TEST(DateRangeSource, ColumnsAndRefusedEdits) {
  const auto years = Source(4);
  EXPECT_EQ(years->GetColumnCount(), 4);
  // The fifth entry is the answer for a column that does not exist: an empty name, but still a
  // type.
  const std::vector<std::pair<std::string, int>> fields = {{"id", 1}, {"range", 4}, {"from", 8}, {"to", 8}, {"", 4}};
  for (int column = 0; column < 5; ++column) {
    // Turns the fifth turn of the loop into column 7, which lies outside the four columns.
    const int asked = column == 4 ? 7 : column;
    EXPECT_EQ(U(years->GetField(asked).name), fields[static_cast<size_t>(column)].first);
    EXPECT_EQ(years->GetField(asked).type, fields[static_cast<size_t>(column)].second);
    EXPECT_EQ(years->GetField(asked).places, 2);
    EXPECT_EQ(years->GetColumnType(asked), fields[static_cast<size_t>(column)].second);
  }
  EXPECT_EQ(years->GetStoredValue(0, 3).ToInt(), 3);
  EXPECT_EQ(years->GetStoredValue(1, 3).GetType(), util::VariantString);
  EXPECT_EQ(Day(years->GetStoredValue(2, 3).ToDate()), "2003-01-01");
  EXPECT_EQ(Day(years->GetStoredValue(3, 3).ToDate()), "2003-12-31");
  // Outside the columns the value has no type at all, although GetColumnType answers 4 there.
  EXPECT_EQ(years->GetStoredValue(7, 3).GetType(), util::VariantNone);
  EXPECT_EQ(years->GetStoredString(7, 3), L"");
  // Column names are matched without regard to case.
  EXPECT_EQ(years->GetColumnNumber(L"RANGE"), 1);
  EXPECT_EQ(U(years->GetStringByName(L"range", 2)), "01/01 - 31/12/2002");
  // The rows are computed from their number, so there is nothing to store into. The edits report
  // false, and the count of 31 further down confirms that nothing changed.
  EXPECT_FALSE(years->SetStoredValue(0, 0, util::Variant(5)));
  EXPECT_FALSE(years->InsertStoredRow({}));
  EXPECT_FALSE(years->RemoveStoredRow(0));
  // Finds nothing even though row 2 has the id 2; a row of these sources is looked up by date
  // through FindRow.
  EXPECT_EQ(years->FindStoredRow(0, L"2"), -1);
  EXPECT_EQ(years->GetStoredRowCount(), 31);
  // Rows outside the count follow the same rules.
  EXPECT_EQ(Day(years->GetFrom(-1)), "1999-01-01");
  // Dates are computed from the row without limiting it to the list: 2000 + 40 gives 2040.
  // FindRow, by contrast, holds its answer within the list.
  EXPECT_EQ(Day(years->GetTo(40)), "2040-12-31");
}

// ---- Values ----------------------------------------------------------------------------------

struct ValueCase {
  // What is read, and with which month; ExpectValue ignores both, so the tests that build a value
  // in another way fill them with an empty text and 0.
  std::wstring text;
  int month;
  int kind, from_row, to_row;
  // The dates are in the form Show writes, with the time, because an unfiltered value stands at
  // 01:00 and a period at 00:00.
  std::string range_text, display, from, to;
};

// Compares the whole visible state of a value. EXPECT throughout, so one failure still shows the
// other fields.
void ExpectValue(const DateRangeValue& value, const ValueCase& c) {
  EXPECT_EQ(value.kind, c.kind);
  EXPECT_EQ(value.fromRow, c.from_row);
  EXPECT_EQ(value.toRow, c.to_row);
  EXPECT_EQ(U(value.rangeText), c.range_text);
  EXPECT_EQ(U(value.displayText), c.display);
  EXPECT_EQ(Show(value.from), c.from);
  EXPECT_EQ(Show(value.to), c.to);
}

// The dates of a value that is not filtered, the same bounds that DateRangeStart and DateRangeEnd
// give.
const char* const kStart = "2000-01-01 01:00";
const char* const kEnd = "2030-12-31 01:00";

// Each text read in the test main's zone and in UTC; a value with periods reads its own text
// form back to the same value.
void CheckTextForms(const std::vector<ValueCase>& cases) {
  for (const char* tz : {"Europe/London", "UTC"}) {
    Zone zone(tz);
    for (const ValueCase& c : cases) {
      SCOPED_TRACE(std::string(tz) + " " + U(c.text) + " month " + std::to_string(c.month));
      // Relative texts are resolved here against today, in the zone just set, so SetToday must
      // have been called before.
      const DateRangeValue value(c.text, c.month);
      ExpectValue(value, c);
      // Month 12 is taken as 6, July; other months are kept, 0 among them, which begins the years
      // in January.
      EXPECT_EQ(value.GetFinancialYearMonth(), c.month == 12 ? 6 : c.month);
      EXPECT_EQ(value.IsNotFiltered(), c.display == "Not filtered");
      // A relative text does not survive in the value: "2 THIS" is kept as "2 323 323" and reads
      // back to the same month whatever today is. Unfiltered values and kinds without periods are
      // left out of the round trip.
      if (c.kind >= 0 && c.kind <= 5 && c.display != "Not filtered")
        ExpectValue(DateRangeValue(value.rangeText, c.month), c);
    }
  }
}

class DateRangeValueTest : public Clocked {};

TEST_F(DateRangeValueTest, TextFormsLateInTheYear) {
  SetToday(14, 12, 2026);
  // The number of words decides the reading. One word is a kind without restriction; two are a
  // kind and an offset from today's period; three are a kind with first and last row, and further
  // words are ignored. "LAST" in any case counts as -1, and a word that is no number counts as 0,
  // so "next" means this period. Month row 323 is 26 * 12 + 11, December 2026.
  const std::vector<ValueCase> cases = {
      {L"", 6, 0, -1, -1, "0 -1 -1", "Not filtered", kStart, kEnd},
      {L"  ", 6, 0, -1, -1, "0 -1 -1", "Not filtered", kStart, kEnd},
      {L"-1", 6, 2, -1, -1, "-1 -1 -1", "Not filtered", kStart, kEnd},
      {L"3", 6, 3, -1, -1, "3 -1 -1", "Not filtered", kStart, kEnd},
      {L"x", 6, 0, -1, -1, "0 -1 -1", "Not filtered", kStart, kEnd},
      {L"2 4 4", 6, 2, 4, 4, "2 4 4", "May 2000", "2000-05-01 00:00", "2000-05-31 00:00"},
      {L"2\t4\n4 9", 6, 2, 4, 4, "2 4 4", "May 2000", "2000-05-01 00:00", "2000-05-31 00:00"},
      {L"0x2 4 4", 6, 2, 4, 4, "2 4 4", "May 2000", "2000-05-01 00:00", "2000-05-31 00:00"},
      {L"2 0 2", 6, 2, 0, 2, "2 0 2", "January 2000 - March 2000", "2000-01-01 00:00", "2000-03-31 00:00"},
      {L"2 THIS", 6, 2, 323, 323, "2 323 323", "December 2026", "2026-12-01 00:00", "2026-12-31 00:00"},
      {L"2 this", 6, 2, 323, 323, "2 323 323", "December 2026", "2026-12-01 00:00", "2026-12-31 00:00"},
      {L"2 0", 6, 2, 323, 323, "2 323 323", "December 2026", "2026-12-01 00:00", "2026-12-31 00:00"},
      {L"2 next", 6, 2, 323, 323, "2 323 323", "December 2026", "2026-12-01 00:00", "2026-12-31 00:00"},
      {L"2 LAST", 6, 2, 322, 322, "2 322 322", "November 2026", "2026-11-01 00:00", "2026-11-30 00:00"},
      {L"2 last", 6, 2, 322, 322, "2 322 322", "November 2026", "2026-11-01 00:00", "2026-11-30 00:00"},
      {L"2 LaSt 7", 6, 2, 322, 322, "2 322 322", "November 2026", "2026-11-01 00:00", "2026-11-30 00:00"},
      {L"2 -1", 6, 2, 322, 322, "2 322 322", "November 2026", "2026-11-01 00:00", "2026-11-30 00:00"},
      {L"0 LAST", 6, 0, 9843, 9843, "0 9843 9843", "Sun, 13 Dec 2026", "2026-12-13 00:00", "2026-12-13 00:00"},
      {L"0 THIS", 6, 0, 9844, 9844, "0 9844 9844", "Mon, 14 Dec 2026", "2026-12-14 00:00", "2026-12-14 00:00"},
      {L"0 LASTX", 6, 0, 9844, 9844, "0 9844 9844", "Mon, 14 Dec 2026", "2026-12-14 00:00", "2026-12-14 00:00"},
      {L"1 THIS", 6, 1, 1406, 1406, "1 1406 1406", "Week 51 2026 (13/12/2026 - 19/12/2026)", "2026-12-13 00:00",
       "2026-12-19 00:00"},
      {L"3 THIS", 6, 3, 107, 107, "3 107 107", "October 2026 - December 2026", "2026-10-01 00:00",
       "2026-12-31 00:00"},
      {L"4 1", 6, 4, 27, 27, "4 27 27", "01/01 - 31/12/2027", "2027-01-01 00:00", "2027-12-31 00:00"},
      {L"5 THIS", 12, 5, 26, 26, "5 26 26", "01/07/2026 - 30/06/2027 : 26/27", "2026-07-01 00:00",
       "2027-06-30 00:00"},
      {L"5 THIS", 0, 5, 26, 26, "5 26 26", "01/01/2026 - 31/12/2026 : 26/26", "2026-01-01 00:00",
       "2026-12-31 00:00"},
      {L"5 1 1", 2, 5, 1, 1, "5 1 1", "01/03/2001 - 28/02/2002 : 01/02", "2001-03-01 00:00", "2002-02-28 00:00"},
      // Kinds without periods: a relative text is taken as no restriction and keeps its kind.
      {L"9 LAST", 6, 9, -1, -1, "9 -1 -1", "Not filtered", kStart, kEnd},
      {L"9 this", 6, 9, -1, -1, "9 -1 -1", "Not filtered", kStart, kEnd},
      {L"9 1", 6, 9, -1, -1, "9 -1 -1", "Not filtered", kStart, kEnd},
      {L"-1 LAST", 6, 2, -1, -1, "-1 -1 -1", "Not filtered", kStart, kEnd},
      {L"-1 3 4", 6, 2, 3, 4, "-1 3 4", "Not filtered", kStart, kEnd},
      // With rows the value keeps the null dates and empty text it started with.
      {L"9 1 2", 6, 9, 1, 2, "9 1 2", "", "1899-12-30 00:00", "1899-12-30 00:00"},
  };
  CheckTextForms(cases);
}

TEST_F(DateRangeValueTest, TextFormsEarlyInTheYear) {
  SetToday(1, 1, 2027, 9);
  // On 1 January the period before lies in the old year: quarter 108 - 1 = 107 is October to
  // December 2026. The financial year begun in July 2026 still runs, so its row is 26 while the
  // calendar year's is 27.
  const std::vector<ValueCase> cases = {
      {L"0 LAST", 6, 0, 9861, 9861, "0 9861 9861", "Thu, 31 Dec 2026", "2026-12-31 00:00", "2026-12-31 00:00"},
      {L"2 LAST", 6, 2, 323, 323, "2 323 323", "December 2026", "2026-12-01 00:00", "2026-12-31 00:00"},
      {L"1 THIS", 6, 1, 1408, 1408, "1 1408 1408", "Week 53 2026 (27/12/2026 - 02/01/2027)", "2026-12-27 00:00",
       "2027-01-02 00:00"},
      {L"3 LAST", 6, 3, 107, 107, "3 107 107", "October 2026 - December 2026", "2026-10-01 00:00",
       "2026-12-31 00:00"},
      {L"4 THIS", 6, 4, 27, 27, "4 27 27", "01/01 - 31/12/2027", "2027-01-01 00:00", "2027-12-31 00:00"},
      {L"5 THIS", 6, 5, 26, 26, "5 26 26", "01/07/2026 - 30/06/2027 : 26/27", "2026-07-01 00:00",
       "2027-06-30 00:00"},
  };
  CheckTextForms(cases);
}

// On a day whose clocks change, and in zones whose midnight falls into the gap, today is the
// day the clock shows.
TEST_F(DateRangeValueTest, TodayAcrossClockChanges) {
  struct ChangeCase {
    const char* tz;
    int day, month, year;
    std::string today, yesterday;
  };
  const std::vector<ChangeCase> cases = {
      {"Europe/London", 29, 3, 2026, "Sun, 29 Mar 2026", "Sat, 28 Mar 2026"},
      {"Europe/London", 25, 10, 2026, "Sun, 25 Oct 2026", "Sat, 24 Oct 2026"},
      {"America/Santiago", 6, 9, 2026, "Sun, 06 Sep 2026", "Sat, 05 Sep 2026"},
      {"America/Havana", 8, 3, 2026, "Sun, 08 Mar 2026", "Sat, 07 Mar 2026"},
      {"UTC", 31, 12, 2026, "Thu, 31 Dec 2026", "Wed, 30 Dec 2026"},
  };
  for (const ChangeCase& c : cases) {
    Zone zone(c.tz);
    // Hour 0 does not exist in Santiago and Havana on their days and becomes 01:00. Hour 23
    // catches a yesterday made by subtracting 24 hours: London's 25 October 2026 has 25 hours, so
    // that would land at 00:00 of the same day.
    for (int hour : {0, 1, 12, 23}) {
      // Called inside the zone and again for each hour, since the values below ask the clock while
      // they are constructed.
      SetToday(c.day, c.month, c.year, hour);
      SCOPED_TRACE(std::string(c.tz) + " hour " + std::to_string(hour));
      const DateRangeValue today(L"0 THIS", 6);
      const DateRangeValue yesterday(L"0 LAST", 6);
      EXPECT_EQ(U(today.displayText), c.today);
      EXPECT_EQ(U(yesterday.displayText), c.yesterday);
      EXPECT_EQ(today.fromRow, yesterday.fromRow + 1);
      EXPECT_EQ(Day(today.from), Day(util::Today()));
      // Month rows count from January 2000: for 6 September 2026 this is 26 * 12 + 8 = 320.
      EXPECT_EQ(DateRangeValue(L"2 THIS", 6).fromRow, (c.year - 2000) * 12 + c.month - 1);
    }
  }
}

TEST_F(DateRangeValueTest, SetAndDates) {
  SetToday(14, 12, 2026);
  DateRangeValue value(2, 4, 4, 12);
  EXPECT_EQ(value.GetFinancialYearMonth(), 6);
  ExpectValue(value, {L"", 0, 2, 4, 4, "2 4 4", "May 2000", "2000-05-01 00:00", "2000-05-31 00:00"});

  // A kind without periods given rows keeps the dates and text it held.
  value.Set(9, 1, 1, 6);
  ExpectValue(value, {L"", 0, 9, 1, 1, "9 1 1", "May 2000", "2000-05-01 00:00", "2000-05-31 00:00"});
  // Negative rows mean no restriction for such a kind too, and here the dates and the text are
  // replaced by the whole span.
  value.Set(9, -1, -1, 6);
  ExpectValue(value, {L"", 0, 9, -1, -1, "9 -1 -1", "Not filtered", kStart, kEnd});
  EXPECT_TRUE(value.IsNotFiltered());

  // SetRelative with such a kind changes only the month.
  value.Set(2, 4, 4, 6);
  value.SetRelative(9, 1, 3);
  ExpectValue(value, {L"", 0, 2, 4, 4, "2 4 4", "May 2000", "2000-05-01 00:00", "2000-05-31 00:00"});
  EXPECT_EQ(value.GetFinancialYearMonth(), 3);
  // The offset counts from today's month, not from the row the value held: 323 - 2 = 321, October
  // 2026, although the value stood at row 4.
  value.SetRelative(2, -2, 12);
  EXPECT_EQ(U(value.rangeText), "2 321 321");
  EXPECT_EQ(value.GetFinancialYearMonth(), 6);
  // Stored as given; the reading of 12 as July happens when a value is constructed or set with a
  // period.
  value.SetFinancialYearMonth(12);
  EXPECT_EQ(value.GetFinancialYearMonth(), 12);

  // Reversed dates are kept as found.
  const DateRangeValue reversed(At(5, 3, 2001), At(3, 3, 2001), 6);
  // Two dates make a value of days. 5 March 2001 is row 366 + 31 + 28 + 4 = 429, and the 3rd is
  // 427, so the first row may be greater than the last.
  ExpectValue(reversed,
              {L"", 0, 0, 429, 427, "0 429 427", "05/03/2001 - 03/03/2001", "2001-03-05 00:00", "2001-03-03 00:00"});
  const DateRangeValue outside(At(1, 1, 1990), At(1, 1, 2040), 6);
  // The dates are brought to the nearest rows, and the value then holds those rows' dates rather
  // than the ones it was given.
  ExpectValue(outside,
              {L"", 0, 0, 0, 11321, "0 0 11321", "01/01/2000 - 30/12/2030", "2000-01-01 00:00", "2030-12-30 00:00"});
  const DateRangeValue one(At(14, 12, 2026), At(14, 12, 2026), 6);
  EXPECT_EQ(U(one.displayText), "Mon, 14 Dec 2026");
  EXPECT_FALSE(one.IsNotFiltered());

  // A copy is a whole value of its own.
  DateRangeValue copy = reversed;
  copy.Set(4, 0, 0, 6);
  EXPECT_EQ(U(reversed.rangeText), "0 429 427");
  EXPECT_EQ(U(copy.displayText), "01/01 - 31/12/2000");

  // Sources by kind; the financial-years one takes the value's month.
  for (int kind = -1; kind <= 6; ++kind) {
    // From one below to one above the valid kinds, to show the null answer on both sides.
    std::unique_ptr<DataSourceDateRange> source(DateRangeValue(L"", 6).CreateSource(kind));
    EXPECT_EQ(source != nullptr, kind >= 0 && kind <= 5) << kind;
  }
  // Month 2 is March, counted from zero, so the first financial year begins on 1 March 2000.
  std::unique_ptr<DataSourceDateRange> fin(DateRangeValue(L"", 2).CreateSource(5));
  EXPECT_EQ(Day(fin->GetFrom(0)), "2000-03-01");
}

}  // namespace
