// Tables of typed columns and rows of values. The derived class owns the cells; the base owns
// what sits between the cells and their users: the column-name map, the current row, the row
// maps that turn visible (public) rows into the derived class's own (stored) rows through filters
// and a sort order, the per-column indexes, the modified flag and the pause of notifications.
// The family lives in `comp` because filters, sort keys and by-name reads evaluate expressions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/thread.h>

#include "comp/expression.h"
#include "util/data_source_index.h"
#include "util/decimal.h"
#include "util/observer.h"
#include "util/variant.h"

namespace util {

class DataSource;

// A column definition, copied by value.
class DataSourceField {
 public:
  DataSourceField() = default;
  DataSourceField(std::wstring name, int type, int places = 2, void* pointer = nullptr)
      : name(std::move(name)), type(type), places(places), pointer(pointer) {}
  DataSourceField(const DataSourceField&) = default;
  DataSourceField& operator=(const DataSourceField&) = default;
  virtual ~DataSourceField() = default;

  std::wstring name;       // as the builder wrote it, any case
  int type = 0;            // Variant type code of the cells
  int places = 2;          // decimal places when shown as text
  void* pointer = nullptr;  // carried along, never read
};

// A view's column: mapped to a source column, computed by an expression (source column -1 and
// an expression), or free (neither).
class DataSourceFieldReference : public DataSourceField {
 public:
  explicit DataSourceFieldReference(std::wstring name = L"") : DataSourceField(std::move(name), VariantBool) {}
  DataSourceFieldReference(std::wstring name, int type, int sourceColumn, const std::wstring& formula = L"")
      : DataSourceField(std::move(name), type), source_column(sourceColumn), expression(formula) {}

  int source_column = -1;
  comp::Expression expression;
};

// A row position handed to row predicates. `row` is a public row, or a stored row when `stored`
// is set (the rows a filter function judges).
struct DataSourceRowView {
  DataSourceRowView(DataSource* source = nullptr, DataSource* second = nullptr, int row = -1, bool stored = false)
      : source(source), second(second), row(row), stored(stored) {}

  // The stored row behind the view; -1 when none. A stored view's row is taken as it is.
  inline int GetStoredRow() const;
  // The cell as the source keeps it, or a copy held by the view until its next read.
  inline const Variant& GetValue(int column) const;
  std::wstring GetString(int column) const;
  // A name that no column has is logged and reads 0.
  int GetIntByName(const std::wstring& name) const;
  int GetReportingCurrency() const { return GetIntByName(L"reporting_currency"); }

  bool operator==(const DataSourceRowView& other) const {
    return source == other.source && row == other.row && stored == other.stored;
  }

  DataSource* source;
  DataSource* second;  // the same source when built by a row search, null from the expression engine
  int row;
  bool stored;

 private:
  mutable Variant held_;
};

// One key of a sort order.
struct DataSourceSortField {
  std::wstring name;  // column name, column number in decimal, or "=" and an expression
  int column = -1;    // resolved column; -1 when the key is computed from the name
  int direction = 0;  // 0 ascending, 1 descending, 2 none (dropped); any other value ascends
};

// Decides whether a stored row passes a filter.
class DataSourceRowMatcher {
 public:
  virtual ~DataSourceRowMatcher() = default;
  // True when the matcher lists the passing stored rows itself (into `rows`).
  virtual bool GetMatchingRows(DataSource& source, std::vector<int>& rows);
  virtual bool Match(DataSource& source, int storedRow) = 0;
  // Called once before a run of Match calls.
  virtual void Prepare() {}
  // True makes the source keep its single matcher and drop the new one.
  virtual bool IsSameAs(const DataSourceRowMatcher& other) const;
};

// Passes the rows for which the expression, evaluated on the stored row, is true.
class DataSourceRowMatcherExpression : public DataSourceRowMatcher {
 public:
  explicit DataSourceRowMatcherExpression(const std::wstring& text) : expression_(text) {}
  bool Match(DataSource& source, int storedRow) override;

