/*
 * Fills buffers through one replaceable source, held in an atomic function pointer that starts at
 * the kernel's getrandom and is never null.
 */
#include "platform/random_bytes.h"

#include <atomic>
#include <cerrno>
#include <sys/random.h>

namespace platform {

namespace {

bool KernelRandomBytes(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t got = ::getrandom(out, size, 0);
    if (got < 0) {
      // A signal may interrupt the call before any byte arrives; what was filled earlier stays and
      // the rest is asked again.
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::atomic<RandomSource>& Source() {
  static std::atomic<RandomSource> source{&KernelRandomBytes};
  return source;
}

}  // namespace

bool RandomBytes(void* buffer, std::size_t size) { return Source().load()(buffer, size); }

RandomSource SetRandomSource(RandomSource source) {
  return Source().exchange(source ? source : &KernelRandomBytes);
}

}  // namespace platform
