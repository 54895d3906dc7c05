#include "engine/app_core.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>

#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/msgout.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "engine/app_access.h"
#include "comp/function_registry.h"
#include "comp/standard_functions.h"
#include "engine/download_queue.h"
#include "engine/install.h"
#include "engine/install_journal.h"
#include "engine/installed_app.h"
#include "engine/recent_file.h"
#include "engine/settings_read.h"
#include "engine/status.h"
#include "engine/update_check.h"
#include "net/crypto.h"
#include "platform/elevation.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "platform/single_instance.h"
#include "engine/update_engine.h"
#include "util/data_files.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"
#include "util/variant_data.h"

namespace {

// Harbelane Software/Harbelane Updater, the maker's earlier name.
constexpr wchar_t kEarlierSettingsSubPath[] = L"SGFyYmVsYW5lIFNvZnR3YXJlL0hhcmJlbGFuZSBVcGRhdGVy";

// What the command line asks for, read the same way before and after the application object starts.
struct Modes {
  bool install = false;
  bool cmd = false;
  bool autoMode = false;
  bool silent = false;
  bool multirun = false;
  std::wstring data;
  bool hasSubkey = false;
  std::wstring subkey;
  std::wstring downloads;

  // The window mode, and `auto` with its progress dialog, need the windowing toolkit.
  WindowNeed Windows() const {
    if (autoMode && !silent) return WindowNeed::kProgressDialog;
    if (!install && !autoMode && !cmd && data.empty()) return WindowNeed::kWindowMode;
    return WindowNeed::kNone;
  }
};

Modes ReadModes(const wxCmdLineParser& parser) {
  Modes modes;
  modes.install = parser.Found("i");
  if (!modes.install) {
    wxString data;
    if (parser.Found("cmd"))
      modes.cmd = true;
    else if (parser.Found("data", &data))
      modes.data = data.ToStdWstring();
  }
  modes.multirun = parser.Found("multirun");
  modes.autoMode = parser.Found("auto");
  modes.silent = parser.Found("silent");
  wxString subkey;
  modes.hasSubkey = parser.Found("subkey", &subkey);
  modes.subkey = subkey.ToStdWstring();
  wxString downloads;
  if (parser.Found("downloads", &downloads)) modes.downloads = downloads.ToStdWstring();
  return modes;
}

bool IsFolder(const std::wstring& path) {
  struct stat st;
  return ::stat(platform::ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::wstring EarlierSettingsSubPath() {
  std::string bytes(util::Base64DecodedSize(kEarlierSettingsSubPath), '\0');
  const int n = util::Base64Decode(kEarlierSettingsSubPath, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return platform::FromUtf8(bytes);
}

// The folder as a full path from the working folder. A settings folder that cannot be created
// comes back as "."; the install checks of a root process accept full paths only.
std::wstring FullPath(const std::wstring& folder) {
  if (!folder.empty() && folder[0] == L'/') return folder;
  wxFileName name = wxFileName::DirName(folder);
  name.MakeAbsolute();
  return name.GetPath().ToStdWstring();
}

// Swallows what the parser says while the command line is only looked at.
class SilentOutput : public wxMessageOutput {
 public:
  void Output(const wxString&) override {}
};

}  // namespace

bool ParseInstallParameter(const std::wstring& parameter, InstallFile* pair) {
  const std::wstring lower = util::ToLower(parameter);
  const size_t equals = lower.find(L'=');
  if (equals == std::wstring::npos || equals < 1 || lower.size() - equals - 1 < 6) return false;
  *pair = {lower.substr(0, equals), lower.substr(equals + 1)};
  return true;
}

UpdateRequest* MakeInstallRequest(const InstallFile& pair) {
  const std::wstring& app = pair.first;
  const std::wstring& file = pair.second;
  // The file lies in the settings folder and nowhere else.
  if (file.find_first_of(L"/\\") != std::wstring::npos) return nullptr;
  // The application's name becomes part of paths as a server's names do.
  if (!IsSafeServerValue(app)) return nullptr;

  if (file.find(L".xml") != std::wstring::npos) {
    // A data file: the name without the application's length in front and ".xml" behind.
    if (file.size() < app.size() + 4 + 1) return nullptr;
    auto* request = new UpdateRequestData(app, file.substr(app.size(), file.size() - app.size() - 4));
    request->status = UpdateRequest::StatusReady;
    return request;
  }

  if (file.size() < app.size() + 12) return nullptr;
  if (file.compare(file.size() - 4, 4, L".zip") != 0) return nullptr;
  if (std::count(file.begin(), file.end(), L'.') != 4) return nullptr;
  if (app.find_first_of(L".-") != std::wstring::npos) return nullptr;

  std::wstring v = file.substr(app.size(), file.size() - 4 - app.size());
  std::wstring client;
  if (!v.empty() && v[0] == L'+') {
    const size_t hyphen = v.find(L'-');
    client = v.substr(1, hyphen == std::wstring::npos ? std::wstring::npos : hyphen - 1);
  } else if (v.size() > 1 && v.find(L'-', 1) != std::wstring::npos) {
    return nullptr;
  }
  const size_t hyphen = v.find(L'-');
  if (hyphen != std::wstring::npos) v = v.substr(hyphen + 1);
  static const std::wregex kVersion(L"(([[:digit:]]+)\\.){3}([[:digit:]]+)", std::regex::extended);
  if (!std::regex_search(v, kVersion)) return nullptr;

  auto* request = new UpdateRequestApp(app, client, v);
  request->status = UpdateRequest::StatusReady;
  request->is_protected = false;
  return request;
}

namespace {

std::string Shown(const std::string& path) { return platform::PrintableText(path); }

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Why the run must not keep its state in the folder (a phrase after "it"), or empty. A folder of
// root's that an earlier version left open to all, below folders nobody else can change, is closed
// to `mode` first, through a descriptor opened without following a link.
std::string CloseAndCheck(const std::string& folder, mode_t mode) {
  const uid_t owner = platform::TrustedUser();
  const bool above = platform::WhyOthersCanChange(ParentOf(folder), owner, platform::PathUse::kPassThrough).empty();
  if (::geteuid() == 0 && above) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == 0 && (st.st_mode & 07777) != mode) ::fchmod(fd, mode);
    if (fd >= 0) ::close(fd);
  }
  return platform::WhyOthersCanChange(folder, owner, platform::PathUse::kKeepIn);
}

// The working folder as the settings folder, when the settings folder cannot be made: only when
// no other user can change it. `unmade` says why the settings folder could not be made.
std::wstring WorkingFolderInstead(const std::string& unmade) {
  const std::string here = platform::ToUtf8(FullPath(L"."));
  const std::string why = platform::WhyOthersCanChange(here, platform::TrustedUser(), platform::PathUse::kKeepIn);
  if (why.empty()) {
    ReportFailureLine(platform::FromUtf8(unmade) + L"; the working folder serves as the settings folder");
    return platform::FromUtf8(here);
  }
  ReportFailureLine(platform::FromUtf8(unmade + ", and the working folder " + Shown(here) +
                                       " is not used as the settings folder: it " + why));
  return std::wstring();
}

// The machine's folder, as a run as root keeps it: root's, open to others for reading only. A
// folder an earlier version left sticky and writable by all is closed again: users keep their
// own state in their own folders now, and nothing another user adds there can block root.
std::wstring PrepareMachineSettingsFolder() {
  const std::wstring folder = MachineSettingsFolder();
  const std::wstring earlier = util::GetCommonAppDataDir(EarlierSettingsSubPath(), false);
  const std::string path = platform::ToUtf8(folder);
  constexpr mode_t kMachineFolderMode = 0755;
  std::string unmade;
  platform::MakeFolders(path, kMachineFolderMode, &unmade);
  if (IsFolder(earlier) && earlier.size() > 5) {
    const std::string from = platform::ToUtf8(earlier);
    const std::string why = CloseAndCheck(from, kMachineFolderMode);
    if (!why.empty()) {
      ReportFailureLine(platform::FromUtf8("not moving " + Shown(from) + " into place as root: it " + why));
    } else {
      // Only an empty new folder gives way; a refused move leaves the earlier one where it is.
      ::rmdir(path.c_str());
      if (::rename(from.c_str(), path.c_str()) != 0) platform::MakeFolders(path, kMachineFolderMode);
    }
  }
  // The working folder serves instead; as a full path, since the install checks of a root
  // process accept full paths only.
  if (!IsFolder(folder)) return WorkingFolderInstead(unmade);
  const std::string why = CloseAndCheck(path, kMachineFolderMode);
  if (!why.empty()) {
    ReportFailureLine(platform::FromUtf8("not using the settings folder " + Shown(path) + " as root: it " + why));
    return std::wstring();
  }
  return FullPath(folder);
}

std::optional<std::wstring> HomeOf(uid_t user) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/')
    return std::nullopt;
  return platform::FromUtf8(found->pw_dir);
}

// An ordinary user's data folder: $XDG_DATA_HOME, else "~/.local/share" ($HOME, else the
// account's home).
std::optional<std::wstring> OwnDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return platform::FromUtf8(data);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return platform::FromUtf8(home) + L"/.local/share";
  const auto account = HomeOf(::getuid());
  if (!account) return std::nullopt;
  return *account + L"/.local/share";
}

