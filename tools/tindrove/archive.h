// Unpacking update archives and the checks around an install.
#pragma once

#include <string>

// Unpacks the ZIP archive into the target folder. All or nothing: an entry that would land
// outside the target, a damaged archive or an entry that cannot be written fails the unpack
// and leaves the target as it was. Reports progress before every fifth entry.
bool UnzipArchive(const std::wstring& archive, const std::wstring& target);

// Whether the offered four-part version is newer than the installed one. A major version
// above 2000 is year-style and counts as that number less 2011.
bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered);

// Whether a process of that executable runs; with close set, it is also asked to close.
bool IsApplicationRunning(const std::wstring& executable, bool close);

// Moves the files directly in the source folder, except "config.xml", into the destination,
// after deleting the files there except its own "config.xml". Subfolders stay where they are.
void MoveFolderFiles(const std::wstring& source, const std::wstring& destination);
