/*
 * Does exact decimal arithmetic on a big integer paired with a scale, the number of its digits
 * that stand after the point: 12.50 is 1250 at scale 2. Addition, subtraction and comparison first
 * raise the operand with the smaller scale to the larger one, and then work on plain integers.
 * Text is the common route for the rest: 64-bit integers and doubles are printed and read back by
 * ReadText, and rounding is done on the printed digits in DecimalText. Powers of ten come from one
 * shared table that ends at 10^16.
 */
#include "util/decimal.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include "util/c_number.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"

namespace util {

namespace {

constexpr int kMaxScale = 16;
constexpr int kDivisionScale = 9;

// Built from their decimal texts, never computed.
const mpz_class* PowerTable() {
  // Built on first use and never freed, so the references handed out stay valid while other
  // statics are being destroyed.
  static const mpz_class* table = [] {
    auto* t = new mpz_class[kMaxScale + 1];
    std::string text = "1";
    for (int i = 0; i <= kMaxScale; ++i, text += '0') t[i].set_str(text, 10);
    return t;
  }();
  return table;
}

// No range check here: n must lie in 0 to 16. Other callers go through PowerOfTen, which checks.
inline const mpz_class& Power(int n) { return PowerTable()[n]; }

// value * 10^(to - from) for to >= from. Only a scale set directly above 16 reaches the
// exception of PowerOfTen.
inline void Raise(mpz_class& out, const mpz_class& value, int from, int to) {
  if (to == from) out = value;
  else mpz_mul(out.get_mpz_t(), value.get_mpz_t(), Decimal::PowerOfTen(to - from).get_mpz_t());
}

// value cut or raised to exactly `to` places.
inline void ToPlaces(mpz_class& out, const mpz_class& value, int from, int to) {
  if (from <= to) Raise(out, value, from, to);
  else mpz_tdiv_q(out.get_mpz_t(), value.get_mpz_t(), Decimal::PowerOfTen(from - to).get_mpz_t());
}

// Gives a negative, zero or positive result like mpz_cmp. Only the smaller scale is raised, so no
// digit is lost: 1.5 (15 at scale 1) becomes 150 and equals 1.50 (150 at scale 2).
int Compare(const Decimal& a, const Decimal& b) {
  const int sa = a.GetScale(), sb = b.GetScale();
  if (sa == sb) return mpz_cmp(a.GetValue().get_mpz_t(), b.GetValue().get_mpz_t());
  mpz_class t;
  if (sa < sb) {
    Raise(t, a.GetValue(), sa, sb);
    return mpz_cmp(t.get_mpz_t(), b.GetValue().get_mpz_t());
  }
  Raise(t, b.GetValue(), sb, sa);
  return mpz_cmp(a.GetValue().get_mpz_t(), t.get_mpz_t());
}

inline bool IsBlank(unsigned c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The integer syntax GMP's reader takes: blanks, one "-" directly before the first digit, then
// digits with blanks anywhere. Checked first so that a failed reading never touches the value.
bool IsIntegerText(const std::string& digits) {
  size_t i = 0;
  while (i < digits.size() && IsBlank(static_cast<unsigned char>(digits[i]))) ++i;
  if (i < digits.size() && digits[i] == '-') ++i;
  // A digit must follow at once, so an empty or blank text, a lone "-" and "- 5" are all refused.
  if (i >= digits.size() || digits[i] < '0' || digits[i] > '9') return false;
  for (; i < digits.size(); ++i) {
    const unsigned char c = digits[i];
    if (!(c >= '0' && c <= '9') && !IsBlank(c)) return false;
  }
  return true;
}

// Reads value and scale from a text of bytes or wide characters.
template <typename Char>
void ReadText(mpz_class& value, uint8_t& scale, const Char* text, size_t length) {
  if (length == 0) {
    value = 0;
    scale = 6;  // what the reading of 0.0 with six decimals gives
    return;
  }
  // Only the last point separates decimals; earlier ones count as grouping. "1.234.5" leaves the
  // digits 12345 with one decimal, which is 1234.5.
  size_t lastPoint = length;
  for (size_t i = length; i-- > 0;)
    if (text[i] == '.') {
      lastPoint = i;
      break;
    }
  std::string digits;
  digits.reserve(length);
  bool valid = true;
  int decimals = 0;
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<std::make_unsigned_t<Char>>(text[i]);
    if (c == '.') continue;
    if (c > 127) {
      valid = false;  // never a digit, whatever its low byte says
      continue;
    }
    // Only digits behind the last point count towards the scale, so a blank among the decimals
    // does not change it.
    if (lastPoint < length && i > lastPoint && c >= '0' && c <= '9' && ++decimals > kMaxScale) {
      decimals = kMaxScale;
      break;  // more decimals than the scale holds are cut, not rounded
    }
    digits += static_cast<char>(c);
  }
  scale = static_cast<uint8_t>(decimals);
  if (valid && IsIntegerText(digits)) mpz_set_str(value.get_mpz_t(), digits.c_str(), 10);
}

}  // namespace

Decimal::Decimal() = default;

Decimal::Decimal(const mpz_class& value, int scale) : value_(value), scale_(static_cast<uint8_t>(scale)) {}

Decimal::Decimal(mpz_class&& value, int scale) : value_(std::move(value)), scale_(static_cast<uint8_t>(scale)) {}

Decimal::Decimal(int value) : value_(value) {}

Decimal::Decimal(int64_t value) { ReadDecimalText(Int64ToString(value)); }

Decimal::Decimal(const std::wstring& text) { ReadDecimalText(text); }

// Calls the non-virtual reader, because a virtual call in a constructor would not reach a derived
// class's FromString anyway.
Decimal::Decimal(double value) { ReadDecimalText(DoubleToString(value, 6)); }

Decimal::~Decimal() = default;

void Decimal::FromString(const std::string& text) { ReadText(value_, scale_, text.data(), text.size()); }

void Decimal::FromString(const std::wstring& text) { ReadDecimalText(text); }

void Decimal::ReadDecimalText(const std::wstring& text) { ReadText(value_, scale_, text.data(), text.size()); }

// Unlike the constructor, this goes through the virtual FromString, so a derived class's own
// reading applies.
void Decimal::SetDouble(double value) { FromString(DoubleToString(value, 6)); }

void Decimal::Round(int places, int mode) {
  // Uses the non-virtual pair, so a derived class that prints or reads another format still rounds
  // correctly. The scale becomes the number of decimals printed: 2.345 rounded half up to 2 places
  // is held as 235 at scale 2.
  ReadDecimalText(DecimalText(places, mode));
}

std::wstring Decimal::ToString(int places, int mode) const { return DecimalText(places, mode); }

// No rounding takes place at the own scale, so the mode passed here has no effect.
double Decimal::ToDouble() const { return CToDouble(DecimalText(-1, 0)); }

std::wstring Decimal::DecimalText(int places, int mode) const {
  const int scale = scale_;
  if (places < 0) places = scale;
  // Digits of the magnitude, with room for the carry, zeros and the point.
  const size_t size = mpz_sizeinbase(value_.get_mpz_t(), 10) + 2;
  std::string buffer(size, '\0');
  mpz_get_str(buffer.data(), 10, value_.get_mpz_t());
  // mpz_sizeinbase may count one digit too many in base 10, so the text is cut at the terminator
  // GMP wrote.
  buffer.resize(buffer.find('\0'));
  const bool negative = !buffer.empty() && buffer[0] == '-';
  std::string_view digits(buffer);
  if (negative) digits.remove_prefix(1);

  std::wstring out;
  out.reserve(digits.size() + scale + places + 4);
  out.push_back(L'0');  // room for a carry out of the first digit
  // Pads small values so that at least one digit stands before the point: 5 at scale 2 becomes
  // "005" behind the carry digit, and finally "0.05".
  if (digits.size() <= static_cast<size_t>(scale)) out.append(scale + 1 - digits.size(), L'0');
  out.append(digits.begin(), digits.end());

  if (places < scale) {
    // Index of the first digit to drop. For 9.995 to 2 places, out is "09995" and keep is 4, so
    // the final 5 decides.
    const size_t keep = out.size() - (scale - places);
    bool up = false;
    if (mode == kRoundHalfUp) {
      up = out[keep] >= L'5';
    } else if (mode == kRoundUp) {
      // One non-zero digit among those dropped is enough. The digits are those of the magnitude,
      // so this rounds away from zero: -1.21 to one place gives -1.3.
      for (size_t i = keep; i < out.size() && !up; ++i) up = out[i] != L'0';
    }
    out.resize(keep);
    // Carries leftwards through the nines: "0999" becomes "1000", which prints as "10.00". The
    // leading 0 stops the carry at the latest.
    for (size_t i = keep; up && i-- > 0;) {
      if (out[i] == L'9') {
        out[i] = L'0';
      } else {
        ++out[i];
        up = false;
      }
    }
  } else if (places > scale) {
    out.append(places - scale, L'0');
  }
  // Removes the carry digit if it was not used; the padding above guarantees that another digit
  // remains before the point.
  if (out[0] == L'0') out.erase(0, 1);
  if (places > 0) out.insert(out.size() - places, 1, L'.');
  if (negative && out.find_first_not_of(L"0.") != std::wstring::npos) out.insert(0, 1, L'-');
  return out;
}

bool Decimal::operator==(const Decimal& other) const { return Compare(*this, other) == 0; }
bool Decimal::operator!=(const Decimal& other) const { return Compare(*this, other) != 0; }
bool Decimal::operator<(const Decimal& other) const { return Compare(*this, other) < 0; }
bool Decimal::operator<=(const Decimal& other) const { return Compare(*this, other) <= 0; }
bool Decimal::operator>(const Decimal& other) const { return Compare(*this, other) > 0; }
bool Decimal::operator>=(const Decimal& other) const { return Compare(*this, other) >= 0; }

// a op b at the larger scale, written straight into the result (one allocation).
template <typename Op>
static Decimal Combine(const Decimal& a, const Decimal& b, Op op) {
  mpz_class value;
  const int sa = a.GetScale(), sb = b.GetScale();
  if (sa == sb) {
    op(value.get_mpz_t(), a.GetValue().get_mpz_t(), b.GetValue().get_mpz_t());
  } else if (sa < sb) {
    Raise(value, a.GetValue(), sa, sb);
    // GMP lets the result share storage with an operand, so the raised value can be overwritten in
    // place.
    op(value.get_mpz_t(), value.get_mpz_t(), b.GetValue().get_mpz_t());
  } else {
    Raise(value, b.GetValue(), sb, sa);
    op(value.get_mpz_t(), a.GetValue().get_mpz_t(), value.get_mpz_t());
  }
  return Decimal(std::move(value), std::max(sa, sb));
}

Decimal Decimal::operator+(const Decimal& other) const {
  return Combine(*this, other, [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) { mpz_add(r, x, y); });
}

Decimal Decimal::operator-(const Decimal& other) const {
  return Combine(*this, other, [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) { mpz_sub(r, x, y); });
}

Decimal& Decimal::operator+=(const Decimal& other) {
  const int sa = scale_, sb = other.scale_;
  if (sa == sb) {
    value_ += other.value_;
  } else if (sa < sb) {
    mpz_mul(value_.get_mpz_t(), value_.get_mpz_t(), PowerOfTen(sb - sa).get_mpz_t());
    value_ += other.value_;
    scale_ = other.scale_;
  } else {
    // Adds the other value times the power in one step, leaving this scale as it is: 1.50 + 2 is
    // 150 + 2 * 100 = 350 at scale 2.
    mpz_addmul(value_.get_mpz_t(), other.value_.get_mpz_t(), PowerOfTen(sa - sb).get_mpz_t());
  }
  return *this;
}

Decimal Decimal::operator*(const Decimal& other) const {
  Decimal result;
  mpz_mul(result.value_.get_mpz_t(), value_.get_mpz_t(), other.value_.get_mpz_t());
  int scale = scale_ + other.scale_;
  // Two scales of at most 16 sum to at most 32, so the excess is at most 16 and stays within the
  // power table.
  if (scale > kMaxScale) {
    mpz_tdiv_q(result.value_.get_mpz_t(), result.value_.get_mpz_t(), PowerOfTen(scale - kMaxScale).get_mpz_t());
    scale = kMaxScale;
  }
  result.scale_ = static_cast<uint8_t>(scale);
  return result;
}

Decimal Decimal::operator/(const Decimal& other) const {
  Decimal result;
  mpz_class divisor;
  ToPlaces(divisor, other.value_, other.scale_, kDivisionScale);
  // Tested after the cut to 9 places, because a tiny divisor such as 0.0000000001 becomes 0 only
  // there.
  if (divisor == 0) {
    DebugOutput(L"ERROR: util::Decimal - Divide by zero");
    return result;
  }
  // The dividend at 9 places, times 10^9: at 18 places, however it is held.
  ToPlaces(result.value_, value_, scale_, kDivisionScale);
  // The divisor's 9 places cancel 9 of the 18, leaving 9 in the quotient: 1 / 3 is 10^18 / (3 *
  // 10^9) = 333333333, or 0.333333333.
  mpz_mul(result.value_.get_mpz_t(), result.value_.get_mpz_t(), Power(kDivisionScale).get_mpz_t());
  mpz_tdiv_q(result.value_.get_mpz_t(), result.value_.get_mpz_t(), divisor.get_mpz_t());
  result.scale_ = kDivisionScale;
  return result;
}

Decimal Decimal::Abs() const { return Decimal(abs(value_), scale_); }

bool Decimal::IsZero() const { return mpz_sgn(value_.get_mpz_t()) == 0; }

bool Decimal::IsNegative() const { return mpz_sgn(value_.get_mpz_t()) < 0; }

const mpz_class& Decimal::PowerOfTen(int n) {
  const uint8_t index = static_cast<uint8_t>(n);
  if (index > kMaxScale) {
    DebugOutput(L"Exceeded precision");
    throw std::runtime_error("Decimal exceeded precision");
  }
  return Power(index);
}

const Decimal& Decimal::Zero() {
  // Never destroyed, so the reference remains usable during exit.
  static const Decimal* zero = new Decimal();
  return *zero;
}

const Decimal& Decimal::OneHundred() {
  static const Decimal* hundred = new Decimal(mpz_class(100000000), 6);
  return *hundred;
}

}  // namespace util
