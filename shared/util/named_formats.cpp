// The named value formats of FormatterNumber, and the printf-style patterns for any other name.
#include <cwchar>

#include "util/c_number.h"
#include "util/currency.h"
#include "util/decimal.h"
#include "util/formatter.h"
#include "util/string_helpers.h"

namespace util {

namespace {

std::wstring Money(const Variant& v, int places) { return v.ToCurrency().ToString(places, 0); }

// The zero test looks at the unrounded amount, so 0.30 under int_currency_nz is still formatted,
// with 0 places, and not left empty.
std::wstring MoneyNz(const Variant& v, int places) {
  const Currency c = v.ToCurrency();
  return c.IsZero() ? std::wstring() : c.ToString(places, 0);
}

// The sign is shown only by the suffix: -12.50 gives the text of 12.50 and " DR", while zero and
// positive amounts get " CR". The currency id is passed on so that the absolute amount stays in
// the same currency.
std::wstring CreditDebit(const Variant& v) {
  const Currency c = v.ToCurrency();
  const std::wstring text = Currency(c.Abs(), c.GetCurrencyId()).ToString(-1, 0);
  return text + (c.IsNegative() ? L" DR" : L" CR");
}

// The type is tested first, so an empty variant counts as zero without being converted.
bool NoInt(const Variant& v) { return v.GetType() == VariantNone || v.ToInt() == 0; }

std::wstring IntCommas(const Variant& v) { return GroupThousands(IntToString(v.ToInt()), NumericThousandsSeparator()); }

// Negative amounts go in brackets, others get a trailing blank that takes the width of the closing
// bracket: "-$5.00" becomes "($5.00)" and "$5.00" becomes "$5.00 ". The search for "(" keeps a
// text that the locale's negative format has already bracketed from getting a second pair.
std::wstring Accounting(const Variant& v, bool emptyForZero) {
  const Currency c = v.ToCurrency();
  if (emptyForZero && c.IsZero()) return std::wstring();
  std::wstring text = c.ToString(-1, 0);
  if (!c.IsNegative() || text.find(L'(') != std::wstring::npos) return text + L" ";
  ReplaceAll(text, L"-", L"");
  return L"(" + text + L")";
}

std::wstring Fixed(const Variant& v, int places, bool emptyForZero) {
  const Decimal d = v.ToDecimal();
  if (emptyForZero && d.IsZero()) return std::wstring();
  return d.ToString(places, 0);
}

// The value is a fraction: 0.125 is multiplied to 12.5 and shown as "12.50%".
std::wstring Percent(const Variant& v, bool emptyForZero) {
  const Decimal d = v.ToDecimal();
  if (emptyForZero && d.IsZero()) return std::wstring();
  return (d * Decimal::OneHundred()).ToString(2, 0) + L"%";
}

// Short codes get their leading zeros back: 800 becomes "0800". Longer texts stay as they are, and
// no value or 0 gives an empty text.
std::wstring Postcode(const Variant& v) {
  if (NoInt(v)) return std::wstring();
  const std::wstring text = v.ToString(0, 0);
  return text.size() <= 4 ? CFormat(L"%04d", v.ToInt()) : text;
}

// The format is a plain function pointer, so a lambda in the table must capture nothing; places
// and zero handling are written into each lambda instead.
struct NamedFormat {
  const wchar_t* name;
  std::wstring (*format)(const Variant&);
};

const NamedFormat kNamedFormats[] = {
    {L"currency", [](const Variant& v) { return Money(v, -1); }},
    {L"int_currency", [](const Variant& v) { return Money(v, 0); }},
    {L"int_currency_nz", [](const Variant& v) { return MoneyNz(v, 0); }},
    {L"currency_crdr", CreditDebit},
    {L"currency_fixed_3dp", [](const Variant& v) { return Money(v, 3); }},
    {L"currency_precise", [](const Variant& v) { return Money(v, 4); }},
    {L"currency_nz", [](const Variant& v) { return MoneyNz(v, -1); }},
    {L"int_nz", [](const Variant& v) { return NoInt(v) ? std::wstring() : IntToString(v.ToInt()); }},
    {L"commas",
     [](const Variant& v) { return GroupThousands(CFormat(L"%.2f", v.ToDouble()), NumericThousandsSeparator()); }},
    {L"int_commas", IntCommas},
    {L"int_commas_nz", [](const Variant& v) { return NoInt(v) ? std::wstring() : IntCommas(v); }},
    {L"postcode", Postcode},
    {L"accounting", [](const Variant& v) { return Accounting(v, false); }},
    {L"accounting_nz", [](const Variant& v) { return Accounting(v, true); }},
    {L"fixed", [](const Variant& v) { return Fixed(v, 2, false); }},
    {L"fixed_3dp", [](const Variant& v) { return Fixed(v, 3, false); }},
    {L"fixed_4dp", [](const Variant& v) { return Fixed(v, 4, false); }},
    {L"fixed_nz", [](const Variant& v) { return Fixed(v, 2, true); }},
    {L"precise", [](const Variant& v) { return Fixed(v, 3, false); }},
    {L"precise_nz", [](const Variant& v) { return Fixed(v, 3, true); }},
    {L"percent", [](const Variant& v) { return Percent(v, false); }},
    {L"percent_nz", [](const Variant& v) { return Percent(v, true); }},
};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Widths and precisions past three digits would only ask for huge texts.
constexpr int kMaxNumberDigits = 3;

}  // namespace

// Table names win over patterns and match in any case. A misspelt name is taken as a pattern and,
// having no "%", comes back as the text itself.
std::wstring FormatNamed(const Variant& value, const std::wstring& name) {
  for (const NamedFormat& f : kNamedFormats)
    if (EqualsNoCase(name, f.name)) return f.format(value);
  return FormatPrintf(value, name);
}

// Checks the pattern before it reaches CFormat, because a conversion that does not match the
// argument's type, or that asks for a second argument, is undefined behaviour in printf-style
// calls. At most one integer or floating conversion is accepted; a rejected pattern is returned
// unchanged, without the value.
std::wstring FormatPrintf(const Variant& value, const std::wstring& pattern) {
  enum class Kind { None, Int, Double } kind = Kind::None;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != L'%') continue;
    // "%%" takes no argument, so it does not count as a conversion.
    if (i + 1 < pattern.size() && pattern[i + 1] == L'%') {
      ++i;
      continue;
    }
    if (kind != Kind::None) return pattern;  // a second conversion
    // wcschr also finds the terminating null of its list, so a null character in the pattern needs
    // the extra test to end the flags.
    size_t j = i + 1;
    while (j < pattern.size() && std::wcschr(L"-+ #0", pattern[j]) && pattern[j]) ++j;
    // Leading zeros were consumed as flags, so "%08.3f" counts one digit of width and then one of
    // precision. "%1000d" has four digits and is rejected.
    int digits = 0;
    while (j < pattern.size() && IsDigit(pattern[j])) ++j, ++digits;
    if (digits > kMaxNumberDigits) return pattern;
    if (j < pattern.size() && pattern[j] == L'.') {
      ++j;
      digits = 0;
      while (j < pattern.size() && IsDigit(pattern[j])) ++j, ++digits;
      if (digits > kMaxNumberDigits) return pattern;
    }
    // The pattern ended inside a conversion, as in "%5".
    if (j >= pattern.size() || pattern[j] == 0) return pattern;
    if (std::wcschr(L"diuxXo", pattern[j]))
      kind = Kind::Int;
    else if (std::wcschr(L"fFeEgG", pattern[j]))
      kind = Kind::Double;
    else
      return pattern;  // %s, %n, %c, "*", length modifiers, ...
    // Continues after the conversion letter, so later text and "%%" are still checked.
    i = j;
  }
  // The argument's type follows the letter found: 12.34 with "%05.1f%%" gives "012.3%". Without a
  // conversion CFormat is not called, so "%%" has to be reduced by hand below.
  switch (kind) {
    case Kind::Int: return CFormat(pattern.c_str(), value.ToInt());
    case Kind::Double: return CFormat(pattern.c_str(), value.ToDouble());
    case Kind::None: break;
  }
  // Only "%%" escapes, or nothing at all.
  std::wstring text = pattern;
  ReplaceAll(text, L"%%", L"%");
  return text;
}

}  // namespace util