 private:
  comp::Expression expression_;
};

using DataSourceFilterFunction = std::function<bool(DataSourceRowView&, const std::wstring&)>;

// Passes the rows for which the function, given the stored row and the filter text, is true.
class DataSourceRowMatcherLambda : public DataSourceRowMatcher {
 public:
  DataSourceRowMatcherLambda(DataSourceFilterFunction function, std::wstring text)
      : function_(std::move(function)), text_(std::move(text)) {}
  // Final and inline: a filter pass that knows the class calls it without a virtual call.
  inline bool Match(DataSource& source, int storedRow) final;

 private:
  DataSourceFilterFunction function_;
  std::wstring text_;
};

// Passes the first stored row of each distinct value of a column.
class DataSourceRowMatcherDistinct : public DataSourceRowMatcher {
 public:
  explicit DataSourceRowMatcherDistinct(std::wstring column) : column_(std::move(column)) {}
  bool GetMatchingRows(DataSource& source, std::vector<int>& rows) override;
  bool Match(DataSource& source, int storedRow) override;
  // Forgets the rows listed before, so that changed cells are seen.
  void Prepare() override { listed_ = false; }

 private:
  std::wstring column_;
  std::set<int> rows_;
  bool listed_ = false;
};

// Orders stored rows; a strict weak order.
class DataSourceRowComparer {
 public:
  virtual ~DataSourceRowComparer() = default;
  // Called before a sort and before a row is placed.
  virtual void Prepare() = 0;
  virtual bool Less(int a, int b) = 0;
};

// Expressions evaluated on stored rows, all of them counted, filtered or not: the binding of row
// matchers and sort keys.
class DataSourceInternalData : public comp::Data {
 public:
  explicit DataSourceInternalData(DataSource* source = nullptr) : source_(source) {}
  int GetRowCount() const override;
  bool GetValue(const std::wstring& name, int& column, int row, Variant& value) const override;
  int GetCurrentRow() const override;

 private:
  DataSource* source_;
};

// Orders rows by the source's sort fields, read at every comparison; computed keys are
// evaluated once per row between two Prepare calls, and the cells of key columns are taken at
// Prepare (the source prepares its comparer before every sort and row placement).
class CompDataSourceCached : public DataSourceRowComparer {
 public:
  explicit CompDataSourceCached(DataSource* source) : source_(source), binding_(source) {}
  void Prepare() override;
  bool Less(int a, int b) override;

 private:
  const Variant* Key(size_t field, int row, Variant& holder);

  // A key column's cells as plain keys, when they are all texts or all ints: a comparison then
  // reads no payload. The texts belong to the cells the cache shares.
  struct FlatKey {
    const wchar_t* text = nullptr;
    size_t length = 0;
    int number = 0;
  };
  enum FlatKind : char { FlatNone, FlatText, FlatInt };
  void Flatten(size_t field);

  DataSource* source_;
  std::vector<comp::Expression> expressions_;
  std::vector<std::vector<Variant>> cache_;  // per field, per stored row
  std::vector<char> readable_;  // per field: a computed key or a column of the source
  std::vector<std::vector<FlatKey>> flat_;
  std::vector<FlatKind> flat_kind_;
  int columns_ = 0;
  DataSourceInternalData binding_;
};

// Pauses notification for its scope; the end resumes with the notify flag.
class DataSourcePauseNotify {
 public:
  explicit DataSourcePauseNotify(DataSource* source, bool notify = false, bool refresh = false);
  virtual ~DataSourcePauseNotify();
  DataSourcePauseNotify(const DataSourcePauseNotify&) = delete;
  DataSourcePauseNotify& operator=(const DataSourcePauseNotify&) = delete;

 protected:
  bool notify_;
  DataSource* source_;
};

// Also suspends the filter and keeps the sort fields; the end gives the sort fields back, ends
// the suspension, then resumes notification.
class DataSourcePauseNotifyFilterSort : public DataSourcePauseNotify {
 public:
  explicit DataSourcePauseNotifyFilterSort(DataSource* source, bool notify = false);
  ~DataSourcePauseNotifyFilterSort() override;

 private:
  std::vector<DataSourceSortField> sort_fields_;
};

// The empty value of a column type: 0, false, 0.0, an empty blob, the null date, zero decimal or
// money; empty text for every other code.
Variant MakeEmptyValue(int type);

class DataSource : public Observee {
 public:
  using RowPredicate = std::function<bool(DataSourceRowView&)>;

