// Dates: "now", "date", "todate", "dateadd", "next_weekday", "week_start", "datediff", ...
#include <algorithm>
#include <cwctype>

#include "comp/standard_function_families.h"
#include "util/clock.h"
#include "util/dates.h"
#include "util/string_helpers.h"

namespace comp {

namespace {

wxDateTime TodayIfNull(const wxDateTime& date) { return util::IsNullDate(date) ? util::Today() : date; }

// From a to b.
wxDateSpan Difference(const FunctionCall& call) {
  return util::DateSpanBetween(TodayIfNull(call.Arg(1).ToDate()), TodayIfNull(call.Arg(0).ToDate()));
}

// wxWidgets asserts on an empty format, on one that ends inside a conversion ("%", "%5") and
// on milliseconds read wider than three digits ("%12l" over "2024"); such a format parses nothing.
bool IsUsableFormat(const std::wstring& format) {
  if (format.empty()) return false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') continue;
    size_t width = 0;
    for (++i; i < format.size() && std::iswdigit(format[i]); ++i) width = std::min<size_t>(width * 10 + (format[i] - L'0'), 100);
    if (i >= format.size()) return false;
    if (format[i] == L'l' && width > 3) return false;
  }
  return true;
}

int FirstWeekday(const FunctionCall& call) { return call.Count() > 1 ? call.Arg(1).ToInt() : 1; }

}  // namespace

util::Variant FunctionNow(const FunctionCall&) { return util::Variant(util::Now()); }

util::Variant FunctionDate(const FunctionCall& call) {
  if (call.Count() != 1) return util::Variant(util::Today());
  wxDateTime date = call.Arg(0).ToDate();
  if (date.IsValid()) date.ResetTime();
  return util::Variant(date);
}

// Parts the text does not give come from today, as the clock tells it.
util::Variant FunctionToDate(const FunctionCall& call) {
  if (call.Count() == 1) return util::Variant(call.Arg(0).ToDate());
  const wxString text(call.Text(0));
  const std::wstring format = call.Text(1);
  wxString::const_iterator end;
  wxDateTime date;
  // Text after what the format reads is left over, not a failure.
  if (!IsUsableFormat(format) || !date.ParseFormat(text, wxString(format), util::Today(), &end))
    return util::Variant(util::NullDate());
  return util::Variant(date);
}

// A move that would leave the years 1 to 9999 has no date to give (wxDateTime cannot hold it
// reliably): the result is the null date.
util::Variant FunctionDateAdd(const FunctionCall& call) {
  wxDateTime date = call.Arg(0).ToDate();
  const std::wstring unit = call.Text(1);
  const long long n = call.Arg(2).ToInt();
  const long long count = n < 0 ? -n : n;
  if (!date.IsValid() || unit.empty()) return util::Variant(date);
  long long days = 0, months = 0;
  switch (std::towlower(unit[0])) {
    case L'd':
      days = count;
      break;
    case L'w':
      days = count * 7;
      break;
    case L'm':
      months = count;
      break;
    case L'q':
      months = count * 3;
      break;
    case L'y':
      months = count * 12;
      break;
    default:
      return util::Variant(date);
  }
  const long long sign = n < 0 ? -1 : 1;
  if (days) {
    // wxDateSpan keeps its days in 16 bits; the years 1 to 9999 hold fewer than 3,700,000 days.
    if (days > 3700000) return util::Variant(util::NullDate());
    const wxDateTime moved = util::AddCalendarDays(date, static_cast<int>(sign * days));
    return util::Variant(moved.IsValid() ? moved : util::NullDate());
  }
  const long long year = (date.GetYear() * 12LL + date.GetMonth() + sign * months) / 12;
  if (year < 1 || year > 9999) return util::Variant(util::NullDate());
  const wxDateSpan span = wxDateSpan::Months(static_cast<int>(months));
  return util::Variant(n < 0 ? date.Subtract(span) : date.Add(span));
}

// A weekday outside 0..6 names no day; the date stays as it is.
util::Variant FunctionNextWeekday(const FunctionCall& call) {
  wxDateTime date = call.Arg(0).ToDate();
  const int weekday = call.Arg(1).ToInt();
  if (!date.IsValid() || weekday < 0 || weekday > 6) return util::Variant(date);
  const int ahead = (weekday - static_cast<int>(date.GetWeekDay()) + 7) % 7;
  return util::Variant(date.Add(wxDateSpan::Days(ahead)));
}

// A first weekday outside 0..6 names no week; the date stays as it is.
util::Variant FunctionWeekStart(const FunctionCall& call) {
  wxDateTime date = call.Arg(0).ToDate();
  const int first = FirstWeekday(call);
  if (first >= 0 && first <= 6) util::SetToWeekDay(date, first, first);
  return util::Variant(date);
}

util::Variant FunctionWeekEnd(const FunctionCall& call) {
  wxDateTime date = call.Arg(0).ToDate();
  const int first = FirstWeekday(call);
  if (first >= 0 && first <= 6) util::SetToWeekDay(date, first == 0 ? 6 : first - 1, first);
  return util::Variant(date);
}

util::Variant FunctionDateDiff(const FunctionCall& call) {
  const wxDateSpan span = Difference(call);
  struct Part {
    int count;
    const wchar_t* unit;
  };
  std::wstring out;
  for (const Part& part : {Part{span.GetYears(), L" yr"}, Part{span.GetMonths(), L" mth"}, Part{span.GetDays(), L" day"}}) {
    if (part.count <= 0) continue;
    if (!out.empty()) out += L", ";
    out += util::IntToString(part.count) + part.unit + (part.count >= 2 ? L"s" : L"");
  }
  return util::Variant(out);
}

// Weeks and days only: years and months are not counted.
util::Variant FunctionDateDiffDays(const FunctionCall& call) {
  const wxDateSpan span = Difference(call);
  return util::Variant(span.GetWeeks() * 7 + span.GetDays());
}

}  // namespace comp
