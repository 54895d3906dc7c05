/*
 * Ranks event payloads and names their types. Each derived Less casts the other payload to its own
 * type and compares field by field, the first difference deciding. When the cast fails, the base
 * comparison of the named values answers instead.
 */
#include "util/event_data.h"

#include <algorithm>

namespace util {

bool EventData::Less(const EventData& other) const {
  return std::lexicographical_compare(values.begin(), values.end(), other.values.begin(), other.values.end(),
                                      [](const auto& a, const auto& b) {
                                        if (a.first != b.first) return a.first < b.first;
                                        return a.second < b.second;
                                      });
}

const std::wstring& RowColEventData::GetTypeName() const {
  // Never deleted, so the returned reference stays good during exit.
  static const std::wstring* name = new std::wstring(L"RowColEventData");
  return *name;
}

bool RowColEventData::Less(const EventData& other) const {
  const auto* o = dynamic_cast<const RowColEventData*>(&other);
  // A row payload and a table payload with empty value maps rank as equal: neither is less.
  if (!o) return EventData::Less(other);
  if (row != o->row) return row < o->row;
  return column < o->column;
}

const std::wstring& TableEventData::GetTypeName() const {
  static const std::wstring* name = new std::wstring(L"TableEventData");
  return *name;
}

bool TableEventData::Less(const EventData& other) const {
  const auto* o = dynamic_cast<const TableEventData*>(&other);
  if (!o) return EventData::Less(other);
  if (table != o->table) return table < o->table;
  if (key != o->key) return key < o->key;
  return value < o->value;
}

}  // namespace util
