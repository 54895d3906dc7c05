// The standard functions grouped by family, one file each; `standard_functions.cpp` maps the ids
// to them and checks the argument counts before any of them runs.
#pragma once

#include <string>
#include <vector>

#include "util/variant.h"

namespace comp {

class StandardFunctionHandler;

// One call: the id (families share code between ids), the arguments first to last, and the
// handler whose binding and row the call runs with.
struct FunctionCall {
  int id;
  std::vector<util::Variant>& args;
  StandardFunctionHandler& handler;

  size_t Count() const { return args.size(); }
  const util::Variant& Arg(size_t i) const { return args[i]; }
  // The text of argument i with 2 decimal places; empty when there is no such argument.
  std::wstring Text(size_t i) const;
  // Argument i is present and its boolean true.
  bool Flag(size_t i) const { return i < args.size() && args[i].ToBool(); }
};

using StandardFunction = util::Variant (*)(const FunctionCall& call);

// Conditionals and tests.
util::Variant FunctionIif(const FunctionCall& call);
util::Variant FunctionBetween(const FunctionCall& call);
util::Variant FunctionBetweenExclusive(const FunctionCall& call);
util::Variant FunctionIfNullText(const FunctionCall& call);
util::Variant FunctionIfNullDate(const FunctionCall& call);
util::Variant FunctionIfNullNumber(const FunctionCall& call);
util::Variant FunctionIfZero(const FunctionCall& call);
util::Variant FunctionIsEmpty(const FunctionCall& call);
util::Variant FunctionIsSet(const FunctionCall& call);
util::Variant FunctionIsNullDate(const FunctionCall& call);
util::Variant FunctionHasTime(const FunctionCall& call);
util::Variant FunctionIsEven(const FunctionCall& call);

// Numbers.
util::Variant FunctionVal(const FunctionCall& call);
util::Variant FunctionInt(const FunctionCall& call);
util::Variant FunctionAbs(const FunctionCall& call);
util::Variant FunctionRound(const FunctionCall& call);
util::Variant FunctionTruncate(const FunctionCall& call);
util::Variant FunctionFloor(const FunctionCall& call);
util::Variant FunctionCeil(const FunctionCall& call);
util::Variant FunctionZeroIfNegative(const FunctionCall& call);
util::Variant FunctionCurrency(const FunctionCall& call);
util::Variant FunctionChoose(const FunctionCall& call);
util::Variant FunctionMaxOf(const FunctionCall& call);
util::Variant FunctionMinOf(const FunctionCall& call);

// Texts.
util::Variant FunctionStr(const FunctionCall& call);
util::Variant FunctionLen(const FunctionCall& call);
util::Variant FunctionTrim(const FunctionCall& call);
util::Variant FunctionLowerCase(const FunctionCall& call);
util::Variant FunctionUpperCase(const FunctionCall& call);
util::Variant FunctionSentenceCase(const FunctionCall& call);
util::Variant FunctionFirstWord(const FunctionCall& call);
util::Variant FunctionHardSpace(const FunctionCall& call);
util::Variant FunctionLeft(const FunctionCall& call);
util::Variant FunctionRight(const FunctionCall& call);
util::Variant FunctionSubstr(const FunctionCall& call);
util::Variant FunctionFind(const FunctionCall& call);
util::Variant FunctionRepeat(const FunctionCall& call);
util::Variant FunctionReplace(const FunctionCall& call);
util::Variant FunctionConcat(const FunctionCall& call);
util::Variant FunctionConcatWs(const FunctionCall& call);
util::Variant FunctionTranslate(const FunctionCall& call);
util::Variant FunctionGetDigits(const FunctionCall& call);
util::Variant FunctionTextTest(const FunctionCall& call);  // "begins", "ends", "contains"
util::Variant FunctionPlural(const FunctionCall& call);
util::Variant FunctionSuffix(const FunctionCall& call);
util::Variant FunctionDollarText(const FunctionCall& call);
util::Variant FunctionTranslation(const FunctionCall& call);  // "_"

// Formatting.
util::Variant FunctionFormatNumber(const FunctionCall& call);
util::Variant FunctionFormatMoney(const FunctionCall& call);
util::Variant FunctionFormatDate(const FunctionCall& call);
util::Variant FunctionFormatIntTime(const FunctionCall& call);
util::Variant FunctionFormatDateRange(const FunctionCall& call);

// Dates.
util::Variant FunctionNow(const FunctionCall& call);
util::Variant FunctionDate(const FunctionCall& call);
util::Variant FunctionToDate(const FunctionCall& call);
util::Variant FunctionDateAdd(const FunctionCall& call);
util::Variant FunctionNextWeekday(const FunctionCall& call);
util::Variant FunctionWeekStart(const FunctionCall& call);
util::Variant FunctionWeekEnd(const FunctionCall& call);
util::Variant FunctionDateDiff(const FunctionCall& call);
util::Variant FunctionDateDiffDays(const FunctionCall& call);

// Templates, meta lists and images.
util::Variant FunctionEvaluate(const FunctionCall& call);
util::Variant FunctionMetaLookup(const FunctionCall& call);
util::Variant FunctionGetImage(const FunctionCall& call);

// Aggregates over rows (ids 0 to 10, 27 and 85).
util::Variant FunctionAggregate(const FunctionCall& call);

// The formula a template stands for ("Total: [amount]" gives «'Total: '+[amount]+''»).
std::wstring TemplateFormula(const std::wstring& text);

}  // namespace comp
