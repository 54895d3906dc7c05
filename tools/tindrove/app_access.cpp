/*
 * Keeps one process-wide record of the settings folder, the main form and the progress window. The
 * folder is copied in and out under a mutex, while the two pointers are atomics read without it.
 */
#include "app_access.h"

#include "status.h"

#include <atomic>
#include <mutex>

namespace {

struct AppAccess {
  std::mutex lock;
  std::wstring settingsFolder;
  std::atomic<wxEvtHandler*> form{nullptr};
  std::atomic<util::Progress*> progress{nullptr};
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
}

wxEvtHandler* GetMainForm() { return Access().form.load(); }
void SetMainForm(wxEvtHandler* form) {
  // The exchange returns the old form in the same step that replaces it; setting the same form
  // again forgets nothing.
  wxEvtHandler* old = Access().form.exchange(form);
  if (old != form) ForgetStatusTarget(old);
}

util::Progress* GetProgressWindow() { return Access().progress.load(); }
void SetProgressWindow(util::Progress* progress) {
  util::Progress* old = Access().progress.exchange(progress);
  if (old != progress) ForgetStatusTarget(old);
}
