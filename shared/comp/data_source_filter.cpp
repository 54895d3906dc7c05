// Filters and sort orders of a data source: row matchers, comparers, and the sorted rows, the
// matching rows and the filtered rows built from them.
#include <algorithm>
#include <cwchar>
#include <numeric>

#include "comp/data_source.h"
#include "util/string_helpers.h"

namespace util {

// ---- Row matchers --------------------------------------------------------------------------

bool DataSourceRowMatcher::GetMatchingRows(DataSource&, std::vector<int>&) { return false; }
bool DataSourceRowMatcher::IsSameAs(const DataSourceRowMatcher&) const { return false; }

bool DataSourceRowMatcherExpression::Match(DataSource& source, int storedRow) {
  DataSourceInternalData data(&source);
  const Variant value = expression_.Evaluate(&data, storedRow, -1, -1);
  return value.GetType() != VariantNone && value.ToBool();
}

namespace {

// Variant order made strict: empty values first and equal to each other.
struct DistinctLess {
  bool operator()(const Variant& a, const Variant& b) const {
    const bool ae = a.GetType() == VariantNone, be = b.GetType() == VariantNone;
    if (ae || be) return ae && !be;
    return a < b;
  }
};

}  // namespace

bool DataSourceRowMatcherDistinct::GetMatchingRows(DataSource& source, std::vector<int>& rows) {
  const int column = source.GetColumnNumber(column_, true);
  std::set<Variant, DistinctLess> seen;
  const int count = source.GetStoredRowCount();
  for (int row = 0; row < count; ++row) {
    if (seen.insert(column < 0 ? Variant() : source.GetStoredValue(column, row)).second) rows.push_back(row);
  }
  return true;
}

bool DataSourceRowMatcherDistinct::Match(DataSource& source, int storedRow) {
  if (!listed_) {
    std::vector<int> rows;
    GetMatchingRows(source, rows);
    rows_ = std::set<int>(rows.begin(), rows.end());
    listed_ = true;
  }
  return rows_.count(storedRow) != 0;
}

// ---- The comparer of sort fields -----------------------------------------------------------

void CompDataSourceCached::Prepare() {
  cache_.clear();
  flat_.clear();
  flat_kind_.clear();
  if (!source_) return;
  const std::vector<DataSourceSortField>& fields = source_->GetSortFields();
  if (fields.size() == 1 && fields[0].name.empty() && fields[0].column == -1) {
    // The placeholder of a sort by a comparer of another kind: every pair is equal.
    expressions_.clear();
    return;
  }
  expressions_.assign(fields.size(), comp::Expression());
  cache_.resize(fields.size());
  readable_.assign(fields.size(), 0);
  flat_.resize(fields.size());
  flat_kind_.assign(fields.size(), FlatNone);
  columns_ = source_->GetColumnCount();
  for (size_t i = 0; i < fields.size(); ++i) {
    const DataSourceSortField& field = fields[i];
    if (field.column == -1 || (!field.name.empty() && field.name[0] == L'=')) {
      expressions_[i].SetText(field.name);
      cache_[i].assign(static_cast<size_t>(source_->GetStoredRowCount()), Variant());
      readable_[i] = 1;
    } else {
      // A column outside the source orders nothing. The cells of a column are taken once here:
      // a sort reads every row's key many times, and sharing a cell costs more than reading it.
      readable_[i] = field.column >= 0 && field.column < columns_;
      if (readable_[i]) {
        const int rows = source_->GetStoredRowCount();
        cache_[i].reserve(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row) cache_[i].push_back(source_->GetStoredValue(field.column, row));
        Flatten(i);
      }
    }
  }
}

void CompDataSourceCached::Flatten(size_t field) {
  const std::vector<Variant>& cells = cache_[field];
  if (cells.empty()) return;
  const int type = cells[0].GetType();
  if (type != VariantString && type != VariantInt) return;
  std::vector<FlatKey>& keys = flat_[field];
  keys.resize(cells.size());
  for (size_t row = 0; row < cells.size(); ++row) {
    if (cells[row].GetType() != type) {
      keys.clear();
      return;
    }
    if (type == VariantString) {
      const std::wstring& text = cells[row].GetStringRef();
      keys[row].text = text.c_str();
      keys[row].length = std::wcslen(text.c_str());  // as Variant "<": up to the first NUL
    } else {
      keys[row].number = cells[row].ToInt();
    }
  }
  flat_kind_[field] = type == VariantString ? FlatText : FlatInt;
}

// The key of a stored row for a field: a computed key from the cache (evaluated once unless it
// comes out empty), else the cell as Prepare took it (read now for a row stored since).
const Variant* CompDataSourceCached::Key(size_t field, int row, Variant& holder) {
  std::vector<Variant>& cache = cache_[field];
  const auto at = static_cast<size_t>(row);
  comp::Expression& expression = expressions_[field];
  if (expression.IsParsed()) {
    if (at < cache.size() && cache[at].GetType() != VariantNone) return &cache[at];
    holder = expression.Evaluate(&binding_, row, -1, -1);
    if (at < cache.size()) cache[at] = holder;
    return &holder;
  }
  if (at < cache.size()) return &cache[at];
  holder = source_->GetStoredValue(source_->GetSortFields()[field].column, row);
  return &holder;
}

namespace {

// Texts as Variant "<" orders them: without regard to case, the shorter first when one begins
// the other. -1, 0 or 1.
int TextOrder(const wchar_t* x, size_t nx, const wchar_t* y, size_t ny) {
  const int c = CompareNoCase(x, y, std::min(nx, ny));
  if (c != 0) return c < 0 ? -1 : 1;
  return nx < ny ? -1 : (ny < nx ? 1 : 0);
}

// Which of two keys orders first by Variant "<" (-1 a, 1 b, 0 neither), deciding the common
// cases, two texts and two ints, in one pass and without copying the texts.
int Order(const Variant& a, const Variant& b) {
  const int ta = a.GetType(), tb = b.GetType();
  if (ta == VariantString && tb == VariantString) {
    // As Variant "<" on texts: up to the first NUL, without regard to case, the shorter first.
    const wchar_t* x = a.GetStringRef().c_str();
    const wchar_t* y = b.GetStringRef().c_str();
    return TextOrder(x, std::wcslen(x), y, std::wcslen(y));
  }
  if (ta == VariantInt && tb == VariantInt) {
    const int x = a.ToInt(), y = b.ToInt();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

}  // namespace

bool CompDataSourceCached::Less(int a, int b) {
  if (!source_ || expressions_.empty()) return false;
  const std::vector<DataSourceSortField>& fields = source_->GetSortFields();
  const size_t count = std::min(fields.size(), expressions_.size());
  Variant ha, hb;
  const auto ra = static_cast<size_t>(a), rb = static_cast<size_t>(b);
  for (size_t i = 0; i < count; ++i) {
    if (!readable_[i]) continue;
    int order = 0;
    const std::vector<FlatKey>& flat = flat_[i];
    if (flat_kind_[i] != FlatNone && ra < flat.size() && rb < flat.size()) {
      const FlatKey& x = flat[ra];
      const FlatKey& y = flat[rb];
      if (flat_kind_[i] == FlatInt) {
        order = x.number < y.number ? -1 : (y.number < x.number ? 1 : 0);
      } else {
        order = TextOrder(x.text, x.length, y.text, y.length);
      }
    } else {
      order = Order(*Key(i, a, ha), *Key(i, b, hb));
    }
    if (order != 0) return fields[i].direction == 1 ? order > 0 : order < 0;
  }
  return false;
}

// ---- Filters -------------------------------------------------------------------------------

namespace {

// Asks the matcher about stored rows 0 to count - 1 in order, flagging and listing those that
// pass (the flags are all clear and the list empty on entry). Given a matcher of a final class,
// Match is called without a virtual call. The answers are stored without a branch, so rows that
// pass and fail in no pattern cost no mispredicted jumps; a matcher that throws leaves the rows
// asked so far listed.
template <class Matcher>
void MatchAll(Matcher& matcher, DataSource& source, int count, std::vector<char>& flags, std::vector<int>& rows) {
  struct Trim {
    std::vector<int>& rows;
    size_t passed = 0;
    ~Trim() { rows.resize(passed); }
  } listed{rows};
  rows.resize(static_cast<size_t>(count));
  int* const out = rows.data();
  char* const flag = flags.data();
  for (int row = 0; row < count; ++row) {
    const bool pass = matcher.Match(source, row);
    flag[row] = pass;
    out[listed.passed] = row;
    listed.passed += pass;
  }
}

}  // namespace

bool DataSource::AddFilter(const std::wstring& expression) {
  if (expression.empty()) return true;
  return AddRowMatcher(new DataSourceRowMatcherExpression(expression), false);
}

bool DataSource::AddFilterFunction(const DataSourceFilterFunction& function, const std::wstring& text) {
  if (!function) return false;
  return AddRowMatcher(new DataSourceRowMatcherLambda(function, text), true);
}

bool DataSource::AddRowMatcher(DataSourceRowMatcher* matcher, bool replace) {
  std::unique_ptr<DataSourceRowMatcher> owned(matcher);
  if (!filterable_) return false;
  if (matcher && matchers_.size() == 1 && matchers_[0]->IsSameAs(*matcher)) return true;
  if (replace) {
    PauseNotify(false);
    ClearFilters();
    ResumeNotify(false);
  }
  if (!matcher) return false;
  matchers_.push_back(std::move(owned));

  if (matchers_.size() == 1) {
    const int count = GetStoredRowCount();
    ClearMatching();
    matching_.assign(static_cast<size_t>(count), 0);
    filtered_rows_.reserve(static_cast<size_t>(count));
    if (sort_fields_.empty()) {
      std::vector<int> rows;
      if (matcher->GetMatchingRows(*this, rows)) {
        for (int row : rows) {
          Mark(row);
          filtered_rows_.push_back(row);
        }
      } else {
        matcher->Prepare();
        // A function's matcher is asked directly, without a virtual call per row.
        if (auto* function = dynamic_cast<DataSourceRowMatcherLambda*>(matcher))
          MatchAll(*function, *this, count, matching_, filtered_rows_);
        else
          MatchAll(*matcher, *this, count, matching_, filtered_rows_);
        matching_count_ = static_cast<int>(filtered_rows_.size());
      }
    } else {
      // Rows stored since the last sort go at the end, so that every row is asked.
      for (int row = static_cast<int>(sorted_rows_.size()); row < count; ++row) sorted_rows_.push_back(row);
      matcher->Prepare();
      for (int row : sorted_rows_) {
        if (!matcher->Match(*this, row)) continue;
        Mark(row);
        filtered_rows_.push_back(row);
      }
    }
  } else {
    // A further matcher judges the rows still visible: matchers combine as a logical and.
    matcher->Prepare();
    std::vector<int> passing;
    const int visible = GetRowCount();
    for (int row = 0; row < visible; ++row) {
      const int stored = GetStoredRow(row);
      if (stored >= 0 && matcher->Match(*this, stored)) passing.push_back(stored);
    }
    ClearMatching();
    matching_.assign(static_cast<size_t>(GetStoredRowCount()), 0);
    for (int row : passing) Mark(row);
    filtered_rows_ = std::move(passing);
  }
  RebuildRowMaps();
  return true;
}

bool DataSource::ClearFilters() {
  if (matchers_.empty()) return true;
  matchers_.clear();
  ClearMatching();
  RebuildRowMaps();
  return true;
}

bool DataSource::SuspendFilter() {
  const int stored = GetStoredRow(current_row_);
  if (!matchers_.empty() || !sort_fields_.empty()) {
    if (++suspension_ == 1) {
      RebuildRowMaps();
      current_row_ = GetPublicRow(stored);
    }
  }
  return suspension_ > 0;
}

bool DataSource::ResumeFilter() {
  if (suspension_ > 0 && --suspension_ == 0) ApplyFilterSort();
  return suspension_ == 0;
}

bool DataSource::ApplyFilterSort() {
  if (suspension_ > 0) return true;
  const int stored = GetStoredRow(current_row_);
  ++deferred_count_;  // the rebuilds on the way wait for the last one
  if (comparer_) Sort(comparer_.get());
  std::vector<std::unique_ptr<DataSourceRowMatcher>> matchers;
  matchers.swap(matchers_);
  ClearMatching();
  if (!matchers.empty()) {
    RebuildIndexes();
    for (auto& matcher : matchers) AddRowMatcher(matcher.release(), false);
  }
  --deferred_count_;
  RebuildRowMaps();
  current_row_ = GetPublicRow(stored);
  return true;
}

// ---- Sorting -------------------------------------------------------------------------------

bool DataSource::Sort(DataSourceRowComparer* comparer) {
  if (!sortable_ || !comparer) return false;
  const int stored = GetStoredRow(current_row_);
  if (sort_fields_.empty()) sort_fields_.push_back(DataSourceSortField{});
  if (comparer == comparer_.get())
    comparer_->Prepare();
  else
    comparer_.reset(comparer);
  sorted_rows_.resize(static_cast<size_t>(GetStoredRowCount()));
  std::iota(sorted_rows_.begin(), sorted_rows_.end(), 0);
  // Stable: rows that compare equal keep their stored order.
  std::stable_sort(sorted_rows_.begin(), sorted_rows_.end(),
                   [this](int a, int b) { return comparer_->Less(a, b); });
  if (IsFiltered()) FilterSortedRows();
  RebuildRowMaps();
  current_row_ = GetPublicRow(stored);
  return true;
}

bool DataSource::SetSortFields(const std::vector<DataSourceSortField>& fields) {
  if (!sortable_) return false;
  if (sort_fields_.size() == 1 && fields.size() == 1 && sort_fields_[0].name == fields[0].name &&
      sort_fields_[0].direction != 2 && fields[0].direction != 2 &&
      sort_fields_[0].direction != fields[0].direction) {
    // The same key the other way round: the rows are reversed, ties included.
    std::reverse(sorted_rows_.begin(), sorted_rows_.end());
    std::reverse(filtered_rows_.begin(), filtered_rows_.end());
    const int column = sort_fields_[0].column;
    sort_fields_ = fields;
    if (sort_fields_[0].column == -1) sort_fields_[0].column = column;
    RebuildRowMaps();
    if (current_row_ >= 0) current_row_ = GetRowCount() - 1 - current_row_;
    return true;
  }
  // Taken before the fields change: with new fields and no sorted rows yet, the current row
  // would map to no stored row.
  const int stored = GetStoredRow(current_row_);
  sort_fields_.clear();
  for (const DataSourceSortField& field : fields) {
    if ((field.column == -1 && field.name.empty()) || field.direction == 2) continue;
    DataSourceSortField kept = field;
    if (!kept.name.empty()) kept.column = IsDigits(kept.name) ? StringToInt(kept.name) : GetColumnNumber(kept.name, true);
    sort_fields_.push_back(kept);
  }
  if (sort_fields_.empty()) {
    // Nothing to sort by: the rows follow their stored order (or the filter's last order), and
    // the maps and indexes say so.
    RebuildRowMaps();
    current_row_ = GetPublicRow(stored);
    return false;
  }
  auto comparer = std::make_unique<CompDataSourceCached>(this);
  comparer->Prepare();
  if (!Sort(comparer.get())) return false;
  comparer.release();
  current_row_ = GetPublicRow(stored);
  return true;
}

bool DataSource::SortByColumn(const std::wstring& name, int direction) {
  if (!sortable_) return false;
  DataSourceSortField field;
  field.name = name;
  field.column = GetColumnNumber(name, true);
  field.direction = direction;
  return SetSortFields({field});
}

bool DataSource::ClearSort() {
  if (!comparer_ && sort_fields_.empty() && sorted_rows_.empty()) return true;
  comparer_.reset();
  sort_fields_.clear();
  sorted_rows_.clear();
  if (IsFiltered()) {
    ApplyFilterSort();
  } else {
    filtered_rows_.clear();
    RebuildRowMaps();
  }
  return true;
}

}  // namespace util
