/*
 * Supplies monetary punctuation to the standard money facets from the platform's settings. Fill
 * converts the raw settings into the fields that the do_ overrides return, and the pattern
 * functions translate numeric format codes into the order of sign, symbol, space and value. One
 * lazily created instance is shared by all users of Get; a reload refills it in place, so
 * references already handed out see the new values.
 */
#include "util/money_punct.h"

#include "util/string_helpers.h"

namespace util {

namespace {

using Part = std::money_base::part;
using Pattern = std::money_base::pattern;

constexpr Part kNone = std::money_base::none;
constexpr Part kSpace = std::money_base::space;
constexpr Part kSymbol = std::money_base::symbol;
constexpr Part kSign = std::money_base::sign;
constexpr Part kValue = std::money_base::value;

struct PatternRow {
  int code;
  Part parts[4];
};

Pattern MakePattern(const Part (&parts)[4]) {
  Pattern p;
  for (int i = 0; i < 4; ++i) p.field[i] = static_cast<char>(parts[i]);
  return p;
}

// The first row with the code wins. Positive code 2 gives sign, symbol, space, value; positive
// code 0 has no row and gets the fallback.
Pattern FindPattern(const PatternRow* rows, size_t count, int code, const Part (&fallback)[4]) {
  for (size_t i = 0; i < count; ++i)
    if (rows[i].code == code) return MakePattern(rows[i].parts);
  return MakePattern(fallback);
}

// Also the regular result for positive code 0 and negative code 1, which have no rows in the
// tables.
constexpr Part kSignSymbolValue[4] = {kSign, kSymbol, kValue, kNone};

}  // namespace

// The 1 is the facet's reference count: a std::locale that holds this facet will not delete it.
MoneyPunct::MoneyPunct(const platform::MoneySettings& settings) : std::moneypunct<wchar_t, true>(1) {
  Fill(settings);
}

MoneyPunct::~MoneyPunct() = default;

MoneyPunct& MoneyPunct::Instance() {
  // Never destroyed: money may be printed until the process ends.
  static MoneyPunct* instance = new MoneyPunct(platform::ReadMoneySettings());
  return *instance;
}

const MoneyPunct& MoneyPunct::Get() { return Instance(); }

void MoneyPunct::ReloadForTest() { Instance().Fill(platform::ReadMoneySettings()); }

void MoneyPunct::ReloadForTest(const platform::MoneySettings& settings) { Instance().Fill(settings); }

MoneyPunct::pattern MoneyPunct::PositivePattern(int code) {
  static const PatternRow kRows[] = {
      {1, {kSign, kValue, kSymbol, kNone}},
      {2, {kSign, kSymbol, kSpace, kValue}},
      {3, {kSign, kValue, kSpace, kSymbol}},
  };
  return FindPattern(kRows, std::size(kRows), code, kSignSymbolValue);
}

MoneyPunct::pattern MoneyPunct::NegativePattern(int code) {
  static const PatternRow kRows[] = {
      {0, {kSign, kSymbol, kValue, kNone}},   {2, {kSymbol, kSign, kValue, kNone}},
      {3, {kSymbol, kValue, kSign, kNone}},   {4, {kSign, kValue, kSymbol, kNone}},
      {5, {kSign, kValue, kSymbol, kNone}},   {6, {kValue, kSign, kSymbol, kNone}},
      {7, {kValue, kSymbol, kSign, kNone}},   {8, {kSign, kValue, kSpace, kSymbol}},
      {9, {kSign, kSymbol, kSpace, kValue}},  {10, {kValue, kSpace, kSymbol, kSign}},
      {11, {kSymbol, kSpace, kValue, kSign}}, {12, {kSymbol, kSpace, kSign, kValue}},
      {13, {kValue, kSign, kSpace, kSymbol}}, {14, {kSign, kSymbol, kSpace, kValue}},
      {15, {kSign, kSymbol, kValue, kNone}},  {16, {kSign, kValue, kSpace, kSymbol}},
  };
  return FindPattern(kRows, std::size(kRows), code, kSignSymbolValue);
}

// Assigns every field afresh, so it can run again on a filled instance. The removals come last
// because they are built from negative_ and thousands_.
void MoneyPunct::Fill(const platform::MoneySettings& settings) {
  digits_ = StringToInt(settings.currency_digits);
  // A point is needed to tell the decimals apart; an empty one stays ".".
  decimal_ = settings.decimal_separator.empty() ? L'.' : settings.decimal_separator[0];
  thousands_ = settings.thousand_separator.empty() ? 0 : settings.thousand_separator[0];
  grouping_.assign(settings.grouping.begin(), settings.grouping.end());
  symbol_ = settings.currency_symbol;
  positive_ = settings.positive_sign;
  const int negativeCode = StringToInt(settings.negative_format);
  const bool brackets = negativeCode == 0 || negativeCode == 4 || negativeCode == 14 || negativeCode == 15;
  // The standard money writer puts the first character of the sign at the sign's place in the
  // pattern and the rest after everything else. Code 0 with symbol "$" thus gives "($5.00)", and
  // code 5 gives "-5.00$".
  negative_ = brackets ? L"()" : L"-";
  positive_format_ = PositivePattern(StringToInt(settings.positive_format));
  negative_format_ = NegativePattern(negativeCode);
  // With code 0 and "," for thousands this becomes "(), "; with "." for thousands the point is
  // erased again and "() " remains.
  removals_ = negative_;
  if (thousands_) removals_ += thousands_;
  removals_ += L' ';
  std::erase(removals_, L'.');
}

}  // namespace util
