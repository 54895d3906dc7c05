// Money: a decimal amount with a currency id and its symbol, written and read by the user's
// monetary settings (util::MoneyPunct).
#pragma once

#include <string>

#include "util/decimal.h"

namespace util {

// The symbol of a currency id. No currency table is ever registered, so every id, including
// -1 (the reporting currency) and 0 (mixed), gives the infinity sign "∞".
std::wstring GetCurrencySymbol(int id);

class Currency : public Decimal {
 public:
  // 0 at scale 0, symbol "N/A", id -1.
  Currency();
  Currency(const Decimal& amount, int id);
  // " DR" or " dr" at the end makes the amount negative, " CR" or " cr" is dropped; then only
  // digits, "." and "-" are kept (brackets around the text mean negative) and the money parser
  // reads the rest.
  explicit Currency(const std::wstring& text, int id = -1);
  // Six decimals, id -1.
  explicit Currency(double value);
  Currency(const Currency&) = default;
  Currency(Currency&&) = default;
  Currency& operator=(const Currency&) = default;
  Currency& operator=(Currency&&) = default;

  // The narrow text is UTF-8.
  void FromString(const std::string& text) override;
  // The money parser: a sign or brackets make the amount negative; the negative sign, the
  // thousands separator, blanks and the own symbol are deleted; the rest is a decimal text
  // with "." as its point.
  void FromString(const std::wstring& text) override;
  ~Currency() override;
  void Round(int places, int mode) override;
  // Money text by the monetary settings: id 0 gives "∞" alone; places -1 is the settings'
  // fraction digits.
  std::wstring ToString(int places, int mode) const override;
  double ToDouble() const override;

  // Sets the id and looks its symbol up.
  void SetCurrencyId(int id);
  int GetCurrencyId() const { return id_; }
  const std::wstring& GetSymbol() const { return symbol_; }

  // The id of a sum or difference: this -1 takes the other's id; this 0, the other 0, or the
  // other neither -1 nor this id gives 0 (mixed); otherwise this id stays.
  Currency operator+(const Currency& other) const;
  Currency operator-(const Currency& other) const;
  // Keep this id.
  Currency operator*(const Decimal& factor) const;
  Currency operator*(double factor) const;
  Currency operator/(const Decimal& divisor) const;

  // Equal ids and equal amounts.
  bool operator==(const Currency& other) const;
  bool operator!=(const Currency& other) const;

 private:
  std::wstring symbol_;
  int id_ = -1;
};

}  // namespace util
