/*
 * Looks up the names used in a list's formulas and orders main rows by a value of a linked child
 * record. A comparison runs from Less through SortValue, which follows the link into the child
 * source, to the ChildValue of the derived comparer. The values found stay in the cache until
 * Prepare empties it, so Prepare has to run before each sort or rows are ordered by old data.
 */
#include "gui/list/formula_data.h"

#include <cmath>

#include "gui/list/super_list.h"

namespace gui {

bool SuperListCompData::GetValue(const std::wstring& name, int& column, int row, util::Variant& value) const {
  if (comp::DataSourceData::GetValue(name, column, row, value)) return true;
  value.Clear();
  if (!list) return false;
  // A field on a child source also reads the columns of the main row it hangs off. The cached
  // column stays the field's own source's (-1 here), so this lookup is made every time.
  util::DataSource* main = list->GetDataSource();
  if (main && main != source) {
    const int mainColumn = main->GetColumnNumber(name);
    if (mainColumn != -1) {
      // A main row without a stored row still ends the search, with the value empty, so a panel
      // value of the same name is not taken instead.
      const int stored = main->GetStoredRow(main_row);
      if (stored >= 0) value = main->GetStoredValue(mainColumn, stored);
      return true;
    }
  }
  // Then the values the panel keeps by name.
  list->GetNamedValue(name, value);
  return value.GetType() != util::VariantNone;
}

namespace {

int Rank(int type) {
  switch (type) {
    case util::VariantInt:
    case util::VariantBool:
    case util::VariantDouble:
    case util::VariantDecimal:
    case util::VariantCurrency: return 1;
    case util::VariantDate: return 2;
    case util::VariantString: return 3;
    case util::VariantBlob: return 4;
    default: return 5;
  }
}

}  // namespace

bool SortValueLess(const util::Variant& a, const util::Variant& b) {
  const int ra = Rank(a.GetType()), rb = Rank(b.GetType());
  if (ra != rb) return ra < rb;
  if (ra == 1) {
    // Numbers of any kind as doubles; not-a-number first.
    const double x = a.ToDouble(), y = b.ToDouble();
    const bool nx = std::isnan(x), ny = std::isnan(y);
    // Two not-a-numbers are equal. Falling through to the plain comparison would make them equal
    // to every number as well and break the order a sort relies on.
    if (nx || ny) return nx && !ny;
    return x < y;
  }
  return a < b;
}

const util::Variant& CompChildRecord::SortValue(int storedRow) {
  auto found = cache_.find(storedRow);
  if (found != cache_.end()) return found->second;
  // The empty entry is made before the checks, so a row without a child record is remembered too.
  // Less holds two of these references at once, which works because a map does not move its
  // entries on insertion.
  util::Variant& value = cache_[storedRow];
  util::DataSource* main = main_source_ ? *main_source_ : nullptr;
  util::DataSource* child = binding_.source;
  if (!main || !child || binding_.link_column < 0 || binding_.link_column >= main->GetColumnCount() ||
      binding_.key_column < 0 || storedRow < 0 || storedRow >= main->GetStoredRowCount()) {
    return value;
  }
  const util::Variant link = main->GetStoredValue(binding_.link_column, storedRow);
  const util::RowList& rows = child->GetIndexRows(binding_.key_column, link);
  if (rows.empty()) return value;
  const int first = rows.front();
  value = ChildValue(first);
  return value;
}

bool CompChildRecord::Less(int a, int b) {
  if (direction_ != 0 && direction_ != 1) return false;
  const util::Variant& va = SortValue(a);
  const util::Variant& vb = SortValue(b);
  const bool pa = va.GetType() != util::VariantNone, pb = vb.GetType() != util::VariantNone;
  // Two rows without a value are equal; otherwise each would come before the other.
  if (!pa && !pb) return false;
  if (direction_ == 0) {
    if (!pb) return true;
    if (!pa) return false;
    return SortValueLess(va, vb);
  }
  if (!pa) return true;
  if (!pb) return false;
  return SortValueLess(vb, va);
}

util::Variant CompChildRecordByField::ChildValue(int childRow) {
  const int stored = Child()->GetStoredRow(childRow);
  if (stored < 0 || column_ < 0 || column_ >= Child()->GetColumnCount()) return util::Variant();
  return Child()->GetStoredValue(column_, stored);
}

util::Variant CompChildRecordByFormulaCached1::ChildValue(int childRow) {
  if (!field_) return util::Variant();
  if (field_->sort_column != -1) {
    const int stored = Child()->GetStoredRow(childRow);
    if (stored < 0 || field_->sort_column >= Child()->GetColumnCount()) return util::Variant();
    return Child()->GetStoredValue(field_->sort_column, stored);
  }
  // The formula takes the public row, while the column read above needs the stored one.
  return Child()->EvaluateExpression(field_->sort_expression, childRow, -1, -1);
}

}  // namespace gui
