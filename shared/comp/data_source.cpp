// The data source model: columns by name, public and stored rows, cells, row writes and the
// notification pause.
#include "comp/data_source.h"

#include "util/c_number.h"
#include "util/currency.h"
#include "util/dates.h"
#include "util/debug_output.h"
#include "util/event_data.h"
#include "util/string_helpers.h"

namespace util {

Variant MakeEmptyValue(int type) {
  switch (type) {
    case VariantInt: return Variant(0);
    case VariantBool: return Variant(false);
    case VariantDouble: return Variant(0.0);
    case VariantBlob: return Variant(VariantBlob);
    case VariantDateAlias:
    case VariantDate: return Variant(NullDate());
    case VariantDecimal: return Variant(Decimal());
    case VariantCurrency: return Variant(Currency());
    default: return Variant(L"");
  }
}

bool SameValue(const Variant& a, const Variant& b) {
  // Values of different types are never the same: the integer 1 and the double 1.0 differ here,
  // with no conversion tried.
  if (a.GetType() != b.GetType()) return false;
  if (a.GetType() == VariantString) return a.GetStringRef() == b.GetStringRef();
  return a == b;
}

DataSource::DataSource() = default;

DataSource::~DataSource() {
  // Nothing is posted while tearing down, and no virtual operation runs here: the derived part
  // is gone already, so a deferred rebuild is skipped.
  ++pause_count_;
  indexes_.clear();
  matchers_.clear();
  comparer_.reset();
  ClearMatching();
  --pause_count_;
}

// ---- Storage defaults ----------------------------------------------------------------------

std::vector<Variant> DataSource::NewRow() {
  std::vector<Variant> row;
  const int count = GetColumnCount();
  row.reserve(static_cast<size_t>(count));
  for (int column = 0; column < count; ++column) row.push_back(GetDefaultValue(column));
  return row;
}

// These base versions refuse, which stops AddRow and DeleteRow before they touch the modified
// flag, the row maps or the current row.
bool DataSource::InsertStoredRow(const std::vector<Variant>&) { return false; }
bool DataSource::RemoveStoredRow(int) { return false; }

std::wstring DataSource::GetStoredString(int column, int row) const {
  return GetStoredValue(column, row).ToString(0, 2);
}

int DataSource::GetStoredInt(int column, int row) const {
  const Variant value = GetStoredValue(column, row);
  // An absent value is caught before conversion and reads as 0; the bool, double and decimal
  // readers do the same with their own empty values.
  return value.GetType() == VariantNone ? 0 : value.ToInt();
}

bool DataSource::GetStoredBool(int column, int row) const {
  const Variant value = GetStoredValue(column, row);
  return value.GetType() != VariantNone && value.ToBool();
}

double DataSource::GetStoredDouble(int column, int row) const {
  const Variant value = GetStoredValue(column, row);
  return value.GetType() == VariantNone ? 0.0 : value.ToDouble();
}

Decimal DataSource::GetStoredDecimal(int column, int row) const {
  const Variant value = GetStoredValue(column, row);
  return value.GetType() == VariantNone ? Decimal() : value.ToDecimal();
}

Variant DataSource::EvaluateExpression(const comp::Expression& expression, int row, int first, int last) {
  comp::DataSourceData data(this);
  if (first == -1) first = 0;
  // With 5 visible rows the two -1 defaults become 0 to 4. With no rows last stays -1, so the
  // range is empty.
  if (last == -1) last = GetRowCount() - 1;
  return expression.Evaluate(&data, row, first, last);
}

bool DataSource::SetStoredValue(int, int, const Variant&) { return false; }
int DataSource::FindStoredRow(int, const std::wstring&) { return -1; }

// ---- Columns -------------------------------------------------------------------------------

int DataSource::GetColumnNumber(const std::wstring& name, bool quiet) {
  if (name.empty()) return -1;
  const std::wstring key = ToLower(name);
  // The map is built at the first lookup. Later only a miss rebuilds it; a key still found in an
  // old map is returned as it stands, so code that moves or renames columns must call
  // BuildColumnMap itself.
  if (column_map_.empty()) BuildColumnMap();
  auto it = column_map_.find(key);
  if (it == column_map_.end()) {
    // The columns may have changed since the map was built.
    BuildColumnMap();
    it = column_map_.find(key);
  }
  if (it != column_map_.end()) return it->second;
  if (!quiet) DebugOutput(L"Datasource::GetColumnNumber() Error: Column name '" + name + L"' dosn't exist.");
  return -1;
}

void DataSource::BuildColumnMap() {
  column_map_.clear();
  const int count = GetColumnCount();
  for (int column = 0; column < count; ++column) {
    // The first column to claim a key keeps it.
    column_map_.emplace(CFormat(L"%d", column), column);
    // Numbers and names share one key space, and earlier columns win. If column 0 is named "2",
    // the key "2" goes to column 0, and column 2 can then be found by its name only.
    column_map_.emplace(ToLower(GetField(column).name), column);
  }
}

std::wstring DataSource::GetColumnName(int column) const {
  if (column < 0 || column >= GetColumnCount()) return L"";
  return GetField(column).name;
}

int DataSource::GetColumnTypeByName(const std::wstring& name) {
  const int column = GetColumnNumber(name);
  return column < 0 ? 0 : GetField(column).type;
}

std::vector<DataSourceField> DataSource::GetFields() const {
  std::vector<DataSourceField> fields;
  const int count = GetColumnCount();
  for (int column = 0; column < count; ++column) fields.push_back(GetField(column));
  return fields;
}

Variant DataSource::GetDefaultValue(int column) const {
  // A default set through SetDefaultValue wins; otherwise the column's type decides the value.
  auto it = defaults_.find(column);
  if (it != defaults_.end()) return it->second;
  return MakeEmptyValue(GetColumnType(column));
}

// ---- Row maps ------------------------------------------------------------------------------

int DataSource::GetStoredRow(int row) const {
  // A negative row stands for the current row, which may itself be -1 when no row is current.
  if (row < 0) row = current_row_;
  if (row < 0) return -1;
  int stored = row;
  // The filter is asked first because, with a sort also active, filtered_rows_ holds the matching
  // rows in sort order, so one lookup serves both. With sorted rows {2, 0, 1} and stored row 0
  // filtered out, the list is {2, 1} and public row 1 is stored row 1.
  if (IsFiltered())
    stored = static_cast<size_t>(row) < filtered_rows_.size() ? filtered_rows_[static_cast<size_t>(row)] : -1;
  else if (IsSorted())
    stored = static_cast<size_t>(row) < sorted_rows_.size() ? sorted_rows_[static_cast<size_t>(row)] : -1;
  // This is the only upper bound for a source with neither filter nor sort: with 3 stored rows,
  // row 3 gives -1. It also rejects a list entry that lies past the end of the storage.
  return stored >= GetStoredRowCount() ? -1 : stored;
}

int DataSource::GetPublicRow(int storedRow) const {
  if (storedRow == -1) return -1;
  // A stored row the map does not cover comes back unchanged. Within the map, -1 marks a row that
  // the filter hides.
  if (storedRow < 0 || static_cast<size_t>(storedRow) >= public_rows_.size()) return storedRow;
  if (IsFiltered() || IsSorted()) return public_rows_[static_cast<size_t>(storedRow)];
  return storedRow;
}

// The filtered count is kept by Mark and DeleteRow rather than counted here, so it must stay in
// step with filtered_rows_.
int DataSource::GetRowCount() const { return IsFiltered() ? matching_count_ : GetStoredRowCount(); }

// Builds public_rows_, the inverse of the filtered or sorted list: indexed by stored row, it gives
// the public row. Without a filter or sort it stays empty and GetPublicRow returns its argument.
void DataSource::RebuildRowMaps() {
  // While a rebuild is deferred the old map and indexes stay in place; ResumeNotify calls this
  // again when the outermost pause ends.
  if (deferred_count_ > 0) return;
  public_rows_.clear();
  const bool filtered = IsFiltered(), sorted = IsSorted();
  if (filtered || sorted) {
    const size_t size = static_cast<size_t>(GetStoredRowCount());
    public_rows_.assign(size, -1);
    // Entries outside the storage are ignored, so a list that names a row no longer stored cannot
    // write past the map.
    auto set = [&](int stored, int row) {
      if (stored >= 0 && static_cast<size_t>(stored) < size) public_rows_[static_cast<size_t>(stored)] = row;
    };
    if (filtered && sorted) {
      int skipped = 0;
      for (size_t i = 0; i < sorted_rows_.size(); ++i) {
        // Each hidden row moves the later ones up by one. For sorted rows {2, 0, 1} with stored
        // row 0 hidden, row 2 gets 0, and row 1 gets 2 - 1 = 1, so the map is {-1, 1, 0}.
        if (!IsMatching(sorted_rows_[i])) {
          ++skipped;
          continue;
        }
        set(sorted_rows_[i], static_cast<int>(i) - skipped);
      }
    } else {
      const std::vector<int>& rows = filtered ? filtered_rows_ : sorted_rows_;
      for (size_t i = 0; i < rows.size(); ++i) set(rows[i], static_cast<int>(i));
    }
  }
  // The indexes hold public rows, so they are rebuilt only after the new map is complete.
  RebuildIndexes();
  if (pause_count_ == 0) Notify(EventRefresh);
}

// Flags, count and list describe the same set and are reset together. The public-row map is left
// alone until the next RebuildRowMaps.
void DataSource::ClearMatching() {
  matching_.clear();
  matching_count_ = 0;
  filtered_rows_.clear();
}

void DataSource::Mark(int storedRow) {
  if (storedRow < 0) return;
  const auto at = static_cast<size_t>(storedRow);
  // Growing to the full stored row count at once avoids a resize for each row marked; at + 1
  // covers a row beyond that count.
  if (at >= matching_.size()) matching_.resize(std::max(at + 1, static_cast<size_t>(GetStoredRowCount())), 0);
  // Marking a row twice counts it once, which keeps the public row count right.
  if (!matching_[at]) {
    matching_[at] = 1;
    ++matching_count_;
  }
}

bool DataSource::IsMatching(int storedRow) const {
  return storedRow >= 0 && static_cast<size_t>(storedRow) < matching_.size() &&
         matching_[static_cast<size_t>(storedRow)];
}

// Needs the flags and sorted_rows_ to be up to date; it takes its order from the one and its
// membership from the other.
void DataSource::FilterSortedRows() {
  filtered_rows_.clear();
  for (int row : sorted_rows_)
    if (IsMatching(row)) filtered_rows_.push_back(row);
}

void DataSource::Post(int id, int row, int column) {
  // An event raised during a pause is dropped, not queued. Listeners then learn of the change only
  // through a refresh at the resume.
  if (pause_count_ == 0) Notify(id, new RowColEventData(row, column));
}

// ---- Current row ---------------------------------------------------------------------------

bool DataSource::SetCurrentRow(int row) {
  if (row >= 0 && row < GetRowCount()) {
    current_row_ = row;
    return true;
  }
  // A row out of range clears the current row instead of keeping the old one.
  current_row_ = -1;
  return false;
}

bool DataSource::MoveFirst() {
  // Row 0 is set even in an empty source, where IsEOF is then true at once.
  current_row_ = 0;
  return GetRowCount() > 0;
}

bool DataSource::MoveNext() {
  const int count = GetRowCount();
  // The position stops one past the last row. With 2 rows, calls starting from -1 give 0, 1 and
  // then 2, the last with false; further calls stay at 2.
  if (current_row_ < count) ++current_row_;
  return current_row_ < count;
}

// ---- Cells ---------------------------------------------------------------------------------

Variant DataSource::GetValue(int column, int row) const {
  // The typed readers below follow the same path: the public row is resolved once, and an invalid
  // row gives the type's empty value without asking the derived class.
  const int stored = GetStoredRow(row);
  return stored < 0 ? Variant() : GetStoredValue(column, stored);
}

std::wstring DataSource::GetString(int column, int row) const {
  const int stored = GetStoredRow(row);
  return stored < 0 ? std::wstring() : GetStoredString(column, stored);
}

int DataSource::GetInt(int column, int row) const {
  const int stored = GetStoredRow(row);
  return stored < 0 ? 0 : GetStoredInt(column, stored);
}

bool DataSource::GetBool(int column, int row) const {
  const int stored = GetStoredRow(row);
  return stored >= 0 && GetStoredBool(column, stored);
}

double DataSource::GetDouble(int column, int row) const {
  const int stored = GetStoredRow(row);
  return stored < 0 ? 0.0 : GetStoredDouble(column, stored);
}

Decimal DataSource::GetDecimal(int column, int row) const {
  const int stored = GetStoredRow(row);
  return stored < 0 ? Decimal() : GetStoredDecimal(column, stored);
}

// A name no column has is logged by the lookup and reads the typed default; the derived class
// is never asked for a column out of range.
Variant DataSource::GetValueByName(const std::wstring& name, int row) {
  // The other by-name readers below do not evaluate expressions; they look such a text up as a
  // column name.
  if (!name.empty() && name[0] == L'=') return EvaluateExpression(comp::Expression(name), row, -1, -1);
  const int column = GetColumnNumber(name);
  return column < 0 ? Variant() : GetValue(column, row);
}

std::wstring DataSource::GetStringByName(const std::wstring& name, int row) {
  const int column = GetColumnNumber(name);
  return column < 0 ? std::wstring() : GetString(column, row);
}

int DataSource::GetIntByName(const std::wstring& name, int row) {
  const int column = GetColumnNumber(name);
  return column < 0 ? 0 : GetInt(column, row);
}

bool DataSource::GetBoolByName(const std::wstring& name, int row) {
  const int column = GetColumnNumber(name);
  return column >= 0 && GetBool(column, row);
}

double DataSource::GetDoubleByName(const std::wstring& name, int row) {
  const int column = GetColumnNumber(name);
  return column < 0 ? 0.0 : GetDouble(column, row);
}

bool DataSource::GetRow(std::vector<Variant>& values, int row) const {
  // Cleared first, so a false result leaves the vector empty, not holding the cells of an earlier
  // row.
  values.clear();
  const int stored = GetStoredRow(row);
  if (stored < 0) return false;
  const int count = GetColumnCount();
  values.reserve(static_cast<size_t>(count));
  for (int column = 0; column < count; ++column) values.push_back(GetStoredValue(column, stored));
  return true;
}

// ---- Writes --------------------------------------------------------------------------------

bool DataSource::SetValue(int column, int row, const Variant& value) {
  const int stored = GetStoredRow(row);
  if (stored < 0) return false;
  // A refused or unchanged cell ends here, so it neither sets the modified flag nor raises an
  // event.
  if (!SetStoredValue(column, stored, value)) return false;
  modified_ = true;
  auto it = indexes_.find(column);
  // Only this column's index is refilled. The filter and sort lists are not judged again, so the
  // row keeps its place even when the new value would move or hide it.
  if (it != indexes_.end()) FillIndex(column, *it->second);
  Post(EventCellChanged, row < 0 ? current_row_ : row, column);
  return true;
}

bool DataSource::SetValueByName(const std::wstring& name, int row, const Variant& value) {
  const int column = GetColumnNumber(name);
  return column >= 0 && SetValue(column, row, value);
}

bool DataSource::UpdateRow(const std::vector<Variant>& values, int row) {
  const int stored = GetStoredRow(row);
  if (stored < 0) return false;
  // Surplus values are ignored and missing ones leave their cells alone: 5 values for 3 columns
  // write 3, and 2 values write 2. The max keeps a negative column count from turning into a huge
  // unsigned one.
  const size_t count = std::min(values.size(), static_cast<size_t>(std::max(0, GetColumnCount())));
  for (size_t column = 0; column < count; ++column)
    if (SetStoredValue(static_cast<int>(column), stored, values[column])) modified_ = true;
  Post(EventRowDeleted, row, -1);
  return true;
}

bool DataSource::AddRow(const std::vector<Variant>& values) {
  // Insertion appends, so the count taken before it is the new row's stored number.
  const int stored = GetStoredRowCount();
  if (!InsertStoredRow(values)) return false;
  modified_ = true;
  int reported = stored;
  bool matched = true;
  if (IsFiltered()) {
    for (auto& matcher : matchers_) {
      // A matcher may keep results from an earlier pass, as the distinct one does; Prepare makes
      // it take the new row into account.
      matcher->Prepare();
      if (!matcher->Match(*this, stored)) {
        matched = false;
        break;
      }
    }
    if (matched) {
      // Read before Mark raises the count: with 4 matching rows the new one is number 4, at the
      // end of the list.
      reported = matching_count_;
      Mark(stored);
      filtered_rows_.push_back(stored);
    } else {
      reported = -1;
    }
  }
  if (IsSorted() && comparer_) {
    // The new row has to be in storage by now, because a comparer may take its key cells at
    // Prepare and would otherwise have none for this row.
    comparer_->Prepare();
    // Before the rows that compare equal to it.
    auto at = std::lower_bound(sorted_rows_.begin(), sorted_rows_.end(), stored,
                               [this](int a, int b) { return comparer_->Less(a, b); });
    sorted_rows_.insert(at, stored);
    // The row was put at the end of filtered_rows_ above; this brings the list back into sort
    // order.
    if (IsFiltered() && matched) FilterSortedRows();
  }
  RebuildRowMaps();
  // Read after the rebuild, since the map now knows the new row. If stored row 3 was placed into
  // {2, 0, 1} as {2, 3, 0, 1}, the current row becomes 1. A row the filter hides leaves no current
  // row.
  current_row_ = reported == -1 ? -1 : GetPublicRow(stored);
  Post(EventRowAdded, reported, -1);
  return true;
}

namespace {

// Removes the stored row from a list of stored rows and renumbers the later ones.
void RemoveStored(std::vector<int>& rows, int stored) {
  size_t out = 0;
  for (int row : rows) {
    if (row == stored) continue;
    // Writes never get ahead of the reads, so the list can be packed in place. Removing 1 from {3,
    // 1, 4, 0} leaves {2, 3, 0}.
    rows[out++] = row > stored ? row - 1 : row;
  }
  rows.resize(out);
}

}  // namespace

bool DataSource::DeleteRow(int row) {
  const int stored = GetStoredRow(row);
  if (stored < 0) return false;
  // The derived class removes its row first; if it refuses, the lists and the current row stay as
  // they were.
  if (!RemoveStoredRow(stored)) return false;
  modified_ = true;
  if (row < 0) row = current_row_;
  if (matching_count_ > 0) {
    // The count is lowered before the flag is erased, because afterwards this position holds the
    // flag of the next row.
    if (IsMatching(stored)) --matching_count_;
    if (static_cast<size_t>(stored) < matching_.size()) matching_.erase(matching_.begin() + stored);
    RemoveStored(filtered_rows_, stored);
  }
  if (IsSorted()) RemoveStored(sorted_rows_, stored);
  RebuildRowMaps();
  // Deleting row 1 while row 3 is current gives 2, still the same record. Deleting the current row
  // steps back one, so MoveNext then lands on the row that took its place; for row 0 the position
  // becomes -1.
  if (row <= current_row_) --current_row_;
  Post(EventRowDeleted, row, -1);
  return true;
}

// ---- Notification --------------------------------------------------------------------------

bool DataSource::PauseNotify(bool refresh) {
  ++pause_count_;
  // ResumeNotify does not count this down one by one, so a refresh asked for by an inner pause
  // stays deferred until the outermost pause ends.
  if (refresh) ++deferred_count_;
  return pause_count_ == 1;
}

bool DataSource::ResumeNotify(bool notify) {
  // A resume without a matching pause does not take the count below zero.
  if (pause_count_ > 0) --pause_count_;
  if (pause_count_ == 0) {
    if (deferred_count_ > 0) {
      // Cleared before the call, since RebuildRowMaps does nothing while it is above zero. The
      // rebuild posts its own refresh, even when notify is false.
      deferred_count_ = 0;
      RebuildRowMaps();
    }
    if (notify) Notify(EventRefresh);
  }
  return pause_count_ == 0;
}

// ---- Pause guards --------------------------------------------------------------------------

DataSourcePauseNotify::DataSourcePauseNotify(DataSource* source, bool notify, bool refresh)
    : notify_(notify), source_(source) {
  // A null source makes the guard do nothing, here and in the destructor.
  if (source_) source_->PauseNotify(refresh);
}

DataSourcePauseNotify::~DataSourcePauseNotify() {
  if (source_) source_->ResumeNotify(notify_);
}

DataSourcePauseNotifyFilterSort::DataSourcePauseNotifyFilterSort(DataSource* source, bool notify)
    : DataSourcePauseNotify(source, notify) {
  if (!source_) return;
  // The base constructor has already paused the source, so suspending the filter happens silently.
  // The fields are copied because the guarded code may change the sort.
  sort_fields_ = source_->GetSortFields();
  source_->SuspendFilter();
}

DataSourcePauseNotifyFilterSort::~DataSourcePauseNotifyFilterSort() {
  if (!source_) return;
  // This body runs before the base destructor, so sort and filter are restored while notification
  // is still paused.
  source_->SetSortFields(sort_fields_);
  source_->ResumeFilter();
}

}  // namespace util
