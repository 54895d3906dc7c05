// The in-memory table: a field list and rows of values. It can also wrap another source, copying
// its rows and writing the changes back by a uid column.
#pragma once

#include <string>
#include <vector>

#include "comp/data_source.h"

namespace util {

class DataSourceManual : public DataSource, public Observer {
 public:
  DataSourceManual();
  explicit DataSourceManual(const std::vector<DataSourceField>& fields);
  ~DataSourceManual() override;

  // An owned wrapped source is paused (and resumed) first, without flag.
  bool PauseNotify(bool refresh = false) override;
  bool ResumeNotify(bool notify = false) override;
  int GetStoredRowCount() const override { return static_cast<int>(added_.size()); }
  int GetColumnCount() const override { return static_cast<int>(fields_.size()); }
  // Out of range: an empty field of type 0.
  DataSourceField GetField(int column) const override;
  int GetColumnType(int column) const override;
  // An empty vector appends a new row; a longer row is cut to the columns, a shorter one padded
  // with the column defaults.
  bool InsertStoredRow(const std::vector<Variant>& values) override;
  // These throw std::out_of_range for a row or column the table does not have.
  bool RemoveStoredRow(int row) override;
  std::wstring GetStoredString(int column, int row) const override;
  Variant GetStoredValue(int column, int row) const override;
  // Final: row views read the cells straight from the table this source names.
  const Variant* GetStoredCell(int column, int row) const final;
  // Converts the value to the column's type; true only when the cell changed, and then the
  // filter and sort are applied again.
  bool SetStoredValue(int column, int row, const Variant& value) override;
  // Writes the changes back to the wrapped source; false without one.
  bool Commit() override;
  // Reloads from a writable wrapped source; always false.
  bool Revert() override;
  // Cells follow their column by exact name; new columns start empty.
  virtual void SetFields(const std::vector<DataSourceField>& fields);

  void ClearRows();

  // Wraps a source: copies its visible rows (columns matched by name in any case). With a uid
  // column and the own or can-write flag it follows the source's refreshes.
  void SetSource(DataSource* source, bool own, const std::wstring& uidColumn, bool canWrite);
  DataSource* GetSource() const { return source_; }
  void SetCommitThrough(bool commitThrough) { commit_through_ = commitThrough; }
  // Whether the stored row was appended here rather than copied from the wrapped source.
  bool IsAddedRow(int row) const { return added_.at(static_cast<size_t>(row)) != 0; }

  void OnNotify(ObserverEvent& event) override;

 private:
  void Reload();
  // The cell of a row and column that exist.
  Variant& Cell(size_t row, size_t column) { return cells_[row * fields_.size() + column]; }
  const Variant& Cell(size_t row, size_t column) const { return cells_[row * fields_.size() + column]; }
  // Throws std::out_of_range unless the cell exists.
  size_t CellAt(int column, int row) const {
    if (row < 0 || static_cast<size_t>(row) >= added_.size() || column < 0 ||
        static_cast<size_t>(column) >= fields_.size())
      OutOfRange();
    return static_cast<size_t>(row) * fields_.size() + static_cast<size_t>(column);
  }
  [[noreturn]] static void OutOfRange();
  void AppendRow(std::vector<Variant>& cells, bool added);

  DataSource* source_ = nullptr;
  bool own_ = false;
  bool can_write_ = false;
  bool commit_through_ = true;
  bool committing_ = false;  // the source's own refreshes while it is written are not reloads
  std::wstring uid_column_;
  std::vector<DataSourceField> fields_;
  // The rows one after the other, a cell per field each: a row costs no allocation of its own,
  // and a pass over the rows reads the cells in order.
  std::vector<Variant> cells_;
  std::vector<char> added_;  // per stored row; its size is the row count
};

}  // namespace util
