// Int and Bool values held without a payload, for an evaluator that keeps intermediate results on
// a stack: an integer formula then makes no payload until its result leaves the evaluator. Each
// operation gives what the operators of util::Variant give for Int and Bool operands.
#pragma once

#include <cstdint>

#include "util/variant.h"
#include "util/variant_data.h"

namespace util {

// Int arithmetic is done in 64 bits and wraps to 32: no overflow, and INT_MIN / -1 is INT_MIN.
inline int WrapToInt(int64_t value) {
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

struct VariantScalar {
  int type;  // VariantInt or VariantBool
  int raw;   // as a payload would hold it: an Int's null marker stays, a Bool is 0 or 1

  // What ToInt and ToBool of the value give.
  int ToInt() const { return type == VariantInt && raw == VariantDataInt::kNull ? 0 : raw; }
  bool ToBool() const { return ToInt() != 0; }
  Variant Box() const { return type == VariantInt ? Variant(raw) : Variant(raw != 0); }
};

// The value as a scalar when it holds an Int or a Bool.
inline bool ScalarOf(const Variant& value, VariantScalar* scalar) {
  const VariantData* data = value.GetData();
  if (!data) return false;
  if (data->TypeCode() == VariantInt) {
    *scalar = {VariantInt, static_cast<const VariantDataInt*>(data)->GetRaw()};
    return true;
  }
  if (data->TypeCode() == VariantBool) {
    *scalar = {VariantBool, static_cast<const VariantDataBool*>(data)->GetBool() ? 1 : 0};
    return true;
  }
  return false;
}

// The left operand's type decides: an Int takes the right one's int, a Bool its truth, and
// either gives an Int.
inline VariantScalar ScalarAdd(VariantScalar l, VariantScalar r) {
  if (l.type == VariantBool) return {VariantInt, static_cast<int>(l.ToBool()) + static_cast<int>(r.ToBool())};
  return {VariantInt, WrapToInt(static_cast<int64_t>(l.ToInt()) + r.ToInt())};
}

inline VariantScalar ScalarSubtract(VariantScalar l, VariantScalar r) {
  if (l.type == VariantBool) return {VariantInt, static_cast<int>(l.ToBool()) - static_cast<int>(r.ToBool())};
  return {VariantInt, WrapToInt(static_cast<int64_t>(l.ToInt()) - r.ToInt())};
}

inline VariantScalar ScalarMultiply(VariantScalar l, VariantScalar r) {
  if (l.type == VariantBool) return {VariantInt, static_cast<int>(l.ToBool()) * static_cast<int>(r.ToBool())};
  return {VariantInt, WrapToInt(static_cast<int64_t>(l.ToInt()) * r.ToInt())};
}

// -1, 0 or 1, by the left operand's type, as ==, !=, <, <=, > and >= compare.
inline int ScalarOrder(VariantScalar l, VariantScalar r) {
  const int a = l.type == VariantBool ? l.ToBool() : l.ToInt();
  const int b = l.type == VariantBool ? r.ToBool() : r.ToInt();
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace util
