#include "engine/brand_migration.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "platform/platform.h"
#include "platform/registry.h"
#include "util/string_helpers.h"

namespace {

// The earlier product and vendor names, kept encoded.
const wchar_t kEarlierProduct[] = L"SGFyYmVsYW5lIFVwZGF0ZXI=";
const wchar_t kEarlierVendor[] = L"SGFyYmVsYW5lIFNvZnR3YXJl";

const wchar_t kDesktop[] = L"C:\\Users\\Public\\Desktop\\";
const wchar_t kPrograms[] = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\";

std::atomic<bool>& Done() {
  static std::atomic<bool> done{false};
  return done;
}

std::wstring Decode(const wchar_t* encoded) {
  unsigned char buffer[50] = {};
  const int length = util::Base64Decode(encoded, buffer, sizeof buffer);
  std::wstring name;
  for (int i = 0; i < length; ++i) name += static_cast<wchar_t>(buffer[i]);
  return name;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A shortcut replaces one already there under the new name.
void RenameFile(const std::wstring& from, const std::wstring& to) {
  const std::string source = platform::ToUtf8(platform::MapWindowsPath(from));
  if (Exists(source)) std::rename(source.c_str(), platform::ToUtf8(platform::MapWindowsPath(to)).c_str());
}

// A folder never replaces one already there.
void RenameFolder(const std::wstring& from, const std::wstring& to) {
  const std::string source = platform::ToUtf8(platform::MapWindowsPath(from));
  if (Exists(source))
    ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, platform::ToUtf8(platform::MapWindowsPath(to)).c_str(),
                RENAME_NOREPLACE);
}

}  // namespace

void MigrateBrandNames() {
  if (Done().exchange(true)) return;
  const std::wstring product = Decode(kEarlierProduct);
  const std::wstring vendor = Decode(kEarlierVendor);
  const std::wstring programs = kPrograms;
  const std::wstring updater = programs + L"Vostrel\\Vostrel Updater\\";

  RenameFile(kDesktop + product + L".lnk", kDesktop + std::wstring(L"Vostrel Updater.lnk"));
  RenameFolder(programs + vendor, programs + L"Vostrel");
  RenameFolder(programs + L"Vostrel\\" + product, programs + L"Vostrel\\Vostrel Updater");
  RenameFile(updater + product + L".lnk", updater + L"Vostrel Updater.lnk");
  RenameFile(updater + L"Uninstall " + product + L".lnk", updater + L"Uninstall Vostrel Updater.lnk");

  const std::wstring source = L"HKEY_LOCAL_MACHINE\\Software\\" + vendor;
  const std::wstring target = L"HKEY_LOCAL_MACHINE\\Software\\Vostrel";
  if (!platform::RegistryKeyExists(source)) return;
  // Always the first subkey again: one that cannot move keeps the ones after it in place.
  const size_t count = platform::RegistrySubkeys(source).size();
  for (size_t i = 0; i < count; ++i) {
    const auto subkeys = platform::RegistrySubkeys(source);
    if (subkeys.empty()) return;
    const std::wstring name = subkeys.front();
    if (platform::RegistryKeyExists(source + L"\\" + name))
      platform::RegistryMoveKey(source + L"\\" + name, target + L"\\" + name);
  }
}

void AllowBrandMigrationAgain() { Done() = false; }
