// The version block scan of a program file.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "platform/version_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string path = fuzz::WriteScratch("program.exe", data, size);
  platform::ReadFileVersion(platform::FromUtf8(path));
  return 0;
}
