// The 86 functions every formula can use: conditionals, numbers, texts, formatting, dates,
// templates and the aggregates over rows.
#pragma once

#include "comp/function_registry.h"

namespace comp {

class StandardFunctionHandler : public FunctionHandler {
 public:
  // Declares the whole table, in its fixed order.
  StandardFunctionHandler();

  void Call(util::Variant& result, int id, std::vector<util::Variant>& args) override;
};

// One row of the standard table: name, id, result type, parameter types.
struct StandardFunctionEntry {
  const wchar_t* name;
  int id;
  int result_type;
  std::vector<int> parameter_types;
};
// The table in declaration order.
const std::vector<StandardFunctionEntry>& StandardFunctionTable();

}  // namespace comp
