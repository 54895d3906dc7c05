#include "platform/money_settings.h"

#include <climits>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <vector>

namespace platform {

namespace {

// The monetary locale with the character set of the same locale, so its texts convert right
// whatever LC_CTYPE says. Null when the environment names no usable locale.
class MonetaryLocale {
 public:
  MonetaryLocale() {
    locale_ = newlocale(LC_MONETARY_MASK, "", static_cast<locale_t>(0));
    if (!locale_) return;
    const std::string name = nl_langinfo_l(_NL_LOCALE_NAME(LC_MONETARY), locale_);
    if (locale_t withCharset = newlocale(LC_CTYPE_MASK, name.c_str(), locale_)) locale_ = withCharset;
  }
  ~MonetaryLocale() {
    if (locale_) freelocale(locale_);
  }
  MonetaryLocale(const MonetaryLocale&) = delete;
  MonetaryLocale& operator=(const MonetaryLocale&) = delete;

  explicit operator bool() const { return locale_ != static_cast<locale_t>(0); }
  const char* Item(nl_item item) const { return nl_langinfo_l(item, locale_); }
  int Number(nl_item item) const { return static_cast<signed char>(*Item(item)); }

  std::wstring Text(nl_item item) const {
    const char* bytes = Item(item);
    const locale_t previous = uselocale(locale_);
    std::mbstate_t state{};
    const char* p = bytes;
    std::wstring text;
    const size_t n = std::mbsrtowcs(nullptr, &p, 0, &state);
    if (n != static_cast<size_t>(-1)) {
      text.resize(n);
      p = bytes;
      state = {};
      std::mbsrtowcs(text.data(), &p, n, &state);
    }
    uselocale(previous);
    return text;
  }

 private:
  locale_t locale_ = static_cast<locale_t>(0);
};

std::wstring Digits(int n) { return std::to_wstring(n); }

// "\3\3" (groups of three, the last repeated) becomes "3;0", "\3\2" becomes "3;2;0", "\3\x7f"
// (one group, then none) "3".
std::wstring Grouping(const char* bytes) {
  std::vector<int> groups;
  bool repeats = true;
  for (const char* p = bytes; *p; ++p) {
    if (*p == CHAR_MAX || *p < 0) {
      repeats = false;
      break;
    }
    groups.push_back(*p);
  }
  if (groups.empty()) return L"0";
  if (repeats)
    while (groups.size() > 1 && groups[groups.size() - 2] == groups.back()) groups.pop_back();
  std::wstring text;
  for (int g : groups) text += Digits(g) + L";";
  if (repeats) return text + L"0";
  text.pop_back();
  return text;
}

// Where the symbol stands and whether a space parts it from the value.
int PositiveCode(int precedes, int separated) {
  const bool space = separated == 1;
  if (precedes == 1) return space ? 2 : 0;
  return space ? 3 : 1;
}

// The code whose shape matches; brackets always give one of 0, 4, 14 and 15, and a shape that
// no code has gives 1.
int NegativeCode(int precedes, int separated, int position) {
  struct Shape {
    int precedes, separated, position, code;
  };
  // position: 0 brackets, 1 sign before all, 2 sign after all, 3 sign right before the symbol,
  // 4 sign right after the symbol. separated: 0 none, 1 symbol and value, 2 symbol and sign.
  static const Shape kShapes[] = {
      {1, 0, 0, 0},  {1, 0, 1, 1},  {1, 0, 3, 1},  {1, 0, 4, 2},  {1, 0, 2, 3},  {0, 0, 0, 4},
      {0, 0, 1, 5},  {0, 0, 3, 6},  {0, 0, 2, 7},  {0, 0, 4, 7},  {0, 1, 1, 8},  {1, 1, 1, 9},
      {1, 1, 3, 9},  {0, 1, 2, 10}, {0, 1, 4, 10}, {1, 1, 2, 11}, {1, 2, 4, 12}, {0, 2, 3, 13},
      {1, 1, 0, 14}, {0, 1, 0, 15}, {1, 2, 0, 0},  {0, 2, 0, 4},
  };
  for (const Shape& s : kShapes)
    if (s.precedes == precedes && s.separated == separated && s.position == position) return s.code;
  return 1;
}

}  // namespace

MoneySettings DefaultMoneySettings() {
  return MoneySettings{L"2", L".", L",", L"3;0", L"$", L"", L"0", L"1"};
}

MoneySettings ReadMoneySettings() {
  const MonetaryLocale locale;
  if (!locale) return DefaultMoneySettings();
  const int digits = locale.Number(FRAC_DIGITS);
  const std::wstring point = locale.Text(MON_DECIMAL_POINT);
  // C and POSIX leave money undefined: no point and no digits.
  if (point.empty() || digits < 0 || digits == CHAR_MAX) return DefaultMoneySettings();
  MoneySettings settings;
  settings.currency_digits = Digits(digits);
  settings.decimal_separator = point;
  settings.thousand_separator = locale.Text(MON_THOUSANDS_SEP);
  settings.grouping = Grouping(locale.Item(MON_GROUPING));
  settings.currency_symbol = locale.Text(CURRENCY_SYMBOL);
  settings.positive_sign = locale.Text(POSITIVE_SIGN);
  settings.positive_format = Digits(PositiveCode(locale.Number(P_CS_PRECEDES), locale.Number(P_SEP_BY_SPACE)));
  settings.negative_format = Digits(
      NegativeCode(locale.Number(N_CS_PRECEDES), locale.Number(N_SEP_BY_SPACE), locale.Number(N_SIGN_POSN)));
  return settings;
}

}  // namespace platform
