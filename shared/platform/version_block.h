// The file version carried by an executable's fixed-file-information block.
// See docs/platform.md, "Version block".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct FileVersion {
  uint32_t mostSignificant = 0;   // major << 16 | minor
  uint32_t leastSignificant = 0;  // build << 16 | revision
};

// The version of the first block in the file whose signature is right; none when the file
// cannot be read or holds no such block.
std::optional<FileVersion> ReadFileVersion(const std::wstring& path);

}  // namespace platform
