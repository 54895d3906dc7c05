// The tokeniser over typed text. The first byte chooses the delimiter set (blanks, expression
// operators with quotes, line ends), the mode (dropped, kept, returned) and the case rule.
#include <cstdint>

#include "fuzz_support.h"
#include "util/tokeniser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (size == 0) return 0;
  const int choice = data[0];
  util::StringTokeniser tokens(fuzz::Text(data + 1, size - 1), choice % 3, choice / 3 % 3, choice / 9 % 2 != 0);
  // A text of n characters has at most n + 1 tokens: more means the tokeniser stopped moving.
  for (size_t n = 0; tokens.HasMoreTokens(); ++n) {
    if (n > size + 1) __builtin_trap();
    tokens.NextToken();
  }
  return 0;
}