  DataSource();
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;
  ~DataSource() override;

  // ---- Storage, as derived classes provide it (rows here are stored rows) ----
  // One value per column: the column defaults.
  virtual std::vector<Variant> NewRow();
  // Writes the values into the row's cells, as many as there are columns; posts 3300.
  virtual bool UpdateRow(const std::vector<Variant>& values, int row);
  // With refresh, rebuilds of the row maps wait for the end of the pause. True when this call
  // started the pause.
  virtual bool PauseNotify(bool refresh = false);
  // The outermost resume runs a deferred rebuild; with notify it also posts 3000. True when no
  // pause remains.
  virtual bool ResumeNotify(bool notify = false);
  virtual bool IsModified() const { return modified_; }
  virtual int GetStoredRowCount() const = 0;
  virtual int GetColumnCount() const = 0;
  virtual DataSourceField GetField(int column) const = 0;
  virtual int GetColumnType(int column) const = 0;
  // Appends a stored row from the values (empty: a new row). The base stores nothing.
  virtual bool InsertStoredRow(const std::vector<Variant>& values);
  // Removes the stored row; later rows move down. The base removes nothing.
  virtual bool RemoveStoredRow(int row);
  virtual std::wstring GetStoredString(int column, int row) const;
  virtual int GetStoredInt(int column, int row) const;
  virtual bool GetStoredBool(int column, int row) const;
  virtual double GetStoredDouble(int column, int row) const;
  virtual Decimal GetStoredDecimal(int column, int row) const;
  virtual Variant GetStoredValue(int column, int row) const = 0;
  // The stored cell itself when the source keeps its cells, so that it can be read without a
  // copy; null otherwise. Fails as GetStoredValue does.
  virtual const Variant* GetStoredCell(int, int) const { return nullptr; }
  // GetStoredCell, read straight from the cell table when the source has one.
  inline const Variant* FindStoredCell(int column, int row) const;
  // First -1 means row 0, last -1 the last visible row: the rows aggregates cover.
  virtual Variant EvaluateExpression(const comp::Expression& expression, int row = -1, int first = -1, int last = -1);
  // True only when the cell changed. The base stores nothing.
  virtual bool SetStoredValue(int column, int row, const Variant& value);
  // A lookup of the derived source's own, asked when Seek finds nothing.
  virtual int FindStoredRow(int column, const std::wstring& text);
  virtual bool Commit() { return true; }
  virtual bool Revert() { return false; }

  // ---- Columns ----
  // The lower-cased name, or the column number in decimal; -1 for the empty name and for a name
  // no column has (logged unless quiet).
  int GetColumnNumber(const std::wstring& name, bool quiet = false);
  void BuildColumnMap();
  bool HasColumn(const std::wstring& name) { return GetColumnNumber(name, true) >= 0; }
  std::wstring GetColumnName(int column) const;
  int GetColumnTypeByName(const std::wstring& name);
  std::vector<DataSourceField> GetFields() const;
  Variant GetDefaultValue(int column) const;
  void SetDefaultValue(int column, const Variant& value) { defaults_[column] = value; }

  // ---- Row maps ----
  int GetStoredRow(int row) const;
  int GetPublicRow(int storedRow) const;
  int GetRowCount() const;
  bool HasRows() const { return GetRowCount() > 0; }
  // Matchers present and not suspended.
  bool IsFiltered() const { return !matchers_.empty() && suspension_ == 0; }
  bool IsSorted() const { return !sort_fields_.empty(); }
  // Rebuilds the public-row map and the indexes, then posts 3000 unless paused; does nothing
  // while a refresh is deferred.
  void RebuildRowMaps();

  // ---- Current row ----
  int GetCurrentRow() const { return current_row_; }
  bool SetCurrentRow(int row);
  bool MoveFirst();
  bool MoveNext();
  bool IsEOF() const { return current_row_ >= GetRowCount(); }

