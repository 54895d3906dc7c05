// The check entry point, the download queue, its threads and the verification of downloads.
#include "engine/download_queue.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "net/download_agent.h"
#include "platform/elevation.h"
#include "platform/platform.h"
#include "engine/status.h"
#include "engine/update_check.h"
#include "engine/update_engine.h"
#include "util/c_number.h"
#include "util/clock.h"
#include "util/string_helpers.h"

namespace fs = std::filesystem;

namespace {

struct DownloadList {
  std::mutex lock;
  std::vector<DownloadThread*> threads;  // the first one runs
  bool queuing = false;                  // set while QueueDownloads fills the list
  // What became of each transfer of the last queuing, by target path: empty when the file
  // arrived whole, otherwise why it did not.
  std::map<std::wstring, std::wstring> outcomes;
};

DownloadList& Downloads() {
  static auto* list = new DownloadList;  // threads may still use it at exit
  return *list;
}

// Call with the lock held.
void RunFirst(DownloadList& list) {
  if (list.threads.empty()) return;
  DownloadThread* first = list.threads.front();
  if (!first->IsRunning() && !first->IsPaused()) first->Run();
}

// Call with the lock held. The thread's first entry only.
void Remove(DownloadList& list, const DownloadThread* thread) {
  const auto found = std::find(list.threads.begin(), list.threads.end(), thread);
  if (found != list.threads.end()) list.threads.erase(found);
}

bool BeginQueuing() {
  DownloadList& list = Downloads();
  std::lock_guard<std::mutex> guard(list.lock);
  if (list.queuing || !list.threads.empty()) return false;
  list.queuing = true;
  list.outcomes.clear();
  return true;
}

void EndQueuing() {
  DownloadList& list = Downloads();
  std::lock_guard<std::mutex> guard(list.lock);
  list.queuing = false;
}

size_t DownloadCount() {
  DownloadList& list = Downloads();
  std::lock_guard<std::mutex> guard(list.lock);
  return list.threads.size();
}

void RecordOutcome(const std::wstring& target, const std::wstring& failure) {
  DownloadList& list = Downloads();
  std::lock_guard<std::mutex> guard(list.lock);
  list.outcomes[target] = failure;
}

// None when no transfer for the target ended.
std::optional<std::wstring> Outcome(const std::wstring& target) {
  DownloadList& list = Downloads();
  std::lock_guard<std::mutex> guard(list.lock);
  const auto found = list.outcomes.find(target);
  if (found == list.outcomes.end()) return std::nullopt;
  return found->second;
}

bool Exists(const std::wstring& path) {
  std::error_code ec;
  return fs::exists(fs::path(platform::ToUtf8(path)), ec);
}

// GetCommonAppDataDir falls back to "." when it cannot make the settings folder; the files
// there are the program's own, not old downloads.
bool IsWorkingDirectory(const fs::path& folder) {
  if (folder.empty()) return true;
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return !ec && fs::equivalent(folder, cwd, ec);
}

// Version fields as numbers, so 1.0.0.10 sorts after 1.0.0.9. A year-style major version
// counts as the updater counts it when it compares versions.
std::vector<int> VersionKey(const std::wstring& version) {
  std::vector<std::wstring> fields;
  util::SplitString(version, L".", fields);
  std::vector<int> key;
  for (const auto& field : fields) key.push_back(util::CToInt(field));
  if (!key.empty() && key[0] > 2000) key[0] -= 2011;
  return key;
}

}  // namespace

DownloadThread::DownloadThread(const std::wstring& target, std::unique_ptr<net::DownloadAgent> agent,
                               UpdateEngine* engine)
    : wxThread(wxTHREAD_DETACHED), target_(target), agent_(std::move(agent)), engine_(engine) {}

DownloadThread::~DownloadThread() = default;

