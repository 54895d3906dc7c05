// The payloads behind util::Variant: a reference-counted base with the conversions, and one class
// per type. Each class takes its memory from a pool of its own (`util/variant_pools.h`).
#pragma once

#include <cstddef>
#include <string>

#include <wx/datetime.h>

#include "util/currency.h"
#include "util/decimal.h"
#include "util/variant.h"

namespace util {

class VariantData {
 public:
  // A new payload with count 1 and the type's default value; null for 0 and codes outside 1..10.
  static VariantData* Create(int type);
  // Releases every pool that has no block in use (see util/variant_pools.h).
  static void PurgePools();

  // The count is a plain int: one payload is never used by two threads at once.
  void AddRef() { ++refs_; }
  // At 0 the payload is destroyed and its block goes back to its pool.
  void Release() {
    if (--refs_ == 0) delete this;
  }
  int GetRefCount() const { return refs_; }
  // GetType without a virtual call: the code is fixed when the payload is made.
  int TypeCode() const { return type_; }

  // A deep copy with count 1; a null marker is copied as it is.
  virtual VariantData* Clone() const = 0;
  virtual ~VariantData() = default;
  virtual int GetType() const { return VariantNone; }
  bool IsNull() const { return DoIsNull(); }
  // Copy-on-write; the result is the payload to keep.
  VariantData* SetNull();
  virtual int GetSize() const { return 0; }

  // Conversions, by this payload's type; the common types are read inline (below).
  int ToInt() const;
  bool ToBool() const;
  double ToDouble() const;
  std::wstring ToString() const;
  const std::wstring& GetStringRef() const;
  wxDateTime ToDate() const;
  const wxDateTime& GetDateRef() const;
  Decimal ToDecimal() const;
  Currency ToCurrency() const;
  void* ToPointer() const { return GetPointer(); }

  virtual bool DoIsNull() const { return false; }
  virtual bool DoSetNull() { return false; }

  // Raw stores: each writes only into a payload of its own class.
  virtual void StoreBlob(const unsigned char*, int) {}
  virtual void StoreCurrency(const Currency&) {}
  virtual void StoreDecimal(const Decimal&) {}
  virtual void StoreDate(const wxDateTime&) {}
  virtual void StoreString(const std::wstring&) {}
  virtual void StorePointer(void*) {}
  virtual void StoreDouble(double) {}
  virtual void StoreBool(bool) {}
  virtual void StoreInt(int) {}

  // Raw reads, without conversion.
  virtual int GetInt() const { return 0; }
  virtual bool GetBool() const { return false; }
  virtual double GetDouble() const { return 0.0; }
  virtual void* GetPointer() const { return nullptr; }
  virtual const std::wstring& GetString() const;
  virtual const wxDateTime& GetDate() const;
  virtual Decimal GetDecimal() const { return Decimal(); }
  virtual Currency GetCurrency() const { return Currency(); }

  // Copy-on-write setters: each converts the value into this payload's type and returns the
  // payload the caller keeps from then on.
  VariantData* SetInt(int value);
  VariantData* SetBool(bool value);
  VariantData* SetDouble(double value);
  VariantData* SetString(const std::wstring& text);
  VariantData* SetDate(const wxDateTime& date);
  VariantData* SetDecimal(const Decimal& value);
  VariantData* SetCurrency(const Currency& value);
  VariantData* SetPointer(void* pointer);
  VariantData* SetBlob(const unsigned char* bytes, int length);

 protected:
  explicit VariantData(int type) : type_(type) {}
  VariantData(const VariantData&) = delete;
  VariantData& operator=(const VariantData&) = delete;

 private:
  // This payload when unshared, else a clone of it (this one released).
  VariantData* Writable();
  int OtherToInt() const;
  bool OtherToBool() const;
  double OtherToDouble() const;

  int refs_ = 1;
  int type_;
};

// Each payload class draws its blocks from its own pool; the operators never return null.
#define VOSTREL_VARIANT_POOLED(Class)          \
  static void* operator new(std::size_t size); \
  static void operator delete(void* block)

class VariantDataInt final : public VariantData {
 public:
  VOSTREL_VARIANT_POOLED(VariantDataInt);
  VariantDataInt() : VariantData(VariantInt) {}
  static constexpr int kNull = 2147483647;
  VariantData* Clone() const override;
  int GetType() const override { return VariantInt; }
  bool DoIsNull() const override { return value_ == kNull; }
  bool DoSetNull() override {
    value_ = kNull;
    return true;
  }
  void StoreInt(int value) override { value_ = value; }
  int GetInt() const override { return value_ == kNull ? 0 : value_; }
  // The stored int, a null marker included.
  int GetRaw() const { return value_; }

 private:
  int value_ = 0;
};

class VariantDataBool final : public VariantData {
 public:
  VOSTREL_VARIANT_POOLED(VariantDataBool);
  VariantDataBool() : VariantData(VariantBool) {}
  VariantData* Clone() const override;
  int GetType() const override { return VariantBool; }
  void StoreBool(bool value) override { value_ = value; }
  bool GetBool() const override { return value_; }

