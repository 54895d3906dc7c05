// Typed dates: ParseDate with every combination of its three flags, and the result written out.
#include <cstdint>

#include <wx/datetime.h>

#include "fuzz_support.h"
#include "util/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::wstring text = fuzz::Text(data, size);
  for (int flags = 0; flags < 8; ++flags) {
    const wxDateTime date = util::ParseDate(text, flags & 1, flags & 2, flags & 4);
    util::FormatDate(date, L"standard");
  }
  return 0;
}
