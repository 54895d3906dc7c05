// Arithmetic and comparison of values: by the left operand's type, the right one converted.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "util/dates.h"
#include "util/string_helpers.h"
#include "util/variant.h"
#include "util/variant_data.h"
#include "util/variant_rules.h"

namespace util {

namespace {

int TypeOf(const VariantData* data) {
  if (!data) return VariantNone;
  return data->GetType();
}

// Int arithmetic is done in 64 bits and wraps to 32: no overflow, and INT_MIN / -1 is INT_MIN.
int Wrap(int64_t value) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Calendar days, so the clock time stays across a change of daylight-saving time. A result outside
// the years 1 to 9999 is no date (the invalid one). wx keeps the day of the month in 16 bits and
// asserts on a span that overflows it, so the days go in steps it takes.
wxDateTime AddDays(const wxDateTime& date, int days) {
  if (!date.IsValid()) return date;
  const double year = date.GetYear() + days / 365.2425;
  if (year < 0 || year > 10000) return wxDateTime();
  constexpr int kStep = 10000;
  wxDateTime result = date;
  while (days != 0) {
    const int step = std::clamp(days, -kStep, kStep);
    result.Add(wxDateSpan::Days(step));
    days -= step;
  }
  return result.GetYear() >= 1 && result.GetYear() <= 9999 ? result : wxDateTime();
}

// Orders the invalid date before every other; wxDateTime itself refuses to compare it.
long long DateKey(const wxDateTime& date) { return date.IsValid() ? date.GetValue().GetValue() : LLONG_MIN; }

// -1, 0, 1 for ordered pairs; 2 when the pair has no order (a NaN).
template <typename T>
int Order(const T& a, const T& b) {
  if (a < b) return -1;
  if (b < a) return 1;
  if (a == b) return 0;
  return 2;
}

// The texts up to their first NUL, compared over the shorter without regard to case; on an equal
// prefix the shorter is less.
bool StringLessNoCase(const std::wstring& a, const std::wstring& b) {
  const size_t na = std::wcslen(a.c_str());
  const size_t nb = std::wcslen(b.c_str());
  const int c = CompareNoCase(a.c_str(), b.c_str(), na < nb ? na : nb);
  if (c != 0) return c < 0;
  return na < nb;
}

struct BlobView {
  const unsigned char* bytes;
  int size;
};

BlobView ViewOf(const VariantData* data) {
  if (!data) return {nullptr, 0};
  return {static_cast<const unsigned char*>(data->GetPointer()), data->GetSize()};
}

bool BlobEqual(BlobView l, BlobView r) {
  const int diff = l.size - r.size;
  if (diff > 1 || diff < -1) return false;
  if (diff != 0) {
    // A single zero byte equals no bytes at all.
    const BlobView& longer = diff > 0 ? l : r;
    const BlobView& shorter = diff > 0 ? r : l;
    return longer.size == 1 && longer.bytes && longer.bytes[0] == 0 && shorter.size == 0;
  }
  if (!l.bytes || !r.bytes) return !l.bytes && !r.bytes;
  return l.size == 0 || std::memcmp(l.bytes, r.bytes, l.size) == 0;
}

bool BlobLess(BlobView l, BlobView r) {
  const int k = l.size < r.size ? l.size : r.size;
  if (k == 0) return l.size == 0 && r.size > 0;
  if (!l.bytes || !r.bytes) return !l.bytes && r.bytes;
  const int c = std::memcmp(l.bytes, r.bytes, k);
  if (c != 0) return c < 0;
  return l.size < r.size;
}

// The right side's text for a String comparison.
std::wstring TextOf(const Variant& r) {
  return r.GetType() == VariantString ? r.GetStringRef() : r.ToString(0, 2);
}

enum class Relation { Less, LessEqual, Greater, GreaterEqual };

bool Holds(int order, Relation relation) {
  if (order == 2) return false;
  switch (relation) {
    case Relation::Less: return order < 0;
    case Relation::LessEqual: return order <= 0;
    case Relation::Greater: return order > 0;
    case Relation::GreaterEqual: return order >= 0;
  }
  return false;
}

bool Compare(const Variant& l, const Variant& r, Relation relation) {
  const VariantData* ld = l.GetData();
  if (!ld) return false;
  switch (ld->GetType()) {
    case VariantInt: return Holds(Order(l.ToInt(), r.ToInt()), relation);
    case VariantBool: return Holds(Order(l.ToBool(), r.ToBool()), relation);
    case VariantDouble: return Holds(Order(l.ToDouble(), r.ToDouble()), relation);
    case VariantString: {
      const std::wstring& text = ld->GetString();
      if (relation == Relation::Less) return StringLessNoCase(text, TextOf(r));
      return Holds(CompareUtf16(text, TextOf(r)), relation);
    }
    case VariantPointer: {
      const auto a = reinterpret_cast<uintptr_t>(ld->GetPointer());
      const auto b = reinterpret_cast<uintptr_t>(r.ToPointer());
      return Holds(Order(a, b), relation);
    }
    case VariantBlob: {
      const BlobView a = ViewOf(ld), b = ViewOf(r.GetData());
      switch (relation) {
        case Relation::Less: return BlobLess(a, b);
        case Relation::LessEqual: return BlobLess(a, b) || BlobEqual(a, b);
        case Relation::Greater: return !(BlobLess(a, b) || BlobEqual(a, b));
        case Relation::GreaterEqual: return !BlobLess(a, b);
      }
      return false;
    }
    case VariantDate: return Holds(Order(DateKey(l.ToDate()), DateKey(r.ToDate())), relation);
    case VariantDecimal: return Holds(Order(l.ToDecimal(), r.ToDecimal()), relation);
    // The amounts only; the ids do not count.
    case VariantCurrency: {
      const Currency other = r.ToCurrency();
      return Holds(Order(ld->GetDecimal(), Decimal(other.GetValue(), other.GetScale())), relation);
    }
    default: return false;
  }
}

}  // namespace

Variant Variant::operator+(const Variant& r) const {
  const int rt = TypeOf(r.data_);
  if (rt == VariantDate) return Variant(AddDays(r.data_->GetDate(), ToInt()));
  if (rt == VariantString) {
    if (TypeOf(data_) == VariantString) return Variant(data_->GetString() + r.data_->GetString());
    return Variant(ToString(0, 2) + r.data_->GetString());
  }
  if (!data_) return Variant();
  switch (data_->GetType()) {
    case VariantInt:
      if (rt == VariantDouble) return Variant(ToDouble() + r.ToDouble());
      if (rt == VariantDecimal) return Variant(ToDecimal() + r.ToDecimal());
      return Variant(Wrap(static_cast<int64_t>(ToInt()) + r.ToInt()));
    case VariantBool: return Variant(static_cast<int>(ToBool()) + static_cast<int>(r.ToBool()));
    case VariantDouble: return Variant(ToDouble() + r.ToDouble());
    case VariantString: return Variant(data_->GetString() + r.ToString(0, 2));
    case VariantDate: return Variant(AddDays(data_->GetDate(), r.ToInt()));
    case VariantDecimal: return Variant(ToDecimal() + r.ToDecimal());
    case VariantCurrency: return Variant(ToCurrency() + r.ToCurrency());
    default: return Variant();
  }
}

Variant Variant::operator-(const Variant& r) const {
  if (!data_) return Variant();
  const int rt = TypeOf(r.data_);
  switch (data_->GetType()) {
    case VariantInt:
      if (rt == VariantDouble) return Variant(ToDouble() - r.ToDouble());
      if (rt == VariantDecimal) return Variant(ToDecimal() - r.ToDecimal());
      return Variant(Wrap(static_cast<int64_t>(ToInt()) - r.ToInt()));
    case VariantBool: return Variant(static_cast<int>(ToBool()) - static_cast<int>(r.ToBool()));
    case VariantDouble: return Variant(ToDouble() - r.ToDouble());
    case VariantDate: {
      const wxDateTime& date = data_->GetDate();
      if (rt == VariantInt || rt == VariantDouble) return Variant(AddDays(date, Wrap(-static_cast<int64_t>(r.ToInt()))));
      const wxDateTime& other = r.GetDateRef();
      // A difference with the invalid date has no meaning.
      if (!date.IsValid() || !other.IsValid()) return Variant();
      const long long minutes = (date - other).GetMilliseconds().GetValue() / 60000;
      return Variant(Wrap(minutes / 1440));
    }
    case VariantDecimal: return Variant(ToDecimal() - r.ToDecimal());
    case VariantCurrency: return Variant(ToCurrency() - r.ToCurrency());
    default: return Variant();
  }
}

Variant Variant::operator*(const Variant& r) const {
  if (!data_) return Variant();
  const int rt = TypeOf(r.data_);
  switch (data_->GetType()) {
    case VariantInt:
      if (rt == VariantDouble) return Variant(r.ToDouble() * ToDouble());
      if (rt == VariantDecimal) return Variant(ToDecimal() * r.ToDecimal());
      if (rt == VariantCurrency) return Variant(r.ToCurrency() * ToDecimal());
      return Variant(Wrap(static_cast<int64_t>(ToInt()) * r.ToInt()));
    case VariantBool: return Variant(static_cast<int>(ToBool()) * static_cast<int>(r.ToBool()));
    case VariantDouble: {
      if (rt != VariantCurrency) return Variant(r.ToDouble() * ToDouble());
      Decimal factor;
      factor.SetDouble(ToDouble());
      return Variant(r.ToCurrency() * factor);
    }
    case VariantDecimal:
      if (rt == VariantCurrency) return Variant(r.ToCurrency() * ToDecimal());
      return Variant(ToDecimal() * r.ToDecimal());
    case VariantCurrency:
      if (rt == VariantCurrency) return Variant();
      return Variant(ToCurrency() * r.ToDecimal());
    default: return Variant();
  }
}

Variant Variant::operator/(const Variant& r) const {
  if (!data_) return Variant();
  const int rt = TypeOf(r.data_);
  switch (data_->GetType()) {
    case VariantInt:
    case VariantBool: {
      const int divisor = r.ToInt();
      if (!r.data_ || divisor == 0) return Variant();
      return Variant(Wrap(static_cast<int64_t>(ToInt()) / divisor));
    }
    case VariantDouble: {
      const double divisor = r.ToDouble();
      if (divisor == 0.0) return Variant();
      return Variant(ToDouble() / divisor);
    }
    case VariantDecimal: {
      const Decimal divisor = r.ToDecimal();
      if (divisor.IsZero()) return Variant();
      return Variant(ToDecimal() / divisor);
    }
    case VariantCurrency: {
      const Decimal divisor = r.ToDecimal();
      if (divisor.IsZero()) return Variant();
      if (rt == VariantCurrency) return Variant(ToDecimal() / divisor);
      return Variant(ToCurrency() / divisor);
    }
    default: return Variant();
  }
}

Variant& Variant::operator+=(const Variant& r) {
  if (!data_) {
    if (r.data_ && r.data_ != data_) Assign(r);
    return *this;
  }
  const int rt = TypeOf(r.data_);
  if (rt == VariantString) {
    if (data_->GetType() == VariantString)
      SetString(data_->GetString() + r.data_->GetString());
    else
      SetString(data_->ToString() + r.data_->GetString());
    return *this;
  }
  if (rt == VariantDate) {
    SetDate(AddDays(r.data_->GetDate(), ToInt()));
    return *this;
  }
  switch (data_->GetType()) {
    case VariantInt: SetInt(Wrap(static_cast<int64_t>(ToInt()) + r.ToInt())); break;
    case VariantBool: SetInt(static_cast<int>(ToBool()) + static_cast<int>(r.ToBool())); break;
    case VariantDouble: SetDouble(ToDouble() + r.ToDouble()); break;
    case VariantString: SetString(data_->GetString() + r.ToString(0, 2)); break;
    case VariantDate: SetDate(AddDays(data_->GetDate(), r.ToInt())); break;
    case VariantDecimal: SetDecimal(ToDecimal() + r.ToDecimal()); break;
    case VariantCurrency: SetCurrency(ToCurrency() + r.ToCurrency()); break;
    default: break;
  }
  return *this;
}

Variant& Variant::operator/=(const Variant& r) {
  Variant quotient = *this / r;
  Swap(quotient);
  return *this;
}

bool Variant::operator==(const Variant& r) const {
  const int lt = TypeOf(data_);
  if (TypeOf(r.data_) == VariantString && lt != VariantDecimal) {
    const std::wstring text = lt == VariantString ? data_->GetString() : ToString(0, 2);
    return EqualsNoCase(text, r.data_->GetString());
  }
  switch (lt) {
    case VariantNone: return false;
    case VariantInt: return ToInt() == r.ToInt();
    case VariantBool: return ToBool() == r.ToBool();
    case VariantDouble: return ToDouble() == r.ToDouble();
    case VariantString: return data_->GetString() == r.ToString(0, 2);
    case VariantPointer: return data_->GetPointer() == r.ToPointer();
    case VariantBlob: return BlobEqual(ViewOf(data_), ViewOf(r.data_));
    case VariantDate: return DateKey(ToDate()) == DateKey(r.ToDate());
    case VariantDecimal: return ToDecimal() == r.ToDecimal();
    case VariantCurrency: return ToCurrency() == r.ToCurrency();
    default: return false;
  }
}

bool Variant::operator!=(const Variant& r) const {
  switch (TypeOf(data_)) {
    case VariantNone: return false;
    case VariantInt: return ToInt() != r.ToInt();
    case VariantBool: return ToBool() != r.ToBool();
    case VariantDouble: return !(ToDouble() == r.ToDouble());
    case VariantString: return data_->GetString() != TextOf(r);
    case VariantPointer: return data_->GetPointer() != r.ToPointer();
    case VariantBlob: return !BlobEqual(ViewOf(data_), ViewOf(r.data_));
    case VariantDate: return DateKey(ToDate()) != DateKey(r.ToDate());
    case VariantDecimal: return ToDecimal() != r.ToDecimal();
    case VariantCurrency: return ToCurrency() != r.ToCurrency();
    default: return false;
  }
}

bool Variant::operator<(const Variant& r) const { return Compare(*this, r, Relation::Less); }
bool Variant::operator<=(const Variant& r) const { return Compare(*this, r, Relation::LessEqual); }
bool Variant::operator>(const Variant& r) const { return Compare(*this, r, Relation::Greater); }
bool Variant::operator>=(const Variant& r) const { return Compare(*this, r, Relation::GreaterEqual); }

}  // namespace util
