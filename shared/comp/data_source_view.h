// A data source whose rows are the visible rows of another source: its stored row n is the
// source's public row n. It passes the source's columns through, or holds its own columns:
// mapped to source columns, computed by an expression, or free (values the view keeps itself,
// keyed by the row number or by a key column of the source).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "comp/data_source.h"

namespace util {

class DataSourceView : public DataSource, public Observer {
 public:
  DataSourceView() = default;
  DataSourceView(DataSource* source, bool own, const std::wstring& keyColumn);
  ~DataSourceView() override;

  // Detaches from the old source (deleting it when owned, else ending the pauses carried there),
  // picks the key column (integer or text columns only), and carries the view's own pauses over.
  void SetSource(DataSource* source, bool own, const std::wstring& keyColumn);
  DataSource* GetSource() const { return source_; }
  // The first call copies the source's columns as the view's own; a field named like an own
  // field replaces it in place, others are appended. Nothing happens without a source.
  void AddField(const DataSourceFieldReference& field);
  void ClearFreeValues() { free_.clear(); }
  int GetKeyColumn() const { return key_column_; }

  int GetPriority() const override { return 25; }
  void OnNotify(ObserverEvent& event) override;

  bool PauseNotify(bool refresh = false) override;
  bool ResumeNotify(bool notify = false) override;
  int GetStoredRowCount() const override { return source_ ? source_->GetRowCount() : 0; }
  int GetColumnCount() const override;
  DataSourceField GetField(int column) const override;
  int GetColumnType(int column) const override;
  bool InsertStoredRow(const std::vector<Variant>& values) override;
  bool RemoveStoredRow(int row) override;
  std::wstring GetStoredString(int column, int row) const override;
  int GetStoredInt(int column, int row) const override;
  bool GetStoredBool(int column, int row) const override;
  double GetStoredDouble(int column, int row) const override;
  Decimal GetStoredDecimal(int column, int row) const override;
  Variant GetStoredValue(int column, int row) const override;
  bool SetStoredValue(int column, int row, const Variant& value) override;
  bool Commit() override { return source_ && source_->Commit(); }

 private:
  const DataSourceFieldReference* OwnField(int column) const;
  // The source's stored row of one of its public rows; -1 when none.
  int SourceRow(int row) const;
  // The free-value key of a row: the row itself, or its key column's value (texts numbered from
  // 1 in order of first write). False for a text not numbered yet unless `number` is set.
  bool KeyOf(int row, bool number, int& key) const;

  DataSource* source_ = nullptr;
  bool own_ = false;
  bool own_fields_ = false;
  std::vector<DataSourceFieldReference> fields_;
  std::map<int, std::map<int, Variant>> free_;
  int key_column_ = -1;
  mutable std::map<std::wstring, int> string_keys_;
};

}  // namespace util
