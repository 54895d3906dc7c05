// The user's monetary settings, as the Windows locale fields of the same names give them.
// See docs/platform.md, "Money settings".
#pragma once

#include <string>

namespace platform {

// Every field is text, as GetLocaleInfoW answers it; numbers are decimal digits.
struct MoneySettings {
  std::wstring currency_digits;     // LOCALE_ICURRDIGITS, e.g. "2"
  std::wstring decimal_separator;   // LOCALE_SMONDECIMALSEP, e.g. "."
  std::wstring thousand_separator;  // LOCALE_SMONTHOUSANDSEP, e.g. ","; may be empty
  std::wstring grouping;            // LOCALE_SMONGROUPING, e.g. "3;0"
  std::wstring currency_symbol;     // LOCALE_SCURRENCY, e.g. "$"
  std::wstring positive_sign;       // LOCALE_SPOSITIVESIGN, usually empty
  std::wstring positive_format;     // LOCALE_ICURRENCY, 0-3
  std::wstring negative_format;     // LOCALE_INEGCURR, 0-16
};

// The en-US settings: what a locale without monetary settings (C, POSIX) answers.
MoneySettings DefaultMoneySettings();

// The monetary locale the environment names (LC_ALL, LC_MONETARY, LANG). A locale that leaves
// money undefined, or one that is not installed, gives DefaultMoneySettings().
MoneySettings ReadMoneySettings();

}  // namespace platform
