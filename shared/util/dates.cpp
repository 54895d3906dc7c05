#include "util/dates.h"

#include <algorithm>

#include "platform/unicode.h"
#include "util/c_number.h"
#include "util/clock.h"
#include "util/string_helpers.h"
#include "util/tokeniser.h"

namespace util {

namespace {

// The seconds of 1 January of the year 1 and of the last second of 9999, UTC: the dates that
// wxDateTime formats and breaks down reliably.
constexpr int64_t kFirstSecond = -62135596800LL;
constexpr int64_t kLastSecond = 253402300799LL;

int DaysIn(int month, int year) { return wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month), year); }

// Sets a checked local date and time; every wxDateTime::Set goes through here, since Set asserts.
void SetChecked(wxDateTime& target, int day, int month, int year, int hour = 0, int minute = 0, int second = 0) {
  target.Set(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month), year,
             static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
             static_cast<wxDateTime::wxDateTime_t>(second), 0);
}

// A day and a month (1-12) read from digits: a day or month of 0 or above its bound fails; a day
// past the month's end becomes its last day.
bool SetDigitDate(wxDateTime& target, int day, int month, int year, int hour = 0, int minute = 0, int second = 0) {
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  SetChecked(target, std::min(day, DaysIn(month - 1, year)), month - 1, year, hour, minute, second);
  return true;
}

int Digits(const std::wstring& text, size_t from, size_t count) { return CToInt(text.substr(from, count)); }

int CurrentYear() { return Today().GetYear(); }

// Two-digit years of digit texts: below 60 in this century.
int DigitYear(int yy) { return yy < 60 ? 2000 + yy : 1900 + yy; }

void ReadDigits(wxDateTime& target, const std::wstring& text) {
  switch (text.size()) {
    case 3: SetDigitDate(target, Digits(text, 0, 1), Digits(text, 1, 2), CurrentYear()); return;
    case 4: SetDigitDate(target, Digits(text, 0, 2), Digits(text, 2, 2), CurrentYear()); return;
    case 5: SetDigitDate(target, Digits(text, 0, 1), Digits(text, 1, 2), DigitYear(Digits(text, 3, 2))); return;
    case 6: SetDigitDate(target, Digits(text, 0, 2), Digits(text, 2, 2), DigitYear(Digits(text, 4, 2))); return;
    case 7: SetDigitDate(target, Digits(text, 0, 1), Digits(text, 1, 2), Digits(text, 3, 4)); return;
    case 8: {
      const int year = Digits(text, 0, 4);
      if (year > 1000 && SetDigitDate(target, Digits(text, 6, 2), Digits(text, 4, 2), year)) return;
      const int lateYear = Digits(text, 4, 4);
      if (lateYear > 1000 && SetDigitDate(target, Digits(text, 0, 2), Digits(text, 2, 2), lateYear)) return;
      SetNullDate(target);
      return;
    }
    default:
      SetDateTimeFromNumbers(target, Digits(text, 0, 8), Digits(text, 8, 6));
      return;
  }
}

bool IsWord(const std::wstring& token) {
  if (token.empty()) return false;
  return std::all_of(token.begin(), token.end(),
                     [](wchar_t c) { return platform::IsAlphaNumeric(c) && !(c >= L'0' && c <= L'9'); });
}

const wchar_t* const kMonths[] = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                  L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};

struct TokenDate {
  int day, month, year;  // month 0-11
  int hour = 0, minute = 0, second = 0;
  bool yearSeen = false, monthSeen = false, daySeen = false, timeSeen = false, minuteSeen = false;
};

