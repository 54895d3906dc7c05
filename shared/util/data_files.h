// Read-only data files (ZIP archives registered under a short key), the per-machine data
// folder and the write-access test behind elevation.
#pragma once

#include <map>
#include <memory>
#include <string>

class wxInputStream;
class wxZipEntry;
class wxZipInputStream;

namespace util {

// A ZIP archive opened once and indexed by its entries' internal names ("/" separators).
// Every entry is read through the one ZIP stream: read an entry to its end (or abandon it)
// before opening the next.
class IndexedZipStream {
 public:
  explicit IndexedZipStream(const std::wstring& path);
  virtual ~IndexedZipStream();
  IndexedZipStream(const IndexedZipStream&) = delete;
  IndexedZipStream& operator=(const IndexedZipStream&) = delete;

  // Whether the archive could be opened and its directory read.
  bool IsReadable() const { return readable_; }
  // The entry of that internal name (case-sensitive), or null.
  wxZipEntry* FindEntry(const std::wstring& internalName) const;
  // Positions the ZIP stream at the entry's data; null when that fails.
  wxInputStream* OpenEntry(wxZipEntry& entry);

 private:
  std::unique_ptr<wxZipInputStream> zip_;
  std::map<std::wstring, std::unique_ptr<wxZipEntry>> index_;
  bool readable_ = false;
};

// Stores or replaces the file registered under key; the file is not touched.
void RegisterDataFile(const std::wstring& key, const std::wstring& path);
// The full path of the file registered under key when it exists, else empty.
std::wstring GetDataFilePath(const std::wstring& key);
// The stream of an entry of the key's data file, positioned at the entry's data, or null.
// The stream belongs to the data file. A missing entry is reported in a message box only
// when reportMissing is set; a key without a readable data file gives null quietly.
wxInputStream* OpenDataFileEntry(const std::wstring& entryName, const std::wstring& key, bool reportMissing);
// Closes every open data file and forgets every registration.
void CloseDataFiles();

// Adds a folder to the key's search list.
void AddSearchPath(const std::wstring& key, const std::wstring& directory);
// Sets fileName to the full path of the first existing file of that name in the key's
// folders from index start on, and returns that folder's index. When none holds it,
// fileName becomes empty and start is returned.
int ResolveSearchPath(std::wstring& fileName, const std::wstring& key, int start);
// The full path of name in the key's folders, or empty.
std::wstring FindInSearchPath(const std::wstring& name, const std::wstring& key);
// Forgets every search list.
void ClearSearchPaths();

// The common application-data folder, with "/" + subPath when subPath is not empty. With
// create set, a missing folder is made with its parents; "." when that fails.
std::wstring GetCommonAppDataDir(const std::wstring& subPath, bool create);

// Whether writing fileName in folder (or, with an empty fileName, writing in folder at all)
// needs rights the current user lacks.
bool NeedsElevation(const std::wstring& folder, const std::wstring& fileName);

}  // namespace util
