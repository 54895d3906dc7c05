#include "util/data_files.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "platform/platform.h"
#include "util/toolkit_hooks.h"

namespace util {

namespace {

std::map<std::wstring, std::wstring>& RegisteredFiles() {
  static std::map<std::wstring, std::wstring> files;
  return files;
}

std::map<std::wstring, std::unique_ptr<IndexedZipStream>>& OpenFiles() {
  static std::map<std::wstring, std::unique_ptr<IndexedZipStream>> files;
  return files;
}

std::map<std::wstring, std::vector<std::wstring>>& SearchPaths() {
  static std::map<std::wstring, std::vector<std::wstring>> paths;
  return paths;
}

}  // namespace

IndexedZipStream::IndexedZipStream(const std::wstring& path) {
  auto* file = new wxFFileInputStream(wxString(path), "rb");
  const bool opened = file->IsOk();
  // The archives are made on Windows with UTF-8 names.
  zip_ = std::make_unique<wxZipInputStream>(file, wxConvUTF8);
  if (!opened || !zip_->IsOk()) return;
  while (wxZipEntry* entry = zip_->GetNextEntry())
    index_[entry->GetInternalName().ToStdWstring()].reset(entry);
  // A clean walk of the directory ends at end-of-stream; anything else is a damaged archive.
  readable_ = zip_->GetLastError() == wxSTREAM_EOF;
}

IndexedZipStream::~IndexedZipStream() = default;

wxZipEntry* IndexedZipStream::FindEntry(const std::wstring& internalName) const {
  const auto it = index_.find(internalName);
  return it == index_.end() ? nullptr : it->second.get();
}

wxInputStream* IndexedZipStream::OpenEntry(wxZipEntry& entry) {
  return zip_->OpenEntry(entry) ? zip_.get() : nullptr;
}

void RegisterDataFile(const std::wstring& key, const std::wstring& path) { RegisteredFiles()[key] = path; }

std::wstring GetDataFilePath(const std::wstring& key) {
  const auto it = RegisteredFiles().find(key);
  if (it == RegisteredFiles().end() || !wxFileExists(it->second)) return {};
  wxFileName name(it->second);
  name.MakeAbsolute();
  return name.GetFullPath().ToStdWstring();
}

wxInputStream* OpenDataFileEntry(const std::wstring& entryName, const std::wstring& key, bool reportMissing) {
  auto& open = OpenFiles();
  auto it = open.find(key);
  if (it == open.end()) {
    const std::wstring path = GetDataFilePath(key);
    if (path.empty()) return nullptr;
    it = open.emplace(key, std::make_unique<IndexedZipStream>(path)).first;
  }
  if (!it->second->IsReadable()) return nullptr;

  // Callers write Windows names ("buttons\ok.png"); the archive stores "buttons/ok.png".
  const wxString internal = wxZipEntry::GetInternalName(entryName, wxPATH_DOS);
  if (wxZipEntry* entry = it->second->FindEntry(internal.ToStdWstring())) return it->second->OpenEntry(*entry);

  if (reportMissing)
    ShowWarning(L"File " + entryName + L" not found in '" + key + L"' data file. Please contact Vostrel.",
                L"Missing File");
  return nullptr;
}

void CloseDataFiles() {
  OpenFiles().clear();
  RegisteredFiles().clear();
}

void AddSearchPath(const std::wstring& key, const std::wstring& directory) {
  SearchPaths()[key].push_back(directory);
}

int ResolveSearchPath(std::wstring& fileName, const std::wstring& key, int start) {
  const std::wstring name = fileName;
  fileName.clear();
  const auto it = SearchPaths().find(key);
  if (it == SearchPaths().end() || start < 0) return start;
  const auto& dirs = it->second;
  for (size_t i = static_cast<size_t>(start); i < dirs.size(); ++i) {
    const wxFileName candidate(dirs[i], name);
    if (candidate.FileExists()) {
      fileName = candidate.GetFullPath().ToStdWstring();
      return static_cast<int>(i);
    }
  }
  return start;
}

std::wstring FindInSearchPath(const std::wstring& name, const std::wstring& key) {
  std::wstring found = name;
  ResolveSearchPath(found, key, 0);
  return found;
}

void ClearSearchPaths() { SearchPaths().clear(); }

std::wstring GetCommonAppDataDir(const std::wstring& subPath, bool create) {
  std::wstring dir = platform::CommonAppDataFolder();
  if (!subPath.empty()) dir += L"/" + subPath;
  if (create && !wxDirExists(dir) && !wxFileName::Mkdir(dir, 0777, wxPATH_MKDIR_FULL)) return L".";
  return dir;
}

bool NeedsElevation(const std::wstring& folder, const std::wstring& fileName) {
  // The kernel's answer for the user we act as; the probe below alone would let root through.
  if (!platform::CanWrite(folder)) return true;
  // A file with no name proves that one can be made there (a read-only or full file system says
  // no) and leaves nothing behind, however the run ends. A file system without unnamed files
  // leaves the kernel's answer above standing.
  const int probe = ::open(platform::ToUtf8(folder).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe >= 0) {
    ::close(probe);
  } else if (errno != EOPNOTSUPP && errno != EISDIR) {
    return true;
  }
  if (fileName.empty()) return false;
  const std::wstring target = folder + L"/" + fileName;
  // A file we cannot inspect counts as writable.
  if (!wxFileExists(target) && !wxDirExists(target)) return false;
  return !platform::CanWrite(target);
}

}  // namespace util