void ReadNumber(TokenDate& d, const std::wstring& token, bool afternoon) {
  const size_t length = token.size();
  if (length >= 5) return;
  const int n = CToInt(token);
  if (length == 4 || length == 3) {
    const bool isTime = d.yearSeen && (length == 4 ? n < 2400 : n % 100 < 60);
    if (isTime) {
      d.hour = n / 100;
      d.minute = n % 100;
      d.timeSeen = d.minuteSeen = true;
    } else if (!d.yearSeen) {
      d.year = length == 4 ? n : n * 10;
      d.yearSeen = true;
    } else if (length == 4) {
      d.year = n;
    }
    return;
  }
  if (d.yearSeen) {
    if (!d.monthSeen) {
      d.month = std::clamp(n - 1, 0, 11);
      d.monthSeen = true;
    } else if (!d.daySeen) {
      d.day = n;
      d.daySeen = true;
    } else if (!d.timeSeen) {
      d.hour = afternoon && n >= 1 && n <= 7 ? n + 12 : n;
      d.timeSeen = true;
    } else if (!d.minuteSeen) {
      d.minute = n;
      d.minuteSeen = true;
    } else {
      d.second = n;
    }
  } else if (!d.daySeen) {
    d.day = n;
    d.daySeen = true;
  } else if (!d.monthSeen) {
    if (n >= 1 && n <= 12) {
      d.month = n - 1;
      d.monthSeen = true;
    }
  } else {
    d.year = n < 30 ? n + 2000 : n + 1900;  // two-digit years of typed dates: below 30 in this century
    d.yearSeen = true;
  }
}

// previous: the token before; a weekday name is cut around a lone "a" ("Frid", "a", "y"), so
// "a" and "p" after letters are parts of words, not the clock.
void ReadWord(TokenDate& d, const std::wstring& token, const std::wstring& previous) {
  const std::wstring word = ToLower(token.substr(0, 3));
  for (int m = 0; m < 12; ++m)
    if (word == kMonths[m]) {
      d.month = m;
      d.monthSeen = true;
      return;
    }
  if (IsWord(previous) || !d.timeSeen) return;
  if ((word == L"a" || word == L"am") && d.hour >= 12) d.hour -= 12;
  if ((word == L"p" || word == L"pm") && d.hour < 12) d.hour += 12;
}

void ReadTokens(wxDateTime& target, const std::wstring& text, bool rollOver, bool forwardYear, bool afternoon) {
  static const wchar_t* const kDelimiters[] = {
      L"st",  L"nd",  L"rd",  L"th",  L":",   L"-",   L"/",   L".",   L"'",   L"#",   L");",  L"\\",  L",",   L"am",
      L"pm",  L"jan", L"feb", L"mar", L"apr", L"may", L"jun", L"jul", L"aug", L"sep", L"oct", L"nov", L"dec", L"a",   L"p"};
  const wxDateTime today = Today();
  target = today;
  TokenDate d{today.GetDay(), today.GetMonth(), today.GetYear()};

  // "2026-03-09T10:00": the ISO "T" between a date's digits and a time's splits them as a space does.
  std::wstring spaced = text;
  const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  for (size_t i = 1; i + 1 < spaced.size(); ++i) {
    if ((spaced[i] == L'T' || spaced[i] == L't') && digit(spaced[i - 1]) && digit(spaced[i + 1])) spaced[i] = L' ';
  }
  StringTokeniser tokens(spaced, 0, 2, false);
  for (const wchar_t* delimiter : kDelimiters) tokens.AddDelimiter(delimiter, true);
  std::wstring previous;
  while (tokens.HasMoreTokens()) {
    std::wstring token = tokens.NextToken();
    if (IsDigits(token)) ReadNumber(d, token, afternoon);
    else ReadWord(d, token, previous);
    previous = std::move(token);
  }

  // The year window comes before the month's length is applied, so that 29 February of a
  // coming leap year survives.
  if (d.daySeen && d.monthSeen && !d.yearSeen) {
    wxDateTime reference = today;
    reference.Subtract(wxDateSpan::Months(forwardYear ? 2 : 9));
    const int referenceMonth = reference.GetMonth();
    if (referenceMonth < (forwardYear ? 10 : 3) &&
        (d.month < referenceMonth || (d.month == referenceMonth && d.day < reference.GetDay())))
      ++d.year;
  }
  if (d.day > DaysIn(d.month, d.year)) {
    if (rollOver && !d.monthSeen && ++d.month > 11) {
      d.month = 0;
      ++d.year;
    }
    d.day = DaysIn(d.month, d.year);
  }
  if (d.hour < 0 || d.hour > 23) d.hour = 0;
  if (d.minute < 0 || d.minute > 59) d.minute = 0;
  if (d.second < 0 || d.second > 59) d.second = 0;
  if (d.day < 1) d.day = 1;
  SetChecked(target, d.day, d.month, d.year, d.hour, d.minute, d.second);
}

