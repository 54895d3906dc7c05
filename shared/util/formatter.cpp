/*
 * Turns values into display text and typed text back into values, for numbers, money, percentages,
 * dates and times. Format converts the Variant to the kind it needs, then applies the places,
 * flags or pattern set on the formatter; Parse goes the other way and returns a new Variant. Both
 * money formatters give plain amounts their own currency id first. Typed times, whether kept as
 * dates or as ints, go through ParseTimeText, which puts them on one fixed day.
 */
#include "util/formatter.h"

#include <cmath>

#include "platform/numeric_settings.h"
#include "util/c_number.h"
#include "util/currency.h"
#include "util/dates.h"
#include "util/decimal.h"
#include "util/string_helpers.h"
#include "util/toolkit_hooks.h"

namespace util {

namespace {

// The value as money; a value that holds no currency takes the formatter's id and its symbol.
Currency MoneyOf(const Variant& value, int currencyId) {
  Currency c = value.ToCurrency();
  if (value.GetType() != VariantCurrency) c.SetCurrencyId(currencyId);
  return c;
}

Decimal AmountOf(const Currency& c) { return Decimal(c.GetValue(), c.GetScale()); }

// Step 4 of the number format: 12.500 to 12.5, 12.000 to 12, 100.00 to 100.
std::wstring StripTrailingZeros(std::wstring text) {
  // A text without a point leaves here, since the loop below would turn 100 into 1.
  if (text.find(L'.') == std::wstring::npos) return text;
  while (!text.empty() && text.back() == L'0') text.pop_back();
  if (!text.empty() && text.back() == L'.') text.pop_back();
  // A text such as ".00" has been stripped to nothing by now and becomes "0".
  if (text.find_first_not_of(L"0.") == std::wstring::npos) return L"0";
  return text;
}

std::wstring NumberText(const Variant& value, int places, int flags) {
  const double x = value.ToDouble();
  // Tests the value before rounding, so 0.001 is still formatted even when the places would show
  // only zeros.
  if ((flags & FormatterNumber::kEmptyForZero) && x == 0.0) return std::wstring();
  std::wstring text = DoubleToString(x, places);
  if (flags & FormatterNumber::kStripZeros) text = StripTrailingZeros(text);
  if ((flags & FormatterNumber::kThousands) && std::fabs(x) >= 1000) text = GroupThousands(text, L',');
  return text;
}

}  // namespace

// ---- Formatter -----------------------------------------------------------------------------

std::wstring Formatter::Format(const Variant& value, wxWindow*) const {
  if (value.GetType() == VariantString) return value.GetStringRef();
  return value.ToString(0, 2);
}

Variant Formatter::Parse(const std::wstring& text, wxWindow*) const { return Variant(text); }

void Formatter::SetFlags(int) {}

int Formatter::GetFlags() const { return 0; }

Formatter* Formatter::NewDefault() const { return new Formatter; }

// ---- Numbers -------------------------------------------------------------------------------

FormatterNumber::FormatterNumber(int places, bool emptyForZero, bool, bool thousands)
    : places_(places), flags_((emptyForZero ? kEmptyForZero : 0) | (thousands ? kThousands : 0)) {}

FormatterNumber::FormatterNumber(const std::wstring& formatName) : name_(formatName) {}

std::wstring FormatterNumber::Format(const Variant& value, wxWindow*) const {
  // A named format decides everything; places and flags count only without a name.
  if (!name_.empty()) return FormatNamed(value, name_);
  return NumberText(value, places_, flags_);
}

Variant FormatterNumber::Parse(const std::wstring& text, wxWindow*) const { return Variant(CToDouble(text)); }

std::wstring GroupThousands(const std::wstring& number, wchar_t separator) {
  size_t end = number.find(L'.');
  if (end == std::wstring::npos) end = number.size();
  const size_t first = !number.empty() && number[0] == L'-' ? 1 : 0;
  std::wstring text = number;
  // Works from right to left, so each insertion leaves the positions still to come unchanged and
  // end need not move. "-1234567.89" has end 8 and first 1: separators go in at 5 and then 2,
  // giving "-1,234,567.89". With "-123", 4 > 1 + 3 fails and nothing is inserted after the sign.
  for (size_t digits = 3; end > first + digits; digits += 3) text.insert(end - digits, 1, separator);
  return text;
}

wchar_t GroupingSeparatorOf(const std::wstring& localeSeparator) {
  return localeSeparator.empty() || localeSeparator[0] == L'.' ? L',' : localeSeparator[0];
}

wchar_t NumericThousandsSeparator() {
  static const wchar_t separator = GroupingSeparatorOf(platform::ReadNumericThousandsSeparator());
  return separator;
}

// ---- Money and percentages -----------------------------------------------------------------

FormatterCurrency::FormatterCurrency(bool emptyForZero, bool creditDebit, int places)
    : empty_for_zero_(emptyForZero), credit_debit_(creditDebit), places_(places) {}

std::wstring FormatterCurrency::Format(const Variant& value, wxWindow* window) const {
  Currency c = MoneyOf(value, currency_id_);
  // A zero in currency id 0 is still shown. An emptied zero returns before the colouring, so the
  // window keeps the colour it had.
  if (empty_for_zero_ && c.IsZero() && c.GetCurrencyId() != 0) return std::wstring();
  if (!credit_debit_) return c.ToString(places_, 0);
  const bool debit = c.IsNegative();
  SetWindowForeground(window, debit ? L"RED" : L"BLACK");
  // The suffix carries the sign from here on, so -25 prints as the text of 25 with " DR".
  if (debit) c = Currency(c.Abs(), c.GetCurrencyId());
  return c.ToString(places_, 0) + (debit ? L" DR" : L" CR");
}

Variant FormatterCurrency::Parse(const std::wstring& text, wxWindow* window) const {
  const Currency c(text, currency_id_);
  if (credit_debit_) SetWindowForeground(window, c.IsNegative() ? L"RED" : L"BLACK");
  return Variant(c);
}

std::wstring FormatterCurrencyOrPercent::Format(const Variant& value, wxWindow*) const {
  const Currency c = MoneyOf(value, currency_id_);
  // Money above 1 in magnitude: a negative amount is money too.
  if (AmountOf(c).Abs() > Decimal(1)) return c.ToString(places_, 0);
  // A magnitude of exactly 1 lands here too and reads as 100%; 0.25 reads as 25%.
  return (AmountOf(c) * Decimal::OneHundred()).ToString(places_, 0) + L"%";
}

Variant FormatterCurrencyOrPercent::Parse(const std::wstring& text, wxWindow*) const {
  // Undoes the scaling of Format: "25%" gives 0.25. The sign may stand anywhere in the text.
  if (text.find(L'%') != std::wstring::npos) return Variant(CToDouble(text) / 100);
  return Variant(Currency(text, -1));
}

std::wstring FormatterPercent::Format(const Variant& value, wxWindow*) const {
  return DoubleToString(value.ToDouble(), places_) + L"%";
}

// Not divided by 100, to match Format: "25%" gives 25.
Variant FormatterPercent::Parse(const std::wstring& text, wxWindow*) const { return Variant(CToDouble(text)); }

// ---- Dates and times -----------------------------------------------------------------------

std::wstring FormatterDate::Format(const Variant& value, wxWindow*) const { return value.FormatDate(pattern_); }

Variant FormatterDate::Parse(const std::wstring& text, wxWindow*) const {
  // Starts out invalid, so the result is an invalid date unless ParseDateText sets one.
  wxDateTime date = InvalidDate();
  ParseDateText(date, text, roll_over_, false, false);
  return Variant(date);
}

wxDateTime ParseTimeText(const std::wstring& text, bool afternoon) {
  if (text.empty()) return NullDate();
  std::wstring time = text;
  if (text.find(L':') == std::wstring::npos) {
    // Without a colon only the digits are kept and the last two of three or four become minutes:
    // "930" gives "9:30" and "1430" gives "14:30". One or two digits stay as they are.
    time = DigitsOnly(text);
    if (time.size() == 3)
      time.insert(1, 1, L':');
    else if (time.size() > 3)
      time.insert(2, 1, L':');
    // DigitsOnly dropped the typed letter, so the afternoon mark is put back: "930p" becomes "9:30
    // PM". A text with a colon keeps its own mark.
    if (text.find_first_of(L"pP") != std::wstring::npos) time += L" PM";
  }
  return ParseDate(L"2000-01-01 " + time, false, false, afternoon);
}

std::wstring FormatterTime::Format(const Variant& value, wxWindow*) const { return value.FormatDate(pattern_); }

Variant FormatterTime::Parse(const std::wstring& text, wxWindow*) const {
  return Variant(ParseTimeText(text, afternoon_));
}

std::wstring FormatterIntTime::Format(const Variant& value, wxWindow*) const {
  const int n = value.ToInt();
  if (n <= 0) return std::wstring();
  // The clock reading n - 1 seconds after midnight, on a day without a clock change: counting
  // seconds from today's midnight is an hour off on the days the clocks change.
  const int seconds = (n - 1) % 86400;
  // With n = 34201, seconds is 34200: hour 9, minute 570 % 60 = 30, second 0. Midnight is n = 1,
  // and values above 86400 wrap round to the next day's clock.
  const wxDateTime time(1, wxDateTime::Jan, 2000, seconds / 3600, seconds / 60 % 60, seconds % 60);
  return util::FormatDate(time, L"%sI:%M %p");
}

Variant FormatterIntTime::Parse(const std::wstring& text, wxWindow*) const {
  if (text.empty()) return Variant(0);
  const wxDateTime time = ParseTimeText(text, afternoon_);
  if (!time.IsValid()) return Variant(0);
  // The + 1 keeps midnight apart from 0, which stands for empty or unreadable text. 9:30 gives
  // 1800 + 32400 + 1 = 34201, the number Format shows as 9:30 again.
  return Variant(time.GetSecond() + 60 * time.GetMinute() + 3600 * time.GetHour() + 1);
}

}  // namespace util