 private:
  bool value_ = false;
};

class VariantDataDouble final : public VariantData {
 public:
  VOSTREL_VARIANT_POOLED(VariantDataDouble);
  VariantDataDouble() : VariantData(VariantDouble) {}
  static constexpr double kNull = 1.7976931348623157e308;
  VariantData* Clone() const override;
  int GetType() const override { return VariantDouble; }
  bool DoIsNull() const override { return value_ == kNull; }
  bool DoSetNull() override {
    value_ = kNull;
    return true;
  }
  void StoreDouble(double value) override { value_ = value; }
  double GetDouble() const override { return value_ == kNull ? 0.0 : value_; }

 private:
  double value_ = 0.0;
};

class VariantDataString final : public VariantData {
 public:
  VOSTREL_VARIANT_POOLED(VariantDataString);
  VariantDataString() : VariantData(VariantString) {}
  VariantData* Clone() const override;
  int GetType() const override { return VariantString; }
  // The UTF-16 bytes with a terminator: a character above U+FFFF counts 4.
  int GetSize() const override;
  void StoreString(const std::wstring& text) override {
    if (&text != &text_) text_ = text;
  }
  const std::wstring& GetString() const override { return text_; }
  void* GetPointer() const override { return const_cast<wchar_t*>(text_.c_str()); }

 private:
  std::wstring text_;
};

class VariantDataPointer final : public VariantData {
 public:
  VOSTREL_VARIANT_POOLED(VariantDataPointer);
  VariantDataPointer() : VariantData(VariantPointer) {}
  VariantData* Clone() const override;
  int GetType() const override { return VariantPointer; }
  void StorePointer(void* pointer) override { pointer_ = pointer; }
  void* GetPointer() const override { return pointer_; }

 private:
  void* pointer_ = nullptr;  // not owned
};

class VariantDataBlob final : public VariantData {
 public:
  VOSTREL_VARIANT_POOLED(VariantDataBlob);
  VariantDataBlob() : VariantData(VariantBlob) {}
  ~VariantDataBlob() override;
  VariantData* Clone() const override;
  int GetType() const override { return VariantBlob; }
  int GetSize() const override { return length_; }
  // A null buffer or a length below 1 leaves the blob empty. The bytes may be the blob's own.
  void StoreBlob(const unsigned char* bytes, int length) override;
  void* GetPointer() const override { return bytes_; }

 private:
  unsigned char* bytes_ = nullptr;
  int length_ = 0;
};

class VariantDataDate final : public VariantData {
 public:
  VOSTREL_VARIANT_POOLED(VariantDataDate);
  VariantDataDate();
  VariantData* Clone() const override;
  int GetType() const override { return VariantDate; }
  bool DoIsNull() const override;
  void StoreDate(const wxDateTime& date) override { date_ = date; }
  const wxDateTime& GetDate() const override { return date_; }

 private:
  wxDateTime date_;
};

class VariantDataDecimal final : public VariantData {
 public:
  VOSTREL_VARIANT_POOLED(VariantDataDecimal);
  VariantDataDecimal() : VariantData(VariantDecimal) {}
  VariantData* Clone() const override;
  int GetType() const override { return VariantDecimal; }
  // The amount only.
  void StoreCurrency(const Currency& value) override;
  void StoreDecimal(const Decimal& value) override;
  double GetDouble() const override { return value_.ToDouble(); }
  Decimal GetDecimal() const override { return value_; }
  Currency GetCurrency() const override { return Currency(value_, -1); }

 private:
  Decimal value_;
};

class VariantDataCurrency final : public VariantData {
 public:
  VOSTREL_VARIANT_POOLED(VariantDataCurrency);
  VariantDataCurrency() : VariantData(VariantCurrency) {}
  VariantData* Clone() const override;
  int GetType() const override { return VariantCurrency; }
  // Amount, symbol and id.
  void StoreCurrency(const Currency& value) override { value_ = value; }
  // The amount; the id stays and its symbol is looked up again.
  void StoreDecimal(const Decimal& value) override;
  double GetDouble() const override { return value_.ToDouble(); }
  Decimal GetDecimal() const override;
  Currency GetCurrency() const override { return value_; }

 private:
  Currency value_;
};

#undef VOSTREL_VARIANT_POOLED

inline int VariantData::ToInt() const {
  if (type_ == VariantInt) return static_cast<const VariantDataInt*>(this)->GetInt();
  return OtherToInt();
}

inline bool VariantData::ToBool() const {
  if (type_ == VariantBool) return static_cast<const VariantDataBool*>(this)->GetBool();
  if (type_ == VariantInt) return static_cast<const VariantDataInt*>(this)->GetInt() != 0;
  return OtherToBool();
}

inline double VariantData::ToDouble() const {
  if (type_ == VariantDouble) return static_cast<const VariantDataDouble*>(this)->GetDouble();
  if (type_ == VariantInt) return static_cast<const VariantDataInt*>(this)->GetInt();
  return OtherToDouble();
}

}  // namespace util