struct NamedFormat {
  const wchar_t* name;
  const wchar_t* pattern;
  const wchar_t* withTime;  // used instead when the hour or the minute is set
};

const NamedFormat kNamedFormats[] = {
    {L"", L"%Y%m%d", nullptr},
    {L"comp", L"#%Y%m%d#", nullptr},
    {L"suffixed", L"%ssd of %B %Y", nullptr},
    {L"long", L"%A, %ssd of %B %Y", nullptr},
    {L"long_abbr", L"%a, %d %b", nullptr},
    {L"long_nt", L"%A, %ssd of %B %Y", L"%A, %ssd of %B %Y %sI:%M %p"},
    {L"long_abbr_nt", L"%a, %d %b", L"%a, %d %b %sI:%M %p"},
    {L"full", L"%d %B %Y", nullptr},
    {L"standard", L"%d/%m/%Y", nullptr},
    {L"standard_nt", L"%d/%m/%Y", L"%d/%m/%Y %sI:%M %p"},
    {L"short", L"%d/%m/%y", nullptr},
    {L"datetime", L"%d/%m/%Y %sI:%M %p", nullptr},
    {L"time", L"%sI:%M%p", nullptr},
};

std::wstring PatternOf(const wxDateTime& date, const std::wstring& format) {
  const std::wstring name = ToLower(format);
  for (const NamedFormat& f : kNamedFormats) {
    if (name != f.name) continue;
    if (f.withTime && (date.GetHour() != 0 || date.GetMinute() != 0)) return f.withTime;
    return f.pattern;
  }
  return format;
}

int TwelveHour(int hour) { return hour == 0 ? 12 : hour > 12 ? hour - 12 : hour; }

// Days since 1 January 1970 of a calendar date (proleptic Gregorian), and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int64_t* year, int* month, int* day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = yearOfEra + era * 400 + (*month <= 2);
}

// Seconds on the local wall clock, so that a clock change does not count.
int64_t WallSeconds(const wxDateTime& date) {
  const wxDateTime::Tm tm = date.GetTm();
  return DaysFromCivil(tm.year, tm.mon + 1, tm.mday) * 86400 + tm.hour * 3600 + tm.min * 60 + tm.sec;
}

// The years wxDateTime turns into a calendar day and back: from just after its first Julian day
// to well before its milliseconds run out.
constexpr int64_t kFirstDateYear = -4712;
constexpr int64_t kLastDateYear = 99999999;
constexpr int64_t kMsPerDay = 86400000;

// The date by a pattern of the toolkit's codes, given to wxDateTime::Format only in a shape it
// takes: a "%" not directly followed by one of its codes (or "-" and one) is literal text, NULs
// are dropped, and the pattern goes in pieces of a few codes, since wx asserts on a code it does
// not know, on a pattern whose text outgrows its strftime buffer (4096 characters), on a NUL
// and on an empty pattern, and reads past the end of a pattern that ends in a width.
std::wstring FormatByToolkit(const wxDateTime& date, const std::wstring& pattern) {
  static const std::wstring kCodes = L"aAbBcdgGHIjlmMpSUVwWxXyYzZ%";
  constexpr int kCodesPerPiece = 32;     // no code gives more than 64 characters
  constexpr size_t kPieceLength = 1024;  // literal text beside them
  std::wstring text, piece;
  int codes = 0;
  auto flush = [&] {
    if (!piece.empty()) text += date.Format(wxString(piece)).ToStdWstring();
    piece.clear();
    codes = 0;
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    if (c == L'\0') continue;
    const size_t code = i + 1 < pattern.size() && pattern[i + 1] == L'-' ? i + 2 : i + 1;
    if (c == L'%' && code < pattern.size() && kCodes.find(pattern[code]) != std::wstring::npos) {
      piece.append(pattern, i, code - i + 1);
      i = code;
      ++codes;
    } else {
      piece += c == L'%' ? L"%%" : std::wstring(1, c);
    }
    if (codes >= kCodesPerPiece || piece.size() >= kPieceLength) flush();
  }
  flush();
  return text;
}

}  // namespace

