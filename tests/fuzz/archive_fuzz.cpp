// An update archive as a download hands it over: the central-directory name check and the whole
// unpack into a folder.
#include <cstdint>
#include <filesystem>

#include "engine/archive.h"
#include "fuzz_support.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string archive = fuzz::WriteScratch("update.zip", data, size);
  const std::string target = fuzz::FreshFolder("target");
  // Something to replace or to stand in the way.
  fuzz::WriteScratch("target/ledger.exe", "old program");
  UnzipArchive(platform::FromUtf8(archive), platform::FromUtf8(target));
  return 0;
}
