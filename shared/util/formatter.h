// Formatters: a value to display text and display text back to a value. Text boxes, list cells
// and date pickers hold one each. Formatting and parsing never fail.
#pragma once

#include <string>

#include "util/variant.h"

class wxWindow;

namespace util {

// Shows a String's own text and any other value's text with 2 decimals; reads text as a String.
class Formatter {
 public:
  virtual ~Formatter() = default;
  // The window may be null; only the currency formatter uses it, to colour the text.
  virtual std::wstring Format(const Variant& value, wxWindow* window) const;
  virtual Variant Parse(const std::wstring& text, wxWindow* window) const;
  virtual void SetFlags(int flags);
  virtual int GetFlags() const;
  // A new plain formatter.
  virtual Formatter* NewDefault() const;
};

// The currency id of the two currency formatters, found on a formatter by a type query.
class IFormatterCurrency {
 public:
  virtual void SetCurrencyId(int id) { currency_id_ = id; }
  virtual int GetCurrencyId() const { return currency_id_; }
  virtual ~IFormatterCurrency() = default;

 protected:
  int currency_id_ = -1;  // the reporting currency
};

class FormatterNumber : public Formatter {
 public:
  static constexpr int kEmptyForZero = 1;
  static constexpr int kStripZeros = 2;
  static constexpr int kThousands = 4;

  FormatterNumber(int places, bool emptyForZero, bool ignored, bool thousands);
  // A named format ("currency", "int_commas", "percent", ...; any case) or a printf pattern.
  explicit FormatterNumber(const std::wstring& formatName);

  std::wstring Format(const Variant& value, wxWindow* window) const override;
  // The text's leading number as a Double.
  Variant Parse(const std::wstring& text, wxWindow* window) const override;
  void SetFlags(int flags) override { flags_ = flags; }
  int GetFlags() const override { return flags_; }

 private:
  std::wstring name_;
  int places_ = 0;
  int flags_ = 0;
};

// Money text; in credit/debit mode the magnitude with " CR" or " DR", and the window's text red
// for a debit.
class FormatterCurrency : public Formatter, public IFormatterCurrency {
 public:
  FormatterCurrency(bool emptyForZero, bool creditDebit, int places);
  std::wstring Format(const Variant& value, wxWindow* window) const override;
  Variant Parse(const std::wstring& text, wxWindow* window) const override;
  // Only bit 0, empty for zero.
  void SetFlags(int flags) override { empty_for_zero_ = (flags & 1) != 0; }
  int GetFlags() const override { return empty_for_zero_ ? 1 : 0; }

 private:
  bool empty_for_zero_;
  bool credit_debit_;
  int places_;
};

// Money when the amount's magnitude is above 1, a percentage (× 100) otherwise.
class FormatterCurrencyOrPercent : public Formatter, public IFormatterCurrency {
 public:
  explicit FormatterCurrencyOrPercent(int places) : places_(places) {}
  std::wstring Format(const Variant& value, wxWindow* window) const override;
  // A text with "%" is a percentage: its number / 100 as a Double. Any other is money.
  Variant Parse(const std::wstring& text, wxWindow* window) const override;

 private:
  int places_;
};

// The number with "%" behind it, not scaled.
class FormatterPercent : public Formatter {
 public:
  explicit FormatterPercent(int places) : places_(places) {}
  std::wstring Format(const Variant& value, wxWindow* window) const override;
  Variant Parse(const std::wstring& text, wxWindow* window) const override;

 private:
  int places_;
};

// By a date pattern or date-format name; reads typed dates.
class FormatterDate : public Formatter {
 public:
  FormatterDate(const std::wstring& pattern, bool rollOver) : pattern_(pattern), roll_over_(rollOver) {}
  std::wstring Format(const Variant& value, wxWindow* window) const override;
  Variant Parse(const std::wstring& text, wxWindow* window) const override;

 private:
  std::wstring pattern_;
  bool roll_over_;
};

// A time typed as "9:30", "930", "930p"; with the afternoon flag an hour 1-7 is p.m.
class FormatterTime : public Formatter {
 public:
  FormatterTime(const std::wstring& pattern, bool afternoon) : pattern_(pattern), afternoon_(afternoon) {}
  std::wstring Format(const Variant& value, wxWindow* window) const override;
  // A Date on 1 January 2000; "" gives the null date.
  Variant Parse(const std::wstring& text, wxWindow* window) const override;

 private:
  std::wstring pattern_;
  bool afternoon_;
};

// A time of day held as an int: seconds after midnight + 1, so 0 means no time.
class FormatterIntTime : public Formatter {
 public:
  // The pattern is not used: the text is always "%sI:%M %p".
  FormatterIntTime(const std::wstring& pattern, bool afternoon) : pattern_(pattern), afternoon_(afternoon) {}
  std::wstring Format(const Variant& value, wxWindow* window) const override;
  Variant Parse(const std::wstring& text, wxWindow* window) const override;

 private:
  std::wstring pattern_;
  bool afternoon_;
};

// ---- Pieces the formatters share, open for tests ---------------------------------------------

// The time a typed text names, on 1 January 2000; "" gives the null date.
wxDateTime ParseTimeText(const std::wstring& text, bool afternoon);
// Groups the digits before the point (or the end) by threes with the separator, never directly
// after a leading "-".
std::wstring GroupThousands(const std::wstring& number, wchar_t separator);
// The separator "commas" and "int_commas" group with: the user's numeric locale's, or "," when
// it has none or has "." (the decimal point is always "."). Read once.
wchar_t NumericThousandsSeparator();
// The same rule on a separator as the locale gives it.
wchar_t GroupingSeparatorOf(const std::wstring& localeSeparator);
// The named value formats and the printf fallback of FormatterNumber.
std::wstring FormatNamed(const Variant& value, const std::wstring& name);
// Exactly one conversion ("d i u x X o" with the value's int, "f F e E g G" with its double) with
// flags, width and precision, "%%" as "%"; any other pattern is literal text.
std::wstring FormatPrintf(const Variant& value, const std::wstring& pattern);

}  // namespace util
