#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "util/clock.h"
#include "util/dates.h"

namespace {

using DT = wxDateTime;

DT Date(int day, DT::Month month, int year, int hour = 0, int minute = 0, int second = 0) {
  return DT(static_cast<DT::wxDateTime_t>(day), month, year, static_cast<DT::wxDateTime_t>(hour),
            static_cast<DT::wxDateTime_t>(minute), static_cast<DT::wxDateTime_t>(second));
}

std::string Show(const DT& d) {
  if (!d.IsValid()) return "invalid";
  if (util::IsNullDate(d)) return "null";
  return d.Format("%Y-%m-%d %H:%M:%S").ToStdString();
}

// The clock stands still at a chosen moment for the test's length.
DT& FixedNow() {
  static DT now;
  return now;
}
DT FixedClock() { return FixedNow(); }

class ClockedTest : public ::testing::Test {
 protected:
  void TearDown() override { util::SetClock(nullptr); }
  static void SetNow(const DT& now) {
    FixedNow() = now;
    util::SetClock(&FixedClock);
  }
};

// ---- The null date and seconds ----------------------------------------------------------

TEST(NullDate, WhatCountsAsNoDate) {
  EXPECT_EQ(Show(util::NullDate()), "null");
  EXPECT_EQ(util::NullDate().Format("%Y-%m-%d %H:%M:%S").ToStdString(), "1899-12-30 00:00:00");
  EXPECT_TRUE(util::IsNullDate(util::NullDate()));
  EXPECT_TRUE(util::IsNullDate(util::InvalidDate()));
  EXPECT_FALSE(util::InvalidDate().IsValid());
  EXPECT_TRUE(util::IsNullDate(DT(wxLongLong(0))));
  EXPECT_FALSE(util::IsNullDate(DT(wxLongLong(1000))));
  EXPECT_FALSE(util::IsNullDate(Date(31, DT::Dec, 1899)));
  DT d = Date(1, DT::Jan, 2026);
  util::SetNullDate(d);
  EXPECT_EQ(d, util::NullDate());
}

TEST(DateSeconds, ToSeconds) {
  const struct {
    DT date;
    int64_t seconds;
  } cases[] = {
      {DT(wxLongLong(86400000)), 86400},
      {DT(wxLongLong(1999)), 1},           // truncated
      {DT(wxLongLong(0)), 0},
      {DT(wxLongLong(-1)), -1},            // every earlier date
      {DT(wxLongLong(-86400000)), -1},
      {util::NullDate(), -1},
      {util::InvalidDate(), -1},
      {DT(wxLongLong(4102444800000LL)), 4102444800LL},  // 2100: beyond 32 bits
  };
  for (const auto& c : cases) EXPECT_EQ(util::DateToSeconds(c.date), c.seconds) << Show(c.date);
}

TEST(DateSeconds, FromSeconds) {
  EXPECT_FALSE(util::DateFromSeconds(-1).IsValid());
  EXPECT_EQ(util::DateFromSeconds(0), util::NullDate());
  EXPECT_EQ(util::DateFromSeconds(86400).GetValue(), wxLongLong(86400000));
  EXPECT_EQ(util::DateFromSeconds(86400).Format("%Y-%m-%d %H:%M", DT::UTC).ToStdString(), "1970-01-02 00:00");
  EXPECT_EQ(util::DateFromSeconds(-2).GetValue(), wxLongLong(-2000));
  EXPECT_EQ(util::DateToSeconds(util::DateFromSeconds(4102444800LL)), 4102444800LL);
  EXPECT_TRUE(util::DateFromSeconds(253402300799LL).IsValid());   // the last second of 9999
  EXPECT_TRUE(util::DateFromSeconds(-62135596800LL).IsValid());   // the first of the year 1
  // Outside what a date can hold: invalid, not a wrapped value.
  for (int64_t s : {int64_t{253402300800}, int64_t{-62135596801}, INT64_MAX, INT64_MIN + 1})
    EXPECT_FALSE(util::DateFromSeconds(s).IsValid()) << s;
}

// ---- Formats ----------------------------------------------------------------------------

TEST(DateFormat, NamedFormatsWithAndWithoutTime) {
  const DT midnight = Date(22, DT::Mar, 2026);
  const DT evening = Date(22, DT::Mar, 2026, 21, 5);
  const DT secondsOnly = Date(22, DT::Mar, 2026, 0, 0, 30);
  const struct {
    std::wstring format;
    std::wstring atMidnight, inTheEvening;
  } cases[] = {
      {L"", L"20260322", L"20260322"},
      {L"comp", L"#20260322#", L"#20260322#"},
      {L"suffixed", L"22nd of March 2026", L"22nd of March 2026"},
      {L"long", L"Sunday, 22nd of March 2026", L"Sunday, 22nd of March 2026"},
      {L"LONG", L"Sunday, 22nd of March 2026", L"Sunday, 22nd of March 2026"},
      {L"long_abbr", L"Sun, 22 Mar", L"Sun, 22 Mar"},
      {L"long_nt", L"Sunday, 22nd of March 2026", L"Sunday, 22nd of March 2026 9:05 PM"},
      {L"long_abbr_nt", L"Sun, 22 Mar", L"Sun, 22 Mar 9:05 PM"},
      {L"full", L"22 March 2026", L"22 March 2026"},
      {L"standard", L"22/03/2026", L"22/03/2026"},
      {L"Standard_NT", L"22/03/2026", L"22/03/2026 9:05 PM"},
      {L"short", L"22/03/26", L"22/03/26"},
      {L"datetime", L"22/03/2026 12:00 AM", L"22/03/2026 9:05 PM"},
      {L"time", L"12:00AM", L"9:05PM"},
      {L"%d.%m.%Y", L"22.03.2026", L"22.03.2026"},  // any other text is the pattern
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::FormatDate(midnight, c.format), c.atMidnight) << testing::PrintToString(c.format);
    EXPECT_EQ(util::FormatDate(evening, c.format), c.inTheEvening) << testing::PrintToString(c.format);
  }
  // Seconds alone do not count as a time.
  EXPECT_EQ(util::FormatDate(secondsOnly, L"standard_nt"), L"22/03/2026");
  EXPECT_EQ(util::FormatDate(midnight), L"20260322");
  EXPECT_EQ(util::FormatDate(Date(1, DT::Jan, 2026, 12, 30), L"time"), L"12:30PM");
}

