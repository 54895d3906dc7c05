// Exact amounts from text: util::Decimal and util::Currency, each from wide and narrow text,
// written back out at the places the program asks for.
#include <cstdint>
#include <stdexcept>

#include "fuzz_support.h"
#include "util/currency.h"
#include "util/decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring text = fuzz::Text(bytes);
  util::Decimal decimal(text);
  util::Currency currency(text);
  util::Decimal fromBytes;
  fromBytes.FromString(bytes);
  util::Currency currencyFromBytes;
  currencyFromBytes.FromString(bytes);
  for (int places : {-1, 0, 2, 6}) {
    decimal.ToString(places, util::Decimal::kRoundHalfUp);
    currency.ToString(places, util::Decimal::kRoundHalfUp);
  }
  decimal.ToDouble();
  currency.ToDouble();
  // Arithmetic on what was read may report precision overflow, as its callers expect.
  try {
    (void)(currency + currencyFromBytes);
    (void)(decimal * fromBytes);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
