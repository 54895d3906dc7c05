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
#include "util/variant_scalar.h"

namespace util {

namespace {

// An empty value has no payload to ask, so it reports VariantNone here and callers can switch on
// either operand without a null test of their own.
int TypeOf(const VariantData* data) {
  if (!data) return VariantNone;
  return data->TypeCode();
}

// Variant's conversions with the payload's inline reads.
int IntOf(const Variant& v) { return v.GetData() ? v.GetData()->ToInt() : 0; }
bool BoolOf(const Variant& v) { return v.GetData() && v.GetData()->ToBool(); }
double DoubleOf(const Variant& v) { return v.GetData() ? v.GetData()->ToDouble() : 0.0; }

// Orders the invalid date before every other; wxDateTime itself refuses to compare it.
long long DateKey(const wxDateTime& date) { return date.IsValid() ? date.GetValue().GetValue() : LLONG_MIN; }

// -1, 0, 1 for ordered pairs; 2 when the pair has no order (a NaN).
template <typename T>
int Order(const T& a, const T& b) {
  // Only < and == are asked of T. A NaN fails all three tests and falls through to 2.
  if (a < b) return -1;
  if (b < a) return 1;
  if (a == b) return 0;
  return 2;
}

// The texts up to their first NUL, compared over the shorter without regard to case; on an equal
// prefix the shorter is less.
bool StringLessNoCase(const std::wstring& a, const std::wstring& b) {
  // Lengths are measured to the first NUL, not by size(), so text after an embedded NUL plays no
  // part. For "ab" and "ABC" two characters are compared and match, then 2 < 3 makes the first one
  // less.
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

// Works for a payload of any class: one that overrides neither GetPointer nor GetSize shows up as
// a null buffer of size 0, just like an empty value. The view borrows the bytes and must not
// outlive the payload.
BlobView ViewOf(const VariantData* data) {
  if (!data) return {nullptr, 0};
  return {static_cast<const unsigned char*>(data->GetPointer()), data->GetSize()};
}

// Sizes that differ by two or more settle it at once. A difference of one is accepted only for the
// pair {00} and nothing, so sizes 3 and 2 are unequal whatever they hold.
bool BlobEqual(BlobView l, BlobView r) {
  const int diff = l.size - r.size;
  if (diff > 1 || diff < -1) return false;
  if (diff != 0) {
    // A single zero byte equals no bytes at all.
    const BlobView& longer = diff > 0 ? l : r;
    const BlobView& shorter = diff > 0 ? r : l;
    return longer.size == 1 && longer.bytes && longer.bytes[0] == 0 && shorter.size == 0;
  }
  // The sizes are equal from here on. Size 0 does not imply a null buffer: a Pointer payload
  // reports size 0 with its pointer as bytes, and so differs from an empty blob.
  if (!l.bytes || !r.bytes) return !l.bytes && !r.bytes;
  return l.size == 0 || std::memcmp(l.bytes, r.bytes, l.size) == 0;
}

// Bytes are compared as unsigned values over the common length, and on an equal prefix the shorter
// is less: 01 02 comes before 01 02 00. With nothing in common to compare, only an empty left
// against a non-empty right is less.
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
  // Text is taken from a String as it is; any other type is printed with two decimals where it has
  // decimals, so a Double meets the text in that form and not at full precision.
  return r.GetType() == VariantString ? r.GetStringRef() : r.ToString(0, 2);
}

enum class Relation { Less, LessEqual, Greater, GreaterEqual };

bool Holds(int order, Relation relation) {
  // A pair without order satisfies none of the four relations. Without this test the 2 would count
  // as "greater".
  if (order == 2) return false;
  switch (relation) {
    case Relation::Less: return order < 0;
    case Relation::LessEqual: return order <= 0;
    case Relation::Greater: return order > 0;
    case Relation::GreaterEqual: return order >= 0;
  }
  return false;
}

// The left payload alone picks the rule, and r is converted to that type. An empty left makes
// every relation false, while an empty right counts as 0 for an Int or Double: Int 5 > empty
// holds.
bool Compare(const Variant& l, const Variant& r, Relation relation) {
  const VariantData* ld = l.GetData();
  if (!ld) return false;
  switch (ld->TypeCode()) {
    case VariantInt: return Holds(Order(IntOf(l), IntOf(r)), relation);
    case VariantBool: return Holds(Order(BoolOf(l), BoolOf(r)), relation);
    case VariantDouble: return Holds(Order(DoubleOf(l), DoubleOf(r)), relation);
    case VariantString: {
      const std::wstring& text = ld->GetString();
      // Less alone goes through StringLessNoCase; the other three relations use the order of
      // CompareUtf16.
      if (relation == Relation::Less) return StringLessNoCase(text, TextOf(r));
      return Holds(CompareUtf16(text, TextOf(r)), relation);
    }
    case VariantPointer: {
      // Compared as integers, because C++ leaves < on pointers into unrelated objects unspecified.
      const auto a = reinterpret_cast<uintptr_t>(ld->GetPointer());
      const auto b = reinterpret_cast<uintptr_t>(r.ToPointer());
      return Holds(Order(a, b), relation);
    }
    case VariantBlob: {
      // The right side is viewed raw, not converted. The relations below are all built from
      // BlobLess and BlobEqual.
      const BlobView a = ViewOf(ld), b = ViewOf(r.GetData());
      switch (relation) {
        case Relation::Less: return BlobLess(a, b);
        case Relation::LessEqual: return BlobLess(a, b) || BlobEqual(a, b);
        case Relation::Greater: return !(BlobLess(a, b) || BlobEqual(a, b));
        case Relation::GreaterEqual: return !BlobLess(a, b);
      }
      return false;
    }
    // Two invalid dates get the same key and so count as equal, which makes <= and >= true for
    // them.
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

// A count of 1 proves that no other value sees the payload, so it may be overwritten; otherwise
// this value gets a new one. The type test is what makes the cast valid. 2147483647 stored here is
// the null marker of VariantDataInt, which reads back as 0.
void Variant::PutInt(int value) {
  if (data_ && data_->TypeCode() == VariantInt && data_->GetRefCount() == 1)
    static_cast<VariantDataInt*>(data_)->StoreInt(value);
  else
    *this = Variant(value);
}

// The double counterpart of PutInt. An Int that has to become a Double fails the type test and
// gets a new payload.
void Variant::PutDouble(double value) {
  if (data_ && data_->TypeCode() == VariantDouble && data_->GetRefCount() == 1)
    static_cast<VariantDataDouble*>(data_)->StoreDouble(value);
  else
    *this = Variant(value);
}

// Each rule computes its whole result before it writes, so r may be this value itself.

void Variant::AddInPlace(const Variant& r) {
  const int rt = TypeOf(r.data_);
  // A Date or String on the right decides before the left is looked at, even when the left is
  // empty: Int 3 plus a date is the date three days later, and an empty value plus a date is that
  // date plus 0 days.
  if (rt == VariantDate) {
    *this = Variant(AddCalendarDays(r.data_->GetDate(), IntOf(*this)));
    return;
  }
  if (rt == VariantString) {
    if (TypeOf(data_) == VariantString)
      *this = Variant(data_->GetString() + r.data_->GetString());
    else
      *this = Variant(ToString(0, 2) + r.data_->GetString());
    return;
  }
  // With any other right operand an empty left stays empty.
  if (!data_) return;
  switch (data_->TypeCode()) {
    case VariantInt:
      // An Int gives way only to a Double or a Decimal on the right. Everything else, a Currency
      // included, is converted to int and the result stays an Int.
      if (rt == VariantDouble) return PutDouble(DoubleOf(*this) + DoubleOf(r));
      if (rt == VariantDecimal) {
        *this = Variant(ToDecimal() + r.ToDecimal());
        return;
      }
      // The sum is formed in 64 bits, where two ints cannot overflow, and only then narrowed by
      // WrapToInt.
      return PutInt(WrapToInt(static_cast<int64_t>(IntOf(*this)) + IntOf(r)));
    // Bools add as 0 and 1 into an Int: true + true is 2.
    case VariantBool: return PutInt(static_cast<int>(BoolOf(*this)) + static_cast<int>(BoolOf(r)));
    case VariantDouble: return PutDouble(DoubleOf(*this) + DoubleOf(r));
    case VariantString: *this = Variant(data_->GetString() + r.ToString(0, 2)); return;
    case VariantDate: *this = Variant(AddCalendarDays(data_->GetDate(), IntOf(r))); return;
    case VariantDecimal: *this = Variant(ToDecimal() + r.ToDecimal()); return;
    case VariantCurrency: *this = Variant(ToCurrency() + r.ToCurrency()); return;
    // Pointer and Blob have no sum, so the value becomes empty.
    default: Clear(); return;
  }
}

// Unlike in AddInPlace, the right type never overrides the left one at the start. A String,
// Pointer or Blob on the left ends up empty.
void Variant::SubtractInPlace(const Variant& r) {
  if (!data_) return;
  const int rt = TypeOf(r.data_);
  switch (data_->TypeCode()) {
    case VariantInt:
      if (rt == VariantDouble) return PutDouble(DoubleOf(*this) - DoubleOf(r));
      if (rt == VariantDecimal) {
        *this = Variant(ToDecimal() - r.ToDecimal());
        return;
      }
      return PutInt(WrapToInt(static_cast<int64_t>(IntOf(*this)) - IntOf(r)));
    case VariantBool: return PutInt(static_cast<int>(BoolOf(*this)) - static_cast<int>(BoolOf(r)));
    case VariantDouble: return PutDouble(DoubleOf(*this) - DoubleOf(r));
    case VariantDate: {
      const wxDateTime& date = data_->GetDate();
      // A number on the right moves the date back by that many days. The negation is done in 64
      // bits because the negative of the smallest int does not fit an int.
      if (rt == VariantInt || rt == VariantDouble) {
        *this = Variant(AddCalendarDays(date, WrapToInt(-static_cast<int64_t>(IntOf(r)))));
        return;
      }
      const wxDateTime& other = r.GetDateRef();
      // A difference with the invalid date has no meaning.
      if (!date.IsValid() || !other.IsValid()) return Clear();
      // Whole days, cut toward zero: 36 hours are 2160 minutes, and 2160 / 1440 gives 1; with the
      // operands exchanged the result is -1.
      const long long minutes = (date - other).GetMilliseconds().GetValue() / 60000;
      return PutInt(WrapToInt(minutes / 1440));
    }
    case VariantDecimal: *this = Variant(ToDecimal() - r.ToDecimal()); return;
    case VariantCurrency: *this = Variant(ToCurrency() - r.ToCurrency()); return;
    default: Clear(); return;
  }
}

void Variant::MultiplyInPlace(const Variant& r) {
  if (!data_) return;
  const int rt = TypeOf(r.data_);
  switch (data_->TypeCode()) {
    case VariantInt:
      if (rt == VariantDouble) return PutDouble(DoubleOf(r) * DoubleOf(*this));
      if (rt == VariantDecimal) {
        *this = Variant(ToDecimal() * r.ToDecimal());
        return;
      }
      // Here, unlike in a sum, a Currency on the right is not reduced to int: it is multiplied by
      // this Int taken as a Decimal.
      if (rt == VariantCurrency) {
        *this = Variant(r.ToCurrency() * ToDecimal());
        return;
      }
      return PutInt(WrapToInt(static_cast<int64_t>(IntOf(*this)) * IntOf(r)));
    case VariantBool: return PutInt(static_cast<int>(BoolOf(*this)) * static_cast<int>(BoolOf(r)));
    case VariantDouble: {
      if (rt != VariantCurrency) return PutDouble(DoubleOf(r) * DoubleOf(*this));
      // The Double is first turned into a Decimal, so that the amount is multiplied by a Decimal
      // factor.
      Decimal factor;
      factor.SetDouble(DoubleOf(*this));
      *this = Variant(r.ToCurrency() * factor);
      return;
    }
    case VariantDecimal:
      if (rt == VariantCurrency)
        *this = Variant(r.ToCurrency() * ToDecimal());
      else
        *this = Variant(ToDecimal() * r.ToDecimal());
      return;
    case VariantCurrency:
      // An amount times an amount has no meaning, so the result is empty.
      if (rt == VariantCurrency) return Clear();
      *this = Variant(ToCurrency() * r.ToDecimal());
      return;
    default: Clear(); return;
  }
}

// A zero divisor makes the value empty in every numeric case. Each divisor is copied to a local
// before anything is written, which keeps x / x correct when r is this value.
void Variant::DivideInPlace(const Variant& r) {
  if (!data_) return;
  const int rt = TypeOf(r.data_);
  switch (data_->TypeCode()) {
    case VariantInt:
    case VariantBool: {
      // Division does not widen as the other operators do: Int 7 divided by Double 2.0 uses the
      // divisor 2 and gives Int 3.
      const int divisor = IntOf(r);
      if (!r.data_ || divisor == 0) return Clear();
      // In 64 bits the smallest int divided by -1 is representable; in int it would overflow.
      return PutInt(WrapToInt(static_cast<int64_t>(IntOf(*this)) / divisor));
    }
    case VariantDouble: {
      const double divisor = DoubleOf(r);
      if (divisor == 0.0) return Clear();
      return PutDouble(DoubleOf(*this) / divisor);
    }
    case VariantDecimal: {
      const Decimal divisor = r.ToDecimal();
      if (divisor.IsZero()) return Clear();
      *this = Variant(ToDecimal() / divisor);
      return;
    }
    case VariantCurrency: {
      const Decimal divisor = r.ToDecimal();
      if (divisor.IsZero()) return Clear();
      // An amount divided by an amount is a plain ratio, so it becomes a Decimal; any other
      // divisor is applied to the Currency itself.
      if (rt == VariantCurrency)
        *this = Variant(ToDecimal() / divisor);
      else
        *this = Variant(ToCurrency() / divisor);
      return;
    }
    default: Clear(); return;
  }
}

Variant Variant::operator+(const Variant& r) const {
  // The copy shares this value's payload, which raises the count to at least 2. PutInt and
  // PutDouble then refuse to write in place, and the left operand stays unchanged.
  Variant sum(*this);
  sum.AddInPlace(r);
  return sum;
}

Variant Variant::operator-(const Variant& r) const {
  Variant difference(*this);
  difference.SubtractInPlace(r);
  return difference;
}

Variant Variant::operator*(const Variant& r) const {
  Variant product(*this);
  product.MultiplyInPlace(r);
  return product;
}

Variant Variant::operator/(const Variant& r) const {
  Variant quotient(*this);
  quotient.DivideInPlace(r);
  return quotient;
}

// Not the same as `*this = *this + r`: the result goes through the setters, so a typed value keeps
// its type. Int += Double adds as ints and stays an Int, where + gives a Double. An empty left
// takes over r's payload instead of staying empty.
Variant& Variant::operator+=(const Variant& r) {
  if (!data_) {
    if (r.data_ && r.data_ != data_) Assign(r);
    return *this;
  }
  const int rt = TypeOf(r.data_);
  // The texts are joined and SetString converts the result back to this value's type: Int 2 with
  // "3" makes "23", which is then stored as an Int.
  if (rt == VariantString) {
    if (data_->TypeCode() == VariantString)
      SetString(data_->GetString() + r.data_->GetString());
    else
      SetString(data_->ToString() + r.data_->GetString());
    return *this;
  }
  if (rt == VariantDate) {
    SetDate(AddCalendarDays(r.data_->GetDate(), IntOf(*this)));
    return *this;
  }
  switch (data_->TypeCode()) {
    case VariantInt: SetInt(WrapToInt(static_cast<int64_t>(IntOf(*this)) + IntOf(r))); break;
    case VariantBool: SetInt(static_cast<int>(BoolOf(*this)) + static_cast<int>(BoolOf(r))); break;
    case VariantDouble: SetDouble(DoubleOf(*this) + DoubleOf(r)); break;
    case VariantString: SetString(data_->GetString() + r.ToString(0, 2)); break;
    case VariantDate: SetDate(AddCalendarDays(data_->GetDate(), IntOf(r))); break;
    case VariantDecimal: SetDecimal(ToDecimal() + r.ToDecimal()); break;
    case VariantCurrency: SetCurrency(ToCurrency() + r.ToCurrency()); break;
    // A Pointer or Blob is left as it was, where AddInPlace would clear it.
    default: break;
  }
  return *this;
}

// Unlike +=, this takes the quotient's type, and a zero divisor leaves the value empty. The swap
// hands the old payload to the local, which releases it on return.
Variant& Variant::operator/=(const Variant& r) {
  Variant quotient = *this / r;
  Swap(quotient);
  return *this;
}

bool Variant::operator==(const Variant& r) const {
  const int lt = TypeOf(data_);
  // Against a String the left side is compared as text without regard to case, even when it is
  // empty. A Decimal is excepted: there the text is converted and the numbers are compared.
  if (TypeOf(r.data_) == VariantString && lt != VariantDecimal) {
    const std::wstring text = lt == VariantString ? data_->GetString() : ToString(0, 2);
    return EqualsNoCase(text, r.data_->GetString());
  }
  switch (lt) {
    // Two empty values are not equal.
    case VariantNone: return false;
    case VariantInt: return IntOf(*this) == IntOf(r);
    case VariantBool: return BoolOf(*this) == BoolOf(r);
    case VariantDouble: return DoubleOf(*this) == DoubleOf(r);
    case VariantString: return data_->GetString() == r.ToString(0, 2);
    case VariantPointer: return data_->GetPointer() == r.ToPointer();
    case VariantBlob: return BlobEqual(ViewOf(data_), ViewOf(r.data_));
    case VariantDate: return DateKey(ToDate()) == DateKey(r.ToDate());
    case VariantDecimal: return ToDecimal() == r.ToDecimal();
    case VariantCurrency: return ToCurrency() == r.ToCurrency();
    default: return false;
  }
}

// Not the negation of ==. An empty left gives false here too, a String on the right is converted
// to the left's type instead of being compared as text, and two Strings are compared exactly, case
// included.
bool Variant::operator!=(const Variant& r) const {
  switch (TypeOf(data_)) {
    case VariantNone: return false;
    case VariantInt: return IntOf(*this) != IntOf(r);
    case VariantBool: return BoolOf(*this) != BoolOf(r);
    case VariantDouble: return !(DoubleOf(*this) == DoubleOf(r));
    case VariantString: return data_->GetString() != TextOf(r);
    case VariantPointer: return data_->GetPointer() != r.ToPointer();
    case VariantBlob: return !BlobEqual(ViewOf(data_), ViewOf(r.data_));
    case VariantDate: return DateKey(ToDate()) != DateKey(r.ToDate());
    case VariantDecimal: return ToDecimal() != r.ToDecimal();
    case VariantCurrency: return ToCurrency() != r.ToCurrency();
    default: return false;
  }
}

// None of the four is derived by negating another, since with an empty left or a NaN all of them
// must be false.
bool Variant::operator<(const Variant& r) const { return Compare(*this, r, Relation::Less); }
bool Variant::operator<=(const Variant& r) const { return Compare(*this, r, Relation::LessEqual); }
bool Variant::operator>(const Variant& r) const { return Compare(*this, r, Relation::Greater); }
bool Variant::operator>=(const Variant& r) const { return Compare(*this, r, Relation::GreaterEqual); }

}  // namespace util
