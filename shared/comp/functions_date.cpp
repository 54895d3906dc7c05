// Dates: "now", "date", "todate", "dateadd", "next_weekday", "week_start", "datediff", ...
#include <climits>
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
  wxString::const_iterator end;
  wxDateTime date;
  if (!date.ParseFormat(text, wxString(call.Text(1)), util::Today(), &end) || end != text.end())
    return util::Variant(util::NullDate());
  return util::Variant(date);
}

util::Variant FunctionDateAdd(const FunctionCall& call) {
  wxDateTime date = call.Arg(0).ToDate();
  const std::wstring unit = call.Text(1);
  const int n = call.Arg(2).ToInt();
  const int count = n < 0 ? -n : n;
  if (!date.IsValid() || unit.empty() || n == INT_MIN) return util::Variant(date);
  wxDateSpan span;
  switch (std::towlower(unit[0])) {
    case L'd':
      span = wxDateSpan::Days(count);
      break;
    case L'w':
      span = wxDateSpan::Weeks(count);
      break;
    case L'm':
      span = wxDateSpan::Months(count);
      break;
    case L'q':
      span = wxDateSpan::Months(count).Multiply(3);
      break;
    case L'y':
      span = wxDateSpan::Years(count);
      break;
    default:
      return util::Variant(date);
  }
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

util::Variant FunctionWeekStart(const FunctionCall& call) {
  wxDateTime date = call.Arg(0).ToDate();
  const int first = FirstWeekday(call);
  util::SetToWeekDay(date, first, first);
  return util::Variant(date);
}

util::Variant FunctionWeekEnd(const FunctionCall& call) {
  wxDateTime date = call.Arg(0).ToDate();
  const int first = FirstWeekday(call);
  util::SetToWeekDay(date, first == 0 ? 6 : first - 1, first);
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
