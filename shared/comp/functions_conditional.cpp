// Conditionals and tests: "iifs", "between", "ifnulls", "isempty", ...
#include "comp/standard_function_families.h"
#include "util/dates.h"
#include "util/decimal.h"

namespace comp {

// The three differ only in their declared result type: the chosen argument comes back as it is.
util::Variant FunctionIif(const FunctionCall& call) { return call.Arg(0).ToBool() ? call.Arg(1) : call.Arg(2); }

// The bounds may come in either order and both count as inside: with x = 10 and bounds 10 and 1,
// lower becomes 1, upper 10, and the answer is true.
util::Variant FunctionBetween(const FunctionCall& call) {
  const util::Variant &x = call.Arg(0), &a = call.Arg(1), &b = call.Arg(2);
  const bool ascending = a < b;
  const util::Variant& lower = ascending ? a : b;
  const util::Variant& upper = ascending ? b : a;
  return util::Variant(x >= lower && x <= upper);
}

// Equal bounds leave no room between them, so the answer is false.
util::Variant FunctionBetweenExclusive(const FunctionCall& call) {
  const util::Variant &x = call.Arg(0), &a = call.Arg(1), &b = call.Arg(2);
  if (a < b) return util::Variant(x > a && x < b);
  return util::Variant(x > b && x < a);
}

// Either result is a text: a number given as the first argument comes back as Text writes it, not
// as a number.
util::Variant FunctionIfNullText(const FunctionCall& call) {
  std::wstring text = call.Text(0);
  return util::Variant(text.empty() ? call.Text(1) : text);
}

// The conversion to a date serves the test only; the chosen argument is returned in its own type.
util::Variant FunctionIfNullDate(const FunctionCall& call) {
  return util::IsNullDate(call.Arg(0).ToDate()) ? call.Arg(1) : call.Arg(0);
}

// An argument without a type and one that reports null both select the fallback.
util::Variant FunctionIfNullNumber(const FunctionCall& call) {
  const util::Variant& a = call.Arg(0);
  return a.GetType() == util::VariantNone || a.IsNull() ? call.Arg(1) : a;
}

util::Variant FunctionIfZero(const FunctionCall& call) {
  return call.Arg(0).ToDecimal().IsZero() ? call.Arg(1) : call.Arg(0);
}

util::Variant FunctionIsEmpty(const FunctionCall& call) { return util::Variant(call.Text(0).empty()); }

// Only the type is looked at, so a typed value counts as set even when it is zero or an empty
// text.
util::Variant FunctionIsSet(const FunctionCall& call) {
  return util::Variant(call.Arg(0).GetType() != util::VariantNone);
}

util::Variant FunctionIsNullDate(const FunctionCall& call) {
  return util::Variant(util::IsNullDate(call.Arg(0).ToDate()));
}

// A time of exactly midnight cannot be told from no time, and milliseconds are not looked at.
util::Variant FunctionHasTime(const FunctionCall& call) {
  const wxDateTime date = call.Arg(0).ToDate();
  if (!date.IsValid()) return util::Variant(false);
  const wxDateTime::Tm tm = date.GetTm();
  return util::Variant(tm.hour != 0 || tm.min != 0 || tm.sec != 0);
}

// Comparing the remainder with 0 also works below zero, where C++ gives -3 % 2 as -1.
util::Variant FunctionIsEven(const FunctionCall& call) { return util::Variant(call.Arg(0).ToInt() % 2 == 0); }

}  // namespace comp
