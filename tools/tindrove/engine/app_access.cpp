/*
 * Holds the state that the updater's parts share across threads. The strings sit behind one mutex
 * and are returned as copies; the engine, form, progress window and forgetter are atomic pointers,
 * so reading them takes no lock. Replacing the form or the progress window reports the old one to
 * the function registered with SetStatusTargetForgetter, and until one is registered that step is
 * skipped.
 */
#include "engine/app_access.h"

#include <atomic>
#include <mutex>

#include <wx/stdpaths.h>

#include "engine/update_engine.h"
#include "platform/platform.h"
#include "util/string_helpers.h"

namespace {

constexpr wchar_t kSettingsSubPath[] = L"Vostrel/Vostrel Updater";

struct AppAccess {
  std::mutex lock;
  std::wstring settingsFolder;
  std::wstring downloadsFolder;
  std::wstring subkey;
  std::atomic<UpdateEngine*> engine{nullptr};
  std::atomic<wxEvtHandler*> form{nullptr};
  std::atomic<util::Progress*> progress{nullptr};
  std::atomic<StatusTargetForgetter> forget{nullptr};
};

AppAccess& Access() {
  static auto* access = new AppAccess;  // read by threads until the process ends
  return *access;
}

}  // namespace

std::wstring GetSettingsFolder() {
  std::lock_guard<std::mutex> guard(Access().lock);
  return Access().settingsFolder;
}

void SetSettingsFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> guard(Access().lock);
  Access().settingsFolder = folder;
  // A new settings folder drops the separate downloads folder, and GetDownloadsFolder then falls
  // back to the settings folder. SetDownloadsFolder therefore has to be called after this to take
  // effect.
  Access().downloadsFolder.clear();
}

std::wstring GetDownloadsFolder() {
  std::lock_guard<std::mutex> guard(Access().lock);
  return Access().downloadsFolder.empty() ? Access().settingsFolder : Access().downloadsFolder;
}

void SetDownloadsFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> guard(Access().lock);
  Access().downloadsFolder = folder;
}

std::wstring MachineSettingsFolder() { return platform::CommonAppDataFolder() + L"/" + kSettingsSubPath; }
std::wstring UserSettingsFolder(const std::wstring& dataFolder) { return dataFolder + L"/" + kSettingsSubPath; }

std::wstring GetSubkey() {
  std::lock_guard<std::mutex> guard(Access().lock);
  return Access().subkey;
}

void SetSubkey(const std::wstring& subkey) {
  std::lock_guard<std::mutex> guard(Access().lock);
  Access().subkey = subkey;
}

UpdateEngine* GetEngine() { return Access().engine.load(); }
void SetEngine(UpdateEngine* engine) { Access().engine.store(engine); }

// Returns a copy of the engine's names, or empty-constructed ones while no engine is set.
ApplicationNames GetApplicationNames() {
  const UpdateEngine* engine = GetEngine();
  return engine ? engine->names : ApplicationNames();
}

std::wstring GetUpdaterVersion() {
  // Read from the executable on the first call and kept for the rest of the process. The string is
  // never freed, so the version can still be asked for during exit.
  static const std::wstring* version =
      new std::wstring(util::GetFileVersionString(wxStandardPaths::Get().GetExecutablePath().ToStdWstring()));
  return *version;
}

wxEvtHandler* GetMainForm() { return Access().form.load(); }
void StoreMainForm(wxEvtHandler* form) {
  wxEvtHandler* old = Access().form.exchange(form);
  if (old == form) return;
  // The forgetter takes the form first and the progress window second; the one that did not change
  // is passed as null.
  if (StatusTargetForgetter forget = Access().forget.load()) forget(old, nullptr);
}

util::Progress* GetProgressWindow() { return Access().progress.load(); }
void SetProgressWindow(util::Progress* progress) {
  util::Progress* old = Access().progress.exchange(progress);
  if (old == progress) return;
  if (StatusTargetForgetter forget = Access().forget.load()) forget(nullptr, old);
}

void SetStatusTargetForgetter(StatusTargetForgetter forget) { Access().forget.store(forget);
}