  // ---- Cells (public rows; negative means the current row) ----
  Variant GetValue(int column, int row = -1) const;
  std::wstring GetString(int column, int row = -1) const;
  int GetInt(int column, int row = -1) const;
  bool GetBool(int column, int row = -1) const;
  double GetDouble(int column, int row = -1) const;
  Decimal GetDecimal(int column, int row = -1) const;
  // A name beginning with "=" is an expression evaluated for the row over every visible row.
  Variant GetValueByName(const std::wstring& name, int row = -1);
  std::wstring GetStringByName(const std::wstring& name, int row = -1);
  int GetIntByName(const std::wstring& name, int row = -1);
  bool GetBoolByName(const std::wstring& name, int row = -1);
  double GetDoubleByName(const std::wstring& name, int row = -1);
  // Fills the values with the row's cells; false for an invalid row.
  bool GetRow(std::vector<Variant>& values, int row = -1) const;

  // ---- Writes ----
  // Whether the cell changed; a change refills the column's index and posts 3200.
  bool SetValue(int column, int row, const Variant& value);
  bool SetValueByName(const std::wstring& name, int row, const Variant& value);
  // Appends a row, places it among the filtered and sorted rows and makes it current; posts 3100.
  bool AddRow(const std::vector<Variant>& values);
  bool AddNewRow() { return AddRow(NewRow()); }
  bool DeleteRow(int row);

  // ---- Filters and sorting ----
  bool AddFilter(const std::wstring& expression);
  // Replaces every matcher by one that asks the function.
  bool AddFilterFunction(const DataSourceFilterFunction& function, const std::wstring& text);
  // Takes the matcher (may be null: then only a replace happens).
  bool AddRowMatcher(DataSourceRowMatcher* matcher, bool replace = false);
  bool ClearFilters();
  bool SuspendFilter();
  bool ResumeFilter();
  bool IsFilterSuspended() const { return suspension_ > 0; }
  bool ApplyFilterSort();
  // Takes the comparer when it sorts; a source that refuses leaves it the caller's.
  bool Sort(DataSourceRowComparer* comparer);
  bool SetSortFields(const std::vector<DataSourceSortField>& fields);
  bool SortByColumn(const std::wstring& name, int direction);
  bool ClearSort();
  const std::vector<DataSourceSortField>& GetSortFields() const { return sort_fields_; }
  void SetSortable(bool sortable) { sortable_ = sortable; }
  void SetFilterable(bool filterable) { filterable_ = filterable; }
  bool IsSortable() const { return sortable_; }
  bool IsFilterable() const { return filterable_; }

  // ---- Searches: they move the current row ----
  // Mode 0 first match, 1 last, 2 next after the current row, 3 previous; others as 0.
  bool FindRow(const RowPredicate& predicate, int mode = 0);
  bool FindRowByExpression(const comp::Expression& expression, int mode = 0);
  bool FindRowByExpression(const std::wstring& expression, int mode = 0);
  bool FindValue(int column, const Variant& value, int mode = 0);
  bool FindValueByName(const std::wstring& name, const Variant& value, int mode = 0);
  // The first visible row whose text begins with the text (any case); an integer column needs
  // the whole number.
  bool Seek(int column, const std::wstring& text);
  bool SeekByName(const std::wstring& name, const std::wstring& text);
  // Whether following parent links from the id ends without a loop and without a missing id.
  bool CheckParentChain(const std::wstring& idColumn, const std::wstring& parentColumn, int id, int proposedParent);

  DataSourceRowView begin() { return DataSourceRowView(this, this, 0); }
  DataSourceRowView end() { return DataSourceRowView(this, this, GetRowCount()); }

  // ---- Indexes (they hold public rows) ----
  // Takes the index; none gives the default kind (numeric for integer columns, else text).
  bool AddIndex(int column, DataSourceIndex* index = nullptr);
  bool AddIndexByName(const std::wstring& name, DataSourceIndex* index = nullptr);
  bool HasIndex(int column) const { return indexes_.count(column) != 0; }
  bool HasIndexByName(const std::wstring& name);
  DataSourceIndex* GetIndex(int column) const;
  bool ClearIndexes();
  // The public rows whose key equals the value, exactly; valid until the index changes.
  const RowList& GetIndexRows(int column, const Variant& key);

