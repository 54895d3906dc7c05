/*
 * Answers questions about an application from its short name alone, through one linear search.
 */
#include "engine/application_names.h"

const ApplicationNames::Map::value_type* ApplicationNames::Find(const std::wstring& shortName) const {
  // The short name is the key's second part, so map::find cannot serve; a name under 0 and 1 gives
  // the 0 entry.
  for (const auto& entry : entries) {
    if (entry.first.second == shortName) return &entry;
  }
  return nullptr;
}

std::wstring ApplicationNames::DisplayName(const std::wstring& shortName) const {
  const auto* entry = Find(shortName);
  return entry ? entry->second : shortName;
}

bool ApplicationNames::IsArchived(const std::wstring& shortName) const {
  const auto* entry = Find(shortName);
  // An unknown name counts as not archived.
  return entry && entry->first.first != 0;
}
