/*
 * Declares the standard formula functions and runs them by number. Two tables share the ids:
 * StandardFunctionTable gives each id its formula name and types, and kImplementations gives it
 * the C++ function and the argument counts it takes. The constructor registers the first table
 * with the base class; Call later uses the id as a direct index into the second. A new function
 * therefore needs a row in both tables and a higher kIdCount, and the compile-time check covers
 * only the second table and the count.
 */
#include "comp/standard_functions.h"

#include "comp/standard_function_families.h"

namespace comp {

// The rows are in declaration order, not id order: "now" comes first with id 16, while "sum" has
// id 0. Find a row by its id field, never by its position. The type numbers are handed on as they
// are to Function, and nothing in Call looks at them.
const std::vector<StandardFunctionEntry>& StandardFunctionTable() {
  // Ids 0 to 10, 27 and 85 compute over rows; their first argument (type 6) is compiled per row.
  static const std::vector<StandardFunctionEntry>* table = new std::vector<StandardFunctionEntry>{
      {L"now", 16, 3, {}},
      {L"date", 17, 3, {13}},
      {L"currency", 18, 5, {1, 1}},
      {L"sum", 0, 1, {6, 12}},
      {L"min", 2, 1, {6, 12}},
      {L"max", 3, 1, {6, 12}},
      {L"avg", 1, 1, {6, 12}},
      {L"count", 4, 1, {6, 12}},
      {L"count_unique", 5, 1, {6, 12}},
      {L"concat_inline", 27, 2, {6, 12}},
      {L"sum_str", 6, 2, {6, 12, 12}},
      {L"min_str", 8, 2, {6, 12, 12}},
      {L"max_str", 9, 2, {6, 12, 12}},
      {L"sum_unique", 7, 1, {6, 6, 12}},
      {L"avg_weight", 10, 1, {6, 6, 12}},
      {L"data.contains", 85, 1, {6, 5, 12}},
      {L"todate", 69, 3, {2, 12}},
      {L"next_weekday", 70, 3, {3, 1}},
      {L"dateadd", 73, 3, {3, 2, 1}},
      {L"ifnulls", 64, 2, {2, 2}},
      {L"replace", 28, 2, {2, 2, 8}},
      {L"ifnulld", 65, 3, {3, 3}},
      {L"datediff", 82, 2, {3, 3}},
      {L"datediffn", 83, 1, {3, 3}},
      {L"ifzero", 67, 1, {1, 1}},
      {L"ifnulln", 66, 1, {1, 1}},
      {L"begins", 74, 4, {2, 2, 14}},
      {L"ends", 75, 4, {2, 2, 14}},
      {L"contains", 76, 4, {2, 2, 14}},
      {L"val", 30, 1, {2}},
      {L"len", 42, 1, {2}},
      {L"isempty", 57, 4, {2}},
      {L"isset", 58, 4, {2}},
      {L"ucase", 52, 2, {2}},
      {L"lcase", 51, 2, {2}},
      {L"hardspace", 55, 2, {2}},
      {L"firstword", 54, 2, {2}},
      {L"getimage", 84, 2, {2}},
      {L"evaluates", 77, 2, {2, 14}},
      {L"evaluaten", 78, 1, {2, 14}},
      {L"scase", 53, 2, {2, 14, 12}},
      {L"trim", 40, 2, {2}},
      {L"repeat", 29, 2, {2, 1}},
      {L"left", 38, 2, {2, 1, 14}},
      {L"right", 39, 2, {2, 1, 14}},
      {L"substr", 24, 2, {2, 1, 14, 11}},
      {L"find", 41, 1, {2, 2, 11}},
      {L"iifs", 13, 2, {4, 2, 2}},
      {L"iifn", 14, 1, {4, 1, 1}},
      {L"between", 11, 4, {5, 5, 5}},
      {L"between_ex", 12, 4, {5, 5, 5}},
      {L"iifd", 15, 3, {4, 3, 3}},
      {L"formatinttime", 23, 2, {1}},
      {L"formatn", 19, 2, {1, 2}},
      {L"plural", 59, 2, {1, 2, 12}},
      {L"formatc", 20, 2, {1, 11, 12}},
      {L"isnulld", 62, 4, {3}},
      {L"hastime", 63, 4, {3}},
      {L"formatd", 21, 2, {3, 2}},
      {L"formatd_range", 22, 2, {3, 3, 2, 5}},
      {L"week_start", 71, 2, {3, 11}},
      {L"week_end", 72, 2, {3, 11}},
      {L"str", 33, 2, {1}},
      {L"int", 31, 1, {1}},
      {L"abs", 32, 1, {1}},
      {L"suffix", 60, 2, {1}},
      {L"dollartext", 61, 2, {1}},
      {L"iseven", 68, 4, {1}},
      {L"floor", 35, 1, {1}},
      {L"ceil", 37, 1, {1}},
      {L"truncate", 36, 1, {1}},
      {L"zeroifneg", 56, 1, {1}},
      {L"round", 34, 1, {1, 11}},
      {L"choosen", 44, 1, {1, 7}},
      {L"maxofn", 47, 1, {1, 7}},
      {L"minofn", 49, 1, {1, 7}},
      {L"choosed", 45, 3, {1, 9}},
      {L"maxofd", 48, 3, {1, 9}},
      {L"minofd", 50, 3, {1, 9}},
      {L"chooses", 43, 2, {1, 8}},
      {L"translate", 46, 2, {2, 8}},
      {L"concat_ws", 26, 2, {2, 8}},
      {L"concat", 25, 2, {8}},
      {L"meta.lookup", 79, 2, {2, 2, 1, 8}},
      {L"_", 80, 2, {2}},
      {L"getdigits", 81, 2, {2, 14}},
  };
  // The vector is built once, on the first call, and is never deleted. The reference stays good
  // until the process ends, even for code that runs while other static objects are being
  // destroyed.
  return *table;
}

// Registration makes the names known but runs nothing. The parameter types given here do not limit
// the argument count at run time; that is left to the min and max of kImplementations.
StandardFunctionHandler::StandardFunctionHandler() {
  // The entry's id goes into the Function next to its name, and it has to be the number of the
  // matching row in kImplementations. A wrong id here would compile and then run another function
  // under this name.
  for (const StandardFunctionEntry& entry : StandardFunctionTable())
    AddFunction(Function(entry.id, entry.name, entry.result_type, entry.parameter_types));
}

namespace {

// Being negative, it can't be mistaken for a real upper limit. Call has to test for it before
// comparing, because every count is greater than -1 and would be refused.
constexpr int kAny = -1;

// What an id runs and the argument counts it accepts; any other count leaves the result empty.
// "replace" also wants an odd count, which it checks itself.
struct Implementation {
  // Equals the row's position in kImplementations. Call never searches for it; the field is there
  // so that the compile-time check can prove the order.
  int id;
  // The smallest count accepted. With 0 the function is also run without arguments and has to cope
  // with that itself.
  int min;
  int max;  // kAny: no upper limit
  // Several ids may share one function, as 13, 14 and 15 share FunctionIif. The id travels in the
  // FunctionCall, so a shared function can tell which name was used.
  StandardFunction function;
};

// The limits are kept by hand and are not worked out from the parameter types in the first table.
// For example, "left" has id 38 and takes 2 or 3 arguments, so a call with one argument never
// reaches FunctionLeft. The names at the row ends are only for the reader; the code uses the
// position.
constexpr Implementation kImplementations[] = {
    {0, 0, kAny, FunctionAggregate},        // sum
    {1, 0, kAny, FunctionAggregate},        // avg
    {2, 0, kAny, FunctionAggregate},        // min
    {3, 0, kAny, FunctionAggregate},        // max
    {4, 0, kAny, FunctionAggregate},        // count
    {5, 0, kAny, FunctionAggregate},        // count_unique
    {6, 0, kAny, FunctionAggregate},        // sum_str
    {7, 0, kAny, FunctionAggregate},        // sum_unique
    {8, 0, kAny, FunctionAggregate},        // min_str
    {9, 0, kAny, FunctionAggregate},        // max_str
    {10, 0, kAny, FunctionAggregate},       // avg_weight
    {11, 3, 3, FunctionBetween},            // between
    {12, 3, 3, FunctionBetweenExclusive},   // between_ex
    {13, 3, 3, FunctionIif},                // iifs
    {14, 3, 3, FunctionIif},                // iifn
    {15, 3, 3, FunctionIif},                // iifd
    {16, 0, kAny, FunctionNow},             // now
    {17, 0, kAny, FunctionDate},            // date
    {18, 2, 2, FunctionCurrency},           // currency
    {19, 2, 2, FunctionFormatNumber},       // formatn
    {20, 1, 3, FunctionFormatMoney},        // formatc
    {21, 2, 2, FunctionFormatDate},         // formatd
    {22, 3, 4, FunctionFormatDateRange},    // formatd_range
    {23, 1, kAny, FunctionFormatIntTime},   // formatinttime
    {24, 2, 3, FunctionSubstr},             // substr
    {25, 1, kAny, FunctionConcat},          // concat
    {26, 2, kAny, FunctionConcatWs},        // concat_ws
    {27, 0, kAny, FunctionAggregate},       // concat_inline
    {28, 3, kAny, FunctionReplace},         // replace
    {29, 2, 2, FunctionRepeat},             // repeat
    {30, 1, 1, FunctionVal},                // val
    {31, 1, 1, FunctionInt},                // int
    {32, 1, 1, FunctionAbs},                // abs
    {33, 1, 1, FunctionStr},                // str
    {34, 1, kAny, FunctionRound},           // round
    {35, 1, kAny, FunctionFloor},           // floor
    {36, 1, kAny, FunctionTruncate},        // truncate
    {37, 1, kAny, FunctionCeil},            // ceil
    {38, 2, 3, FunctionLeft},               // left
    {39, 2, 3, FunctionRight},              // right
    {40, 1, 1, FunctionTrim},               // trim
    {41, 2, 3, FunctionFind},               // find
    {42, 1, 1, FunctionLen},                // len
    {43, 1, kAny, FunctionChoose},          // chooses
    {44, 1, kAny, FunctionChoose},          // choosen
    {45, 1, kAny, FunctionChoose},          // choosed
    {46, 1, kAny, FunctionTranslate},       // translate
    {47, 1, kAny, FunctionMaxOf},           // maxofn
    {48, 1, kAny, FunctionMaxOf},           // maxofd
    {49, 1, kAny, FunctionMinOf},           // minofn
    {50, 1, kAny, FunctionMinOf},           // minofd
    {51, 1, 1, FunctionLowerCase},          // lcase
    {52, 1, 1, FunctionUpperCase},          // ucase
    {53, 1, 2, FunctionSentenceCase},       // scase
    {54, 1, 1, FunctionFirstWord},          // firstword
    {55, 1, 1, FunctionHardSpace},          // hardspace
    {56, 1, kAny, FunctionZeroIfNegative},  // zeroifneg
    {57, 1, 1, FunctionIsEmpty},            // isempty
    {58, 1, 1, FunctionIsSet},              // isset
    {59, 2, 3, FunctionPlural},             // plural
    {60, 1, 1, FunctionSuffix},             // suffix
    {61, 1, 1, FunctionDollarText},         // dollartext
    {62, 1, 1, FunctionIsNullDate},         // isnulld
    {63, 1, 1, FunctionHasTime},            // hastime
    {64, 2, 2, FunctionIfNullText},         // ifnulls
    {65, 2, 2, FunctionIfNullDate},         // ifnulld
    {66, 2, 2, FunctionIfNullNumber},       // ifnulln
    {67, 2, 2, FunctionIfZero},             // ifzero
    {68, 1, 1, FunctionIsEven},             // iseven
    {69, 1, 2, FunctionToDate},             // todate
    {70, 2, 2, FunctionNextWeekday},        // next_weekday
    {71, 1, 2, FunctionWeekStart},          // week_start
    {72, 1, 2, FunctionWeekEnd},            // week_end
    {73, 3, 3, FunctionDateAdd},            // dateadd
    {74, 2, 3, FunctionTextTest},           // begins
    {75, 2, 3, FunctionTextTest},           // ends
    {76, 2, 3, FunctionTextTest},           // contains
    {77, 1, kAny, FunctionEvaluate},        // evaluates
    {78, 1, kAny, FunctionEvaluate},        // evaluaten
    {79, 3, kAny, FunctionMetaLookup},      // meta.lookup
    {80, 1, kAny, FunctionTranslation},     // _
    {81, 1, kAny, FunctionGetDigits},       // getdigits
    {82, 2, 2, FunctionDateDiff},           // datediff
    {83, 2, 2, FunctionDateDiffDays},       // datediffn
    {84, 1, 1, FunctionGetImage},           // getimage
    {85, 0, kAny, FunctionAggregate},       // data.contains
};

// One more than the highest id, 85. It is both the limit that Call tests and the number of rows
// the check below demands, so raise it with each new row.
constexpr int kIdCount = 86;

// The implementations by id; the table above lists every id once, in order.
constexpr bool ListsEveryIdInOrder() {
  // Holds the id the next row must have. A gap, a duplicate or a swap makes a row differ from it:
  // without row 27, the row with id 28 would meet the value 27 and the result would be false.
  int next = 0;
  for (const Implementation& implementation : kImplementations)
    if (implementation.id != next++) return false;
  // Catches rows missing at the end, which the loop can't notice: without row 85, next would stop
  // at 85 instead of 86.
  return next == kIdCount;
}
// Call's plain indexing rests on this. A misplaced row stops the build instead of silently running
// the wrong function.
static_assert(ListsEveryIdInOrder(), "one implementation per id, in id order");

}  // namespace

// An argument that was not given reads as empty text, so functions with optional arguments can ask
// for any position without checking the count first.
std::wstring FunctionCall::Text(size_t i) const { return i < args.size() ? args[i].ToString(0, 2) : std::wstring(); }

// The result is written only when a function really runs. For an unknown id or a refused count it
// keeps what the caller put in, so the caller should pass an empty one.
void StandardFunctionHandler::Call(util::Variant& result, int id, std::vector<util::Variant>& args) {
  // Must come before the lookup, since the id is used as an array index unchecked after this.
  if (id < 0 || id >= kIdCount) return;
  const Implementation& implementation = kImplementations[id];
  const int count = static_cast<int>(args.size());
  // Both limits are inclusive. "substr" (2 to 3) is refused with one or four arguments, while
  // "concat" (1 to kAny) is refused only with none.
  if (count < implementation.min || (implementation.max != kAny && count > implementation.max)) return;
  // The handler passes itself along with the id and the arguments, so that a function can reach it
  // during the call.
  result = implementation.function(FunctionCall{id, args, *this});
}

}  // namespace comp