// An ordinary user's own settings folder, 0700: nobody else can put, hold or change anything in
// it, so no other user can stall, block or steer the user's runs. One that another user could
// change, or a folder above it, is not used, and nothing is made inside such a folder.
std::wstring PrepareOwnSettingsFolder() {
  const auto data = OwnDataFolder();
  std::string unmade = "no home folder is known for user " + std::to_string(::getuid());
  if (data) {
    const std::string folder = platform::ToUtf8(FullPath(UserSettingsFolder(*data)));
    std::string existing = folder;
    struct stat st {};
    while (existing != "/" && ::lstat(existing.c_str(), &st) != 0 && errno == ENOENT) existing = ParentOf(existing);
    const auto use = existing == folder ? platform::PathUse::kKeepIn : platform::PathUse::kPassThrough;
    std::string why = platform::WhyOthersCanChange(existing, platform::TrustedUser(), use);
    if (why.empty() && existing != folder && platform::MakeFolders(folder, 0700, &unmade))
      why = platform::WhyOthersCanChange(folder, platform::TrustedUser(), platform::PathUse::kKeepIn);
    else if (why.empty() && existing != folder)
      return WorkingFolderInstead(unmade);
    if (!why.empty()) {
      ReportFailureLine(platform::FromUtf8("not using the settings folder " + Shown(folder) + ": " +
                                           (existing == folder ? std::string("it") : Shown(existing)) + " " + why));
      return std::wstring();
    }
    return platform::FromUtf8(folder);
  }
  return WorkingFolderInstead(unmade);
}

}  // namespace

