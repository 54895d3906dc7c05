// Read-only sources of consecutive calendar periods between two fixed bounds: days, weeks,
// months, quarters, years and financial years. Row r is the r-th period; every cell is computed
// from the row number, also for rows outside the count.
#pragma once

#include <wx/datetime.h>

#include <string>

#include "comp/data_source.h"

namespace gui {

// 1 January 2000 01:00 and 31 December 2030 01:00 local time. Made on each call, so they follow
// the process's time zone (tests change it).
wxDateTime DateRangeStart();
wxDateTime DateRangeEnd();

// Columns: 0 "id" (int, the row), 1 "range" (text, GetRowText), 2 "from" and 3 "to" (dates).
class DataSourceDateRange : public util::DataSource {
 public:
  // The row's label.
  virtual std::wstring GetRowText(int row) const;
  // The label of the run of rows; the same as GetRowText when they are equal, else the first
  // day and the last day in the "standard" format.
  virtual std::wstring GetRangeText(int firstRow, int lastRow) const;
  // The first and the last (inclusive) day of the row's period, at the day's first moment.
  virtual wxDateTime GetFrom(int row) const = 0;
  virtual wxDateTime GetTo(int row) const = 0;
  // The period that holds the date, by binary search over the source's own periods (filters do
  // not change which rows exist); before the first row gives 0, after the last the last.
  virtual int FindRow(const wxDateTime& date) const;

  int GetColumnCount() const override { return 4; }
  // Outside 0-3: an empty name and type 4.
  util::DataSourceField GetField(int column) const override;
  int GetColumnType(int column) const override { return GetField(column).type; }
  std::wstring GetStoredString(int column, int row) const override;
  util::Variant GetStoredValue(int column, int row) const override;
};

class DataSourceDateRangeDays : public DataSourceDateRange {
 public:
  int GetStoredRowCount() const override;
  std::wstring GetRowText(int row) const override;
  wxDateTime GetFrom(int row) const override;
  wxDateTime GetTo(int row) const override;
};

// Weeks begin on util::FirstWeekDay.
class DataSourceDateRangeWeeks : public DataSourceDateRange {
 public:
  int GetStoredRowCount() const override;
  std::wstring GetRowText(int row) const override;
  std::wstring GetRangeText(int firstRow, int lastRow) const override;
  wxDateTime GetFrom(int row) const override;
  wxDateTime GetTo(int row) const override;
};

class DataSourceDateRangeMonths : public DataSourceDateRange {
 public:
  int GetStoredRowCount() const override;
  std::wstring GetRowText(int row) const override;
  std::wstring GetRangeText(int firstRow, int lastRow) const override;
  wxDateTime GetFrom(int row) const override;
  wxDateTime GetTo(int row) const override;
};

class DataSourceDateRangeQuarters : public DataSourceDateRange {
 public:
  int GetStoredRowCount() const override;
  std::wstring GetRowText(int row) const override;
  std::wstring GetRangeText(int firstRow, int lastRow) const override;
  wxDateTime GetFrom(int row) const override;
  wxDateTime GetTo(int row) const override;
};

class DataSourceDateRangeYears : public DataSourceDateRange {
 public:
  int GetStoredRowCount() const override;
  std::wstring GetRowText(int row) const override;
  wxDateTime GetFrom(int row) const override;
  wxDateTime GetTo(int row) const override;
};

// Financial years beginning on the first of `month` (0 January ... 11 December); any other
// month, 12 among them, begins them in January.
class DataSourceDateRangeFinYears : public DataSourceDateRange {
 public:
  explicit DataSourceDateRangeFinYears(int month) : month_(month) {}
  int GetStoredRowCount() const override;
  std::wstring GetRowText(int row) const override;
  wxDateTime GetFrom(int row) const override;
  wxDateTime GetTo(int row) const override;
  int GetMonth() const { return month_; }

 private:
  int month_;
};

}  // namespace gui
