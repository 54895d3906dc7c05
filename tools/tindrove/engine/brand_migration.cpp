#include "engine/brand_migration.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// Renames `from` to `to` within one folder, relative to that folder's descriptor. A process
// running as root moves only what root owns, not links, in a folder of root's that others cannot
// rename things in: another user's file or folder is never taken for the maker's.
void RenameWithin(const std::wstring& fromPath, const std::wstring& toPath, bool folder) {
  const std::string from = platform::ToUtf8(platform::MapWindowsPath(fromPath));
  const std::string to = platform::ToUtf8(platform::MapWindowsPath(toPath));
  const size_t slash = from.rfind('/');
  if (slash == std::string::npos || to.rfind('/') != slash || to.compare(0, slash, from, 0, slash) != 0) return;
  const int parent = ::open(from.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  const std::string name = from.substr(slash + 1), newName = to.substr(slash + 1);
  struct stat st {}, where {};
  bool may = ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (may && ::geteuid() == 0) {
    const bool closed = ::fstat(parent, &where) == 0 && where.st_uid == 0 &&
                        ((where.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (where.st_mode & S_ISVTX) != 0);
    may = closed && st.st_uid == 0 && !S_ISLNK(st.st_mode);
  }
  // A shortcut replaces one already there under the new name; a folder never does.
  if (may) ::renameat2(parent, name.c_str(), parent, newName.c_str(), folder ? RENAME_NOREPLACE : 0);
  ::close(parent);
}

void RenameFile(const std::wstring& from, const std::wstring& to) { RenameWithin(from, to, false); }
void RenameFolder(const std::wstring& from, const std::wstring& to) { RenameWithin(from, to, true); }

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