std::wstring PrepareSettingsFolder() {
  return ::geteuid() == 0 ? PrepareMachineSettingsFolder() : PrepareOwnSettingsFolder();
}

std::wstring RequesterSettingsFolder(uid_t requester) {
  const auto home = HomeOf(requester);
  return home ? UserSettingsFolder(*home + L"/.local/share") : std::wstring();
}

std::string WhyNotInstallFromAsRoot(const std::wstring& folder) {
  const std::string why = platform::WhyOthersCanChange(platform::ToUtf8(folder), platform::TrustedUser(),
                                                       platform::PathUse::kKeepIn);
  return why.empty() ? why : "it " + why;
}

CommandLineLook LookAtCommandLine(int argc, char** argv) {
  // Read before any application object exists, so the standard options the application object
  // adds are listed here as it lists them.
  static const wxCmdLineEntryDesc kStandard[] = {
      {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
      {wxCMD_LINE_SWITCH, nullptr, "verbose", "generate verbose log messages", wxCMD_LINE_VAL_NONE, 0},
      {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
  };
  wxCmdLineParser parser(argc, argv);
  parser.SetDesc(kStandard);
  AppCore::DescribeCommandLine(parser);
  SilentOutput silent;
  wxMessageOutput* output = wxMessageOutput::Set(&silent);
  const int parsed = parser.Parse(false);
  wxMessageOutput::Set(output);
  CommandLineLook look;
  if (parsed == 0) look.windows = ReadModes(parser).Windows();
  // The parser's -1 is a request for help.
  if (parsed == -1) look.usage = parser.GetUsageString().utf8_string();
  return look;
}

void ReportFailureLine(std::wstring line) {
  std::replace(line.begin(), line.end(), L'\r', L' ');
  std::replace(line.begin(), line.end(), L'\n', L' ');
  std::fprintf(stderr, "Vostrel Update: %s\n", platform::ToUtf8(line).c_str());
}

void ReportCheckFailure(const std::wstring& error) {
  ReportFailureLine(error.empty() ? std::wstring(L"the check for updates failed") : error);
}

std::wstring DescribeRequest(const UpdateRequest& request) {
  if (!request.is_archive) return L"the data file " + request.client + L" of " + request.app;
  if (!request.client.empty())
    return L"the update of " + request.app + L"'s module " + request.client + L" to " + request.ver;
  return L"the update of " + request.app + L" to " + request.ver;
}

void ReportInstallFailures(const UpdateRequestList& requests, const InstallFailureTeller& tell) {
  for (const auto* request : requests) {
    std::wstring why;
    switch (request->status) {
      case UpdateRequest::StatusOffered:
      case UpdateRequest::StatusDownloading:
      case UpdateRequest::StatusVerifying:
      case UpdateRequest::StatusBadDownload:
        why = request->error.empty() ? L"it was not downloaded" : request->error;
        break;
      case UpdateRequest::StatusReady:
      case UpdateRequest::StatusInstalling:
        why = request->error.empty() ? L"installing it failed" : request->error;
        break;
      case UpdateRequest::StatusInstalled:
        // In place, with something left to finish.
        if (!request->error.empty()) ReportFailureLine(DescribeRequest(*request) + L" is installed, but " + request->error);
        continue;
      default:
        continue;
    }
    if (!tell || !tell(*request, why)) ReportFailureLine(DescribeRequest(*request) + L" was not installed: " + why);
  }
}

bool HasDisplayVariable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

AppCore::AppCore(wxAppConsole& app) : app_(app) { util::SetDebugOutput(new NullOutput); }

AppCore::~AppCore() = default;

void AppCore::DescribeCommandLine(wxCmdLineParser& parser) {
  static const wxCmdLineEntryDesc kTable[] = {
      {wxCMD_LINE_SWITCH, "admin", nullptr, "Update via remote servers rather than local", wxCMD_LINE_VAL_NONE, 0},
      {wxCMD_LINE_SWITCH, "auto", nullptr, "Check local server and perform all installs", wxCMD_LINE_VAL_NONE, 0},
      {wxCMD_LINE_SWITCH, "silent", nullptr, "Used in conjunction with auto.  Suppresses progress dialog.",
       wxCMD_LINE_VAL_NONE, 0},
      {wxCMD_LINE_SWITCH, "cmd", nullptr, "Run check and return 1 if updates exist, 0 otherwise.", wxCMD_LINE_VAL_NONE,
       0},
      {wxCMD_LINE_SWITCH, "multirun", nullptr, "Ignore multiple instance check - DANGEROUS!", wxCMD_LINE_VAL_NONE, 0},
      {wxCMD_LINE_SWITCH, "i", "install", "Perform installation only", wxCMD_LINE_VAL_NONE, 0},
      {wxCMD_LINE_SWITCH, "d", nullptr, "Increase debug verbosity", wxCMD_LINE_VAL_NONE, 0},
      {wxCMD_LINE_OPTION, nullptr, "data", "'Interactive' data request for specified app", wxCMD_LINE_VAL_STRING, 0},
      {wxCMD_LINE_OPTION, nullptr, "subkey", "Override default settings location when searching for apps",
       wxCMD_LINE_VAL_STRING, 0},
      {wxCMD_LINE_OPTION, nullptr, "downloads", "With install: the folder of the archives (the asking user's settings)",
       wxCMD_LINE_VAL_STRING, 0},
      {wxCMD_LINE_PARAM, nullptr, "app=installer.zip", "Zip file to install to the specified app",
       wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
      {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
  };
  parser.SetDesc(kTable);
  parser.SetSwitchChars("-/");
}

void AppCore::ReadCommandLine(const wxCmdLineParser& parser) {
  const Modes modes = ReadModes(parser);
  if (modes.install) {
    install_mode_ = true;
    for (size_t i = 0; i < parser.GetParamCount(); ++i) {
      InstallFile pair;
      if (ParseInstallParameter(parser.GetParam(i).ToStdWstring(), &pair)) install_files_.push_back(pair);
    }
  } else if (modes.cmd) {
    cmd_mode_ = true;
    skip_instance_check_ = true;
  } else if (parser.Found("data")) {
    data_request_ = modes.data;
    skip_instance_check_ = true;
  }
  if (modes.multirun) skip_instance_check_ = true;
  auto_mode_ = modes.autoMode;
  silent_ = modes.silent;
  if (modes.hasSubkey) subkey_ = util::LettersOnly(modes.subkey);
  downloads_option_ = modes.downloads;
}

void AppCore::ChooseDownloadsFolder() {
  downloads_dir_ = settings_dir_;
  downloads_refused_.clear();
  if (!install_mode_) return;
  if (::geteuid() != 0) {
    if (!downloads_option_.empty()) downloads_dir_ = FullPath(downloads_option_);
    return;
  }
  // An elevated copy installs what its requester downloaded, from the requester's own folder;
  // a plain run as root from its own.
  std::wstring folder = downloads_option_;
  const uid_t requester = platform::ElevationRequester().value_or(0);
  if (folder.empty()) {
    if (requester == 0) return;
    folder = RequesterSettingsFolder(requester);
  }
  const std::string why = WhyNotInstallFromAsRoot(folder);
  if (why.empty()) {
    downloads_dir_ = folder;
    return;
  }
  downloads_dir_.clear();
  downloads_refused_ = L"its folder " + platform::FromUtf8(platform::PrintableText(platform::ToUtf8(folder))) +
                       L" is not installed from as root: " + platform::FromUtf8(why);
}

bool AppCore::Init() {
  // Formulas in the windows call the standard functions.
  comp::RegisterFunctionHandler(new comp::StandardFunctionHandler);
  if (!skip_instance_check_) {
    wxHandleFatalExceptions(true);
    instance_checker_ = std::make_unique<wxSingleInstanceChecker>();
    const wxString lockName = "Vostrel-Update-" + wxGetUserId();
    if (!instance_checker_->Create(lockName)) {
      // The toolkit's own words go to its log, which the program does not show.
      const std::wstring line = L"cannot check whether another copy runs: the lock file " +
                                (wxGetHomeDir() + "/" + lockName).ToStdWstring() + L" cannot be made; going on";
      if (IsWindowMode() || ShowsProgress())
        util::DebugOutput(line);
      else
        ReportFailureLine(line);
    }
    if (instance_checker_->IsAnotherRunning()) {
      instance_checker_.reset();
      // Only the running copy may raise its windows here; whether it heard changes nothing.
      platform::AskRunningInstanceToShow();
      // wxWidgets skips OnExit after a refused start: clear the registry and the value pools here.
      comp::ClearFunctionHandlers();
      util::VariantData::PurgePools();
      return false;
    }
  }

  settings_dir_ = PrepareSettingsFolder();
  // A run whose settings folder another user could change stops here (the line is said).
  if (settings_dir_.empty()) return false;
  SetSettingsFolder(settings_dir_);
  ChooseDownloadsFolder();
  SetDownloadsFolder(downloads_dir_);
  SetSubkey(subkey_);
  // Before anything reads an application's version: an install a killed run left half done is
  // rolled back (or forward), so the application is old or new again.
  std::vector<std::wstring> problems, administrator, machine;
  RepairInterruptedInstalls(settings_dir_, &problems, &administrator);
  // Root's runs note their installs in the machine's folder: an ordinary user's run waits for one
  // under way, says what only a run as administrator can finish there, and leaves it for that run;
  // a command-line run says it at its end, once its own elevated copy had its chance.
  if (::geteuid() != 0) RepairInterruptedInstalls(MachineSettingsFolder(), nullptr, &machine);
  administrator_later_ = !machine.empty() && !IsWindowMode();
  if (!administrator_later_) administrator.insert(administrator.end(), machine.begin(), machine.end());
  // Killed runs' half-written files (downloads among them); a live run's stay locked.
  platform::RemoveDeadTemporaries(platform::ToUtf8(settings_dir_));
  for (const auto& problem : problems) {
    if (IsWindowMode() || ShowsProgress())
      util::DebugOutput(problem);
    else
      ReportFailureLine(problem);
  }
  // Only an administrator can act on these: said at every run, whatever the mode.
  for (const auto& line : administrator) ReportFailureLine(line);
  return true;
}

int AppCore::Run(bool display) {
  int code = -1;
  if (install_mode_)
    code = RunInstallMode();
  else if (auto_mode_ || cmd_mode_ || !data_request_.empty())
    code = RunCheckModes(display);
  else
    return code;
  if (administrator_later_) {
    std::vector<std::wstring> still;
    RepairInterruptedInstalls(MachineSettingsFolder(), nullptr, &still);
    for (const auto& line : still) ReportFailureLine(line);
  }
  return code;
}

void AppCore::CreateEngine() {
  if (engine_) return;
  engine_ = new UpdateEngine;
  SetEngine(engine_);
}

void AppCore::Exit(const std::function<void()>& deletePendingWindows) {
  comp::ClearFunctionHandlers();
  // Windows queued for deletion go while the search paths and data files are still there.
  if (deletePendingWindows) deletePendingWindows();
  util::ClearSearchPaths();
  util::CloseDataFiles();
  if (engine_) {
    SetEngine(nullptr);
    delete engine_;
    engine_ = nullptr;
  }
  util::VariantData::PurgePools();
}

int AppCore::RunInstallMode() {
  // An elevated copy's reasons go to the copy that started it, which says them as its own lines
  // (the two copies often share a terminal); with nobody listening, this copy says them.
  const bool elevated = platform::ElevationRequester().has_value();
  auto say = [elevated](const std::wstring& what, const std::wstring& file, const std::wstring& why) {
    if (!elevated || !SendInstallFailure(file, why)) ReportFailureLine(what + L" was not installed: " + why);
  };
  UpdateRequestList requests;
  int failures = 0;
  for (const auto& pair : install_files_) {
    UpdateRequest* request = MakeInstallRequest(pair);
    const std::wstring what = request ? DescribeRequest(*request) : pair.second;
    // Parameters arrive lower-cased; the file keeps the case it was stored with.
    const std::wstring archive = downloads_dir_.empty() ? std::wstring() : FindDownload(downloads_dir_, pair.second);
    std::wstring why;
    if (!downloads_refused_.empty())
      why = downloads_refused_;
    else if (archive.empty())
      why = L"its download is missing";
    else if (!request)
      why = L"its name is not that of an update of " + pair.first;
    else if (request->is_archive)
      MatchesRecordedDigest(*request, archive, &why);
    if (!why.empty()) {
      say(what, pair.second, why);
      delete request;
      ++failures;
      continue;
    }
    requests.push_back(request);
  }
  if (failures != 0) {
    DeleteRequests(requests);
    return -failures;
  }

  engine_ = new UpdateEngine;
  SetEngine(engine_);
  reported_problems_ = 0;
  ReportFileProblems();
  engine_->requests = std::move(requests);
  const bool installed = engine_->InstallReadyRequests(true);
  ReportInstallFailures(engine_->requests, [&](const UpdateRequest& request, const std::wstring& why) {
    return elevated && SendInstallFailure(request.GetFileName(), why);
  });
  SetEngine(nullptr);
  delete engine_;
  engine_ = nullptr;
  return installed ? 0 : 1;
}

bool AppCore::MatchesRecordedDigest(const UpdateRequest& request, const std::wstring& archive,
                                    std::wstring* refused) const {
  const std::wstring recent = downloads_dir_ + L"/recent.xml";
  const std::wstring shown = platform::FromUtf8(platform::PrintableText(platform::ToUtf8(archive)));
  if (const std::string why = WhyNotADownload(platform::ToUtf8(archive)); !why.empty()) {
    *refused = shown + L" " + platform::FromUtf8(why);
    return false;
  }
  // The copy that installs reads the digest itself; as root only from a file that no user but
  // the one who asked could have written.
  if (::geteuid() == 0 &&
      !platform::IsSafeFromOtherUsers(platform::ToUtf8(recent), platform::ElevationRequester().value_or(0))) {
    *refused = platform::FromUtf8(platform::PrintableText(platform::ToUtf8(recent))) +
               L" could be changed by another user; its digest is not trusted as root";
    return false;
  }
  const auto digest = RecordedDigest(recent, request.app, request.client, request.ver);
  if (!digest || digest->empty()) {
    *refused = L"the last check recorded no digest for " + shown;
    return false;
  }
  // No archive is empty, whatever digest was recorded for it.
  struct stat st {};
  if (::lstat(platform::ToUtf8(archive).c_str(), &st) == 0 && st.st_size == 0) {
    *refused = kEmptyDownloadReason;
    return false;
  }
  // The digest the last check recorded is the one the server announced.
  if (!net::VerifyFileMd5(archive, util::ToLower(*digest))) {
    *refused = kWrongDigestReason;
    return false;
  }
  return true;
}

int AppCore::RunCheckModes(bool display) {
  engine_ = new UpdateEngine;
  SetEngine(engine_);
  reported_problems_ = 0;
  ReportFileProblems();
  bool result = true;
  // A fresh machine learns the names of its applications from the first reply: one more pass
  // finds and asks for them in the same run.
  if (RunCheckPass(display, &result)) RunCheckPass(display, &result);
  SetEngine(nullptr);
  delete engine_;
  engine_ = nullptr;
  return result ? 0 : 1;
}

bool AppCore::RunCheckPass(bool display, bool* result) {
  const bool dataMode = !data_request_.empty();
  const size_t bar = data_request_.find(L'|');
  const std::wstring dataApp = bar == std::wstring::npos ? std::wstring() : data_request_.substr(0, bar);

  UpdateRequestList requests;
  for (const InstalledApp& app : GetInstalledApps(GetSubkey())) {
    if (dataMode && (bar == std::wstring::npos || app.name != dataApp)) continue;
    auto* request = new UpdateRequestApp(app.name, L"", app.version);
    request->is_protected = app.needs_elevation;
    requests.push_back(request);
    if (dataMode) continue;
    for (const auto& [module, version] : app.clients) {
      auto* moduleRequest = new UpdateRequestApp(app.name, module, version);
      moduleRequest->is_protected = app.needs_elevation;
      requests.push_back(moduleRequest);
    }
  }

  if (dataMode) {
    if (requests.empty()) {
      *result = false;
      return false;
    }
    UpdateRequest* first = requests.front();
    requests.erase(requests.begin());
    DeleteRequests(requests);
    *result = engine_->SendDataRequest(data_request_, first);
    if (!*result && !engine_->last_error.empty()) ReportFailureLine(engine_->last_error);
    return false;
  }

  const ApplicationNames namesBefore = engine_->names;
  const bool checked = engine_->CheckForUpdates(std::move(requests));
  ReportFileProblems();
  if (!checked) {
    // The exit code does not tell a failed check from one without updates; standard output
    // stays free for what the data mode writes.
    ReportCheckFailure(engine_->last_error);
    return false;
  }
  if (cmd_mode_) {
    *result = std::none_of(engine_->requests.begin(), engine_->requests.end(),
                           [](const UpdateRequest* r) { return r->status == UpdateRequest::StatusOffered; });
  } else if (engine_->QueueDownloads()) {
    WaitForDownloads(display);
    engine_->VerifyDownloads();
    // A second pass must not hide a failure of the first.
    const bool installed = engine_->InstallUpdates(nullptr);
    // Installed, but the program reports another version: the same offer comes at every run.
    for (const std::wstring& text : engine_->TakeVersionMismatches()) {
      ReportFailureLine(text);
      if (ShowsProgress()) ReportStatus(text, 255, false);
    }
    // Without the progress window nothing else would tell what failed, or what an install left.
    if (silent_) ReportInstallFailures(engine_->requests);
    *result = installed && *result;
  }
  return !(engine_->names == namesBefore);
}

void AppCore::ReportFileProblems() {
  // The progress window has no place for them; the console has.
  for (; reported_problems_ < engine_->file_problems.size(); ++reported_problems_)
    if (!ShowsProgress()) ReportFailureLine(engine_->file_problems[reported_problems_]);
}

void AppCore::WaitForDownloads(bool display) {
  while (DownloadsInProgress()) {
    // The progress dialog takes what the download threads report on this thread.
    if (display)
      util::SafeYield();
    else
      app_.ProcessPendingEvents();
    wxMilliSleep(10);
  }
}
