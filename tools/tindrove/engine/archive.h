// Unpacking update archives and the checks around an install.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

class InstallTransaction;

// Unpacks the ZIP archive into the target folder. All or nothing: an entry that would land
// outside the target, a damaged archive or an entry that cannot be written fails the unpack
// and leaves the target as it was. Reports progress before every fifth entry.
bool UnzipArchive(const std::wstring& archive, const std::wstring& target);

// One file or folder an unpack made, below the folder it unpacked into.
struct UnpackedEntry {
  std::string path;
  bool folder = false;
  int mode = -1;  // 0755 or 0644 as the entry's Unix mode says; -1 when the archive carries none
};

// Unpacks the whole archive into the empty folder open as `folderFd` (the install's staging
// folder), refusing before anything is written an archive that cannot be read whole, one that
// unzip, zipfile, 7-Zip and bsdtar would not all read as unzip does, an encrypted entry, a
// compression method other than stored or deflated, a hostile or repeated name, or sizes that do
// not fit the folder's file system. Everything is made below the descriptor without
// following a link. `folderName` names the folder in messages. False with one line in *why.
bool UnpackArchiveAt(const std::string& archive, int folderFd, const std::string& folderName,
                     std::vector<UnpackedEntry>* unpacked, std::string* why);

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
