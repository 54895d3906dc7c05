// The install pass: archives into the applications' folders, data files into their "updates"
// folders, and the updater's own archive through "prev".
#include "engine/install.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "engine/app_access.h"
#include "engine/archive.h"
#include "engine/brand_migration.h"
#include "engine/install_journal.h"
#include "engine/installed_app.h"
#include "platform/elevation.h"
#include "platform/executable.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "engine/recent_file.h"
#include "engine/settings_read.h"
#include "engine/status.h"
#include "engine/update_engine.h"
#include "util/clock.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"
#include "util/xml_document.h"

namespace {

const wchar_t kUpdater[] = L"tindrove";

bool IsUpdater(const std::wstring& app) { return util::ToLower(app) == kUpdater; }

std::wstring InstallingText(int n) { return L"Installing update " + util::IntToString(n); }

// Regular files directly in the open folder, by name, with their inode.
std::map<std::string, ino_t> FolderFilesAt(int folder) {
  std::map<std::string, ino_t> files;
  const int copy = folder >= 0 ? ::fcntl(folder, F_DUPFD_CLOEXEC, 0) : -1;
  DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!dir) {
    if (copy >= 0) ::close(copy);
    return files;
  }
  ::rewinddir(dir);  // the copy shares its position with `folder`: read from the start each time
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      files[entry->d_name] = st.st_ino;
  }
  ::closedir(dir);
  return files;
}

// Only a regular file is a download; a process running as root installs only files that no other
// ordinary user could have replaced since they were checked. Otherwise *why says why.
bool MayInstallFrom(const std::wstring& path, std::wstring* why) {
  const std::string file = platform::ToUtf8(path);
  std::string refused = WhyNotADownload(file);
  if (refused.empty() && ::geteuid() == 0 &&
      !platform::IsSafeFromOtherUsers(file, platform::ElevationRequester().value_or(0)))
    refused = "could be replaced by another user; it is not installed as root";
  if (refused.empty()) return true;
  *why = platform::FromUtf8(platform::PrintableText(file) + " " + refused);
  return false;
}

const InstalledApp* FindInstalledApp(const std::vector<InstalledApp>& apps, const std::wstring& name) {
  for (const auto& app : apps)
    if (app.name == name) return &app;
  for (const auto& app : apps)
    if (util::EqualsNoCase(app.name, name)) return &app;
  return nullptr;
}

void WriteInstallTime(const std::wstring& settingsFolder) {
  const std::wstring path = settingsFolder + L"/recent.xml";
  if (!MayUseSettingsFolder(path)) return;
  // Under the lock that the check's merge takes, so neither loses the other's change.
  const platform::FileLock lock(util::LockPathFor(path));
  wxXmlDocument doc;
  std::wstring error;
  // A missing or unreadable file is left to the next check, which writes it whole.
  if (LoadSettingsXml(doc, path, &error) != util::XmlRead::kOk) return;
  StampRecentTime(doc.GetRoot(), "install");
  if (!util::SaveXmlFile(doc, path, 2, &error)) util::DebugOutput(error);
}

// Waits, without a time limit, until the application is no longer running, after asking it to
// close and telling the user.
void WaitForApplication(const InstalledApp& app, const std::wstring& displayName, int n) {
  const std::wstring program = ProgramPath(app.install_path, app.name);
  if (!IsApplicationRunning(program, true)) return;
  ReportStatus(L"Waiting for " + displayName + L" to close.\n\nPlease exit " + displayName + L" and click OK.", 255,
               true);
  while (IsApplicationRunning(program, false)) {
    util::SafeYield();
    wxMilliSleep(500);
  }
  ReportStatus(InstallingText(n), 255, false);
}

