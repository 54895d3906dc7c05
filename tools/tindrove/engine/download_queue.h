// The download list: one thread per file, run one after another in queue order.
#pragma once

#include <memory>
#include <string>

#include <wx/thread.h>

class UpdateEngine;
namespace net {
class DownloadAgent;
}

// Fetches one file into the settings folder. Detached: it deletes itself when done. Only the
// first thread in the download list runs; on finishing it leaves the list and starts the next.
class DownloadThread : public wxThread {
 public:
  DownloadThread(const std::wstring& target, std::unique_ptr<net::DownloadAgent> agent, UpdateEngine* engine);
  ~DownloadThread() override;

 protected:
  ExitCode Entry() override;

 private:
  std::wstring target_;
  std::unique_ptr<net::DownloadAgent> agent_;
  UpdateEngine* engine_;  // not owned
};

// Why an archive whose MD5 digest differs from the one the check gave is not installed, on
// every route that checks it.
inline constexpr wchar_t kWrongDigestReason[] = L"the download's MD5 digest is not the one the server announced";
inline constexpr wchar_t kEmptyDownloadReason[] = L"the downloaded file is empty";

// Whether downloads are being queued or are still in the list. Callers that wait for the
// downloads poll this.
bool DownloadsInProgress();
// Appends a created (not yet running) thread to the download list.
void AppendDownload(DownloadThread* thread);
// Runs the first thread of the list unless it runs already.
void StartFirstDownload();

// Keeps at most five archives of the file's application (or module) in the folder and its
// subfolders, deleting the oldest versions; the file itself is never deleted. Only names with
// exactly one hyphen take part. Every archive is removed relative to its folder's descriptor, and
// only subfolders that no other user can change are entered (never through a link). False when
// nothing was looked at.
bool PruneOldArchives(const std::wstring& folder, const std::wstring& fileName);