  // ---- Export (comp/data_source_ascii.cpp) ----
  // Writes the visible rows in public order as comma-separated text: every field quoted, a header
  // of the column names, CR LF line ends; the named columns (case-free, repeats kept, unknown
  // names skipped) or all of them; UTF-8 with a byte-order mark, or plain ASCII. The file is
  // replaced only when everything was written: false leaves an old file as it was.
  bool ExportCsv(const std::wstring& path, const std::vector<std::wstring>& columns, bool utf8,
                 const std::wstring& separator);

  wxMutex& GetLock() { return lock_; }

 protected:
  int GetPauseCount() const { return pause_count_; }
  int GetDeferredCount() const { return deferred_count_; }
  // A source whose cells lie row after row in one vector, a cell per field, names that vector
  // and its field list (members of its own, so their addresses stay): row views then read a cell
  // without a virtual call. Its GetStoredCell must give the same cells.
  void SetCellTable(const std::vector<Variant>* cells, const std::vector<DataSourceField>* fields) {
    cell_table_ = cells;
    cell_fields_ = fields;
  }

 private:
  void RebuildIndexes();
  void FillIndex(int column, DataSourceIndex& index);
  void ClearMatching();
  void Mark(int storedRow);
  bool IsMatching(int storedRow) const;
  void FilterSortedRows();
  void Post(int id, int row, int column);

  bool modified_ = false;
  std::map<int, std::unique_ptr<DataSourceIndex>> indexes_;
  std::map<std::wstring, int> column_map_;
  int current_row_ = -1;
  bool sortable_ = true;
  bool filterable_ = true;
  std::vector<DataSourceSortField> sort_fields_;
  std::unique_ptr<DataSourceRowComparer> comparer_;
  std::vector<std::unique_ptr<DataSourceRowMatcher>> matchers_;
  int suspension_ = 0;
  std::vector<int> sorted_rows_;
  // The matching-row set, as a flag per stored row and a count.
  std::vector<char> matching_;
  int matching_count_ = 0;
  std::vector<int> filtered_rows_;
  std::vector<int> public_rows_;
  int pause_count_ = 0;
  int deferred_count_ = 0;
  wxMutex lock_{wxMUTEX_RECURSIVE};
  std::map<int, Variant> defaults_;
  const std::vector<Variant>* cell_table_ = nullptr;
  const std::vector<DataSourceField>* cell_fields_ = nullptr;
};

const Variant* DataSource::FindStoredCell(int column, int row) const {
  if (cell_table_ && column >= 0 && row >= 0) {
    const size_t columns = cell_fields_->size();
    const size_t at = static_cast<size_t>(row) * columns + static_cast<size_t>(column);
    if (static_cast<size_t>(column) < columns && at < cell_table_->size()) return cell_table_->data() + at;
  }
  return GetStoredCell(column, row);
}

// Texts compare exactly, unit by unit; other values by Variant equality.
bool SameValue(const Variant& a, const Variant& b);

// Filters read every row through these.
int DataSourceRowView::GetStoredRow() const {
  if (!source) return -1;
  if (!stored) return source->GetStoredRow(row);
  return row >= 0 ? row : -1;
}

const Variant& DataSourceRowView::GetValue(int column) const {
  const int at = GetStoredRow();
  if (at >= 0) {
    if (const Variant* cell = source->FindStoredCell(column, at)) return *cell;
    held_ = source->GetStoredValue(column, at);
  } else {
    held_.Clear();
  }
  return held_;
}

bool DataSourceRowMatcherLambda::Match(DataSource& source, int storedRow) {
  // The function reads the stored row under test, whatever filter or sort is active.
  DataSourceRowView view(&source, &source, storedRow, true);
  return function_(view, text_);
}

}  // namespace util

namespace comp {

// Names are the columns of a source, read on public rows.
class DataSourceData : public Data {
 public:
  explicit DataSourceData(util::DataSource* source = nullptr) : source_(source) {}
  int GetRowCount() const override;
  bool GetValue(const std::wstring& name, int& column, int row, util::Variant& value) const override;
  int GetCurrentRow() const override;

  util::DataSource* GetSource() const { return source_; }
  void SetSource(util::DataSource* source) { source_ = source; }
  util::DataSourceRowView GetRowView(int row) const { return util::DataSourceRowView(source_, nullptr, row); }

 private:
  util::DataSource* source_;
};

}  // namespace comp
