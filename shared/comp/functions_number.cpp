// Numbers: "val", "round", "floor", "currency", "choosen", "maxofn", ...
#include <algorithm>

#include "comp/standard_function_families.h"
#include "util/currency.h"
#include "util/decimal.h"

namespace comp {

namespace {

// Decimal::Round changes its object in place, so the work is done on a local decimal and the
// argument keeps its value.
util::Decimal Rounded(const util::Variant& x, int places, int mode) {
  util::Decimal value = x.ToDecimal();
  value.Round(places, mode);
  return value;
}

}  // namespace

util::Variant FunctionVal(const FunctionCall& call) { return util::Variant(call.Arg(0).ToDecimal()); }

util::Variant FunctionInt(const FunctionCall& call) { return util::Variant(call.Arg(0).ToInt()); }

util::Variant FunctionAbs(const FunctionCall& call) { return util::Variant(call.Arg(0).ToDecimal().Abs()); }

// A decimal holds at most 16 places, so the places are kept to 0..16.
util::Variant FunctionRound(const FunctionCall& call) {
  // Without a second argument the result has 2 places; a request for -1 becomes 0 and one for 20
  // becomes 16.
  const int places = call.Count() > 1 ? std::clamp(call.Arg(1).ToInt(), 0, 16) : 2;
  return util::Variant(Rounded(call.Arg(0), places, util::Decimal::kRoundHalfUp));
}

util::Variant FunctionTruncate(const FunctionCall& call) {
  return util::Variant(Rounded(call.Arg(0), 0, util::Decimal::kRoundTruncate));
}

// Truncating moves toward zero, which is down only for values that are not negative. The sign
// therefore picks the mode: 2.5 is cut to 2, while -2.5 is rounded away from zero to -3.
util::Variant FunctionFloor(const FunctionCall& call) {
  const bool negative = call.Arg(0).ToDecimal().IsNegative();
  return util::Variant(Rounded(call.Arg(0), 0, negative ? util::Decimal::kRoundUp : util::Decimal::kRoundTruncate));
}

// The mirror of FunctionFloor: 2.5 goes up to 3, and -2.5 is cut to -2.
util::Variant FunctionCeil(const FunctionCall& call) {
  const bool negative = call.Arg(0).ToDecimal().IsNegative();
  return util::Variant(Rounded(call.Arg(0), 0, negative ? util::Decimal::kRoundTruncate : util::Decimal::kRoundUp));
}

util::Variant FunctionZeroIfNegative(const FunctionCall& call) {
  const util::Decimal value = call.Arg(0).ToDecimal();
  return util::Variant(value.IsNegative() ? util::Decimal() : value);
}

util::Variant FunctionCurrency(const FunctionCall& call) {
  return util::Variant(util::Currency(call.Arg(0).ToDecimal(), call.Arg(1).ToInt()));
}

// "choosen", "choosed", "chooses": the n-th of the candidates after n, counted from 1.
util::Variant FunctionChoose(const FunctionCall& call) {
  const util::Variant& n = call.Arg(0);
  // An n without a type gives an empty result before ToInt could turn it into a number.
  if (n.GetType() == util::VariantNone) return util::Variant();
  const int index = n.ToInt();
  // Argument 0 is n itself, so n serves directly as the argument index. With three candidates
  // Count() is 4: n = 3 gives the last one, while 0 and 4 give an empty result.
  if (index < 1 || static_cast<size_t>(index) >= call.Count()) return util::Variant();
  return call.Arg(static_cast<size_t>(index));
}

// The earliest of equal values wins: only a strictly greater later value replaces the best.
util::Variant FunctionMaxOf(const FunctionCall& call) {
  // The search keeps an index and starts from argument 0, so at least one argument must be
  // present. For 3, 7, 7 it moves to index 1 and stays there.
  size_t best = 0;
  for (size_t i = 1; i < call.Count(); ++i)
    if (call.Arg(i) > call.Arg(best)) best = i;
  return call.Arg(best);
}

// As in FunctionMaxOf, the first of equal values wins and the argument is returned unconverted.
util::Variant FunctionMinOf(const FunctionCall& call) {
  size_t best = 0;
  for (size_t i = 1; i < call.Count(); ++i)
    if (call.Arg(i) < call.Arg(best)) best = i;
  return call.Arg(best);
}

}  // namespace comp
