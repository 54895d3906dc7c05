// The in-memory table and its optional wrapped source.
#include "comp/data_source_manual.h"

#include <map>
#include <stdexcept>

#include "platform/platform.h"
#include "util/currency.h"
#include "util/debug_output.h"

namespace util {

namespace {

// Uids of rows added locally count down from -2, so they never meet the wrapped source's own.
int NextUid() {
  // One counter serves all tables in the process, so two tables do not hand out the same uid.
  static int uid = -1;
  return --uid;
}

// Text becomes its UTF-8 bytes, a blob is taken over as it is, and a value of another type gives a
// blob with nothing set in it.
Variant BlobOf(const Variant& value) {
  Variant blob(VariantBlob);
  if (value.GetType() == VariantString) {
    const std::string bytes = platform::ToUtf8(value.GetStringRef());
    // Without a NUL, find returns npos and substr keeps the whole text. The size passed on counts
    // bytes, not characters: "é" gives 2.
    const size_t end = bytes.find('\0');
    const std::string kept = bytes.substr(0, end);
    blob.SetBlob(reinterpret_cast<const unsigned char*>(kept.data()), static_cast<int>(kept.size()));
  } else if (value.GetType() == VariantBlob) {
    blob.SetBlob(static_cast<const unsigned char*>(value.ToPointer()), value.GetSize());
  }
  return blob;
}

}  // namespace

DataSourceManual::DataSourceManual() {
  added_.reserve(1000);
  // The base gets the addresses of the two vectors themselves, so SetFields can swap in new
  // contents without registering them again.
  SetCellTable(&cells_, &fields_);
}

void DataSourceManual::OutOfRange() { throw std::out_of_range("invalid vector subscript"); }

// Moves the values out of the caller's vector. The vector must hold exactly one cell per field,
// because a cell is found at row * field count + column and a short row would shift all rows after
// it.
void DataSourceManual::AppendRow(std::vector<Variant>& cells, bool added) {
  for (Variant& cell : cells) cells_.push_back(std::move(cell));
  added_.push_back(added ? 1 : 0);
}

DataSourceManual::DataSourceManual(const std::vector<DataSourceField>& fields) : DataSourceManual() {
  // The delegated constructor has already run, so this meets a table without fields or rows. The
  // qualified name shows that no derived override is reached during construction.
  DataSourceManual::SetFields(fields);
}

DataSourceManual::~DataSourceManual() {
  if (source_) {
    // The subscription ends before the source can be deleted, so its destruction does not call
    // back into this table.
    Unobserve(source_);
    if (own_) delete source_;
  }
}

bool DataSourceManual::PauseNotify(bool refresh) {
  if (source_ && own_) source_->PauseNotify(false);
  return DataSource::PauseNotify(refresh);
}

bool DataSourceManual::ResumeNotify(bool notify) {
  if (source_ && own_) source_->ResumeNotify(false);
  return DataSource::ResumeNotify(notify);
}

DataSourceField DataSourceManual::GetField(int column) const {
  if (column < 0 || column >= GetColumnCount()) return DataSourceField(L"", 0);
  return fields_[static_cast<size_t>(column)];
}

int DataSourceManual::GetColumnType(int column) const {
  if (column < 0 || column >= GetColumnCount()) return 0;
  return fields_[static_cast<size_t>(column)].type;
}

bool DataSourceManual::InsertStoredRow(const std::vector<Variant>& values) {
  std::vector<Variant> row = values.empty() ? NewRow() : values;
  const size_t count = fields_.size();
  if (row.size() > count) row.resize(count);
  // Padding starts at the first column the caller left out: two values for four fields get the
  // defaults of columns 2 and 3.
  for (size_t column = row.size(); column < count; ++column) row.push_back(GetDefaultValue(static_cast<int>(column)));
  if (!uid_column_.empty()) {
    const int uid = GetColumnNumber(uid_column_, true);
    // An empty or zero uid counts as missing and is replaced by a local one; any other uid given
    // by the caller is kept.
    if (uid >= 0 && (row[static_cast<size_t>(uid)].GetType() == VariantNone || row[static_cast<size_t>(uid)].ToInt() == 0))
      row[static_cast<size_t>(uid)] = Variant(NextUid());
  }
  // The added flag makes Commit pass this row to the source as a new one instead of looking for
  // its uid there.
  AppendRow(row, true);
  return true;
}

bool DataSourceManual::RemoveStoredRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= added_.size()) OutOfRange();
  // With 3 fields, row 2 begins at cell 6 and cells 6 to 8 go. The flag is erased with them, since
  // the length of added_ is the row count.
  const auto first = static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * fields_.size());
  cells_.erase(cells_.begin() + first, cells_.begin() + first + static_cast<std::ptrdiff_t>(fields_.size()));
  added_.erase(added_.begin() + row);
  return true;
}

