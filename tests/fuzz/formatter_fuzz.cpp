// Formats named in resources and data: the named formats and printf patterns of numbers, and
// date patterns. The input's first line is the format, the rest the value's text, given as a
// string, an int, a double, an amount and a date.
#include <cstdint>

#include "fuzz_support.h"
#include "util/currency.h"
#include "util/dates.h"
#include "util/decimal.h"
#include "util/formatter.h"
#include "util/string_helpers.h"
#include "util/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::wstring all = fuzz::Text(data, size);
  const size_t line = all.find(L'\n');
  const std::wstring format = all.substr(0, line);
  const std::wstring valueText = line == std::wstring::npos ? std::wstring() : all.substr(line + 1);

  const util::Variant values[] = {util::Variant(valueText), util::Variant(util::StringToInt(valueText)),
                                  util::Variant(util::StringToDouble(valueText)),
                                  util::Variant(util::Decimal(valueText)), util::Variant(util::Currency(valueText)),
                                  util::Variant(util::ParseDate(valueText))};
  const util::FormatterNumber number(format);
  for (const auto& value : values) {
    util::FormatNamed(value, format);
    util::FormatPrintf(value, format);
    number.Format(value, nullptr);
  }
  number.Parse(valueText, nullptr);
  util::FormatDate(util::ParseDate(valueText), format);
  return 0;
}
