// Random bytes from the kernel, in place of the Windows CryptoAPI generator.
#pragma once

#include <cstddef>

namespace platform {

// Fills the buffer with random bytes; false when the source cannot deliver them all.
bool RandomBytes(void* buffer, std::size_t size);

using RandomSource = bool (*)(void* buffer, std::size_t size);
// Replaces the source RandomBytes reads (null restores the kernel's) and returns the previous
// one, so tests can make the source fail or repeat itself.
RandomSource SetRandomSource(RandomSource source);

}  // namespace platform