TEST(DateFormat, OwnCodes) {
  const struct {
    DT date;
    std::wstring pattern, text;
  } cases[] = {
      {Date(5, DT::Jan, 2026, 7), L"%ssd|%sd|%sm|%sH|%sI|%swY|%sW|%WY|%W", L"5th|5|1|7|7|2026|2|2026|02"},
      {Date(22, DT::Mar, 2026), L"%ssd of %B", L"22nd of March"},
      {Date(11, DT::Nov, 2026, 13), L"%ssd %sI %sH %sm", L"11th 1 13 11"},
      {Date(23, DT::Dec, 2026, 0), L"%ssd %sI %sH", L"23rd 12 0"},
      {Date(1, DT::Jan, 2027), L"%swY %sW %WY-%W", L"2026 53 2026-53"},
      {Date(3, DT::Jan, 2027), L"%WY-%W %d", L"2027-01 03"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(util::FormatDate(c.date, c.pattern), c.text) << testing::PrintToString(c.pattern);
}

TEST(DateFormat, CodesTheToolkitDoesNotKnowAreLiteralText) {
  // "%l" (milliseconds) makes the toolkit format the pattern itself rather than through strftime.
  const DT date = Date(15, DT::Mar, 2026, 9, 30);
  const struct {
    std::wstring pattern, text;
  } cases[] = {
      {L"%q %d", L"%q 15"},      {L"%l %q", L"000 %q"},       {L"%l %", L"000 %"},
      {L"%l %5", L"000 %5"},     {L"%l %-+", L"000 %-+"},     {L"%l %Ey %Od", L"000 %Ey %Od"},
      {L"%-d|%-H %%", L"15|9 %"}, {L"%3Y|%-+H|%.2d", L"%3Y|%-+H|%.2d"}, {L"%sq", L"%sq"},
      {std::wstring(L"a\0%Y\0", 5), L"a2026"}, {std::wstring(L"%\0d", 3), L"%d"}, {std::wstring(L"\0", 1), L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(util::FormatDate(date, c.pattern), c.text) << testing::PrintToString(c.pattern);
}

TEST(DateFormat, LongPatternsAreFormattedWhole) {
  // Longer than the toolkit's strftime buffer takes at once.
  const DT date = Date(15, DT::Mar, 2026, 9, 30);
  std::wstring pattern, text;
  for (int i = 0; i < 300; ++i) {
    pattern += L"%c|%%|";
    text += L"Sun Mar 15 09:30:00 2026|%|";
  }
  EXPECT_EQ(util::FormatDate(date, pattern), text);
  EXPECT_EQ(util::FormatDate(date, std::wstring(5000, L'x') + L"%Y"), std::wstring(5000, L'x') + L"2026");
}

TEST(DateFormat, NoDateGivesNoText) {
  for (const DT& d : {util::NullDate(), util::InvalidDate(), DT(wxLongLong(0))})
    for (const wchar_t* format : {L"", L"long", L"%ssd", L"time"}) EXPECT_EQ(util::FormatDate(d, format), L"");
}

// ---- Week numbers -----------------------------------------------------------------------

TEST(WeekNumber, AroundYearEnds) {
  const struct {
    DT date;
    int firstWeekDay, week, year;
  } cases[] = {
      // Weeks from Sunday: week 1 holds 1 January when it falls on Sunday to Thursday.
      {Date(1, DT::Jan, 2026), 0, 1, 2026},    // Thursday
      {Date(31, DT::Dec, 2026), 0, 53, 2026},
      {Date(1, DT::Jan, 2027), 0, 53, 2026},   // Friday: the ISO week of 31 December
      {Date(2, DT::Jan, 2027), 0, 53, 2026},
      {Date(3, DT::Jan, 2027), 0, 1, 2027},
      {Date(27, DT::Dec, 2025), 0, 52, 2025},
      {Date(28, DT::Dec, 2025), 0, 1, 2026},   // the Sunday starting the week of 1 January 2026
      {Date(31, DT::Dec, 2025), 0, 1, 2026},
      {Date(31, DT::Dec, 2000), 0, 1, 2001},   // a year that began on Saturday
      // Weeks from Monday: ISO 8601.
      {Date(28, DT::Dec, 2025), 1, 52, 2025},
      {Date(29, DT::Dec, 2025), 1, 1, 2026},
      {Date(31, DT::Dec, 2024), 1, 1, 2025},
      {Date(1, DT::Jan, 2027), 1, 53, 2026},
      {Date(3, DT::Jan, 2027), 1, 53, 2026},
      {Date(4, DT::Jan, 2027), 1, 1, 2027},
      {Date(31, DT::Dec, 2040), 1, 1, 2041},   // a leap year that began on Sunday
  };
  for (const auto& c : cases) {
    int year = 0;
    EXPECT_EQ(util::GetWeekNumber(c.date, c.firstWeekDay, &year), c.week) << Show(c.date) << " from " << c.firstWeekDay;
    EXPECT_EQ(year, c.year) << Show(c.date) << " from " << c.firstWeekDay;
  }
  EXPECT_EQ(util::GetWeekNumber(Date(15, DT::Jun, 2026), 0), 25);
}

// Every day of a week has one number, and weeks follow each other without gaps.
TEST(WeekNumber, WeeksAreWholeAndConsecutive) {
  for (int first : {0, 1}) {
    DT day = Date(1, DT::Jan, 1999, 12);
    int year = 0;
    int week = util::GetWeekNumber(day, first, &year);
    for (int i = 0; i < 366 * 45; ++i) {
      day.Add(wxDateSpan::Day());
      int nextYear = 0;
      const int next = util::GetWeekNumber(day, first, &nextYear);
      if (day.GetWeekDay() == first) {
        const bool follows = (next == week + 1 && nextYear == year) || (next == 1 && nextYear == year + 1);
        ASSERT_TRUE(follows) << Show(day) << " from " << first << ": " << next << "/" << nextYear << " after "
                             << week << "/" << year;
      } else {
        ASSERT_TRUE(next == week && nextYear == year) << Show(day) << " from " << first;
      }
      if (first == 1) {
        ASSERT_EQ(next, day.GetWeekOfYear(DT::Monday_First)) << Show(day);
      }
      week = next;
      year = nextYear;
    }
  }
}

// ---- Digit readings ---------------------------------------------------------------------

class DateParsing : public ClockedTest {};

TEST_F(DateParsing, DigitsByLength) {
  SetNow(Date(10, DT::Jun, 2026, 14, 20));
  const struct {
    std::wstring text;
    std::string date;
  } cases[] = {
      {L"", "null"},
      {L"503", "2026-03-05 00:00:00"},
      {L"1503", "2026-03-15 00:00:00"},
      {L"50326", "2026-03-05 00:00:00"},
      {L"150326", "2026-03-15 00:00:00"},
      {L"150359", "2059-03-15 00:00:00"},
      {L"150360", "1960-03-15 00:00:00"},
      {L"5032026", "2026-03-05 00:00:00"},
      {L"20260315", "2026-03-15 00:00:00"},
      {L"15032026", "2026-03-15 00:00:00"},   // as yyyymmdd its month would be 20
      {L"00000000", "null"},
      {L"12345678", "null"},
      {L"3102", "2026-02-28 00:00:00"},       // past the month's end: its last day
      {L"20240231", "2024-02-29 00:00:00"},
      {L"20260315093000", "2026-03-15 09:30:00"},
      {L"202603150930", "2026-03-15 00:09:30"},  // the time 930 padded on the left
      {L"2026031512", "2026-03-15 00:00:12"},
      {L"202602300800", "2026-02-28 00:08:00"},
      {L"20260315256199", "2026-03-15 00:00:00"},  // a time out of range becomes 0
      {L"20261315093000", "null"},                 // a date that fails: the null date
      {L"20260015", "null"},
      {L"000000001", "null"},
      {L"12", "2026-06-12 00:00:00"},              // one or two digits are tokens
  };
  for (const auto& c : cases) EXPECT_EQ(Show(util::ParseDate(c.text)), c.date) << testing::PrintToString(c.text);
}

TEST_F(DateParsing, FailedShortDigitsLeaveTheTargetAlone) {
  SetNow(Date(10, DT::Jun, 2026));
  for (const wchar_t* text : {L"3213", L"1513", L"1500", L"0003", L"003", L"00326", L"3200126"}) {
    EXPECT_FALSE(util::ParseDate(text).IsValid()) << testing::PrintToString(text);
    DT target = Date(1, DT::Feb, 2003, 4, 5, 6);
    util::ParseDateText(target, text, false, false, false);
    EXPECT_EQ(Show(target), "2003-02-01 04:05:06") << testing::PrintToString(text);
  }
}

TEST(DateNumbers, SetFromNumbers) {
  const struct {
    int date, time;
    std::string result;
  } cases[] = {
      {20260315, 0, "2026-03-15 00:00:00"},  {20260315, 930, "2026-03-15 00:09:30"},
      {20260315, 93015, "2026-03-15 09:30:15"}, {20260315, 1234567, "2026-03-15 12:34:56"},
      {2026031, 0, "null"},                  {-2026031, 0, "null"},
      {20260229, 0, "2026-02-28 00:00:00"},  {20260300, 120000, "null"},
      {20260315, -5, "2026-03-15 00:00:00"},
  };
  for (const auto& c : cases) {
    DT target = Date(1, DT::Jan, 2000);
    util::SetDateTimeFromNumbers(target, c.date, c.time);
    EXPECT_EQ(Show(target), c.result) << c.date << " " << c.time;
  }
}

// ---- Token readings ---------------------------------------------------------------------

struct TokenCase {
  std::wstring text;
  std::string date;
  bool rollOver = false, forwardYear = false, afternoon = false;
};

void ExpectReadings(const DT& now, const std::vector<TokenCase>& cases) {
  for (const TokenCase& c : cases)
    EXPECT_EQ(Show(util::ParseDate(c.text, c.rollOver, c.forwardYear, c.afternoon)), c.date)
        << testing::PrintToString(c.text) << " on " << Show(now) << (c.rollOver ? " roll-over" : "")
        << (c.forwardYear ? " forward" : "") << (c.afternoon ? " afternoon" : "");
}

TEST_F(DateParsing, TokensInTheMiddleOfTheYear) {
  const DT now = Date(10, DT::Jun, 2026, 14, 20);
  SetNow(now);
  ExpectReadings(now, {
      {L"15/3", "2026-03-15 00:00:00"},
      {L"3/15", "2026-06-03 00:00:00"},           // 15 is no month: ignored
      {L"15/3/26", "2026-03-15 00:00:00"},
      {L"15/3/45", "1945-03-15 00:00:00"},
      {L"15/3/29", "2029-03-15 00:00:00"},
      {L"15/3/30", "1930-03-15 00:00:00"},
      {L"15/3/202", "2020-03-15 00:00:00"},       // three digits before a year: tens of years
      {L"2026-03-15 9:30 pm", "2026-03-15 21:30:00"},
      {L"2026-03-15 09:30:45", "2026-03-15 09:30:45"},
      {L"15 March 2026 1030", "2026-03-15 10:30:00"},
      {L"15th March 2026", "2026-03-15 00:00:00"},
      {L"Sunday, 15th of March 2026", "2026-03-15 00:00:00"},
      {L"15/3/2026 12 am", "2026-03-15 00:00:00"},
      {L"15/3/2026 12 pm", "2026-03-15 12:00:00"},
      {L"15/3/2026 9:30 pm Friday", "2026-03-15 21:30:00"},   // "Frid", "a", "y" is no a.m.
      {L"15/3/2026 9:30pm", "2026-03-15 21:30:00"},
      {L"15/3/2026 9:30 p.m.", "2026-03-15 21:30:00"},
      {L"15/3/2026 9:30 Saturday", "2026-03-15 09:30:00"},
      {L"15/3/2026 930", "2026-03-15 09:30:00"},
      {L"15/3/2026 975", "2026-03-15 00:00:00"},             // not a time
      {L"15/3/2026 3:30", "2026-03-15 03:30:00"},
      {L"15/3/2026 3:30", "2026-03-15 15:30:00", false, false, true},
      {L"15/3/2026 9:30", "2026-03-15 09:30:00", false, false, true},
      {L"15/3/2026 25:70", "2026-03-15 00:00:00"},           // out of range: 0
      {L"2026/0/5", "2026-01-05 00:00:00"},                  // month 0 is January
      {L"2026/3/0", "2026-03-01 00:00:00"},                  // day 0 is the 1st
      {L"3rd", "2026-06-03 00:00:00"},
      {L"March 2026", "2026-03-10 00:00:00"},                // today's day of the month
      {L"31", "2026-06-30 00:00:00"},
      {L"31", "2026-07-31 00:00:00", true},                  // roll-over: the next month's last day
      {L"31/6", "2026-06-30 00:00:00", true},                // a typed month does not roll
      {L"abc", "2026-06-10 00:00:00"},
      {L"99999 zzz", "2026-06-10 00:00:00"},
  });
}

// A comma and the ISO "T" between a date and a time separate tokens as a space does; they do not
// change what the texts around them read as.
TEST_F(DateParsing, CommasAndTheIsoTimeMarkSeparate) {
  const DT now = Date(10, DT::Jun, 2026, 14, 20);
  SetNow(now);
  ExpectReadings(now, {
      {L"March 9, 2026", "2026-03-09 00:00:00"},
      {L"March 9,2026", "2026-03-09 00:00:00"},
      {L"Monday, March 9, 2026, 10:15", "2026-03-09 10:15:00"},
      {L"9,3,2026", "2026-03-09 00:00:00"},
      {L"2026-03-09T10:00", "2026-03-09 10:00:00"},
      {L"2026-03-09t10:00:30", "2026-03-09 10:00:30"},
      {L"2026-03-09T1000", "2026-03-09 10:00:00"},
      {L"9th of March 2026", "2026-03-09 00:00:00"},         // "th" stays a suffix
      {L"9 Oct 2026", "2026-10-09 00:00:00"},                 // so does the "t" of a month
      {L"Tuesday 9/3/2026", "2026-03-09 00:00:00"},
  });
}

// The texts the date controls hand back to the parser, each read back to what was written.
TEST_F(DateParsing, TheDateControlsTextsReadBack) {
  const DT now = Date(10, DT::Jun, 2026, 14, 20);
  SetNow(now);
  const DT written = Date(5, DT::Mar, 2026, 14, 30);
  ExpectReadings(now, {
      {util::FormatDate(written, L"%Y-%m-%d %H:%M:%S"), "2026-03-05 14:30:00"},
      {util::FormatDate(written, L"datetime"), "2026-03-05 14:30:00"},
      {util::FormatDate(written, L"%Y-%m-%d") + L" 2:30 PM", "2026-03-05 14:30:00"},  // a day beside a time box
      {util::FormatDate(written, L"%Y-%m-%d") + L" 2:30", "2026-03-05 14:30:00", false, false, true},
      {util::FormatDate(written, L"%Y-%m-%d") + L" ", "2026-03-05 00:00:00"},         // an empty time box
      {util::FormatDate(written), "2026-03-05 00:00:00"},                             // digits alone
  });
}

// Among other tokens, a number of five or more digits is no part of a date: what follows is read
// as if it stood alone (2 the day, 30 no month).
TEST_F(DateParsing, LongNumbersAmongTokensAreIgnored) {
  const DT now = Date(10, DT::Jun, 2026, 14, 20);
  SetNow(now);
  ExpectReadings(now, {
      {L"20260305 2:30 PM", "2026-06-02 00:00:00"},
      {L"20260305 2:30", "2026-06-02 00:00:00", false, false, true},
      {L"20260305 ", "2026-06-10 00:00:00"},
      {L"15032026 9:00", "2026-06-09 00:00:00"},
      {L"12345 3/4", "2026-04-03 00:00:00"},
      {L"15/3/2026 20260305", "2026-03-15 00:00:00"},
  });
}

TEST_F(DateParsing, TokensMonthCutToItsLength) {
  const DT now = Date(31, DT::May, 2026, 8);
  SetNow(now);
  ExpectReadings(now, {{L"June 2026", "2026-06-30 00:00:00"}, {L"Feb", "2026-02-28 00:00:00"}});
}

TEST_F(DateParsing, YearWindowEarlyInTheYear) {
  const DT now = Date(15, DT::Feb, 2026, 9);
  SetNow(now);
  ExpectReadings(now, {
      {L"15/1", "2026-01-15 00:00:00"},
      {L"15/1", "2026-01-15 00:00:00", false, true},
      {L"15/12", "2026-12-15 00:00:00"},
      {L"15/12", "2026-12-15 00:00:00", false, true},
  });
}

TEST_F(DateParsing, YearWindowLateInTheYear) {
  const DT now = Date(20, DT::Nov, 2026, 18);
  SetNow(now);
  ExpectReadings(now, {
      // Nine months back is 20 February: dates before it are next year's.
      {L"15/1", "2027-01-15 00:00:00"},
      {L"19/2", "2027-02-19 00:00:00"},
      {L"20/2", "2026-02-20 00:00:00"},
      {L"15/3", "2026-03-15 00:00:00"},
      {L"15 jan", "2027-01-15 00:00:00"},
      // Forward: two months back is 20 September.
      {L"15/8", "2027-08-15 00:00:00", false, true},
      {L"19/9", "2027-09-19 00:00:00", false, true},
      {L"20/9", "2026-09-20 00:00:00", false, true},
      {L"15/10", "2026-10-15 00:00:00", false, true},
      {L"15/1/2026", "2026-01-15 00:00:00", false, true},   // a typed year stays
      {L"31", "2026-11-30 00:00:00"},
      {L"31", "2026-12-31 00:00:00", true},
  });
}

TEST_F(DateParsing, LeapDayOfTheYearTheWindowPicks) {
  const DT now = Date(20, DT::Nov, 2027, 10);
  SetNow(now);
  ExpectReadings(now, {{L"29/2", "2028-02-29 00:00:00", false, true}, {L"29/2", "2027-02-28 00:00:00"}});
}

TEST_F(DateParsing, NoReadingAsserts) {
  SetNow(Date(31, DT::Dec, 2026, 23, 59, 59));
  // The test main fails the test on any wxWidgets assertion.
  const wchar_t* texts[] = {
      L"0",        L"00",         L"99",           L"0/0/0",          L"31/2/2026",      L"29 feb",
      L"feb 30 1900", L"1/1/0000", L"1/1/9999 23:59:59", L"24:60:60", L"0000",            L"2400",
      L"12:61",    L"pm",         L"a",            L"-",              L"#",              L"\\",
      L"15/3/2026 0 0 0 0 0 0 0",  L"\u0663/\u0663", L"12345678901234567890123", L"99999999",
      L"99/99/99", L"99 99 99 99 99 99", L"dec 31 2026 11:59 pm", L"\t\r\n", L"''##//..",
  };
  for (const wchar_t* text : texts) {
    for (int flags = 0; flags < 8; ++flags) {
      const DT d = util::ParseDate(text, flags & 1, flags & 2, flags & 4);
      if (d.IsValid()) util::FormatDate(d, L"long_nt");
    }
  }
  SUCCEED();
}

// ---- Weekdays and spans -----------------------------------------------------------------

TEST(WeekDay, MovesWithinTheWeekByCalendarDays) {
  const struct {
    DT date;
    int weekday, first;
    std::string result;
  } cases[] = {
      // Wednesday 1 April 2026; the clocks went forward on Sunday 29 March.
      {Date(1, DT::Apr, 2026), 0, 0, "2026-03-29 00:00:00"},
      {Date(1, DT::Apr, 2026), 6, 0, "2026-04-04 00:00:00"},
      {Date(1, DT::Apr, 2026), 3, 0, "2026-04-01 00:00:00"},
      {Date(1, DT::Apr, 2026), 0, 1, "2026-04-05 00:00:00"},   // weeks from Monday end on Sunday
      {Date(1, DT::Apr, 2026), 1, 1, "2026-03-30 00:00:00"},
      {Date(29, DT::Mar, 2026, 12), 2, 1, "2026-03-24 12:00:00"},
      // Sunday 25 October 2026, the day the clocks go back.
      {Date(25, DT::Oct, 2026, 12), 6, 0, "2026-10-31 12:00:00"},
      {Date(31, DT::Oct, 2026, 0, 30), 0, 0, "2026-10-25 00:30:00"},
  };
  for (const auto& c : cases) {
    DT d = c.date;
    util::SetToWeekDay(d, c.weekday, c.first);
    EXPECT_EQ(Show(d), c.result) << Show(c.date) << " to " << c.weekday << " from " << c.first;
  }
}

TEST(DateSpan, YearsMonthsWeeksDays) {
  const struct {
    DT a, b;
    int years, months, weeks, days;
  } cases[] = {
      {Date(1, DT::Mar, 2026), Date(28, DT::Feb, 2026), 0, 0, 0, 4},   // months taken as 31 days
      {Date(28, DT::Feb, 2026), Date(1, DT::Mar, 2026), 0, 0, 0, -4},
      {Date(15, DT::Mar, 2026), Date(1, DT::Mar, 2026), 0, 0, 1, 14},
      {Date(8, DT::Mar, 2026, 10), Date(1, DT::Mar, 2026, 12), 0, 0, 0, 7},
      {Date(1, DT::Jan, 2027), Date(15, DT::Mar, 2026), 0, 9, 39, 17},
      {Date(15, DT::Mar, 2026), Date(15, DT::Mar, 2024), 2, 0, 104, 0},
      // Across the clock change a week of wall-clock time is still a week.
      {Date(5, DT::Apr, 2026), Date(29, DT::Mar, 2026), 0, 0, 1, 7},
      {Date(1, DT::Nov, 2026), Date(25, DT::Oct, 2026), 0, 0, 1, 7},
      {Date(29, DT::Mar, 2026), Date(5, DT::Apr, 2026), 0, 0, -1, -7},
  };
  for (const auto& c : cases) {
    const wxDateSpan s = util::DateSpanBetween(c.a, c.b);
    EXPECT_EQ(s.GetYears(), c.years) << Show(c.a) << " - " << Show(c.b);
    EXPECT_EQ(s.GetMonths(), c.months) << Show(c.a) << " - " << Show(c.b);
    EXPECT_EQ(s.GetWeeks(), c.weeks) << Show(c.a) << " - " << Show(c.b);
    EXPECT_EQ(s.GetDays(), c.days) << Show(c.a) << " - " << Show(c.b);
  }
}

}  // namespace
