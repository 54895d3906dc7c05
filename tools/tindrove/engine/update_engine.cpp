#include "engine/update_engine.h"

#include <algorithm>
#include <cstdlib>

#include <cerrno>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/platinfo.h>
#include <wx/xml/xml.h>

#include "engine/app_access.h"
#include "engine/archive.h"
#include "engine/installed_app.h"
#include "net/crypto.h"
#include "net/download_agent.h"
#include "platform/elevation.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "platform/version_block.h"
#include "engine/recent_file.h"
#include "engine/settings_read.h"
#include "engine/status.h"
#include "util/c_number.h"
#include "util/string_helpers.h"
#include "util/xml_document.h"

#ifndef VOSTREL_UPDATE_URL
#define VOSTREL_UPDATE_URL "https://update.vostrel.com/update.php"
#endif

namespace {

const wchar_t kProduct[] = L"Vostrel Update";

}  // namespace

EngineConfig ReadEngineConfig(const std::wstring& path) {
  EngineConfig config;
  wxXmlDocument doc;
  const util::XmlRead read = util::LoadXmlFile(doc, path, &config.error);
  if (read != util::XmlRead::kOk) {
    if (read == util::XmlRead::kMissing) config.error.clear();
    return config;
  }
  for (const wxXmlNode* child = doc.GetRoot()->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    const std::wstring text = child->GetNodeContent().ToStdWstring();
    if (child->GetName() == "mode") {
      const std::wstring mode = util::ToLower(text);
      config.tls_backend = mode == L"openssl" ? 1 : mode == L"schannel" ? 2 : 0;
    } else if (child->GetName() == "proxy" && !text.empty()) {
      config.proxy = text;
    }
  }
  return config;
}

std::wstring UpdateServerUrl() {
  const char* url = std::getenv("VOSTREL_UPDATE_URL");
  return platform::FromUtf8(url && *url ? url : VOSTREL_UPDATE_URL);
}

unsigned char DownloadPercent(double total, double done) {
  if (!(total > 0) || !(done > 0)) return 0;
  const double percent = done * 100.0 / total;
  return static_cast<unsigned char>(percent >= 100.0 ? 100 : static_cast<int>(percent));
}

int DownloadProgressCallback(void*, double downloadTotal, double downloaded, double, double) {
  ReportStatus(L"", DownloadPercent(downloadTotal, downloaded), false);
  return 0;
}

namespace {

// The system's name and version as the platform information gives them. wxPlatformInfo itself
// starts lsb_release and uname through the shell a dozen times to learn the distribution, which
// costs more than a whole check; the kernel's release is all the version there is here.
std::wstring SystemNameAndVersion() {
  int major = 0, minor = 0;
  struct utsname system;
  if (::uname(&system) == 0) {
    const std::wstring release = platform::FromUtf8(system.release);
    major = util::CToInt(release);
    const size_t dot = release.find(L'.');
    if (dot != std::wstring::npos) minor = util::CToInt(release.substr(dot + 1));
  }
  return wxPlatformInfo::GetOperatingSystemIdName(wxOS_UNIX_LINUX).ToStdWstring() + L" " +
         util::CFormat(L"%d", major) + L"." + util::CFormat(L"%d", minor);
}

std::string WorkingFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

}  // namespace

bool UpdateEngine::MayReadWorkingFile(const std::string& path, const wchar_t* otherwise) {
  struct stat st {};
  // A missing file is not read either: another user could still put one there in between.
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return false;
  if (platform::IsSafeFromOtherUsers(path, platform::TrustedUser())) return true;
  file_problems.push_back(platform::FromUtf8(platform::PrintableText(path)) + L" could be changed by another user; " +
                          otherwise + (::geteuid() == 0 ? L" as root" : L""));
  return false;
}

UpdateEngine::UpdateEngine()
    : last_check(static_cast<time_t>(0)), last_install(static_cast<time_t>(0)) {
  settings_dir = GetSettingsFolder();
  downloads_dir = GetDownloadsFolder();
  server_url = UpdateServerUrl();

  const std::string workingFolder = WorkingFolder();
  const std::string configPath = workingFolder + "/config.xml";
  EngineConfig config;
  if (MayReadWorkingFile(configPath, L"its settings are not used")) {
    config = ReadEngineConfig(L"config.xml");
    if (!config.error.empty()) file_problems.push_back(config.error + L"; its settings are not used");
  }
  tls_backend = config.tls_backend;
  if (!config.proxy.empty()) {
    proxy = config.proxy;
    net::DownloadAgentCurl::SetProxy(proxy);
  }

  const std::wstring agent = GetUpdaterVersion() + L" (" + SystemNameAndVersion() + L")";
  net::GlobalInit(kProduct, agent, tls_backend);
  // Trust comes from the working folder's CA bundle only under the OpenSSL rule; one that
  // another user could have written is passed over as if it were missing, in every run.
  if (net::TlsBackend() == 1) {
    std::vector<std::string> refused;
    for (const char* name : {"/ca-bundle.crt", "/prev/ca-bundle.crt"}) {
      const std::string bundle = workingFolder + name;
      if (!MayReadWorkingFile(bundle, L"it is not trusted")) refused.push_back(bundle);
    }
    net::SetRefusedCaBundles(refused);
  }

  ReadRecentFile();
  OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
}