wxThread::ExitCode DownloadThread::Entry() {
  if (agent_) {
    const int total = engine_->download_total;
    const int number = total - static_cast<int>(DownloadCount()) + 1;
    ReportStatus(L"Downloading update " + util::CFormat(L"%d", number) + L" of " + util::CFormat(L"%d", total), 255,
                 false);
    agent_->SetOutputFile(target_);
    agent_->SetProgressCallback(&DownloadProgressCallback, nullptr);
    // The agent replaces the target only with a whole, synced file; nothing older may stand in
    // for a failed download either.
    if (agent_->Perform()) {
      RecordOutcome(target_, std::wstring());
    } else {
      RecordOutcome(target_, TransferFailure(*agent_));
      std::error_code ignored;
      fs::remove(fs::path(platform::ToUtf8(target_)), ignored);
    }
    agent_.reset();
  }

  // Even without an agent: a thread left in the list would hold up every later download.
  DownloadList& list = Downloads();
  std::lock_guard<std::mutex> guard(list.lock);
  Remove(list, this);
  RunFirst(list);
  return 0;
}

bool DownloadsInProgress() {
  DownloadList& list = Downloads();
  std::lock_guard<std::mutex> guard(list.lock);
  return list.queuing || !list.threads.empty();
}

void AppendDownload(DownloadThread* thread) {
  DownloadList& list = Downloads();
  std::lock_guard<std::mutex> guard(list.lock);
  list.threads.push_back(thread);
}

void StartFirstDownload() {
  DownloadList& list = Downloads();
  std::lock_guard<std::mutex> guard(list.lock);
  RunFirst(list);
}