std::wstring DataSourceManual::GetStoredString(int column, int row) const {
  return cells_[CellAt(column, row)].ToString(0, fields_[static_cast<size_t>(column)].places);
}

Variant DataSourceManual::GetStoredValue(int column, int row) const { return *GetStoredCell(column, row); }

// The pointer leads into cells_, so it holds only until rows are added or removed, the fields
// change or the table reloads.
const Variant* DataSourceManual::GetStoredCell(int column, int row) const { return &cells_[CellAt(column, row)]; }

bool DataSourceManual::SetStoredValue(int column, int row, const Variant& value) {
  Variant& cell = cells_[CellAt(column, row)];
  // An equal value leaves before any conversion, which spares the filter and sort pass below.
  if (SameValue(cell, value)) return false;
  const bool empty = value.GetType() == VariantNone;
  switch (fields_[static_cast<size_t>(column)].type) {
    // An empty value is stored as 0 here, and as false in a bool column, so the cell keeps its
    // column's type.
    case VariantInt: cell = Variant(empty ? 0 : value.ToInt()); break;
    case VariantBool: cell = Variant(!empty && value.ToBool()); break;
    case VariantDouble: cell = Variant(value.ToDouble()); break;
    case VariantString: cell = Variant(value.ToString(0, 2)); break;
    case VariantBlob: cell = BlobOf(value); break;
    case VariantDateAlias:
    case VariantDate: cell = Variant(value.ToDate()); break;
    case VariantDecimal:
      // Money of the same amount is no change to a decimal cell.
      if (value.GetType() == VariantCurrency && cell.ToDecimal() == value.ToDecimal()) return false;
      cell = Variant(value.ToDecimal());
      break;
    case VariantCurrency: cell = Variant(value.ToCurrency()); break;
    default: return false;  // pointers and unknown types are not stored
  }
  ApplyFilterSort();
  return true;
}

void DataSourceManual::SetFields(const std::vector<DataSourceField>& fields) {
  // Each old column's cells move to the first new field of exactly the same name.
  std::vector<size_t> to(fields_.size(), fields.size());
  // An entry left at fields.size() marks a column that is dropped. From A, B to B, C the map is
  // {2, 0}: B's cells move to column 0, A's are lost and C starts empty.
  for (size_t old = 0; old < fields_.size(); ++old)
    for (size_t now = 0; now < fields.size(); ++now)
      if (fields[now].name == fields_[old].name) {
        to[old] = now;
        break;
      }
  std::vector<Variant> moved(added_.size() * fields.size());
  // Cell() still computes with the old field count, so fields_ may be replaced only after this
  // loop. If two old columns share a name, the later one's cells win.
  for (size_t row = 0; row < added_.size(); ++row)
    for (size_t old = 0; old < fields_.size(); ++old)
      if (to[old] < fields.size()) moved[row * fields.size() + to[old]] = std::move(Cell(row, old));
  cells_.swap(moved);
  fields_ = fields;
  BuildColumnMap();
}

// The fields stay and the wrapped source is not touched. A Commit afterwards, however, deletes the
// source's visible rows, because none of them is found here any more.
void DataSourceManual::ClearRows() {
  cells_.clear();
  added_.clear();
  ApplyFilterSort();
}

// ---- Wrapped source ------------------------------------------------------------------------

void DataSourceManual::SetSource(DataSource* source, bool own, const std::wstring& uidColumn, bool canWrite) {
  if (source_ && source_ != source) {
    Unobserve(source_);
    // own_ still describes the old source here, so this has to come before the new flag is stored.
    if (own_) delete source_;
  }
  source_ = source;
  own_ = own;
  uid_column_ = uidColumn;
  can_write_ = canWrite;
  if (own && !uidColumn.empty() && !canWrite)
    DebugOutput(L"WARNING! util::DataSourceManual - Specified uidField and own but not canWrite");
  if (canWrite && uidColumn.empty())
    DebugOutput(L"WARNING! util::DataSourceManual - Specified canWrite haven't specified uidField...won't work");
  // Fields that are already set survive a change of source; the source's list is taken only when
  // there are none.
  if (source_ && fields_.empty()) fields_ = source_->GetFields();
  BuildColumnMap();
  if (source_ && !uid_column_.empty() && (own_ || can_write_)) Observe(source_);
  Reload();
}