// wxDateTime's own Add walks month by month with a 16-bit day of the month and asserts beyond the
// dates it holds; so the day is found here.
wxDateTime AddCalendarDays(const wxDateTime& date, int days) {
  if (!date.IsValid()) return date;
  // A date made from raw milliseconds may lie where wxDateTime has no calendar day for it (a day
  // of margin covers the local time offset).
  const int64_t day0 = date.GetValue().GetValue() / kMsPerDay;
  if (day0 < DaysFromCivil(kFirstDateYear, 1, 1) - 1 || day0 > DaysFromCivil(kLastDateYear, 12, 31) + 1)
    return InvalidDate();
  const wxDateTime::Tm tm = date.GetTm();
  int64_t year;
  int month, day;
  CivilFromDays(DaysFromCivil(tm.year, tm.mon + 1, tm.mday) + days, &year, &month, &day);
  // The years every other date reading keeps to.
  if (year < 1 || year > 9999) return InvalidDate();
  wxDateTime result;
  result.Set(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
             static_cast<int>(year), tm.hour, tm.min, tm.sec, tm.msec);
  return result;
}

const wxDateTime& NullDate() {
  static const wxDateTime* date = new wxDateTime(30, wxDateTime::Dec, 1899);
  return *date;
}

const wxDateTime& InvalidDate() {
  static const wxDateTime* date = new wxDateTime();
  return *date;
}

bool IsNullDate(const wxDateTime& date) {
  return !date.IsValid() || date.GetValue() == 0 || date == NullDate();
}

void SetNullDate(wxDateTime& date) { date = NullDate(); }

int64_t DateToSeconds(const wxDateTime& date) {
  if (!date.IsValid()) return -1;
  const int64_t ms = date.GetValue().GetValue();
  return ms < 0 ? -1 : ms / 1000;
}

wxDateTime DateFromSeconds(int64_t seconds) {
  if (seconds == -1) return InvalidDate();
  if (seconds == 0) return NullDate();
  if (seconds < kFirstSecond || seconds > kLastSecond) return InvalidDate();
  return wxDateTime(wxLongLong(seconds * 1000));
}

int FirstWeekDay() { return 0; }

std::wstring FormatDate(const wxDateTime& date, const std::wstring& format) {
  if (IsNullDate(date)) return L"";
  std::wstring pattern = PatternOf(date, format);
  if (pattern.find(L"%s") != std::wstring::npos) {
    const wxDateTime::Tm tm = date.GetTm();
    ReplaceAll(pattern, L"%ssd", OrdinalString(tm.mday));
    ReplaceAll(pattern, L"%sd", IntToString(tm.mday));
    ReplaceAll(pattern, L"%sm", IntToString(tm.mon + 1));
    ReplaceAll(pattern, L"%sH", IntToString(tm.hour));
    ReplaceAll(pattern, L"%sI", IntToString(TwelveHour(tm.hour)));
    if (pattern.find(L"%swY") != std::wstring::npos || pattern.find(L"%sW") != std::wstring::npos) {
      int year = 0;
      const int week = GetWeekNumber(date, FirstWeekDay(), &year);
      ReplaceAll(pattern, L"%swY", IntToString(year));
      ReplaceAll(pattern, L"%sW", IntToString(week));
    }
  }
  if (pattern.find(L"%W") != std::wstring::npos) {
    int year = 0;
    const int week = GetWeekNumber(date, FirstWeekDay(), &year);
    ReplaceAll(pattern, L"%WY", IntToString(year));
    ReplaceAll(pattern, L"%W", CFormat(L"%02d", week));
  }
  return FormatByToolkit(date, pattern);
}

std::wstring FormatDate(const wxDateTime& date) { return FormatDate(date, L""); }

