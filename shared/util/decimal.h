// Exact decimal numbers: an arbitrary-precision integer with a scale of 0 to 16 decimal places,
// so amounts add, compare and print without the rounding of floating point.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>

namespace util {

class Decimal {
 public:
  // Rounding modes of ToString and Round; any other value truncates toward zero.
  static constexpr int kRoundHalfUp = 0;
  static constexpr int kRoundTruncate = 1;
  static constexpr int kRoundUp = 2;

  // 0 at scale 0.
  Decimal();
  // Both taken as they are; the scale is not checked.
  Decimal(const mpz_class& value, int scale);
  Decimal(mpz_class&& value, int scale);
  explicit Decimal(int value);
  // Through its decimal text, so scale 0.
  explicit Decimal(int64_t value);
  explicit Decimal(const std::wstring& text);
  // Six decimals (SetDouble).
  explicit Decimal(double value);
  Decimal(const Decimal&) = default;
  Decimal(Decimal&&) = default;
  Decimal& operator=(const Decimal&) = default;
  Decimal& operator=(Decimal&&) = default;

  // Sets value and scale from the text. The scale is the number of digits after the last ".";
  // every other "." is dropped; more than 16 decimals are cut (not rounded). Blanks are ignored
  // and one leading "-" is allowed. A text that is not a number keeps the old integer but still
  // sets the scale. An empty text gives 0 at scale 6. The narrow form reads bytes; a byte or
  // character above 127 is never a digit.
  virtual void FromString(const std::string& text);
  virtual void FromString(const std::wstring& text);
  virtual ~Decimal();
  // In place: the text of ToString(places, mode) read back; -1 keeps the scale.
  virtual void Round(int places, int mode);
  // places decimals (-1, or anything below, is the own scale), rounded by mode. A negative
  // value that rounds to zero prints without its sign.
  virtual std::wstring ToString(int places, int mode) const;
  // The text with the own scale read as a double.
  virtual double ToDouble() const;

  // The double printed with six decimals (half away from zero), read by the own FromString.
  void SetDouble(double value);

  // Comparisons align the scales first: 1.5 equals 1.50.
  bool operator==(const Decimal& other) const;
  bool operator!=(const Decimal& other) const;
  bool operator<(const Decimal& other) const;
  bool operator<=(const Decimal& other) const;
  bool operator>(const Decimal& other) const;
  bool operator>=(const Decimal& other) const;

  // At the larger scale.
  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal& operator+=(const Decimal& other);
  // At the summed scale; above 16 the product is cut to 16 places.
  Decimal operator*(const Decimal& other) const;
  // Both operands cut to 9 places, the quotient truncated at scale 9. A divisor that is 0 at
  // 9 places writes "ERROR: util::Decimal - Divide by zero" to the debug output and gives 0.
  Decimal operator/(const Decimal& other) const;

  Decimal Abs() const;
  bool IsZero() const;
  bool IsNegative() const;

  const mpz_class& GetValue() const { return value_; }
  int GetScale() const { return scale_; }

  // 10^n for n (taken as 0..255) up to 16. Above 16 writes "Exceeded precision" to the debug
  // output and throws std::runtime_error("Decimal exceeded precision").
  static const mpz_class& PowerOfTen(int n);
  // 0 at scale 0.
  static const Decimal& Zero();
  // 100 held as 100000000 at scale 6.
  static const Decimal& OneHundred();

 protected:
  // The decimal reading and the decimal text, whatever a derived class makes of FromString and
  // ToString.
  void ReadDecimalText(const std::wstring& text);
  std::wstring DecimalText(int places, int mode) const;

  mpz_class value_;
  uint8_t scale_ = 0;
};

}  // namespace util
