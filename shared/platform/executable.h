// How a program file is named on this host.
#pragma once

namespace platform {

// Appended to a program's base name: empty here, ".exe" on Windows.
inline constexpr const wchar_t* kExecutableSuffix = L"";

}  // namespace platform
