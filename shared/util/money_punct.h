// The user's monetary punctuation, read once from the locale the environment names.
#pragma once

#include <locale>
#include <string>

#include "platform/money_settings.h"

namespace util {

// Parts of the money patterns are std::money_base::part values: none, space, symbol, sign, value.
class MoneyPunct : public std::moneypunct<wchar_t, true> {
 public:
  explicit MoneyPunct(const platform::MoneySettings& settings);
  ~MoneyPunct() override;

  // The one instance, filled from platform::ReadMoneySettings on first use.
  static const MoneyPunct& Get();
  // For tests: fill the instance again, from the environment or from the given fields.
  // Not safe while other threads use money text.
  static void ReloadForTest();
  static void ReloadForTest(const platform::MoneySettings& settings);

  // The patterns of the ICURRENCY and INEGCURR codes; other codes give sign, symbol, value.
  static pattern PositivePattern(int code);
  static pattern NegativePattern(int code);

  // The thousands separator as it stands; 0 when the settings have none.
  wchar_t ThousandsSeparator() const { return thousands_; }
  // The characters the money parser deletes: negative sign, thousands separator and blank,
  // never "." (the point the parser reads).
  const std::wstring& ParserRemovals() const { return removals_; }

 protected:
  wchar_t do_decimal_point() const override { return decimal_; }
  wchar_t do_thousands_sep() const override { return thousands_; }
  std::string do_grouping() const override { return grouping_; }
  std::wstring do_curr_symbol() const override { return symbol_; }
  std::wstring do_positive_sign() const override { return positive_; }
  std::wstring do_negative_sign() const override { return negative_; }
  int do_frac_digits() const override { return digits_; }
  pattern do_pos_format() const override { return positive_format_; }
  pattern do_neg_format() const override { return negative_format_; }

 private:
  static MoneyPunct& Instance();
  void Fill(const platform::MoneySettings& settings);

  int digits_ = 2;
  wchar_t decimal_ = L'.';
  wchar_t thousands_ = L',';
  std::string grouping_;
  std::wstring symbol_;
  std::wstring positive_;
  std::wstring negative_;
  pattern positive_format_{};
  pattern negative_format_{};
  std::wstring removals_;
};

}  // namespace util