// A data file goes whole into the install folder's "updates", 0644. As root the install folder
// must be one no other user can change, and "updates" is not followed when it is a link.
bool InstallDataFile(const std::wstring& file, const std::wstring& installPath, std::wstring* error) {
  const std::string folder = platform::ToUtf8(installPath);
  const std::string name = platform::ToUtf8(wxFileName(file).GetFullName().ToStdWstring());
  const int noFollow = ::geteuid() == 0 ? O_NOFOLLOW : 0;
  std::string why = RootInstallRefusal(folder);
  if (why.empty()) {
    std::ifstream in(platform::ToUtf8(file), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const int install = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
    const bool made = install >= 0 && ::mkdirat(install, "updates", 0755) == 0;
    const int updates = install < 0 ? -1 : ::openat(install, "updates", O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
    if (!in) {
      why = "cannot read " + platform::ToUtf8(file);
    } else if (install < 0) {
      why = "cannot open " + platform::PrintableText(folder) + ": " + std::strerror(errno);
    } else if (updates < 0) {
      why = platform::PrintableText(folder) + "/updates " +
            (noFollow && (errno == ELOOP || errno == ENOTDIR) ? std::string("is a link or not a folder; not installing as root")
                                                              : std::string("cannot be opened: ") + std::strerror(errno));
    } else if (made && ::fchmod(updates, 0755) != 0) {
      why = "cannot create " + platform::PrintableText(folder) + "/updates: " + std::strerror(errno);
    } else {
      WriteFileAt(updates, name, bytes.str(), 0644, &why);
    }
    if (updates >= 0) ::close(updates);
    if (install >= 0) ::close(install);
  }
  if (!why.empty() && error) *error = platform::FromUtf8(why);
  return why.empty();
}

// Opens the folder `name` in the open folder `at` without following a link; a missing one is
// made first when `make` is set, 0755 whatever the umask. -1 with errno otherwise.
int OpenFolderIn(int at, const char* name, bool make) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  if (!make || ::mkdirat(at, name, 0700) != 0) return make && errno != EEXIST ? -1 : ::openat(at, name, flags);
  const int fd = ::openat(at, name, flags);
  if (fd >= 0 && ::fchmod(fd, 0755) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

// Copies the regular file `name` of one open folder into a new file of the same name in another,
// neither followed when a link; the mode is the program's (0755 or 0644 by the owner's execute bit).
bool CopyFileAt(int from, int to, const std::string& name) {
  const int in = ::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (in < 0) return false;
  int out = -1;
  bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) errno = EINVAL;
  if (ok) out = ::openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  ok = ok && out >= 0 && ::fchmod(out, (st.st_mode & S_IXUSR) ? 0755 : 0644) == 0;
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w == 0) errno = ENOSPC;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  const int saved = errno;
  ::close(in);
  if (out >= 0 && ::close(out) != 0) ok = false;
  errno = saved;
  return ok;
}

// "prev/ca-bundle.crt" copied whole over "ca-bundle.crt" before the install, as the old program
// did, both reached from the install folder's descriptor without following a link.
void RestoreKeptBundle(const std::string& installPath) {
  const int folder = ::open(installPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (::geteuid() == 0 ? O_NOFOLLOW : 0));
  if (folder < 0) return;
  const int prev = OpenFolderIn(folder, "prev", false);
  const int in = prev < 0 ? -1 : ::openat(prev, "ca-bundle.crt", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (in >= 0 && ::fstat(in, &st) == 0 && S_ISREG(st.st_mode)) {
    std::string bytes, why;
    if (platform::ReadToEnd(in, &bytes) && !WriteFileAt(folder, "ca-bundle.crt", bytes, 0644, &why)) util::DebugOutput(platform::FromUtf8(why));
  }
  for (const int fd : {in, prev, folder})
    if (fd >= 0) ::close(fd);
}

// The updater's archive goes into place while its old files (all but "config.xml") go into
// "prev", replacing what was there, as one transaction: the program at its path is the old one
// or the new one at every moment, and a failure or a kill leaves the old files where they were.
// The old files are found and staged through the transaction's descriptors; only regular files
// count, so a link in the folder is neither followed nor kept.
bool ReplaceUpdater(const std::wstring& archive, const std::wstring& installPath, std::wstring* error) {
  // Checked before anything is copied there; the transaction checks again.
  if (const std::string refusal = RootInstallRefusal(platform::ToUtf8(installPath)); !refusal.empty()) {
    *error = platform::FromUtf8(refusal);
    return false;
  }
  RestoreKeptBundle(platform::ToUtf8(installPath));

  const std::string program = platform::ToUtf8(std::wstring(kUpdater) + platform::kExecutableSuffix);
  ArchiveInstall how;
  how.last = program;
  how.more = [&program](InstallTransaction& install, const std::set<std::string>& files) {
    if (!files.count(program)) {
      install.Fail("the updater's archive holds no " + program + ", and the updater would not start");
      return;
    }
    auto isConfig = [](const std::string& name) { return util::ToLower(platform::FromUtf8(name)) == L"config.xml"; };
    const std::string shown = platform::PrintableText(install.Folder());
    const int staged = OpenFolderIn(install.NewFolderFd(), "prev", true);
    if (staged < 0) {
      install.Fail("cannot stage " + shown + "/prev: " + std::strerror(errno));
      return;
    }
    std::set<std::string> kept;
    for (const auto& [name, inode] : FolderFilesAt(install.FolderFd())) {
      if (isConfig(name)) continue;
      // Staged for "prev" under a second name; the old file stays at its path until the move.
      if (::linkat(install.FolderFd(), name.c_str(), staged, name.c_str(), 0) != 0 &&
          !CopyFileAt(install.FolderFd(), staged, name)) {
        install.Fail("cannot keep " + shown + "/" + platform::PrintableText(name) + " in prev: " + std::strerror(errno));
        break;
      }
      install.Put("prev/" + name);
      kept.insert(name);
      if (!files.count(name)) install.Remove(name);
    }
    ::close(staged);
    // What "prev" held and this install does not replace goes. A "prev" that is a link is left to
    // the transaction's rule for links; as root it is not listed.
    const int prev = ::openat(install.FolderFd(), "prev",
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | (::geteuid() == 0 ? O_NOFOLLOW : 0));
    if (prev < 0 && errno != ENOENT) {
      install.Fail(shown + "/prev " +
                   (errno == ELOOP || errno == ENOTDIR ? std::string("is a link or not a folder; the updater's old files are not kept there")
                                                       : std::string("cannot be opened: ") + std::strerror(errno)));
      return;
    }
    for (const auto& [name, inode] : FolderFilesAt(prev))
      if (!isConfig(name) && !kept.count(name)) install.Remove("prev/" + name);
    if (prev >= 0) ::close(prev);
  };
  return InstallArchive(archive, installPath, how, error);
}

}  // namespace

std::wstring FindDownload(const std::wstring& folder, const std::wstring& name) {
  const std::wstring exact = folder + L"/" + name;
  if (wxFileName::FileExists(exact)) return exact;
  // Install parameters arrive lower-cased, while file names here keep their case.
  wxLogNull quiet;
  wxDir dir(folder);
  if (!dir.IsOpened()) return std::wstring();
  std::vector<std::wstring> matches;
  wxString found;
  for (bool more = dir.GetFirst(&found, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&found))
    if (util::EqualsNoCase(found.ToStdWstring(), name)) matches.push_back(found.ToStdWstring());
  if (matches.empty()) return std::wstring();
  std::sort(matches.begin(), matches.end());
  return folder + L"/" + matches.front();
}

bool UpdateEngine::InstallUpdates(bool* restart) {
  if (requests.empty()) return true;
  // Requests still at "offered" were selected but never downloaded (no download request, or an
  // old file that could not be deleted): they were not installed either.
  const bool missed = std::any_of(requests.begin(), requests.end(), [](const UpdateRequest* r) {
    return r->status == UpdateRequest::StatusBadDownload || r->status == UpdateRequest::StatusOffered;
  });
  const bool installed = InstallReadyRequests();
  last_install = util::Now();
  if (restart) *restart = updater_replaced;
  return installed && !missed;
}

bool UpdateEngine::InstallReadyRequests(bool fromInstallParameters) {
  updater_replaced = false;
  const bool admin = platform::IsAdministrator();

  int ready = 0;
  std::vector<UpdateRequest*> elevated, local;
  for (auto* request : requests) {
    if (request->status != UpdateRequest::StatusReady) continue;
    ++ready;
    (request->is_protected && !admin ? elevated : local).push_back(request);
  }

  // The elevated copy installs an archive only when its digest is the one "recent.xml" records,
  // which this run's check may have failed to write (a full disk): such an update is not handed
  // over, and its line says why rather than blaming the download.
  if (!admin) {
    const std::wstring recent = downloads_dir + L"/recent.xml";
    for (auto it = elevated.begin(); it != elevated.end();) {
      UpdateRequest* request = *it;
      const auto recorded = request->is_archive && !request->md5.empty()
                                ? RecordedDigest(recent, request->app, request->client, request->ver)
                                : std::optional<std::wstring>();
      if (!request->is_archive || request->md5.empty() || (recorded && util::EqualsNoCase(*recorded, request->md5))) {
        ++it;
        continue;
      }
      // The reason the reply was not kept names the file and the full disk.
      request->error = L"the digest the elevated copy checks it against could not be recorded: " +
                       (reply_not_kept.empty() ? platform::FromUtf8(platform::PrintableText(platform::ToUtf8(recent))) +
                                                     L" records another one"
                                               : reply_not_kept);
      it = elevated.erase(it);
    }
  }

  if (!elevated.empty()) {
    if (!HandOverToElevatedCopy(elevated)) {
      // Nothing is installed when the rights are not given: each request says so.
      for (auto* request : elevated)
        if (request->error.empty())
          request->error = L"it needs administrator rights, and the elevation was declined or could not start";
      for (auto* request : local)
        if (request->error.empty()) request->error = L"the elevation the other updates need was declined";
      return false;
    }
    for (const auto* request : elevated)
      if (request->status == UpdateRequest::StatusInstalled) --ready;
  }

  if (admin) MigrateBrandNames();
  const std::vector<InstalledApp> apps = GetInstalledApps(GetSubkey());

  // Whether the elevated copy replaced the updater shows in its program's version.
  for (const auto* request : elevated) {
    if (request->status != UpdateRequest::StatusInstalled || !request->is_archive || !request->client.empty() ||
        !IsUpdater(request->app))
      continue;
    const InstalledApp* app = FindInstalledApp(apps, request->app);
    if (app && (IsNewerVersion(request->ver_current, app->version) || IsNewerVersion(app->version, request->ver_current)))
      updater_replaced = true;
  }

  int n = static_cast<int>(elevated.size());
  for (auto* request : local) {
    if (request->status != UpdateRequest::StatusReady) continue;
    ++n;
    ReportStatus(InstallingText(n), 255, false);
    request->status = UpdateRequest::StatusInstalling;

    const std::wstring archive = FindDownload(downloads_dir, request->GetFileName());
    if (archive.empty()) request->error = L"its download is missing";
    if (archive.empty() || !MayInstallFrom(archive, &request->error)) continue;
    const InstalledApp* app = FindInstalledApp(apps, request->app);
    if (!app) {
      if (fromInstallParameters) {
        request->error = L"no application named " + request->app + L" is installed";
        continue;
      }
      request->status = UpdateRequest::StatusInstalled;
      --ready;
      continue;
    }
    if (InstallOne(*request, *app, archive, n)) {
      request->status = UpdateRequest::StatusInstalled;
      --ready;
    }
  }

  WriteInstallTime(settings_dir);
  return ready == 0;
}

bool UpdateEngine::InstallOne(UpdateRequest& request, const InstalledApp& app, const std::wstring& file, int n) {
  std::wstring error;
  const bool installed = InstallDownloaded(request, app, file, n, &error);
  if (!installed && !error.empty()) request.error = error;
  return installed;
}

bool UpdateEngine::InstallDownloaded(const UpdateRequest& request, const InstalledApp& app, const std::wstring& file,
                                     int n, std::wstring* error) {
  const std::wstring displayName = names.DisplayName(app.name);
  if (!request.is_archive) {
    if (IsUpdater(request.app)) return true;
    WaitForApplication(app, displayName, n);
    return InstallDataFile(file, app.install_path, error);
  }

  // Nothing to do when what is installed is not older.
  if (!request.client.empty()) {
    const auto module = std::find_if(app.clients.begin(), app.clients.end(),
                                     [&](const ClientModule& m) { return m.first == request.client; });
    if (module != app.clients.end() && !IsNewerVersion(module->second, request.ver)) return true;
  } else if (!IsNewerVersion(app.version, request.ver)) {
    return true;
  }

  if (IsUpdater(request.app)) {
    if (!ReplaceUpdater(file, app.install_path, error)) return false;
    updater_replaced = true;
    return true;
  }

  WaitForApplication(app, displayName, n);
  wxLogNull quiet;
  ArchiveInstall how;
  // The program moves last, so that its version reads old until everything is in place.
  how.last = platform::ToUtf8(app.name + platform::kExecutableSuffix);
  if (!request.client.empty()) {
    how.app = app.name;
    how.module = request.client;
    how.version = request.ver;
  }
  return InstallArchive(file, app.install_path, how, error);
}
