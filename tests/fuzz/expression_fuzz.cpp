// Formulas as users type them: parsed, then evaluated over a few named values of each type.
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "comp/expression.h"
#include "comp/function_registry.h"
#include "comp/standard_functions.h"
#include "fuzz_support.h"
#include "util/currency.h"
#include "util/decimal.h"
#include "util/variant.h"

namespace {

const comp::ParameterData& Values() {
  static const comp::ParameterData* data = [] {
    auto* d = new comp::ParameterData;
    d->SetValue(L"qty", util::Variant(3));
    d->SetValue(L"rate", util::Variant(1.25));
    d->SetValue(L"name", util::Variant(L"Vostrel Ledger"));
    d->SetValue(L"price", util::Variant(util::Decimal(L"12.50")));
    d->SetValue(L"amount", util::Variant(util::Currency(util::Decimal(L"-7.05"), 1)));
    d->SetValue(L"when", util::Variant(wxDateTime(15, wxDateTime::Mar, 2026, 9, 30)));
    d->SetValue(L"none", util::Variant());
    return d;
  }();
  return *data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static const bool registered = [] {
    comp::RegisterFunctionHandler(new comp::StandardFunctionHandler);
    std::atexit(comp::ClearFunctionHandlers);
    return true;
  }();
  (void)registered;
  comp::Expression expression(fuzz::Text(data, size));
  // The value types report overflow by exceptions, which the evaluator lets through to its caller.
  try {
    expression.Evaluate(&Values(), 0, 0, 0);
    expression.Evaluate(nullptr);
  } catch (const std::exception&) {
  }
  return 0;
}