UpdateEngine::~UpdateEngine() {
  DeleteRequests(requests);
  net::GlobalCleanup();
}

void UpdateEngine::ReadRecentFile() {
  const std::wstring path = settings_dir + L"/recent.xml";
  wxXmlDocument doc;
  std::wstring problem;
  const util::XmlRead read = LoadSettingsXml(doc, path, &problem);
  // Left in place: the next check's reply replaces it whole, and another run may be writing it.
  if (read != util::XmlRead::kOk && read != util::XmlRead::kMissing)
    file_problems.push_back(problem + L"; the next check replaces it");
  const bool own = read == util::XmlRead::kOk;
  bool ownNames = false;
  // An elevated copy installs what its requester's check offered: it finds the applications by the
  // names that check brought.
  std::error_code apart;
  if (::geteuid() == 0 && !downloads_dir.empty() &&
      !std::filesystem::equivalent(platform::ToUtf8(downloads_dir), platform::ToUtf8(settings_dir), apart)) {
    wxXmlDocument requester;
    if (LoadSettingsXml(requester, downloads_dir + L"/recent.xml") == util::XmlRead::kOk)
      ownNames = ReadRecentTimesAndNames(requester, true, false, false);
  }
  if (own) ownNames = ReadRecentTimesAndNames(doc, !ownNames, true, true) || ownNames;
  // An ordinary user's run keeps its own file; what all users share comes from the machine's:
  // the names table until the user's own check brings one, and the last install, whoever made it.
  const std::wstring machine = MachineSettingsFolder() + L"/recent.xml";
  std::error_code same;
  if (::geteuid() == 0 || std::filesystem::equivalent(platform::ToUtf8(machine), platform::ToUtf8(path), same)) return;
  wxXmlDocument shared;
  if (LoadSharedXml(shared, machine) != util::XmlRead::kOk) return;
  ReadRecentTimesAndNames(shared, !ownNames, !own, true);
}

bool UpdateEngine::ReadRecentTimesAndNames(const wxXmlDocument& doc, bool readNames, bool check, bool install) {
  bool hadNames = false;
  for (const wxXmlNode* child = doc.GetRoot()->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    if (child->GetName() == "time") {
      wxString text;
      if (check && child->GetAttribute("check", &text)) {
        if (auto time = ParseRecentTime(text.ToStdWstring())) last_check = *time;
      }
      // The later install counts, whoever's file recorded it.
      if (install && child->GetAttribute("install", &text)) {
        if (auto time = ParseRecentTime(text.ToStdWstring()); time && time->IsLaterThan(last_install))
          last_install = *time;
      }
    } else if (child->GetName() == "names") {
      hadNames = true;
      if (readNames) ReadNames(child);
    }
  }
  return hadNames;
}

void UpdateEngine::SelectRequest(const std::wstring& key, bool selected) {
  for (auto* request : requests) {
    if (request->app + request->client == key && request->IsSelectable())
      request->status = selected ? UpdateRequest::StatusOffered : UpdateRequest::StatusNotSelected;
  }
}

bool UpdateEngine::CheckDownloadDigest(const UpdateRequest& request) const {
  const std::wstring path = downloads_dir + L"/" + request.GetFileName();
  // As root, what another user placed under that name is not read: a FIFO or a link to a device
  // would hold the run. It counts as a wrong digest, so the queue deletes it and downloads anew.
  return MayReadSettingsFile(path) && net::VerifyFileMd5(path, request.md5);
}

std::vector<std::wstring> UpdateEngine::TakeVersionMismatches() {
  std::vector<std::wstring> texts;
  std::vector<InstalledApp> apps;
  bool read = false;
  for (const UpdateRequest* request : requests) {
    if (request->status != UpdateRequest::StatusInstalled || !request->is_archive || !request->client.empty())
      continue;
    if (!read) {
      apps = GetInstalledApps(GetSubkey());
      read = true;
    }
    const auto app = std::find_if(apps.begin(), apps.end(),
                                  [&](const InstalledApp& a) { return util::EqualsNoCase(a.name, request->app); });
    // Only what this run's install left older than the offer: a newer program was never replaced.
    if (app == apps.end() || !IsNewerVersion(app->version, request->ver)) continue;
    const auto version = platform::ReadFileVersion(ProgramPath(app->install_path, app->name));
    const std::wstring reported =
        version ? util::CFormat(L"version %u.%u.%u.%u", version->mostSignificant >> 16, version->mostSignificant & 0xFFFF,
                                version->leastSignificant >> 16, version->leastSignificant & 0xFFFF)
                : std::wstring(L"no version");
    // Once per run for what it says; another pass that installs the same archive again stays quiet.
    if (!mismatches_told_.insert(util::ToLower(request->app) + L"|" + request->ver + L"|" + reported).second) continue;
    texts.push_back(names.DisplayName(app->name) + L" was installed, but its program reports " + reported +
                    L", not the offered " + request->ver);
  }
  return texts;
}
