/*
 * Keeps registry keys as folders and string values as files, with no state in memory: each call
 * walks the disk again from the registry root. A key path is first split and its names checked,
 * then followed one folder at a time, by ResolveKey for calls that must not create anything and by
 * CreateKey for those that may. Both find each name through FindChild, which gives the case-blind
 * matching that a case-sensitive file system lacks. Value names are checked separately, before
 * they become file names.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Windows folds letter case in key and value names; ASCII folding covers every name we use.
std::wstring Fold(const std::wstring& name) {
  std::wstring out = name;
  for (auto& c : out) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return out;
}

bool ValidName(const std::wstring& name) {
  // "." and ".." would step out of the key's folder, a separator would reach into another one, and
  // a NUL would cut the name short in system calls.
  return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring::npos &&
         name.find(L'\\') == std::wstring::npos && name.find(L'\0') == std::wstring::npos;
}

// The key's names; none when a name could leave the registry folder.
std::optional<std::vector<std::wstring>> SplitKey(const std::wstring& key) {
  std::vector<std::wstring> parts;
  std::wstring part;
  // The added separator makes the loop store the last name too. Empty names are skipped, so
  // "A\\B\" and "A\B" both give A, B.
  for (wchar_t c : key + L"\\") {
    if (c == L'\\' || c == L'/') {
      if (!part.empty()) {
        if (!ValidName(part)) return std::nullopt;
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

fs::path RegistryRoot() { return fs::path(ToUtf8(MachineRoot())) / "registry"; }

struct Entry {
  std::wstring name;
  fs::path path;
};

std::vector<Entry> ListEntries(const fs::path& folder, bool folders) {
  std::vector<Entry> out;
  std::error_code ec;
  // A folder that is missing or cannot be opened gives the end iterator, hence an empty list; an
  // error midway ends the list with what was read so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    const bool isFolder = it->is_directory(typeError);
    if (typeError || isFolder != folders) continue;
    // Temporary files of an unfinished write are not values.
    const std::string leaf = it->path().filename().string();
    if (!folders && leaf.rfind(".tmp.", 0) == 0) continue;
    out.push_back({FromUtf8(leaf), it->path()});
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    const std::wstring fa = Fold(a.name), fb = Fold(b.name);
    // The exact text breaks ties, so names that differ only in case keep a fixed order whatever
    // order the disk returns them in.
    return fa != fb ? fa < fb : a.name < b.name;
  });
  return out;
}

// The child folder or file of that name: the exact spelling first, then any letter case.
std::optional<fs::path> FindChild(const fs::path& folder, const std::wstring& name, bool isFolder) {
  std::error_code ec;
  const fs::path exact = folder / ToUtf8(name);
  // Besides sparing the listing, this lets the exact spelling win where the disk holds both "Abc"
  // and "ABC".
  if (isFolder ? fs::is_directory(exact, ec) : fs::is_regular_file(exact, ec)) return exact;
  const std::wstring folded = Fold(name);
  for (const auto& e : ListEntries(folder, isFolder)) {
    // With "ABC" and "abc" on disk, a request for "Abc" gets "ABC", the first in sorted order.
    if (Fold(e.name) == folded) return e.path;
  }
  return std::nullopt;
}

std::optional<fs::path> ResolveKey(const std::wstring& key) {
  const auto parts = SplitKey(key);
  // A path without names, such as "\", is refused, so the registry root itself never counts as a
  // key.
  if (!parts || parts->empty()) return std::nullopt;
  fs::path folder = RegistryRoot();
  for (const auto& part : *parts) {
    const auto child = FindChild(folder, part, true);
    if (!child) return std::nullopt;
    folder = *child;
  }
  return folder;
}

// Resolves the key, creating the missing names as spelled.
std::optional<fs::path> CreateKey(const std::wstring& key) {
  const auto parts = SplitKey(key);
  if (!parts || parts->empty()) return std::nullopt;
  fs::path folder = RegistryRoot();
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (const auto& part : *parts) {
    auto child = FindChild(folder, part, true);
    if (!child) {
      const fs::path made = folder / ToUtf8(part);
      fs::create_directory(made, ec);
      // The folder's presence decides, not the error of the creation: another process may have
      // made it in between, and that is as good.
      if (!fs::is_directory(made, ec)) return std::nullopt;
      child = made;
    }
    folder = *child;
  }
  return folder;
}

}  // namespace

std::wstring RegistryKeyFolder(const std::wstring& key) {
  const auto folder = ResolveKey(key);
  // The returned path carries the spelling on disk, which may differ in case from the key asked
  // for.
  return folder ? FromUtf8(folder->string()) : std::wstring();
}

bool RegistryKeyExists(const std::wstring& key) { return ResolveKey(key).has_value(); }

std::vector<std::wstring> RegistrySubkeys(const std::wstring& key) {
  std::vector<std::wstring> names;
  if (const auto folder = ResolveKey(key)) {
    for (auto& e : ListEntries(*folder, true)) names.push_back(std::move(e.name));
  }
  return names;
}

std::optional<std::wstring> RegistryReadString(const std::wstring& key, const std::wstring& value) {
  if (!ValidName(value)) return std::nullopt;
  const auto folder = ResolveKey(key);
  if (!folder) return std::nullopt;
  const auto file = FindChild(*folder, value, false);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file is an existing value with empty text, distinct from the nullopt of a missing
  // one.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return FromUtf8(bytes);
}

bool RegistryCreateKey(const std::wstring& key) { return CreateKey(key).has_value(); }

bool RegistryWriteString(const std::wstring& key, const std::wstring& value, const std::wstring& text) {
  if (!ValidName(value)) return false;
  const auto folder = CreateKey(key);
  if (!folder) return false;
  const auto existing = FindChild(*folder, value, false);
  // An existing value keeps its spelling: writing "path" over "Path" replaces that file instead of
  // adding a second one that differs only in case.
  const fs::path target = existing ? *existing : *folder / ToUtf8(value);
  // Written aside and renamed into place, so a reader never sees half a value.
  const fs::path temp = *folder / (".tmp." + std::to_string(::getpid()) + "." + ToUtf8(value));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    const std::string bytes = ToUtf8(text);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a full disk while the old value is still in place. The block then
    // closes the file before the rename.
    if (!out.flush()) {
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

bool RegistryDeleteValue(const std::wstring& key, const std::wstring& value) {
  if (!ValidName(value)) return false;
  const auto folder = ResolveKey(key);
  if (!folder) return false;
  const auto file = FindChild(*folder, value, false);
  std::error_code ec;
  // Removing the last value leaves the key's folder standing, so the key still exists.
  return file && fs::remove(*file, ec);
}

bool RegistryMoveKey(const std::wstring& from, const std::wstring& to) {
  // Resolved before any parent is created, so a missing source leaves no new folders behind.
  const auto source = ResolveKey(from);
  auto parts = SplitKey(to);
  if (!source || !parts || parts->empty()) return false;
  const std::wstring leaf = parts->back();
  parts->pop_back();
  std::wstring parentKey;
  for (const auto& p : *parts) parentKey += p + L"\\";
  // For "A\B\C" the leaf is C and the parent key "A\B\". A target of one name has no parent key
  // and is refused, so a key cannot be moved to the top level.
  const auto parent = parts->empty() ? std::optional<fs::path>() : CreateKey(parentKey);
  if (!parent) return false;
  // The rename below compares exact names only; this check also catches a target that differs in
  // case.
  if (FindChild(*parent, leaf, true)) return false;
  const fs::path target = *parent / ToUtf8(leaf);
  // RENAME_NOREPLACE: an empty folder of that exact name appearing meanwhile is not replaced.
  return ::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace platform
