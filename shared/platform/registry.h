// The machine's registry, kept as folders and files below $VOSTREL_ROOT/registry.
// A key is a folder, a string value a file holding its UTF-8 text. Key paths are written
// the Windows way ("HKEY_LOCAL_MACHINE\Software\Vostrel"); "/" separates as well.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The folder of an existing key, its names matched without regard to case; empty when
// the key does not exist.
std::wstring RegistryKeyFolder(const std::wstring& key);

bool RegistryKeyExists(const std::wstring& key);

// The names of the key's subkeys, ordered without regard to case (ties by exact text).
std::vector<std::wstring> RegistrySubkeys(const std::wstring& key);

// The text of a string value; none when the key or the value is missing or unreadable.
std::optional<std::wstring> RegistryReadString(const std::wstring& key, const std::wstring& value);

// Creates the key and its missing parents.
bool RegistryCreateKey(const std::wstring& key);

// Writes a string value, creating the key when needed.
bool RegistryWriteString(const std::wstring& key, const std::wstring& value, const std::wstring& text);

bool RegistryDeleteValue(const std::wstring& key, const std::wstring& value);

// Moves a key with its values and subkeys in one rename. Fails when the source is missing or
// the target exists (under any letter case); the target's missing parents are created.
bool RegistryMoveKey(const std::wstring& from, const std::wstring& to);

}  // namespace platform