namespace {

// A folder held open while its archives are listed and pruned.
struct OpenFolder {
  explicit OpenFolder(int descriptor) : fd(descriptor) {}
  ~OpenFolder() {
    if (fd >= 0) ::close(fd);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int fd;
};

struct OldArchive {
  std::vector<int> version;
  std::string path;  // below the pruned folder, for the order of equal versions
  std::shared_ptr<OpenFolder> folder;
  std::string name;
};

// The archives named prefix*.zip in the open folder and below it. Each is kept with the folder it
// lies in, open, so that no name is looked up again through a path another user could change;
// subfolders are entered without following a link, and only those that no other user can change
// (what another user left in the folder is not descended into).
void ListArchives(const std::shared_ptr<OpenFolder>& folder, const std::string& relative, const std::string& prefix,
                  int depth, size_t* count, std::vector<OldArchive>* found) {
  const int listed = ::fcntl(folder->fd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!dir) {
    if (listed >= 0) ::close(listed);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  constexpr char kSuffix[] = ".zip";
  constexpr size_t kSuffixSize = sizeof kSuffix - 1;
  for (const auto& name : names) {
    struct stat st {};
    if (::fstatat(folder->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const std::string path = relative.empty() ? name : relative + "/" + name;
    if (S_ISDIR(st.st_mode)) {
      if (depth >= 32) continue;
      auto sub = std::make_shared<OpenFolder>(
          ::openat(folder->fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      struct stat opened {};
      if (sub->fd < 0 || ::fstat(sub->fd, &opened) != 0 ||
          !platform::WhyEntryNotSafe(opened, platform::TrustedUser(), platform::PathUse::kKeepIn).empty())
        continue;
      ListArchives(sub, path, prefix, depth + 1, count, found);
      continue;
    }
    if (!S_ISREG(st.st_mode) || name.size() < prefix.size() + kSuffixSize ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - kSuffixSize, kSuffixSize, kSuffix) != 0)
      continue;
    ++*count;
    const std::string version = name.substr(prefix.size(), name.size() - prefix.size() - kSuffixSize);
    found->push_back({VersionKey(platform::FromUtf8(version)), path, folder, name});
  }
}

}  // namespace

bool PruneOldArchives(const std::wstring& folder, const std::wstring& fileName) {
  const size_t hyphen = fileName.find(L'-');
  if (hyphen == std::wstring::npos || fileName.find(L'-', hyphen + 1) != std::wstring::npos) return false;
  const std::string prefix = platform::ToUtf8(fileName.substr(0, hyphen + 1));

  const fs::path root(platform::ToUtf8(folder));
  if (IsWorkingDirectory(root)) return false;
  auto top = std::make_shared<OpenFolder>(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (top->fd < 0) return false;

  const std::string kept = platform::ToUtf8(fileName);
  std::vector<OldArchive> all;
  size_t count = 0;
  ListArchives(top, std::string(), prefix, 0, &count, &all);
  if (count <= 5) return true;
  std::vector<OldArchive> others;
  for (auto& archive : all)
    if (archive.path != kept) others.push_back(std::move(archive));

  std::sort(others.begin(), others.end(), [](const OldArchive& a, const OldArchive& b) {
    if (a.version != b.version) return a.version < b.version;
    return a.path < b.path;
  });
  const size_t surplus = std::min(count - 5, others.size());
  // A failed deletion is ignored.
  for (size_t i = 0; i < surplus; ++i) ::unlinkat(others[i].folder->fd, others[i].name.c_str(), 0);
  return true;
}

bool UpdateEngine::CheckForUpdates(UpdateRequestList newRequests) {
  if (DownloadsInProgress()) {
    last_error = L"Downloads already in progress";
    DeleteRequests(newRequests);
    return false;
  }
  UpdateRequestList previous = std::move(requests);
  requests = std::move(newRequests);
  const bool result = SendCheck();
  last_check = util::Now();
  // A failed check learned nothing: what the last good one offered stays, with the offered
  // versions, rather than requests that still carry the installed ones.
  if (!result) std::swap(requests, previous);
  DeleteRequests(previous);
  return result;
}

bool UpdateEngine::QueueDownloads() {
  if (!BeginQueuing()) {
    last_error = L"Download already in progress";
    return false;
  }

  for (auto* request : requests) {
    if (request->status != UpdateRequest::StatusOffered) continue;
    const std::wstring fileName = request->GetFileName();
    PruneOldArchives(downloads_dir, fileName);
    const std::wstring path = downloads_dir + L"/" + fileName;
    download_path = path;
    if (Exists(path)) {
      if (CheckDownloadDigest(*request)) {
        request->status = UpdateRequest::StatusReady;
        continue;
      }
      std::error_code ec;
      if (!fs::remove(fs::path(platform::ToUtf8(path)), ec) || ec) {
        last_error = L"Unable to delete existing file";
        request->error = L"an earlier download of it could not be deleted";
        continue;
      }
    }
    auto agent = CreateDownloadAgent(*request);
    if (!agent) {
      request->error = L"it cannot be downloaded";
      continue;
    }
    request->status = UpdateRequest::StatusDownloading;
    auto* thread = new DownloadThread(path, std::move(agent), this);
    if (thread->Create() != wxTHREAD_NO_ERROR) {
      // Never runs: verification finds no file and marks the request bad.
      delete thread;
      continue;
    }
    AppendDownload(thread);
  }

  download_total = static_cast<int>(DownloadCount());
  StartFirstDownload();
  EndQueuing();
  return true;
}

bool UpdateEngine::VerifyDownloads() {
  for (auto* request : requests) {
    if (request->status != UpdateRequest::StatusDownloading) continue;
    request->status = UpdateRequest::StatusVerifying;
    const std::wstring target = downloads_dir + L"/" + request->GetFileName();
    const fs::path path(platform::ToUtf8(target));
    const std::optional<std::wstring> outcome = Outcome(target);
    std::error_code ec;
    request->status = UpdateRequest::StatusBadDownload;
    if (outcome && !outcome->empty()) {
      request->error = L"the download failed: " + *outcome;
    } else if (!fs::exists(path, ec)) {
      request->error = L"the download did not arrive";
    } else if (!request->is_archive) {
      // Nothing to check a data file against: only a transfer that ended well counts, and an
      // empty file would replace a good one with nothing.
      const auto size = fs::file_size(path, ec);
      if (!outcome)
        request->error = L"the download did not arrive";
      else if (ec || size == 0)
        request->error = kEmptyDownloadReason;
      else
        request->status = UpdateRequest::StatusReady;
    } else if (fs::file_size(path, ec) == 0 && !ec) {
      // Refused whatever digest was announced: no archive is empty.
      request->error = kEmptyDownloadReason;
    } else if (CheckDownloadDigest(*request)) {
      request->status = UpdateRequest::StatusReady;
    } else {
      request->error = kWrongDigestReason;
    }
  }
  return true;
}
