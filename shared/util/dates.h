// Dates: the null date, seconds, named formats and patterns, week numbers, and reading what
// users type. All dates are local time.
#pragma once

#include <wx/datetime.h>

#include <cstdint>
#include <string>

namespace util {

// 30 December 1899 00:00:00 local time: the value that stands for "no date".
const wxDateTime& NullDate();
// The invalid wxDateTime.
const wxDateTime& InvalidDate();
// True for the invalid date, for the time value 0 (1 January 1970 00:00 UTC) and for the null date.
bool IsNullDate(const wxDateTime& date);
void SetNullDate(wxDateTime& date);

// Seconds since 1 January 1970 UTC, truncated; -1 for every earlier date, the invalid date and
// the null date.
int64_t DateToSeconds(const wxDateTime& date);
// -1 gives the invalid date, 0 the null date, any other value that moment (the invalid date when
// wxDateTime cannot hold it).
wxDateTime DateFromSeconds(int64_t seconds);

// The date moved by calendar days, so the clock time stays across a change of daylight-saving
// time; the invalid date stays invalid, and a result outside the years 1 to 9999, which every
// date reading keeps to, is the invalid date.
wxDateTime AddCalendarDays(const wxDateTime& date, int days);

// The first day of the week for week numbers: 0 Sunday ... 6 Saturday. Always 0.
int FirstWeekDay();

// The date as text by a format name ("", "comp", "suffixed", "long", "long_abbr", "long_nt",
// "long_abbr_nt", "full", "standard", "standard_nt", "short", "datetime", "time"; any case) or,
// for any other text, by that text as a pattern. Patterns take wxDateTime's codes and the own
// codes %ssd, %sd, %sm, %sH, %sI, %swY, %sW, %WY and %W. A null date gives "".
std::wstring FormatDate(const wxDateTime& date, const std::wstring& format);
// The empty format: "%Y%m%d".
std::wstring FormatDate(const wxDateTime& date);

// The week number 1-53 with weeks starting on firstWeekDay; the week-numbering year goes to
// *year when given.
int GetWeekNumber(const wxDateTime& date, int firstWeekDay, int* year = nullptr);

// Sets the target from typed text: "" gives the null date; three or more digits are read by
// their length (dmm, ddmm, dmmyy, ddmmyy, dmmyyyy, yyyymmdd or ddmmyyyy, yyyymmdd + time);
// anything else is read as tokens (numbers, month names, am/pm) around today.
// rollOver: a day past the month's end moves to the next month when no month was typed.
// forwardYear: a date without a year looks further ahead. afternoon: a typed hour 1-7 is p.m.
// A 3- to 7-digit text that is not a date leaves the target unchanged.
void ParseDateText(wxDateTime& target, const std::wstring& text, bool rollOver, bool forwardYear, bool afternoon);
// ParseDateText on a date that starts invalid.
wxDateTime ParseDate(const std::wstring& text, bool rollOver = false, bool forwardYear = false,
                     bool afternoon = false);

// dateNumber yyyymmdd (exactly 8 digits, else the null date) at 00:00:00; a timeNumber other than
// 0 is hhmmss, padded on the left to 6 digits.
void SetDateTimeFromNumbers(wxDateTime& target, int dateNumber, int timeNumber);

// Moves the date within its week (weeks starting on firstWeekDay) to the weekday (0 Sunday).
void SetToWeekDay(wxDateTime& date, int weekday, int firstWeekDay);

// Years, months, weeks and days from B to A, months counted as 31 days.
wxDateSpan DateSpanBetween(const wxDateTime& a, const wxDateTime& b);

}  // namespace util
