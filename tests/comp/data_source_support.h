// Tables the data-source tests share, and a receiver that records what a source posts through a
// dispatcher the test installs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp/data_source_manual.h"
#include "util/event_data.h"
#include "util/observer.h"

// Columns: id (int), name (text), amount (int).
inline std::vector<util::DataSourceField> PeopleFields() {
  return {util::DataSourceField(L"id", util::VariantInt), util::DataSourceField(L"Name", util::VariantString),
          util::DataSourceField(L"amount", util::VariantInt)};
}

struct Person {
  int id;
  const wchar_t* name;
  int amount;
};

inline void AddPeople(util::DataSourceManual& source, const std::vector<Person>& people) {
  source.PauseNotify();
  for (const Person& p : people) source.AddRow({util::Variant(p.id), util::Variant(p.name), util::Variant(p.amount)});
  source.ResumeNotify();
}

// The names of the visible rows, in order.
inline std::vector<std::wstring> Names(util::DataSource& source, int column = 1) {
  std::vector<std::wstring> names;
  for (int row = 0; row < source.GetRowCount(); ++row) names.push_back(source.GetString(column, row));
  return names;
}

// The ids of the visible rows, in order.
inline std::vector<int> Ids(util::DataSource& source) {
  std::vector<int> ids;
  for (int row = 0; row < source.GetRowCount(); ++row) ids.push_back(source.GetInt(0, row));
  return ids;
}

struct Posted {
  int id;
  int row;
  int column;
  bool operator==(const Posted& other) const { return id == other.id && row == other.row && column == other.column; }
};

inline std::ostream& operator<<(std::ostream& out, const Posted& p) {
  return out << "{" << p.id << ", " << p.row << ", " << p.column << "}";
}

class Recorder : public util::Observer {
 public:
  explicit Recorder(util::Observee* sender) { Observe(sender); }
  void OnNotify(util::ObserverEvent& event) override {
    auto* data = dynamic_cast<util::RowColEventData*>(event.payload.get());
    posted.push_back({event.id, data ? data->row : -9, data ? data->column : -9});
  }
  std::vector<Posted> Take() {
    std::vector<Posted> taken;
    taken.swap(posted);
    return taken;
  }
  std::vector<Posted> posted;
};

// Installs a dispatcher for the test, so that posted events reach receivers.
class WithDispatcher : public ::testing::Test {
 protected:
  WithDispatcher() { util::SetObserverController(&controller_); }
  ~WithDispatcher() override { util::SetObserverController(nullptr); }

  util::ObserverController controller_;
};
