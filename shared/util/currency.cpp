/*
 * Adds a currency id and symbol to a Decimal amount, and reads and writes it as money text. Input
 * is stripped of separators and symbol characters down to plain text with "." as the point, which
 * ReadDecimalText takes; ToString goes the other way, dressing the text from DecimalText in the
 * signs, separators and field order of MoneyPunct. Arithmetic is left to Decimal, and the
 * operators here only settle which id the result carries.
 */
#include "util/currency.h"

#include "platform/platform.h"
#include "util/c_number.h"
#include "util/money_punct.h"
#include "util/string_helpers.h"

namespace util {

namespace {

// Allocated once and never freed, so the text stays valid for Currency objects made while the
// process is ending.
const std::wstring& NotAvailable() {
  static const std::wstring* text = new std::wstring(L"N/A");
  return *text;
}

const wchar_t kInfinity[] = L"\u221E";

// " DR" marks a debit (negative), " CR" a credit; either is dropped from a text of 4 or more.
bool StripCrDrSuffix(std::wstring& text) {
  if (text.size() < 4) return false;
  const std::wstring end = text.substr(text.size() - 3);
  if (end == L" DR" || end == L" dr") {
    text.resize(text.size() - 3);
    return true;
  }
  if (end == L" CR" || end == L" cr") text.resize(text.size() - 3);
  return false;
}

// The id of a sum or difference. -1 gives way to the other id, and 0 marks a mix and stays 0 from
// then on: (-1, 5) and (5, -1) give 5, (5, 7) gives 0, and (0, 5) gives 0.
int SumId(int a, int b) {
  if (a == -1) return b;
  if (a == 0 || b == 0 || (b != -1 && b != a)) return 0;
  return a;
}

// Inserts the separator after every third digit counting leftwards from `end`.
void Group(std::wstring& text, size_t begin, size_t end, wchar_t separator) {
  if (!separator) return;
  // Working leftwards keeps the positions still to come unmoved by the inserts. For "1234567" the
  // separator goes in at 4, then at 1, giving "1,234,567"; three digits or fewer stay as they are.
  for (size_t i = end; i > begin + 3;) {
    i -= 3;
    text.insert(i, 1, separator);
  }
}

}  // namespace

std::wstring GetCurrencySymbol(int /*id*/) { return kInfinity; }

Currency::Currency() : symbol_(NotAvailable()) {}

Currency::Currency(const Decimal& amount, int id) : Decimal(amount), symbol_(GetCurrencySymbol(id)), id_(id) {}

// The symbol has to be set before the text is parsed, because FromString erases the symbol's
// characters. A debit suffix is turned into a leading minus, so "5 DR" reaches the parser as "-5"
// if the cleaning leaves the digit alone.
Currency::Currency(const std::wstring& text, int id) : symbol_(GetCurrencySymbol(id)), id_(id) {
  std::wstring amount = text;
  const bool debit = StripCrDrSuffix(amount);
  amount = CleanNumberText(amount);
  if (debit) amount.insert(0, 1, L'-');
  Currency::FromString(amount);
}

Currency::Currency(double value) : symbol_(GetCurrencySymbol(-1)) { SetDouble(value); }

Currency::~Currency() = default;

void Currency::FromString(const std::string& text) { Currency::FromString(platform::FromUtf8(text)); }

void Currency::FromString(const std::wstring& text) {
  const MoneyPunct& punct = MoneyPunct::Get();
  const std::wstring& removals = punct.ParserRemovals();
  std::wstring t = text;
  // The sign is noted before the erase below, which may remove the sign character itself. Brackets
  // mean negative as well: "(12.50)" is read as "-12.50".
  bool negative = t.find_first_of(punct.negative_sign()) != std::wstring::npos;
  if (t.size() > 2 && t.front() == L'(' && t.back() == L')') {
    t = t.substr(1, t.size() - 2);
    negative = true;
  }
  // "." is the point this parser reads, so neither a separator nor a symbol may delete it.
  std::erase_if(t, [&](wchar_t c) {
    return c != L'.' && (removals.find(c) != std::wstring::npos || symbol_.find(c) != std::wstring::npos);
  });
  if (negative) t.insert(0, 1, L'-');
  ReadDecimalText(t);
}

// Changes the stored amount by writing it out rounded and reading it back; ToString rounds only
// the text it returns.
void Currency::Round(int places, int mode) { ReadDecimalText(DecimalText(places, mode)); }

std::wstring Currency::ToString(int places, int mode) const {
  // A sum of two different currencies has id 0 and no meaningful amount to print.
  if (id_ == 0) return kInfinity;
  const MoneyPunct& punct = MoneyPunct::Get();
  if (places < 0) places = punct.frac_digits();
  std::wstring number = DecimalText(places, mode);
  const bool negative = IsNegative();
  // The minus is cut off because the pattern below decides where the sign goes.
  if (negative && !number.empty() && number[0] == L'-') number.erase(0, 1);
  size_t point = number.find(L'.');
  if (point != std::wstring::npos) number[point] = punct.decimal_point();
  else point = number.size();
  // Only the digits before the point are grouped; without a point the whole number is.
  Group(number, 0, point, punct.ThousandsSeparator());

  const std::wstring sign = negative ? punct.negative_sign() : punct.positive_sign();
  const MoneyPunct::pattern format = negative ? punct.neg_format() : punct.pos_format();
  std::wstring out;
  for (char part : format.field) {
    switch (part) {
      case std::money_base::space: out += L' '; break;
      case std::money_base::symbol: out += symbol_; break;
      case std::money_base::sign:
        if (!sign.empty()) out += sign[0];
        break;
      case std::money_base::value: out += number; break;
      default: break;
    }
  }
  // A two-character sign encloses the amount: with "()" the "(" stands at the pattern's sign field
  // and the ")" comes after all the fields.
  if (sign.size() >= 2) out += sign[1];
  return out;
}

// DecimalText writes "." as its point, so the text has to be read in the C locale, not the user's.
double Currency::ToDouble() const { return CToDouble(DecimalText(-1, 0)); }

// Relabels the amount without converting it.
void Currency::SetCurrencyId(int id) {
  id_ = id;
  symbol_ = GetCurrencySymbol(id);
}

Currency Currency::operator+(const Currency& other) const {
  return Currency(Decimal::operator+(other), SumId(id_, other.id_));
}

Currency Currency::operator-(const Currency& other) const {
  return Currency(Decimal::operator-(other), SumId(id_, other.id_));
}

Currency Currency::operator*(const Decimal& factor) const { return Currency(Decimal::operator*(factor), id_); }

// The factor becomes a Decimal first, so the product is worked out in Decimal, not in double.
Currency Currency::operator*(double factor) const { return Currency(Decimal::operator*(Decimal(factor)), id_); }

Currency Currency::operator/(const Decimal& divisor) const { return Currency(Decimal::operator/(divisor), id_); }

// Equal amounts under different ids are unequal, even where one id is -1, which a sum would
// accept.
bool Currency::operator==(const Currency& other) const { return id_ == other.id_ && Decimal::operator==(other); }

bool Currency::operator!=(const Currency& other) const { return !(*this == other); }

}  // namespace util
