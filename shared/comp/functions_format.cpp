// Formatting: "formatn", "formatc", "formatd", "formatinttime", "formatd_range".
#include <cwchar>

#include "comp/standard_function_families.h"
#include "util/currency.h"
#include "util/dates.h"
#include "util/formatter.h"

namespace comp {

namespace {

const wchar_t* const kTime = L"%sI:%M %p";

bool HasHourOrMinute(const wxDateTime& date) {
  if (!date.IsValid()) return false;
  const wxDateTime::Tm tm = date.GetTm();
  return tm.hour != 0 || tm.min != 0;
}

// Formula text reaches wxWidgets' date formatter, which asserts on a conversion it does not know
// ("%s", "%E", "%n", a "%" at the end). Those are written as literal text; the own codes of
// `FormatDate` ("%ssd", "%sd", "%sm", "%sH", "%sI", "%swY", "%sW") and named formats pass.
std::wstring SafeDatePattern(const std::wstring& format) {
  static const wchar_t* const kOwn[] = {L"ssd", L"sd", L"sm", L"sH", L"sI", L"swY", L"sW"};
  static const std::wstring kKnown = L"ABGHIMSUVWXYZabcdgjlmpwxyz%";
  std::wstring out;
  for (size_t i = 0; i < format.size(); ++i) {
    out += format[i];
    if (format[i] != L'%') continue;
    bool own = false;
    for (const wchar_t* code : kOwn) own = own || format.compare(i + 1, std::wcslen(code), code) == 0;
    size_t j = i + 1;
    while (j < format.size() && (format[j] == L'-' || format[j] == L'+' || (format[j] >= L'0' && format[j] <= L'9'))) ++j;
    if (own || (j < format.size() && kKnown.find(format[j]) != std::wstring::npos)) {
      out.append(format, i + 1, j + 1 - (i + 1));
      i = j;
      if (own) continue;
    } else {
      out += L'%';
    }
  }
  return out;
}

wxDateTime Midnight(wxDateTime date) {
  if (date.IsValid()) date.ResetTime();
  return date;
}

}  // namespace

// The format name reaches the number formatter, whose printf fallback reads only one number
// conversion: «formatn(1, '%s')» is literal text, never a read of a missing argument.
util::Variant FunctionFormatNumber(const FunctionCall& call) {
  return util::Variant(util::FormatterNumber(call.Text(1)).Format(call.Arg(0), nullptr));
}

util::Variant FunctionFormatMoney(const FunctionCall& call) {
  const bool secondIsText = call.Count() >= 2 && call.Arg(1).GetType() == util::VariantString;
  std::wstring format = L"currency";
  if (call.Count() == 3 && !call.Text(2).empty())
    format = call.Text(2);
  else if (call.Count() == 2 && secondIsText)
    format = call.Text(1);
  const util::Currency money = call.Count() == 1 || secondIsText
                                   ? call.Arg(0).ToCurrency()
                                   : util::Currency(call.Arg(0).ToDecimal(), call.Arg(1).ToInt());
  return util::Variant(util::FormatterNumber(format).Format(util::Variant(money), nullptr));
}

util::Variant FunctionFormatDate(const FunctionCall& call) {
  return util::Variant(util::FormatDate(call.Arg(0).ToDate(), SafeDatePattern(call.Text(1))));
}

// The int is seconds after midnight + 1, so 0 is no time. The time formatter reads it as a clock
// time, which seconds counted from today's midnight are not on the days the clocks change.
util::Variant FunctionFormatIntTime(const FunctionCall& call) {
  return util::Variant(util::FormatterIntTime(kTime, false).Format(util::Variant(call.Arg(0).ToInt()), nullptr));
}

util::Variant FunctionFormatDateRange(const FunctionCall& call) {
  wxDateTime start = call.Arg(0).ToDate(), end = call.Arg(1).ToDate();
  const std::wstring format = SafeDatePattern(call.Text(2));
  const bool timesAsked = call.Flag(3);
  bool startTime = false, endTime = false;
  if (!timesAsked) {
    start = Midnight(start);
    end = Midnight(end);
  } else if (call.Arg(3).GetType() == util::VariantBool) {
    startTime = endTime = true;
  } else if (call.Text(3) == L"null") {
    startTime = HasHourOrMinute(start);
    endTime = HasHourOrMinute(end);
  }
  auto time = [](const wxDateTime& date, const wchar_t* before) {
    return util::FormatDate(date, std::wstring(before) + kTime);
  };
  std::wstring out = util::FormatDate(start, format);
  const bool endLater = start.IsValid() && end.IsValid() && end > start;
  if (!endLater) {
    if (startTime) out += time(start, L" ");
    return util::Variant(out);
  }
  if (timesAsked && start.IsSameDate(end)) {
    out += startTime ? util::FormatDate(start, std::wstring(L" ") + kTime + L" - ") : std::wstring(L" to ");
    out += util::FormatDate(end, kTime);
    return util::Variant(out);
  }
  if (startTime) out += time(start, L" ");
  out += L" - " + util::FormatDate(end, format);
  if (endTime) out += time(end, L" ");
  return util::Variant(out);
}

}  // namespace comp
