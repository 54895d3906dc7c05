// The `data` mode's option and its standard-input framing. The input's first line is the option
// ("Ledger|3reports"), the rest is standard input. The server's reply is passed on unread.
#include <cstdint>
#include <sstream>

#include "fuzz_support.h"
#include "engine/update_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t line = all.find('\n');
  const std::string option = all.substr(0, line);
  std::istringstream in(line == std::string::npos ? std::string() : all.substr(line + 1));
  std::wstring module;
  std::string payload;
  ReadDataPayload(fuzz::Text(option), in, module, payload);
  return 0;
}
