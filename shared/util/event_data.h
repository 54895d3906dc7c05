// Payloads of change events: what a data source tells its observers besides the event id.
#pragma once

#include <map>
#include <string>

#include "util/variant.h"

namespace util {

class EventData {
 public:
  virtual ~EventData() = default;
  virtual const std::wstring& GetTypeName() const = 0;
  // The type name matches exactly, case included.
  virtual bool IsType(const std::wstring& name) const { return name == GetTypeName(); }
  // The named values in key order, each by key and then by value.
  virtual bool Less(const EventData& other) const;

  std::map<std::wstring, Variant> values;  // the data sources put nothing here
};

// The row and column of an added, changed or deleted row (column -1 for a whole row).
class RowColEventData : public EventData {
 public:
  RowColEventData(int row, int column) : row(row), column(column) {}
  const std::wstring& GetTypeName() const override;
  // By row, then by column.
  bool Less(const EventData& other) const override;

  int row;
  int column;
};

// A named table, a key text and a value.
class TableEventData : public EventData {
 public:
  TableEventData(std::wstring table, std::wstring key, Variant value)
      : table(std::move(table)), key(std::move(key)), value(std::move(value)) {}
  const std::wstring& GetTypeName() const override;
  // By the two texts, then by the value.
  bool Less(const EventData& other) const override;

  std::wstring table;
  std::wstring key;
  Variant value;
};

}  // namespace util
