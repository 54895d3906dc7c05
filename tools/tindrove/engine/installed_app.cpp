/*
 * Finds the installed programs through the registry and describes each one for the rest of the
 * engine. GetInstalledApps scans the keys under the current vendor name and then those under the
 * earlier one, and joins the two lists in that order. A scan takes the install path from each
 * key's settings, lets ApplicationIn choose which known program stands for that folder, and fills
 * in its version, client list and need for elevation. Under Wine a scan also writes to the
 * registry, as it sets a DLL override for each program it finds.
 */
#include "engine/installed_app.h"

#include <wx/filename.h>
#include <wx/log.h>

#include "engine/app_access.h"
#include "platform/executable.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/version_block.h"
#include "util/data_files.h"
#include "util/string_helpers.h"
#include "util/wine.h"

namespace {

const wchar_t kVendorKey[] = L"HKEY_LOCAL_MACHINE\\Software\\";
const wchar_t kVendor[] = L"Vostrel";
const wchar_t kEarlierVendor[] = L"SGFyYmVsYW5lIFNvZnR3YXJl";

// Each decoded byte becomes one wide character, which gives the right text only for a name in
// ASCII or Latin-1.
std::wstring EarlierVendorName() {
  const std::wstring encoded = kEarlierVendor;
  unsigned char buffer[50] = {};
  const int length = util::Base64Decode(encoded, buffer, sizeof buffer);
  std::wstring name;
  for (int i = 0; i < length; ++i) name += static_cast<wchar_t>(buffer[i]);
  return name;
}

}  // namespace

std::wstring ProgramPath(const std::wstring& installPath, const std::wstring& name) {
  return installPath + L"/" + name + platform::kExecutableSuffix;
}

// Returns the bare name, without folder or suffix, and an empty string when none of the table's
// programs exists in the folder; ScanInstalledApps skips such folders.
std::wstring ApplicationIn(const std::wstring& installPath, const ApplicationNames& names) {
  // The table's order decides between programs. A file without the version block every program
  // carries (a "whatsnew.txt", a data file) gives way to a program, whatever its entry's place:
  // an entry the server or "recent.xml" put first must not make such a file stand for the
  // folder's application, which would no longer be offered its updates and would take another's.
  std::wstring fallback;
  for (const auto& entry : names.entries) {
    const std::wstring program = ProgramPath(installPath, entry.first.second);
    if (!wxFileName::FileExists(program)) continue;
    if (platform::ReadFileVersion(program)) return entry.first.second;
    if (fallback.empty()) fallback = entry.first.second;
  }
  return fallback;
}

std::vector<InstalledApp> GetInstalledApps(const std::wstring& subkey) {
  std::vector<InstalledApp> apps = ScanInstalledApps(subkey, false);
  std::vector<InstalledApp> earlier = ScanInstalledApps(subkey, true);
  // A subkey that finds nothing under either vendor name is reset through SetSubkey, and the
  // search runs again without one. The second call has an empty subkey, so it can't recurse
  // further.
  if (!subkey.empty() && apps.empty() && earlier.empty()) {
    SetSubkey(L"");
    return GetInstalledApps(L"");
  }
  apps.insert(apps.end(), earlier.begin(), earlier.end());
  return apps;
}

std::vector<InstalledApp> ScanInstalledApps(const std::wstring& subkey, bool earlierName) {
  std::vector<InstalledApp> apps;
  const std::wstring vendor = kVendorKey + (earlierName ? EarlierVendorName() : std::wstring(kVendor));
  if (!platform::RegistryKeyExists(vendor)) return apps;
  const ApplicationNames names = GetApplicationNames();
  for (const auto& key : platform::RegistrySubkeys(vendor)) {
    // With key "App" and subkey "Beta" the path ends in "\App\Beta\Settings"; with an empty subkey
    // it ends in "\App\Settings".
    const std::wstring settings = vendor + L"\\" + key + (subkey.empty() ? L"" : L"\\" + subkey) + L"\\Settings";
    const auto stored = platform::RegistryReadString(settings, L"InstallPath");
    if (!stored) continue;
    InstalledApp app;
    app.install_path = platform::MapWindowsPath(*stored);
    app.name = ApplicationIn(app.install_path, names);
    app.needs_elevation = util::NeedsElevation(app.install_path, app.name + platform::kExecutableSuffix);
    if (app.name.empty()) continue;
    app.version = util::GetFileVersionString(ProgramPath(app.install_path, app.name));
    app.LoadClientList();
    if (util::IsRunningOnWine()) SetWineDllOverride(app.name);
    apps.push_back(std::move(app));
  }
  return apps;
}

void SetWineDllOverride(const std::wstring& name) {
  // Silences wxWidgets log messages until the function returns.
  wxLogNull quiet;
  const std::wstring key = L"HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\" + name + L".exe\\DllOverrides";
  if (!platform::RegistryCreateKey(key)) return;
  // An override that already has the wanted value is left untouched, so repeated scans don't
  // rewrite it.
  if (platform::RegistryReadString(key, L"msvcp140") == std::optional<std::wstring>(L"native,builtin")) return;
  platform::RegistryDeleteValue(key, L"msvcp140");
  platform::RegistryWriteString(key, L"msvcp140", L"native,builtin");
}
