// The applications the update server knows: (archived number, short name) -> full name,
// ordered by the archived number first, then by the short name.
#pragma once

#include <map>
#include <string>
#include <utility>

class ApplicationNames {
 public:
  using Key = std::pair<int, std::wstring>;
  using Map = std::map<Key, std::wstring>;

  Map entries;

  bool operator==(const ApplicationNames&) const = default;
  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }

  // The first entry of the short name in table order, or null.
  const Map::value_type* Find(const std::wstring& shortName) const;
  // The full name to show for an application: its first entry's, else the short name itself.
  std::wstring DisplayName(const std::wstring& shortName) const;
  // Whether the application's first entry carries a non-zero archived number.
  bool IsArchived(const std::wstring& shortName) const;
};
