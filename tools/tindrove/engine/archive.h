// Unpacking update archives and the checks around an install.
#pragma once

#include <functional>
#include <set>
#include <string>

class InstallTransaction;

// Unpacks the ZIP archive into the target folder. All or nothing: an entry that would land
// outside the target, a damaged archive or an entry that cannot be written fails the unpack
// and leaves the target as it was. Reports progress before every fifth entry.
bool UnzipArchive(const std::wstring& archive, const std::wstring& target);

// What an install asks beyond unpacking.
struct ArchiveInstall {
  std::string last;  // the file moved last (the program), below the target
  std::wstring app, module, version;  // a client module recorded once in place, when not empty
  // Called once the archive is staged, with the paths of its files: adds changes of its own or
  // refuses the install (InstallTransaction::Fail).
  std::function<void(InstallTransaction&, const std::set<std::string>&)> more;
};

// UnzipArchive as one transaction (install_journal.h): the target is old or new whatever
// happens, and a killed run is repaired by the next. The reason of a failure goes to *error.
bool InstallArchive(const std::wstring& archive, const std::wstring& target, const ArchiveInstall& how,
                    std::wstring* error);

// Whether the offered four-part version is newer than the installed one. A major version
// above 2000 is year-style and counts as that number less 2011.
bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered);

// Whether a process of that executable runs; with close set, it is also asked to close.
bool IsApplicationRunning(const std::wstring& executable, bool close);

// Moves the files directly in the source folder, except "config.xml", into the destination,
// after deleting the files there except its own "config.xml". Subfolders stay where they are.
void MoveFolderFiles(const std::wstring& source, const std::wstring& destination);
