// The object through which the updater talks to the update server and to the installed
// applications. One exists per run; it owns its requests.
#pragma once

#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/datetime.h>

#include "engine/application_names.h"
#include "engine/update_request.h"

class wxXmlDocument;
class wxXmlNode;
struct InstalledApp;
namespace net {
class DownloadAgentCurl;
}

// What "config.xml" sets: the TLS back end (0 automatic, 1 OpenSSL, 2 Schannel) and the proxy.
struct EngineConfig {
  int tls_backend = 0;
  std::wstring proxy;
  std::wstring error;  // why an existing file was not used (unreadable, or nested too deep)
};
// Reads the file; a missing, damaged or too deeply nested one gives the defaults.
EngineConfig ReadEngineConfig(const std::wstring& path);

// The update server's endpoint: VOSTREL_UPDATE_URL from the environment, else the build's.
std::wstring UpdateServerUrl();

// The share of the download, truncated to whole percent; 0 while the total is unknown.
unsigned char DownloadPercent(double total, double done);
// The libcurl progress callback of the download threads: reports the percentage, never aborts.
int DownloadProgressCallback(void* data, double downloadTotal, double downloaded, double uploadTotal,
                             double uploaded);

// The `data` mode's payload: the option "app|[framing]module" names the module (letters only) and
// how standard input is framed (no digit: all of it; 0-2 a 4-byte little-endian length, 3-9 ten
// hex characters). Without a digit, or with 0 or 1, the payload is then base64-encoded. False for
// a bad option or frame.
bool ReadDataPayload(const std::wstring& option, std::istream& in, std::wstring& module, std::string& payload);

class UpdateEngine {
 public:
  // Reads "config.xml" from the working directory, sets up the network layer and reads
  // "recent.xml" from the settings folder.
  UpdateEngine();
  ~UpdateEngine();
  UpdateEngine(const UpdateEngine&) = delete;
  UpdateEngine& operator=(const UpdateEngine&) = delete;

  // Status 2 (selected) or 3 for every selectable request whose app + client equals the key.
  void SelectRequest(const std::wstring& key, bool selected);
  // Whether the request's download in the settings folder has the expected MD5 digest.
  bool CheckDownloadDigest(const UpdateRequest& request) const;

  // Asks the server about the new requests; true when a non-empty reply arrived.
  bool SendCheck();
  // The reply's part of the check: modules it names, the names table, the requests' offers and
  // the merge into "recent.xml". False, with last_error, for a reply that is not an update list
  // (not XML, another root, nested too deep to read: util::kMaxXmlDepth), which is neither
  // applied nor kept.
  bool ReadCheckReply(const std::string& reply);
  // Maps a reply into the requests (statuses, offered versions, data files).
  bool ApplyReply(const wxXmlNode* root);
  // Replaces the names table from a `names` element; true when it did not change. An entry whose
  // short name could not be a file name is dropped, with a line in `file_problems`.
  bool ReadNames(const wxXmlNode* element);
  // The download request of one request, or null when it cannot be downloaded.
  std::unique_ptr<net::DownloadAgentCurl> CreateDownloadAgent(const UpdateRequest& request) const;
  // Sends a data request for the application; the payload comes from standard input and the
  // reply goes to standard output. Deletes the request.
  bool SendDataRequest(const std::wstring& option, UpdateRequest* request);
  bool SendDataRequest(const std::wstring& option, UpdateRequest* request, std::istream& in, std::ostream& out);

  // Downloads (download_queue.cpp).
  // Takes over the new requests and checks them with the server. A check that fails, or is
  // refused while downloads are under way, deletes them and keeps the requests the last good
  // check left, which the window may still list and install.
  bool CheckForUpdates(UpdateRequestList newRequests);
  // Queues a download thread for every selected request that is not already in the settings
  // folder with the right digest, and starts the first. False while downloads are under way.
  bool QueueDownloads();
  // Marks each downloaded request ready (7) or bad (6). Always true.
  bool VerifyDownloads();

  // Installing (install.cpp, elevation.cpp).
  // Installs the ready requests. The restart flag, when given, is set when the updater's own
  // files were replaced. True only when every ready request was installed and none was left
  // undownloaded, missing or damaged.
  bool InstallUpdates(bool* restart);
  // True when every request that was ready at the start ended installed. With
  // fromInstallParameters (the requests were named on the command line), a request for an
  // application that is not installed fails instead of counting as installed.
  bool InstallReadyRequests(bool fromInstallParameters = false);
  // Starts the elevated copy for the ready requests and waits for it, relaying its status.
  // False when it could not be started or waited for; exit code 0 marks them installed.
  bool HandOverToElevatedCopy(const std::vector<UpdateRequest*>& handed);
  // Installs one ready request of an installed application from the downloaded file; a
  // failure's reason goes to request.error.
  bool InstallOne(UpdateRequest& request, const InstalledApp& app, const std::wstring& file, int n);
  bool InstallDownloaded(const UpdateRequest& request, const InstalledApp& app, const std::wstring& file, int n,
                         std::wstring* error);
  bool updater_replaced = false;  // the last install pass replaced the updater's own files
  // One text for each application installed by the install passes whose program still reports
  // an older version than the one offered (or none): "<name> was installed, but its program
  // reports version 3.2.1.39, not the offered 3.2.1.41". The install stands, but the same offer
  // will come again; each is given once per run.
  std::vector<std::wstring> TakeVersionMismatches();

  UpdateRequestList requests;
  int download_total = 0;
  std::wstring last_error;
  std::wstring download_path;
  std::wstring settings_dir;
  // Where archives are downloaded to and installed from (GetDownloadsFolder): the settings folder,
  // except in an elevated copy.
  std::wstring downloads_dir;
  wxDateTime last_check;
  wxDateTime last_install;
  ApplicationNames names;
  std::wstring proxy;
  std::wstring server_url;
  int tls_backend = 0;  // as "config.xml" asked for it
  // Files that could not be used or written ("config.xml", "recent.xml"), one text each, in the
  // order met.
  std::vector<std::wstring> file_problems;
  // Why the last check's reply could not be kept in "recent.xml" (a full disk), empty when it
  // was: the elevated copy reads the digests it checks from there.
  std::wstring reply_not_kept;

 private:
  void ReadRecentFile();
  // Reads the times and the names of a "recent.xml"; false when there is none to read.
  bool ReadRecentTimesAndNames(const wxXmlDocument& doc, bool names, bool check, bool install);
  // Whether a file of the working folder may be read: only when it exists and no user but this
  // one (as root, but the one who asked for the elevation) could have written it
  // (platform::WhyOthersCanChange). A file that exists but fails that gets a line in
  // `file_problems` that names it and ends `otherwise` (and " as root" in a run as root).
  bool MayReadWorkingFile(const std::string& path, const wchar_t* otherwise);

  std::set<std::wstring> mismatches_told_;
};
