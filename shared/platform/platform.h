// The machine facilities the system expects of its host, answered by this host.
// docs/platform.md is the contract.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Wide text <-> UTF-8 bytes. Invalid input units become U+FFFD.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);

// The folder standing for the Windows machine: $VOSTREL_ROOT, default /var/lib/vostrel.
std::wstring MachineRoot();

// $VOSTREL_ROOT/c/ProgramData
std::wstring CommonAppDataFolder();

// Maps a fixed Windows path ("C:\Users\Public\Desktop\x.lnk") below the machine root
// ($VOSTREL_ROOT/c/Users/Public/Desktop/x.lnk). Paths without a drive only get "/" separators.
std::wstring MapWindowsPath(const std::wstring& path);

// Whether the process counts as running with administrator rights.
bool IsAdministrator();

// Whether the effective user may write the folder or file.
bool CanWrite(const std::wstring& path);

// The Wine version when running under Wine; never on this host.
std::optional<std::string> WineVersion();

}  // namespace platform
