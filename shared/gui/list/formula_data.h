// Formulas inside a list: the name binding they are evaluated with, and the row comparers that
// sort the main rows by a value of their first child record.
#pragma once

#include <map>
#include <string>

#include "comp/data_source.h"
#include "gui/list/list_columns.h"
#include "util/variant.h"

namespace gui {

class SuperList;

// A name is a column of the field's own source, else (for a field on a child source) a column of
// the list's main source read at the main row, else a value the list panel keeps by that name.
class SuperListCompData : public comp::DataSourceData {
 public:
  SuperListCompData(util::DataSource* source, SuperList* list, int mainRow)
      : comp::DataSourceData(source), source(source), list(list), main_row(mainRow) {}
  bool GetValue(const std::wstring& name, int& column, int row, util::Variant& value) const override;

  util::DataSource* source;
  SuperList* list;
  int main_row;
};

// The total order of sort values of different types: numbers with numbers, texts with texts by
// one rule, and different kinds by a fixed rank (numbers, dates, texts, blobs, pointers). Values
// without a type are not ordered here.
bool SortValueLess(const util::Variant& a, const util::Variant& b);

// Orders main stored rows by a value of each row's first child record (computed once per sort).
// Rows without a child record come last ascending and first descending; a direction other than 0
// (ascending) or 1 (descending) leaves every pair unordered.
class CompChildRecord : public util::DataSourceRowComparer {
 public:
  CompChildRecord(util::DataSource** mainSource, const ListBinding& binding, int direction)
      : main_source_(mainSource), binding_(binding), direction_(direction) {}
  void Prepare() override { cache_.clear(); }
  bool Less(int a, int b) override;

 protected:
  // The sort value of the child source's public row.
  virtual util::Variant ChildValue(int childRow) = 0;
  util::DataSource* Child() const { return binding_.source; }

 private:
  const util::Variant& SortValue(int storedRow);

  util::DataSource** main_source_;
  ListBinding binding_;
  int direction_;
  std::map<int, util::Variant> cache_;
};

// By a column of the child source.
class CompChildRecordByField : public CompChildRecord {
 public:
  CompChildRecordByField(util::DataSource** mainSource, const ListBinding& binding, int childColumn, int direction)
      : CompChildRecord(mainSource, binding, direction), column_(childColumn) {}

 protected:
  util::Variant ChildValue(int childRow) override;

 private:
  int column_;
};

// By a field's sort column, or its sort formula evaluated on the child source.
class CompChildRecordByFormulaCached1 : public CompChildRecord {
 public:
  CompChildRecordByFormulaCached1(util::DataSource** mainSource, const ListBinding& binding,
                                  const SuperListField* field, int direction)
      : CompChildRecord(mainSource, binding, direction), field_(field) {}

 protected:
  util::Variant ChildValue(int childRow) override;

 private:
  const SuperListField* field_;
};

}  // namespace gui
