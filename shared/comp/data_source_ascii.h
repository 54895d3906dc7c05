// Comma-separated text: the export of any source (`DataSource::ExportCsv`, in the .cpp beside this
// header), its quoted field, and the manual source that stages text for export with an optional
// uid column in front.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "comp/data_source_manual.h"

namespace util {

// The name of the uid column; the record loader renames a header field of this name.
inline constexpr const wchar_t* kCsvUidColumn = L"__csv_uid";

// Writes one field in double quotes, every double quote doubled and every line feed written as
// CR LF. 0, or -1 after a failed write; nothing is written for a missing file or missing bytes.
int WriteCsvField(FILE* file, const char* bytes, size_t length);

class DataSourceAscii : public DataSourceManual {
 public:
  // Without the uid column, SetFields passes field lists on as they are.
  explicit DataSourceAscii(bool noUidColumn = false) : no_uid_column_(noUidColumn) {}

  // A list that starts with the uid column is taken as it is (and the table has a uid column
  // from then on); otherwise the uid column goes in front unless the table has none.
  void SetFields(const std::vector<DataSourceField>& fields) override;
  bool HasUidColumn() const { return !no_uid_column_; }

  // The record loader: the first record names the columns, each later one is a row.
  // One field of the current record, UTF-8 up to its first NUL.
  void OnField(const char* bytes, size_t length);
  void OnRecordEnd();

 private:
  void SetHeader();
  void AddRecordRow();

  bool no_uid_column_;
  std::vector<std::wstring> record_;
};

}  // namespace util