// Throws away all local edits and added rows and copies the source's visible rows again. A field
// the source lacks is filled with its default value. Without a source the table ends up empty.
void DataSourceManual::Reload() {
  cells_.clear();
  added_.clear();
  if (source_) {
    std::vector<int> from;
    for (const DataSourceField& field : fields_) from.push_back(source_->GetColumnNumber(field.name, true));
    const int count = source_->GetRowCount();
    for (int row = 0; row < count; ++row) {
      std::vector<Variant> cells;
      cells.reserve(fields_.size());
      for (size_t column = 0; column < fields_.size(); ++column)
        cells.push_back(from[column] >= 0 ? source_->GetValue(from[column], row)
                                          : GetDefaultValue(static_cast<int>(column)));
      AppendRow(cells, false);
    }
  }
  ApplyFilterSort();
}

// Matches rows by the text of their uid, then deletes, updates and adds in that order. The uid
// column must exist on both sides, otherwise nothing is written.
bool DataSourceManual::Commit() {
  if (!source_) return false;
  const int uid = GetColumnNumber(uid_column_, true);
  const int remoteUid = source_->GetColumnNumber(uid_column_, true);
  if (uid < 0 || remoteUid < 0) return false;
  std::vector<int> to;
  for (const DataSourceField& field : fields_) to.push_back(source_->GetColumnNumber(field.name, true));

  // The rows copied from the source, by uid; the source's visible rows, by uid.
  std::map<std::wstring, size_t> local;
  // emplace keeps the first row of a uid, so a later copied row with the same uid is not written.
  for (size_t row = 0; row < added_.size(); ++row)
    if (!added_[row]) local.emplace(Cell(row, static_cast<size_t>(uid)).ToString(0, 2), row);
  // Collected while the source's filter still applies. Rows hidden by it are therefore missing
  // from this list and are not mistaken for rows deleted here.
  std::vector<std::wstring> remote;
  for (int row = 0; row < source_->GetRowCount(); ++row) remote.push_back(source_->GetString(remoteUid, row));

  // Every stored row of the source stays visible and in place while it is written.
  committing_ = true;
  source_->SuspendFilter();
  // The row is looked up afresh for each key, because a deletion moves the rows behind it.
  auto rowOf = [&](const std::wstring& key) {
    for (int row = 0; row < source_->GetRowCount(); ++row)
      if (source_->GetString(remoteUid, row) == key) return row;
    return -1;
  };
  bool written = true;
  for (const std::wstring& key : remote) {
    const int row = rowOf(key);
    if (row < 0) continue;
    auto it = local.find(key);
    // A row the source shows but this table no longer holds was removed here.
    if (it == local.end()) {
      if (!source_->DeleteRow(row)) written = false;
      continue;
    }
    for (size_t column = 0; column < fields_.size(); ++column) {
      if (to[column] < 0 || static_cast<int>(column) == uid) continue;
      const Variant& cell = Cell(it->second, column);
      if (!SameValue(source_->GetValue(to[column], row), cell)) source_->SetValue(to[column], row, cell);
    }
  }
  // A failed deletion skips the additions, and the first failed addition ends them. NewRow
  // supplies the values of source columns this table does not have.
  for (size_t row = 0; row < added_.size() && written; ++row) {
    if (!added_[row]) continue;
    std::vector<Variant> values = source_->NewRow();
    for (size_t column = 0; column < fields_.size(); ++column)
      if (to[column] >= 0 && static_cast<size_t>(to[column]) < values.size())
        values[static_cast<size_t>(to[column])] = Cell(row, column);
    if (source_->AddRow(values))
      added_[row] = 0;
    else
      written = false;
  }
  // Still under committing_, so a refresh sent by the filter or by the source's commit does not
  // reload the table.
  source_->ResumeFilter();
  // The source's own commit may have nothing to pass on (a manual source answers false); only a
  // failed write counts.
  if (written && commit_through_) source_->Commit();
  committing_ = false;
  // After a failure the table takes over what the source now holds, and edits that were not
  // written are lost.
  if (!written) Reload();
  return written;
}

bool DataSourceManual::Revert() {
  if (source_ && can_write_) Reload();
  return false;
}

void DataSourceManual::OnNotify(ObserverEvent& event) {
  // A reload during Commit would replace the cells while its map still holds row numbers into
  // them.
  if (event.id == EventRefresh && event.sender == source_ && !committing_) Reload();
}

}  // namespace util
