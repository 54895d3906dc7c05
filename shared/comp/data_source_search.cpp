// Finding rows: row views, searches that move the current row, the per-column indexes and the
// bindings through which expressions read a source.
#include <algorithm>
#include <set>

#include "comp/data_source.h"
#include "util/string_helpers.h"

namespace util {

// ---- Row views -----------------------------------------------------------------------------

std::wstring DataSourceRowView::GetString(int column) const {
  // A view whose row has no stored row reads as empty text.
  const int at = GetStoredRow();
  return at < 0 ? std::wstring() : source->GetStoredString(column, at);
}

// A missing source, an unknown name and a row without a stored row all read 0, which the caller
// cannot tell from a stored 0.
int DataSourceRowView::GetIntByName(const std::wstring& name) const {
  if (!source) return 0;
  const int column = source->GetColumnNumber(name);
  const int at = GetStoredRow();
  return column < 0 || at < 0 ? 0 : source->GetStoredInt(column, at);
}

// ---- Bindings ------------------------------------------------------------------------------

int DataSourceInternalData::GetRowCount() const { return source_ ? source_->GetStoredRowCount() : 0; }

bool DataSourceInternalData::GetValue(const std::wstring& name, int& column, int row, Variant& value) const {
  if (!source_) return false;
  // The column is handed back through the reference, so a caller that passes it in again saves the
  // lookup by name. False means the name is unknown, not that the row is missing.
  if (column == -1) column = source_->GetColumnNumber(name, true);
  if (column == -1) return false;
  // Stored rows, unmapped; a row the source does not have reads empty.
  if (row < 0 || row >= source_->GetStoredRowCount())
    value.Clear();
  else
    value = source_->GetStoredValue(column, row);
  return true;
}

int DataSourceInternalData::GetCurrentRow() const { return source_ ? source_->GetCurrentRow() : 0; }

// ---- Searches ------------------------------------------------------------------------------

namespace {

// Where a search starts and which way it goes: mode 1 last row backward, 2 after the current
// row forward, 3 before it backward, anything else row 0 forward.
void StartOf(int mode, int current, int count, int& start, int& step) {
  // With 5 rows and current row 2, mode 2 starts at 3 and mode 3 at 1. Without a current row (-1),
  // mode 2 starts at row 0 and mode 3 at -2, which finds nothing. The start is not checked here;
  // the callers do that.
  switch (mode) {
    case 1: start = count - 1; step = -1; break;
    case 2: start = current + 1; step = 1; break;
    case 3: start = current - 1; step = -1; break;
    default: start = 0; step = 1; break;
  }
}

// An empty value counts as false and is not converted.
bool IsTrue(const Variant& value) { return value.GetType() != VariantNone && value.ToBool(); }

// Whether the text begins with the search text, without regard to case.
bool BeginsWith(const std::wstring& text, const std::wstring& search) {
  return text.size() >= search.size() && CompareNoCase(text.c_str(), search.c_str(), search.size()) == 0;
}

// The rows whose whole key equals the value: texts through the exact lookup, so that a search
// through an index agrees with one without.
const RowList& ExactRows(DataSourceIndex& index, const Variant& key) {
  if (key.GetType() == VariantString) return index.FindExact(key.GetStringRef());
  // A key that is not text is turned into text for a text index, so that it is compared in the
  // form the index holds.
  if (dynamic_cast<DataSourceIndexString*>(&index)) return index.FindExact(key.ToString(0, 2));
  return index.Find(key);
}

const RowList& NoRows() {
  // The list is not destroyed at exit, so a reference to it stays valid for as long as the program
  // runs.
  static const RowList* const empty = new RowList;
  return *empty;
}

}  // namespace

bool DataSource::FindRow(const RowPredicate& predicate, int mode) {
  const int current = current_row_;
  // The old position is saved first, since modes 2 and 3 start from it. It is cleared before the
  // search, so a search without a match leaves no current row.
  current_row_ = -1;
  if (!predicate) return false;
  const int count = GetRowCount();
  int start = 0, step = 1;
  StartOf(mode, current, count, start, step);
  // A start outside the rows ends the loop at once, for instance mode 2 from the last row or any
  // mode on an empty source.
  for (int row = start; row >= 0 && row < count; row += step) {
    DataSourceRowView view(this, this, row);
    if (predicate(view)) {
      SetCurrentRow(row);
      return true;
    }
  }
  return false;
}

bool DataSource::FindRowByExpression(const comp::Expression& expression, int mode) {
  comp::DataSourceData data(this);
  // The row is a visible one; the binding maps it to the stored row when the expression reads a
  // column.
  return FindRow([&](DataSourceRowView& view) { return IsTrue(expression.Evaluate(&data, view.row, -1, -1)); },
                 mode);
}

bool DataSource::FindRowByExpression(const std::wstring& expression, int mode) {
  return FindRowByExpression(comp::Expression(expression), mode);
}

// Without an index this is a scan through FindRow; with one, the rows come from the index and the
// mode picks one of them. Either way a miss leaves the current row at -1.
bool DataSource::FindValue(int column, const Variant& value, int mode) {
  auto it = indexes_.find(column);
  if (it == indexes_.end()) {
    return FindRow(
        [&](DataSourceRowView& view) {
          // A visible row without a stored row is compared as an empty value.
          const int stored = GetStoredRow(view.row);
          return (stored < 0 ? Variant() : GetStoredValue(column, stored)) == value;
        },
        mode);
  }
  const int current = current_row_;
  current_row_ = -1;
  const RowList& rows = ExactRows(*it->second, value);
  if (rows.empty()) return false;
  const int count = GetRowCount();
  int start = 0, step = 1;
  StartOf(mode, current, count, start, step);
  if (start < 0 || start >= count) return false;
  if (step > 0) {
    // Both binary searches need the row list in ascending order. For rows {1, 4, 7} and current
    // row 4, mode 2 starts at 5 and finds 7.
    auto found = std::lower_bound(rows.begin(), rows.end(), start);
    return found != rows.end() && SetCurrentRow(*found);
  }
  // Going backward, the wanted row is the last one not after the start. For rows {1, 4, 7} and
  // current row 4, mode 3 starts at 3, upper_bound points to 4 and the one before it is 1.
  auto found = std::upper_bound(rows.begin(), rows.end(), start);
  return found != rows.begin() && SetCurrentRow(*std::prev(found));
}

bool DataSource::FindValueByName(const std::wstring& name, const Variant& value, int mode) {
  // A name beginning with "=" is a formula, not a column. "=Code" and the value it's become
  // (Code)=='it''s'; the doubled quote keeps the value from ending the text early.
  if (!name.empty() && name[0] == L'=') {
    // The value is pasted into the formula as a quoted text.
    const comp::Expression expression(L"(" + name.substr(1) + L")=='" +
                                      ReplaceAllCopy(value.ToString(0, 2), L"'", L"''") + L"'");
    return FindRowByExpression(expression, mode);
  }
  const int column = GetColumnNumber(name);
  if (column < 0) {
    // An unknown column clears the current row, as a search without a match does.
    current_row_ = -1;
    return false;
  }
  return FindValue(column, value, mode);
}

// Looks for the first visible row whose integer equals the text's number or whose text begins with
// it, then falls back to FindStoredRow. The current row is set to the result, or to -1 on a miss.
bool DataSource::Seek(int column, const std::wstring& text) {
  if (column == -1) return false;
  int found = -1;
  const bool integer = GetColumnType(column) == VariantInt;
  if (!text.empty()) {
    auto it = indexes_.find(column);
    if (it != indexes_.end()) {
      for (int row : it->second->Find(text)) {
        // The index gives candidates; a text is checked again for its beginning, while an integer
        // match is taken as it is.
        if (integer || BeginsWith(GetString(column, row), text)) {
          found = row;
          break;
        }
      }
    } else {
      const int count = GetRowCount();
      const int number = integer ? StringToInt(text) : 0;
      for (int row = 0; row < count && found < 0; ++row) {
        if (integer ? GetInt(column, row) == number : BeginsWith(GetString(column, row), text)) found = row;
      }
    }
  }
  // Empty text comes straight here. FindStoredRow answers with a stored row, which has to be
  // translated to its visible row when a filter or sort is active.
  if (found == -1) {
    found = FindStoredRow(column, text);
    if (found >= 0 && (IsFiltered() || IsSorted()) && static_cast<size_t>(found) < public_rows_.size())
      found = public_rows_[static_cast<size_t>(found)];
  }
  if (found < 0 || found >= GetRowCount()) found = -1;
  current_row_ = found;
  return found != -1;
}

bool DataSource::SeekByName(const std::wstring& name, const std::wstring& text) {
  const int column = GetColumnNumber(name, true);
  // An unknown name leaves the current row as it was, unlike FindValueByName.
  return column >= 0 && Seek(column, text);
}

// Walks from the item up through its parents and tells whether the chain ends. The walk uses
// FindRow, so it sees only visible rows and moves the current row.
bool DataSource::CheckParentChain(const std::wstring& idColumn, const std::wstring& parentColumn, int id,
                                  int proposedParent) {
  const int idAt = GetColumnNumber(idColumn);
  const int parentAt = GetColumnNumber(parentColumn);
  if (idAt < 0 || parentAt < 0) return false;
  // An item cannot become its own parent.
  if (proposedParent >= 1 && proposedParent == id) return false;
  // Item 5 under parent 3, whose own parent is 1, visits 5, 3 and 1 and succeeds when 1 has no
  // parent. If 3's parent were 5, the second visit to 5 would fail the insertion and give false.
  std::set<int> visited;
  int parent = proposedParent;
  for (;;) {
    // An id without a visible row breaks the chain and gives false.
    if (!FindRow([&](DataSourceRowView& view) { return GetInt(idAt, view.row) == id; }, 0)) return false;
    if (!visited.insert(id).second) return false;
    // The proposed parent counts in the first round only; after that parent is 0 and is read from
    // the row just found. A proposal below 1 checks the chain as it is stored.
    if (parent < 1) parent = GetInt(parentAt, current_row_);
    // A row that names itself as its parent counts as a root, like one without a parent.
    if (parent < 1 || parent == id) return true;
    id = parent;
    parent = 0;
  }
}

// ---- Indexes -------------------------------------------------------------------------------

void DataSource::FillIndex(int column, DataSourceIndex& index) {
  // The entries are visible row numbers, so they hold only for the present filter and sort order.
  // A row without a stored row is still entered, under 0 or empty text.
  index.Clear();
  const bool integer = GetColumnType(column) == VariantInt;
  const int count = GetRowCount();
  for (int row = 0; row < count; ++row) {
    const int stored = GetStoredRow(row);
    if (integer)
      index.Add(row, stored < 0 ? 0 : GetStoredInt(column, stored));
    else
      index.Add(row, stored < 0 ? std::wstring() : GetStoredString(column, stored));
  }
}

void DataSource::RebuildIndexes() {
  for (auto& [column, index] : indexes_) FillIndex(column, *index);
}

bool DataSource::AddIndex(int column, DataSourceIndex* index) {
  // Ownership is taken before the first check, so a rejected index is deleted.
  std::unique_ptr<DataSourceIndex> owned(index);
  if (column < 0 || column >= GetColumnCount()) return false;
  // A column has one index; the new one replaces the old, and pointers to the old one become
  // invalid.
  indexes_.erase(column);
  if (!owned) {
    if (GetColumnType(column) == VariantInt)
      owned = std::make_unique<DataSourceIndexNumeric>();
    else
      owned = std::make_unique<DataSourceIndexString>();
  }
  FillIndex(column, *owned);
  indexes_[column] = std::move(owned);
  return true;
}

bool DataSource::AddIndexByName(const std::wstring& name, DataSourceIndex* index) {
  const int column = GetColumnNumber(name);
  if (column < 0) {
    // The index belongs to this call even when it fails, as in AddIndex.
    delete index;
    return false;
  }
  return AddIndex(column, index);
}

bool DataSource::HasIndexByName(const std::wstring& name) {
  const int column = GetColumnNumber(name);
  return column >= 0 && HasIndex(column);
}

// The index remains owned by the source; the pointer is good until that index is replaced or
// cleared.
DataSourceIndex* DataSource::GetIndex(int column) const {
  auto it = indexes_.find(column);
  return it == indexes_.end() ? nullptr : it->second.get();
}

bool DataSource::ClearIndexes() {
  indexes_.clear();
  return true;
}

const RowList& DataSource::GetIndexRows(int column, const Variant& key) {
  auto it = indexes_.find(column);
  // A column without an index gives the same empty list as a key without rows.
  if (it == indexes_.end()) return NoRows();
  return ExactRows(*it->second, key);
}

}  // namespace util

namespace comp {

int DataSourceData::GetRowCount() const { return source_ ? source_->GetRowCount() : 0; }

bool DataSourceData::GetValue(const std::wstring& name, int& column, int row, util::Variant& value) const {
  if (!source_) return false;
  if (column == -1) column = source_->GetColumnNumber(name, true);
  if (column == -1) return false;
  // Here the row is a visible one and is mapped, whereas DataSourceInternalData takes stored rows
  // directly.
  const int stored = source_->GetStoredRow(row);
  if (stored < 0)
    value.Clear();
  else
    value = source_->GetStoredValue(column, stored);
  return true;
}

int DataSourceData::GetCurrentRow() const { return source_ ? source_->GetCurrentRow() : 0; }

}  // namespace comp