int GetWeekNumber(const wxDateTime& date, int firstWeekDay, int* yearOut) {
  if (!date.IsValid()) return 0;
  const wxDateTime::Tm tm = date.GetTm();
  int year = tm.year;
  const int dayOfYear = date.GetDayOfYear();
  const int jan1 = wxDateTime(1, wxDateTime::Jan, year).GetWeekDay();
  const int e = ((jan1 - firstWeekDay) % 7 + 7) % 7;
  const int f = ((date.GetWeekDay() - firstWeekDay) % 7 + 7) % 7;
  const int limit = firstWeekDay > 5 ? 12 - firstWeekDay : 5 - firstWeekDay;
  int week;
  if (e < limit || tm.mon != wxDateTime::Jan || tm.mday >= 8 - e) {
    week = e < limit ? (dayOfYear + 6 + e - f) / 7 : (dayOfYear - 1 + e - f) / 7;
    // A last week that holds 1 January within its first `limit` days is week 1 of the next
    // year, for every first weekday and however the year began.
    if (week == 53 && tm.mday - f > 32 - limit) {
      week = 1;
      ++year;
    }
  } else {
    --year;
    week = wxDateTime(31, wxDateTime::Dec, year).GetWeekOfYear(wxDateTime::Monday_First);
  }
  if (yearOut) *yearOut = year;
  return week;
}

void ParseDateText(wxDateTime& target, const std::wstring& text, bool rollOver, bool forwardYear, bool afternoon) {
  if (text.empty()) SetNullDate(target);
  else if (text.size() >= 3 && IsDigits(text)) ReadDigits(target, text);
  else ReadTokens(target, text, rollOver, forwardYear, afternoon);
}

wxDateTime ParseDate(const std::wstring& text, bool rollOver, bool forwardYear, bool afternoon) {
  wxDateTime date;
  ParseDateText(date, text, rollOver, forwardYear, afternoon);
  return date;
}

void SetDateTimeFromNumbers(wxDateTime& target, int dateNumber, int timeNumber) {
  const std::wstring date = IntToString(dateNumber);
  if (date.size() != 8) {
    SetNullDate(target);
    return;
  }
  int hour = 0, minute = 0, second = 0;
  if (timeNumber != 0) {
    std::wstring time = IntToString(timeNumber);
    if (time.size() < 6) time.insert(0, 6 - time.size(), L'0');
    hour = Digits(time, 0, 2);
    minute = Digits(time, 2, 2);
    second = Digits(time, 4, 2);
    if (hour < 0 || hour > 23) hour = 0;
    if (minute < 0 || minute > 59) minute = 0;
    if (second < 0 || second > 59) second = 0;
  }
  if (!SetDigitDate(target, Digits(date, 6, 2), Digits(date, 4, 2), Digits(date, 0, 4), hour, minute, second))
    SetNullDate(target);
}

void SetToWeekDay(wxDateTime& date, int weekday, int firstWeekDay) {
  if (!date.IsValid()) return;
  int d = date.GetWeekDay();
  if (d == weekday) return;
  if (firstWeekDay != 0) {
    if (d < firstWeekDay) d += 7;
    if (weekday < firstWeekDay) weekday += 7;
  }
  // Calendar days: the time of day stays across a clock change.
  date = AddCalendarDays(date, weekday - d);
}

wxDateSpan DateSpanBetween(const wxDateTime& a, const wxDateTime& b) {
  if (!a.IsValid() || !b.IsValid()) return wxDateSpan();
  const wxDateTime::Tm ta = a.GetTm(), tb = b.GetTm();
  int years = ta.year - tb.year;
  int months = ta.mon - tb.mon;
  int days = ta.mday - tb.mday;
  int64_t seconds = WallSeconds(a) - WallSeconds(b);
  const int sign = a < b ? -1 : 1;
  years *= sign;
  months *= sign;
  days *= sign;
  seconds *= sign;
  if (days < 0) {
    days += 31;
    months -= 1;
  }
  if (months < 0) {
    months += 12;
    years -= 1;
  }
  int weeks = static_cast<int>(seconds / 60 / 10080);
  if (days > 7) weeks -= (days - 8) / 7 + 1;
  return wxDateSpan(sign * years, sign * months, sign * weeks, sign * days);
}

}  // namespace util
