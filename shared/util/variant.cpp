/*
 * Holds a value of one of several types in a reference-counted payload and converts it on reading
 * and on writing. A Variant forwards to its payload: without one, getters answer a fixed default,
 * and setters first create a payload of the value's own type. An existing payload keeps its type,
 * and the new value is converted to it. Payload setters go through Writable, which clones a shared
 * payload, so the caller must store the pointer they return. The number and text helpers at the
 * top settle what out-of-range values and malformed UTF-8 become.
 */
#include "util/variant.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "util/dates.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"
#include "util/variant_data.h"
#include "util/variant_rules.h"

namespace util {

// ---- Numbers and text with fixed rules -----------------------------------------------------

int SaturatingInt(double value) {
  // The limits are tested before the cast, because casting a double outside the int range is
  // undefined. NaN needs its own test, as it fails both comparisons. In range the fraction is cut
  // towards zero: 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

int64_t SaturatingInt64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is the first double past the range.
  if (value >= 9223372036854775808.0) return INT64_MAX;
  // -2^63 is itself in range, so only values below it saturate.
  if (value < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

int Utf16Length(const std::wstring& text) {
  // Code points above 0xFFFF take two UTF-16 units, so the letter a followed by U+1F600 counts 3.
  size_t units = text.size();
  for (wchar_t c : text)
    if (static_cast<uint32_t>(c) > 0xFFFF) ++units;
  // The cap is 1073741822, chosen so that twice the length plus 2, as VariantDataString::GetSize
  // computes it, still fits an int: 2147483646.
  return units > INT_MAX / 2 - 1 ? INT_MAX / 2 - 1 : static_cast<int>(units);
}

namespace {

// The first UTF-16 unit of a code point, and the second (0 when there is none).
void Utf16Units(wchar_t c, uint32_t* first, uint32_t* second) {
  // U+1F600 less 0x10000 is 0xF600; its upper bits, 0x3D, give the first unit 0xD83D and its low
  // ten bits, 0x200, give the second, 0xDE00. A value past 0x10FFFF has no pair and is kept as it
  // is.
  const uint32_t u = static_cast<uint32_t>(c);
  if (u <= 0xFFFF || u > 0x10FFFF) {
    *first = u;
    *second = 0;
    return;
  }
  *first = 0xD800 + ((u - 0x10000) >> 10);
  *second = 0xDC00 + ((u - 0x10000) & 0x3FF);
}

}  // namespace

// Orders by UTF-16 units whatever the width of wchar_t, which differs from code point order:
// U+1F600 begins with 0xD83D and so sorts before U+FFFD.
int CompareUtf16(const std::wstring& a, const std::wstring& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    uint32_t a1, a2, b1, b2;
    Utf16Units(a[i], &a1, &a2);
    Utf16Units(b[i], &b1, &b2);
    if (a1 != b1) return a1 < b1 ? -1 : 1;
    // Different characters with the same first unit must differ in the second, so equality needs
    // no case here.
    return a2 < b2 ? -1 : 1;
  }
  // With one text a prefix of the other, the shorter sorts first.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

// Appends each character as it is decoded, so a failure leaves the part before it in the text;
// DecodeUtf8Strict clears that.
bool DecodeUtf8Into(const unsigned char* bytes, int length, std::wstring* text) {
  int i = 0;
  while (i < length) {
    const unsigned char b = bytes[i];
    uint32_t c;
    int more;
    // The smallest code point that needs this many bytes. C0 80 would decode to 0, below the 0x80
    // required of two bytes, and is refused.
    uint32_t least;
    if (b < 0x80) {
      text->push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, more = 1, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, more = 2, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, more = 3, least = 0x10000;
    } else {
      // A continuation byte in lead position, 0x80 to 0xBF, and any byte from 0xF8 up end the
      // decoding.
      return false;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the
    // buffer is never read past it.
    if (length - i - 1 < more) return false;
    for (int k = 1; k <= more; ++k) {
      const unsigned char next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and then
      // 0x20AC.
      c = c << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    text->push_back(static_cast<wchar_t>(c));
    i += more + 1;
  }
  return true;
}

}  // namespace

bool DecodeUtf8Strict(const unsigned char* bytes, int length, std::wstring* text) {
  text->clear();
  if (DecodeUtf8Into(bytes, length, text)) return true;
  text->clear();
  return false;
}

namespace {

const std::wstring& EmptyText() {
  // Allocated once and never freed, so references to it stay valid even while static objects are
  // being destroyed at exit.
  static const std::wstring* text = new std::wstring;
  return *text;
}

std::wstring BlobText(const VariantData& blob) {
  const int n = blob.GetSize();
  const auto* bytes = static_cast<const unsigned char*>(blob.GetPointer());
  std::wstring text;
  // A blob that is empty or not entirely valid UTF-8 reads as empty text; no partly decoded text
  // comes out.
  if (n < 1 || !bytes || !DecodeUtf8Strict(bytes, n, &text)) return std::wstring();
  return text;
}

void ReportBlobNumber() { DebugOutput(L"Really shouldn't do Blob->Decimal conversions"); }

// A date's seconds as an int: the low 32 bits.
int SecondsAsInt(const wxDateTime& date) {
  // Unlike the conversions from double, this wraps instead of saturating: 4294967301 seconds
  // becomes 5.
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(DateToSeconds(date))));
}

}  // namespace

// ---- Payloads ------------------------------------------------------------------------------

VariantData* VariantData::Create(int type) {
  // The caller gets null for a code not listed, and a Variant holding null acts as empty. Both
  // date codes create the same payload, which reports VariantDate, so the conversion switches need
  // no case for the alias.
  switch (type) {
    case VariantInt: return new VariantDataInt;
    case VariantBool: return new VariantDataBool;
    case VariantDouble: return new VariantDataDouble;
    case VariantString: return new VariantDataString;
    case VariantPointer: return new VariantDataPointer;
    case VariantBlob: return new VariantDataBlob;
    case VariantDateAlias:
    case VariantDate: return new VariantDataDate;
    case VariantDecimal: return new VariantDataDecimal;
    case VariantCurrency: return new VariantDataCurrency;
    default: return nullptr;
  }
}

const std::wstring& VariantData::GetString() const { return EmptyText(); }
const wxDateTime& VariantData::GetDate() const { return NullDate(); }

// As in the other clones, a new payload is built and given only the value, so the reference count
// of the original is not carried over.
VariantData* VariantDataInt::Clone() const {
  auto* copy = new VariantDataInt;
  copy->value_ = value_;
  return copy;
}

VariantData* VariantDataBool::Clone() const {
  auto* copy = new VariantDataBool;
  copy->value_ = value_;
  return copy;
}

VariantData* VariantDataDouble::Clone() const {
  auto* copy = new VariantDataDouble;
  copy->value_ = value_;
  return copy;
}

VariantData* VariantDataString::Clone() const {
  auto* copy = new VariantDataString;
  copy->text_ = text_;
  return copy;
}

// Size in bytes as UTF-16 with a two-byte terminator: "ab" gives 6.
int VariantDataString::GetSize() const { return 2 * Utf16Length(text_) + 2; }

// Copies the address only, so the clone and the original point at the same object.
VariantData* VariantDataPointer::Clone() const {
  auto* copy = new VariantDataPointer;
  copy->pointer_ = pointer_;
  return copy;
}

VariantDataBlob::~VariantDataBlob() { delete[] bytes_; }

VariantData* VariantDataBlob::Clone() const {
  auto* copy = new VariantDataBlob;
  // StoreBlob makes a separate array, which each blob needs because its destructor frees its own.
  copy->StoreBlob(bytes_, length_);
  return copy;
}

void VariantDataBlob::StoreBlob(const unsigned char* bytes, int length) {
  // Copy first: the bytes may be this blob's own.
  unsigned char* copy = nullptr;
  int n = 0;
  // Null bytes or a length below 1 leave the blob empty, with a null pointer and length 0.
  if (bytes && length > 0) {
    copy = new unsigned char[length];
    std::memcpy(copy, bytes, length);
    n = length;
  }
  delete[] bytes_;
  bytes_ = copy;
  length_ = n;
}

// A new date payload starts as the null date and so counts as null until a real date is stored.
VariantDataDate::VariantDataDate() : VariantData(VariantDate), date_(NullDate()) {}

VariantData* VariantDataDate::Clone() const {
  auto* copy = new VariantDataDate;
  copy->date_ = date_;
  return copy;
}

bool VariantDataDate::DoIsNull() const { return IsNullDate(date_); }

VariantData* VariantDataDecimal::Clone() const {
  auto* copy = new VariantDataDecimal;
  copy->value_ = value_;
  return copy;
}

// Only the number and its scale are taken over; the currency id is left behind.
void VariantDataDecimal::StoreCurrency(const Currency& value) { value_ = Decimal(value.GetValue(), value.GetScale()); }

void VariantDataDecimal::StoreDecimal(const Decimal& value) { value_ = Decimal(value.GetValue(), value.GetScale()); }

VariantData* VariantDataCurrency::Clone() const {
  auto* copy = new VariantDataCurrency;
  copy->value_ = value_;
  return copy;
}

// The number is replaced but the payload's own currency id stays, so writing a plain number to a
// money value does not change its currency.
void VariantDataCurrency::StoreDecimal(const Decimal& value) {
  value_ = Currency(Decimal(value.GetValue(), value.GetScale()), value_.GetCurrencyId());
}

Decimal VariantDataCurrency::GetDecimal() const { return Decimal(value_.GetValue(), value_.GetScale()); }

// ---- Conversions ---------------------------------------------------------------------------

int VariantData::OtherToInt() const {
  // Doubles, decimals and currencies saturate at the int limits, while dates wrap through
  // SecondsAsInt. Pointers and blobs give 0.
  switch (type_) {
    case VariantInt: return GetInt();
    case VariantBool: return GetBool() ? 1 : 0;
    case VariantDouble: return SaturatingInt(GetDouble());
    case VariantString: return StringToInt(GetString());
    case VariantDate: return SecondsAsInt(GetDate());
    case VariantDecimal:
    case VariantCurrency: return SaturatingInt(GetDouble());
    default: return 0;
  }
}

bool VariantData::OtherToBool() const {
  // Each type is tested in its own form and not through its int value, so a double of 0.4 is true
  // although OtherToInt gives 0 for it.
  switch (type_) {
    case VariantInt: return GetInt() != 0;
    case VariantBool: return GetBool();
    case VariantDouble: return GetDouble() != 0.0;  // a NaN is true
    case VariantString: return StringToBool(GetString());
    case VariantDate: return !IsNullDate(GetDate());
    case VariantDecimal:
    case VariantCurrency: return !GetDecimal().IsZero();
    default: return false;
  }
}

double VariantData::OtherToDouble() const {
  switch (type_) {
    case VariantInt: return GetInt();
    case VariantBool: return GetBool() ? 1.0 : 0.0;
    case VariantDouble: return GetDouble();
    case VariantString: return StringToDouble(GetString());
    case VariantDate: return static_cast<double>(DateToSeconds(GetDate()));
    case VariantDecimal:
    case VariantCurrency: return GetDouble();
    default: return 0.0;
  }
}

std::wstring VariantData::ToString() const {
  // Pointers have no text and fall to the default, giving an empty string.
  switch (type_) {
    case VariantInt: return IntToString(GetInt());
    case VariantBool: return BoolToString(GetBool());
    case VariantDouble: return DoubleToString(GetDouble(), 2);
    case VariantString: return GetString();
    case VariantBlob: return BlobText(*this);
    case VariantDate: return util::FormatDate(GetDate());
    case VariantDecimal: return GetDecimal().ToString(-1, 0);
    case VariantCurrency: return GetCurrency().ToString(-1, 0);
    default: return std::wstring();
  }
}

const std::wstring& VariantData::GetStringRef() const {
  // A reference can only be given to text the payload stores, so other types answer empty text
  // instead of a converted value; ToString does convert.
  return type_ == VariantString ? GetString() : EmptyText();
}

wxDateTime VariantData::ToDate() const {
  switch (type_) {
    case VariantInt: return DateFromSeconds(GetInt());
    case VariantBool: return DateFromSeconds(GetBool() ? 1 : 0);
    // Numbers are read as seconds. The fraction is cut, NaN counts as 0 seconds, and values past
    // the 64-bit range saturate before they reach DateFromSeconds.
    case VariantDouble: return DateFromSeconds(SaturatingInt64(GetDouble()));
    case VariantString: return ParseDate(GetString(), false, false, false);
    case VariantDate: return GetDate();
    case VariantDecimal:
    case VariantCurrency: return DateFromSeconds(SaturatingInt64(GetDouble()));
    default: return NullDate();
  }
}

const wxDateTime& VariantData::GetDateRef() const { return type_ == VariantDate ? GetDate() : NullDate(); }

Decimal VariantData::ToDecimal() const {
  switch (type_) {
    case VariantInt: return Decimal(GetInt());
    case VariantBool: return Decimal(GetBool() ? 1 : 0);
    case VariantDouble: return Decimal(GetDouble());
    case VariantString: return Decimal(GetString());
    // A pointer converts as empty text would; its address never becomes a number.
    case VariantPointer: return Decimal(std::wstring());
    case VariantBlob: {
      ReportBlobNumber();
      // An empty blob gives the default Decimal. One with bytes goes through BlobText, so invalid
      // UTF-8 converts as empty text.
      if (GetSize() < 1 || !GetPointer()) return Decimal();
      return Decimal(BlobText(*this));
    }
    case VariantDate: return Decimal(static_cast<double>(DateToSeconds(GetDate())));
    case VariantDecimal:
    case VariantCurrency: return GetDecimal();
    default: return Decimal();
  }
}

Currency VariantData::ToCurrency() const {
  switch (type_) {
    case VariantInt: return Currency(IntToString(GetInt()), -1);
    case VariantBool: return Currency(BoolToString(GetBool()), -1);
    case VariantDouble: return Currency(GetDouble());
    case VariantString: return Currency(GetString(), -1);
    case VariantPointer: return Currency(std::wstring(), -1);
    case VariantBlob: {
      ReportBlobNumber();
      if (GetSize() < 1 || !GetPointer()) return Currency();
      return Currency(BlobText(*this), -1);
    }
    case VariantDate: return Currency(static_cast<double>(DateToSeconds(GetDate())));
    case VariantDecimal: return Currency(GetDecimal(), -1);
    case VariantCurrency: return GetCurrency();
    default: return Currency();
  }
}

// ---- Copy-on-write setters -----------------------------------------------------------------

VariantData* VariantData::Writable() {
  // A sole holder may change the payload in place. Otherwise the value is cloned and this holder's
  // reference to the old payload given back, so the others keep the old value. After that the
  // caller must use only the returned pointer.
  if (refs_ == 1) return this;
  VariantData* copy = Clone();
  Release();
  return copy;
}

VariantData* VariantData::SetNull() {
  const int type = type_;
  // Only ints and doubles can be made null this way; a string, date or other payload keeps its
  // value. Testing before Writable avoids cloning a payload that will not change.
  if (type != VariantInt && type != VariantDouble) return this;
  VariantData* target = Writable();
  target->DoSetNull();
  return target;
}

// The payload keeps its type and the value is converted: 5 stored in a bool gives true, in a date
// five seconds on DateFromSeconds's scale, and in a double 5.0. Pointers and blobs keep their
// contents. The setters for bool, double, date and decimal follow the same pattern.
VariantData* VariantData::SetInt(int value) {
  VariantData* t = Writable();
  switch (t->type_) {
    case VariantInt: t->StoreInt(value); break;
    case VariantBool: t->StoreBool(value != 0); break;
    case VariantDouble: t->StoreDouble(value); break;
    case VariantString: t->StoreString(IntToString(value)); break;
    case VariantDate: t->StoreDate(DateFromSeconds(value)); break;
    case VariantDecimal:
    case VariantCurrency: t->StoreDecimal(Decimal(value)); break;
    default: break;
  }
  return t;
}

VariantData* VariantData::SetBool(bool value) {
  VariantData* t = Writable();
  switch (t->type_) {
    case VariantInt: t->StoreInt(value ? 1 : 0); break;
    case VariantBool: t->StoreBool(value); break;
    case VariantDouble: t->StoreDouble(value ? 1.0 : 0.0); break;
    case VariantString: t->StoreString(BoolToString(value)); break;
    case VariantDate: t->StoreDate(DateFromSeconds(value ? 1 : 0)); break;
    case VariantDecimal:
    case VariantCurrency: t->StoreDecimal(Decimal(value ? 1.0 : 0.0)); break;
    default: break;
  }
  return t;
}

VariantData* VariantData::SetDouble(double value) {
  VariantData* t = Writable();
  switch (t->type_) {
    // The same saturation as when reading, so a double of 3e9 is stored in an int as 2147483647.
    case VariantInt: t->StoreInt(SaturatingInt(value)); break;
    case VariantBool: t->StoreBool(value != 0.0); break;
    case VariantDouble: t->StoreDouble(value); break;
    case VariantString: t->StoreString(DoubleToString(value, 2)); break;
    case VariantDate: t->StoreDate(DateFromSeconds(SaturatingInt64(value))); break;
    case VariantDecimal:
    case VariantCurrency: t->StoreDecimal(Decimal(value)); break;
    default: break;
  }
  return t;
}

VariantData* VariantData::SetString(const std::wstring& text) {
  // Storing a String its own text changes nothing and needs no copy.
  if (type_ == VariantString && &text == &GetString()) return this;
  VariantData* t = Writable();
  switch (t->type_) {
    case VariantInt: t->StoreInt(StringToInt(text)); break;
    case VariantBool: t->StoreBool(StringToBool(text)); break;
    case VariantDouble: t->StoreDouble(StringToDouble(text)); break;
    case VariantString: t->StoreString(text); break;
    case VariantDate: t->StoreDate(ParseDate(text, false, false, false)); break;
    case VariantDecimal:
    // The text passes through CleanNumberText first, a step that ToDecimal does not apply when it
    // reads a string payload.
    case VariantCurrency: t->StoreDecimal(Decimal(CleanNumberText(text))); break;
    case VariantBlob: {
      // Text goes into a blob as UTF-8, the form BlobText reads back. The local string only has to
      // live until StoreBlob has copied its bytes.
      const std::string bytes = platform::ToUtf8(text);
      t->StoreBlob(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
      break;
    }
    default: break;
  }
  return t;
}

VariantData* VariantData::SetDate(const wxDateTime& date) {
  VariantData* t = Writable();
  switch (t->type_) {
    // Wraps like OtherToInt does for a date, so both directions agree for dates beyond the int
    // range.
    case VariantInt: t->StoreInt(SecondsAsInt(date)); break;
    case VariantBool: t->StoreBool(!IsNullDate(date)); break;
    case VariantDouble: t->StoreDouble(static_cast<double>(DateToSeconds(date))); break;
    case VariantString: t->StoreString(util::FormatDate(date)); break;
    case VariantDate: t->StoreDate(date); break;
    case VariantDecimal:
    case VariantCurrency: t->StoreDecimal(Decimal(static_cast<int64_t>(DateToSeconds(date)))); break;
    default: break;
  }
  return t;
}

VariantData* VariantData::SetDecimal(const Decimal& value) {
  VariantData* t = Writable();
  switch (t->type_) {
    // ToDouble and ToString are virtual: a Currency passed as a Decimal converts as money.
    case VariantInt: t->StoreInt(SaturatingInt(value.ToDouble())); break;
    case VariantBool: t->StoreBool(!value.IsZero()); break;
    case VariantDouble: t->StoreDouble(value.ToDouble()); break;
    case VariantString: t->StoreString(value.ToString(-1, 0)); break;
    case VariantDate: t->StoreDate(DateFromSeconds(SaturatingInt64(value.ToDouble()))); break;
    case VariantDecimal:
    case VariantCurrency: t->StoreDecimal(value); break;
    default: break;
  }
  return t;
}

VariantData* VariantData::SetCurrency(const Currency& value) {
  VariantData* t = Writable();
  switch (t->type_) {
    case VariantDecimal:
    case VariantCurrency: t->StoreCurrency(value); break;
    // The remaining types take the money through its Decimal base. The result of SetDecimal is
    // returned and not t, since that call may also hand back a different payload.
    default: return t->SetDecimal(value);
  }
  return t;
}

VariantData* VariantData::SetPointer(void* pointer) {
  // A payload of another type ignores the pointer, and the test comes first so that a shared one
  // is not cloned for nothing. SetBlob does the same.
  if (type_ != VariantPointer) return this;
  VariantData* t = Writable();
  t->StorePointer(pointer);
  return t;
}

VariantData* VariantData::SetBlob(const unsigned char* bytes, int length) {
  if (type_ != VariantBlob) return this;
  VariantData* t = Writable();
  t->StoreBlob(bytes, length);
  return t;
}

// ---- Variant -------------------------------------------------------------------------------

void Variant::EnsureData(VariantType type) {
  // The type matters only for an empty variant: SetInt makes it an int, whereas a variant already
  // holding a string stays a string and receives the number as text.
  if (!data_) data_ = VariantData::Create(type);
}

// A type that Create does not know leaves the variant without a payload.
Variant::Variant(VariantType type) : data_(VariantData::Create(type)) {}

Variant::Variant(int value) : data_(new VariantDataInt) { data_->StoreInt(value); }

Variant::Variant(bool value) : data_(new VariantDataBool) { data_->StoreBool(value); }

Variant::Variant(double value) : data_(new VariantDataDouble) { data_->StoreDouble(value); }

// Without this overload a wide literal would choose the bool constructor, because pointer to bool
// is a built-in conversion and beats the one to std::wstring. Null text still makes a string
// payload.
Variant::Variant(const wchar_t* text) : data_(new VariantDataString) {
  if (text) data_->StoreString(text);
}

Variant::Variant(const std::wstring& text) : data_(new VariantDataString) { data_->StoreString(text); }

Variant::Variant(const wxDateTime& date) : data_(new VariantDataDate) { data_->StoreDate(date); }

Variant::Variant(const Decimal& value) : data_(new VariantDataDecimal) { data_->StoreDecimal(value); }

Variant::Variant(const Currency& value) : data_(new VariantDataCurrency) { data_->StoreCurrency(value); }

Variant::Variant(void* pointer) : data_(new VariantDataPointer) { data_->StorePointer(pointer); }

// Each holder must be counted, because Writable relies on the count: a payload shared without
// AddRef would be changed in place under its other holder.
void Variant::Share(VariantData* data) { data->AddRef(); }

void Variant::Drop(VariantData* data) { data->Release(); }

int Variant::GetType() const { return data_ ? data_->TypeCode() : VariantNone; }
bool Variant::IsNull() const { return !data_ || data_->IsNull(); }
int Variant::GetSize() const { return data_ ? data_->GetSize() : 0; }
int Variant::ToInt() const { return data_ ? data_->ToInt() : 0; }
bool Variant::ToBool() const { return data_ && data_->ToBool(); }
double Variant::ToDouble() const { return data_ ? data_->ToDouble() : 0.0; }

// The first argument is ignored. Doubles, decimals and currencies use the caller's number of
// places, and dates a fixed pattern, where the payload's own ToString chooses these itself.
std::wstring Variant::ToString(int, int places) const {
  if (!data_) return std::wstring();
  switch (data_->TypeCode()) {
    case VariantDouble: return DoubleToString(data_->GetDouble(), places);
    case VariantDate: return util::FormatDate(data_->GetDate(), L"%Y-%m-%d %H:%M:%S");
    case VariantDecimal:
    // GetDecimal drops the currency id, so money is formatted as a plain number here, while
    // VariantData::ToString formats the Currency itself.
    case VariantCurrency: return data_->GetDecimal().ToString(places, 0);
    case VariantPointer: return std::wstring();
    default: return data_->ToString();
  }
}

const std::wstring& Variant::GetStringRef() const { return data_ ? data_->GetStringRef() : EmptyText(); }
wxDateTime Variant::ToDate() const { return data_ ? data_->ToDate() : NullDate(); }
const wxDateTime& Variant::GetDateRef() const { return data_ ? data_->GetDateRef() : NullDate(); }

std::wstring Variant::FormatDate(const std::wstring& format) const {
  const wxDateTime date = ToDate();
  // Invalid and null dates end here as empty text, before the formatter sees them. ToDate has
  // converted the value first, so a string holding a date can be formatted too.
  if (!date.IsValid() || IsNullDate(date)) return std::wstring();
  return util::FormatDate(date, format);
}

Decimal Variant::ToDecimal() const { return data_ ? data_->ToDecimal() : Decimal(); }
Currency Variant::ToCurrency() const { return data_ ? data_->ToCurrency() : Currency(); }
void* Variant::ToPointer() const { return data_ ? data_->ToPointer() : nullptr; }

void Variant::SetInt(int value) {
  EnsureData(VariantInt);
  // The result must be stored back: if the payload was shared, the returned one is a clone and
  // this variant no longer holds a reference to the old one. The other setters depend on this as
  // well.
  data_ = data_->SetInt(value);
}

void Variant::SetBool(bool value) {
  EnsureData(VariantBool);
  data_ = data_->SetBool(value);
}

void Variant::SetDouble(double value) {
  EnsureData(VariantDouble);
  data_ = data_->SetDouble(value);
}

// Null is stored as empty text, so an empty variant becomes a string and does not stay without a
// payload.
void Variant::SetString(const wchar_t* text) { SetString(text ? std::wstring(text) : std::wstring()); }

void Variant::SetString(const std::wstring& text) {
  EnsureData(VariantString);
  data_ = data_->SetString(text);
}

void Variant::SetDate(const wxDateTime& date) {
  EnsureData(VariantDate);
  data_ = data_->SetDate(date);
}

void Variant::SetDecimal(const Decimal& value) {
  EnsureData(VariantDecimal);
  data_ = data_->SetDecimal(value);
}

void Variant::SetCurrency(const Currency& value) {
  EnsureData(VariantCurrency);
  data_ = data_->SetCurrency(value);
}

void Variant::SetPointer(void* pointer) {
  EnsureData(VariantPointer);
  data_ = data_->SetPointer(pointer);
}

void Variant::SetBlob(const unsigned char* bytes, int length) {
  EnsureData(VariantBlob);
  data_ = data_->SetBlob(bytes, length);
}

void Variant::SetNull() {
  // An empty variant already counts as null and gets no payload here.
  if (data_) data_ = data_->SetNull();
}

}  // namespace util
