// A ZIP archive of stored entries written byte by byte, as a plain Unix zip writes one (mode 0644),
// for tests and benchmarks that need archives of a shape no tool makes quickly (millions of name
// parts, 100,000 entries).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace stored_zip {

inline uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (const unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

inline void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The archive's bytes and the size of its central directory. Over 65,535 entries it gets the ZIP64
// end record and locator.
inline std::pair<std::string, size_t> Make(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, central;
  for (const auto& [name, data] : entries) {
    const uint32_t crc = Crc32(data);
    const size_t offset = out.size();
    Put(out, 0x04034b50, 4); Put(out, 20, 2); Put(out, 0, 2); Put(out, 0, 2); Put(out, 0, 4);
    Put(out, crc, 4); Put(out, data.size(), 4); Put(out, data.size(), 4); Put(out, name.size(), 2); Put(out, 0, 2);
    out += name + data;
    Put(central, 0x02014b50, 4); Put(central, (3 << 8) | 20, 2); Put(central, 20, 2); Put(central, 0, 2);
    Put(central, 0, 2); Put(central, 0, 4); Put(central, crc, 4); Put(central, data.size(), 4);
    Put(central, data.size(), 4); Put(central, name.size(), 2); Put(central, 0, 2); Put(central, 0, 2);
    Put(central, 0, 2); Put(central, 0, 2); Put(central, uint64_t(0100644) << 16, 4); Put(central, offset, 4);
    central += name;
  }
  const size_t dirOffset = out.size();
  out += central;
  uint64_t count = entries.size();
  if (count > 0xFFFF) {
    const size_t record = out.size();
    Put(out, 0x06064b50, 4); Put(out, 44, 8); Put(out, 45, 2); Put(out, 45, 2); Put(out, 0, 4); Put(out, 0, 4);
    Put(out, count, 8); Put(out, count, 8); Put(out, central.size(), 8); Put(out, dirOffset, 8);
    Put(out, 0x07064b50, 4); Put(out, 0, 4); Put(out, record, 8); Put(out, 1, 4);
    count = 0xFFFF;
  }
  Put(out, 0x06054b50, 4); Put(out, 0, 4); Put(out, count, 2); Put(out, count, 2);
  Put(out, central.size(), 4); Put(out, dirOffset, 4); Put(out, 0, 2);
  return {out, central.size()};
}

}  // namespace stored_zip
