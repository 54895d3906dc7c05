// "config.xml" from the working folder.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "engine/update_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  // The reader takes a path, so the input goes through a scratch file that each run overwrites.
  ReadEngineConfig(platform::FromUtf8(fuzz::WriteScratch("config.xml", data, size)));
  return 0;
}
