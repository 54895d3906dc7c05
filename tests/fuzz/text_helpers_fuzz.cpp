// The text helpers that read outside text: Base64Decode into buffers of exactly the size it
// asks for, PercentDecode on bytes and on text, CleanNumberText and StringToInt.
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "util/string_helpers.h"

namespace {

void Decode(const std::wstring& text, size_t bufferSize) {
  // On the heap and exactly that size, so that a write past it is caught.
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[bufferSize ? bufferSize : 1]);
  const int written = util::Base64Decode(text, buffer.get(), bufferSize);
  if (written > static_cast<int>(bufferSize)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring text = fuzz::Text(bytes);
  const size_t needed = util::Base64DecodedSize(text);
  Decode(text, needed);
  if (needed > 0) Decode(text, needed - 1);
  util::PercentDecode(bytes);
  util::PercentDecode(text);
  util::CleanNumberText(text);
  util::StringToInt(text);
  return 0;
}
