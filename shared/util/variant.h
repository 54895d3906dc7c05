// The dynamic value the whole system passes around: empty, or one shared, copy-on-write payload
// of nine classes (`util/variant_data.h`). Conversions never fail; operators give an empty value
// where a result has no meaning.
#pragma once

#include <string>

#include <wx/datetime.h>

namespace util {

class Decimal;
class Currency;
class VariantData;

// 7 is accepted wherever a code is given and means date; no payload reports it.
enum VariantType : int {
  VariantNone = 0,
  VariantInt = 1,
  VariantBool = 2,
  VariantDouble = 3,
  VariantString = 4,
  VariantPointer = 5,
  VariantBlob = 6,
  VariantDateAlias = 7,
  VariantDate = 8,
  VariantDecimal = 9,
  VariantCurrency = 10,
};

class Variant {
 public:
  Variant() = default;
  explicit Variant(VariantType type);
  Variant(int value);
  Variant(bool value);
  Variant(double value);
  Variant(const wchar_t* text);
  Variant(const std::wstring& text);
  Variant(const wxDateTime& date);
  Variant(const Decimal& value);
  Variant(const Currency& value);
  Variant(void* pointer);
  Variant(const Variant& other) : data_(other.data_) {
    if (data_) Share(data_);
  }
  Variant(Variant&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  // Inline, so that an empty value (a moved-from one, say) costs no call.
  virtual ~Variant() {
    if (data_) Drop(data_);
  }

  Variant& operator=(const Variant& other) {
    if (this != &other && data_ != other.data_) Assign(other);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      if (data_) Drop(data_);
      data_ = other.data_;
      other.data_ = nullptr;
    }
    return *this;
  }
  // operator= without the self test and without a result.
  void Assign(const Variant& other) {
    // Take the new payload before dropping the old one, which may be the same.
    VariantData* data = other.data_;
    if (data) Share(data);
    if (data_) Drop(data_);
    data_ = data;
  }
  void Swap(Variant& other) noexcept { std::swap(data_, other.data_); }
  void Clear() {
    if (data_) {
      Drop(data_);
      data_ = nullptr;
    }
  }

  int GetType() const;
  bool IsNull() const;
  // A String's UTF-16 bytes with the terminator; a Blob's length; 0 otherwise.
  int GetSize() const;
  // The payload itself (null when empty); shared, never to be changed through.
  const VariantData* GetData() const { return data_; }

  int ToInt() const;
  bool ToBool() const;
  double ToDouble() const;
  // Display text: places are the decimals of a Double, Decimal or Currency (-1: "%f" for a
  // Double, the own scale for the others); a Currency prints without symbol or grouping.
  std::wstring ToString(int ignored = 0, int places = 2) const;
  const std::wstring& GetStringRef() const;
  wxDateTime ToDate() const;
  const wxDateTime& GetDateRef() const;
  // ToDate by a date format name or pattern; "" for an invalid or null date.
  std::wstring FormatDate(const std::wstring& format) const;
  Decimal ToDecimal() const;
  Currency ToCurrency() const;
  void* ToPointer() const;

  // An empty value first gets a payload of the setter's type; a typed value keeps its type and
  // the new value is converted into it.
  void SetInt(int value);
  void SetBool(bool value);
  void SetDouble(double value);
  void SetString(const wchar_t* text);
  void SetString(const std::wstring& text);
  void SetDate(const wxDateTime& date);
  void SetDecimal(const Decimal& value);
  void SetCurrency(const Currency& value);
  // Only an empty value or one of the setter's own type takes these.
  void SetPointer(void* pointer);
  void SetBlob(const unsigned char* bytes, int length);
  // Int and Double only.
  void SetNull();

  Variant operator+(const Variant& r) const;
  Variant operator-(const Variant& r) const;
  Variant operator*(const Variant& r) const;
  Variant operator/(const Variant& r) const;
  // The results of +, -, * and / written into this value, as `*this = *this + r` would; the
  // payload is reused when no other value shares it and the result keeps its class.
  void AddInPlace(const Variant& r);
  void SubtractInPlace(const Variant& r);
  void MultiplyInPlace(const Variant& r);
  void DivideInPlace(const Variant& r);
  Variant& operator+=(const Variant& r);
  Variant& operator/=(const Variant& r);
  bool operator==(const Variant& r) const;
  bool operator!=(const Variant& r) const;
  bool operator<(const Variant& r) const;
  bool operator<=(const Variant& r) const;
  bool operator>(const Variant& r) const;
  bool operator>=(const Variant& r) const;
  bool operator||(const Variant& r) const { return ToBool() || r.ToBool(); }
  bool operator&&(const Variant& r) const { return ToBool() && r.ToBool(); }

 private:
  // AddRef and Release of the payload.
  static void Share(VariantData* data);
  static void Drop(VariantData* data);
  void EnsureData(VariantType type);
  // An operator's result: stored in place when this value alone holds a payload of its class.
  void PutInt(int value);
  void PutDouble(double value);

  VariantData* data_ = nullptr;
};

}  // namespace util
