// The entry notation of resources: name(arg, arg, ...) name2(...).
#include <cstdint>

#include "fuzz_support.h"
#include "util/meta_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  util::MetaList list(fuzz::Text(data, size));
  // The list's own counts bound both loops; the values are dropped, since only a crash or a
  // sanitizer report matters here.
  for (int i = 0; i < list.GetEntryCount(); ++i) {
    const util::MetaEntry& entry = list.GetEntry(i);
    for (int k = 0; k < entry.GetValueCount(); ++k) entry.GetValue(k);
  }
  return 0;
}
