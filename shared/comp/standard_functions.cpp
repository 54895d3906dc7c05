#include "comp/standard_functions.h"

namespace comp {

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
  return *table;
}

StandardFunctionHandler::StandardFunctionHandler() {
  for (const StandardFunctionEntry& entry : StandardFunctionTable())
    AddFunction(Function(entry.id, entry.name, entry.result_type, entry.parameter_types));
}

void StandardFunctionHandler::Call(util::Variant& /*result*/, int /*id*/, std::vector<util::Variant>& /*args*/) {
  // The functions themselves are still to come; every call leaves the result empty.
}

}  // namespace comp
