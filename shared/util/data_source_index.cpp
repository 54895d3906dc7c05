/*
 * Finds the rows of a column that hold a value by keeping a row list for each key or bucket. Add
 * turns a value into the key of its kind and Find does the same with the sought value, so the two
 * conversions must agree. The ordered kinds also answer ranges, by walking their map between two
 * bounds. Find returns a reference into the index or to a shared empty list, so a result should
 * not be kept across Clear.
 */
#include "util/data_source_index.h"

#include "util/string_helpers.h"
#include "util/variant.h"

namespace util {

namespace {

// Each kind has an empty list of its own to answer with; it is never written.
template <typename Kind>
const RowList& NoRows() {
  // Allocated once and not deleted, so a returned reference stays good even while statics are
  // destroyed at exit.
  static const RowList* none = new RowList;
  return *none;
}

// Without a NUL, find gives npos and substr keeps the whole text.
std::wstring KeyText(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

// Appends the rows of the keys in [first, last) and answers whether the output holds rows.
template <typename Iterator>
bool AppendRows(Iterator first, Iterator last, RowList& out) {
  // The walk ends only on meeting last, so callers must make sure that first does not lie behind
  // it.
  for (; first != last; ++first) out.insert(out.end(), first->second.begin(), first->second.end());
  return !out.empty();
}

}  // namespace

// Goes on to the kind's own text version, so a kind without integer keys stores 7 under "7".
void DataSourceIndex::Add(int row, int value) { Add(row, IntToString(value)); }

const RowList& DataSourceIndex::Find(const Variant& value) { return Find(value.ToString(0, 2)); }

// ---- Numeric -------------------------------------------------------------------------------

void DataSourceIndexNumeric::Add(int row, const std::wstring& text) { Add(row, StringToInt(text)); }

void DataSourceIndexNumeric::Add(int row, int value) { rows_[value].push_back(row); }

const RowList& DataSourceIndexNumeric::FindKey(int key) const {
  auto it = rows_.find(key);
  return it == rows_.end() ? NoRows<DataSourceIndexNumeric>() : it->second;
}

const RowList& DataSourceIndexNumeric::Find(const std::wstring& text) { return FindKey(StringToInt(text)); }

// Takes the integer straight from the value instead of going through the base version's text.
const RowList& DataSourceIndexNumeric::Find(const Variant& value) { return FindKey(value.ToInt()); }

bool DataSourceIndexNumeric::FindRange(const Variant& from, const Variant& to, RowList& out) {
  const int low = from.ToInt();
  const int high = to.ToInt();
  // With crossed bounds, such as 9 to 3, the walk could start behind its end and run off the map.
  if (low > high) return !out.empty();
  return AppendRows(rows_.lower_bound(low), rows_.upper_bound(high), out);
}

// ---- String --------------------------------------------------------------------------------

bool DataSourceIndexString::KeyLess::operator()(const std::wstring& a, const std::wstring& b) const {
  // Keys that begin with a text sort right behind it ("Ab", "abc", "ABD", then "ac"), which the
  // prefix search in Find relies on.
  const size_t shorter = std::min(a.size(), b.size());
  const int c = CompareNoCase(a.c_str(), b.c_str(), shorter);
  if (c != 0) return c < 0;
  return a.size() < b.size();
}

// "Smith" and "SMITH" share one row list, under the spelling added first.
void DataSourceIndexString::Add(int row, const std::wstring& text) { rows_[KeyText(text)].push_back(row); }

const RowList& DataSourceIndexString::FindExact(const std::wstring& text) {
  // Keys that compare equal have the same length and differ at most in case.
  auto it = rows_.find(KeyText(text));
  return it == rows_.end() ? NoRows<DataSourceIndexString>() : it->second;
}

const RowList& DataSourceIndexString::Find(const std::wstring& text) {
  const std::wstring key = KeyText(text);
  // The first key not below the sought one: with "aa", "ABC" and "abd" stored, "ab" lands on
  // "ABC".
  auto it = rows_.lower_bound(key);
  if (it == rows_.end()) return NoRows<DataSourceIndexString>();
  if (it->first.size() == key.size() && CompareNoCase(it->first.c_str(), key.c_str(), key.size()) == 0)
    return it->second;
  // An empty text may match only an empty key; otherwise it would count as the beginning of
  // whatever key comes first.
  if (!key.empty() && it->first.size() >= key.size() &&
      CompareNoCase(it->first.c_str(), key.c_str(), key.size()) == 0)
    return it->second;
  return NoRows<DataSourceIndexString>();
}

bool DataSourceIndexString::FindRange(const Variant& from, const Variant& to, RowList& out) {
  const std::wstring low = from.ToString(0, 2);
  const std::wstring high = to.ToString(0, 2);
  // Crossed bounds must not reach the walk. A range "a" to "b" takes "Anna" and "B" but not "Bob",
  // which sorts after "b".
  if (KeyLess()(high, low)) return !out.empty();
  return AppendRows(rows_.lower_bound(low), rows_.upper_bound(high), out);
}

// ---- Hash ----------------------------------------------------------------------------------

int DataSourceIndexHash::BucketOf(wchar_t first) {
  // Only ASCII letters are folded: "c" and "C" give 3, while digits and accented letters give 0.
  if (first >= L'a' && first <= L'z') first = static_cast<wchar_t>(first - L'a' + L'A');
  return first >= L'A' && first <= L'Z' ? first - L'A' + 1 : 0;
}

void DataSourceIndexHash::Clear() {
  for (RowList& bucket : buckets_) bucket.clear();
  all_.clear();
}

void DataSourceIndexHash::Add(int row, const std::wstring& text) {
  // A row with an empty text is found only through the list of all rows.
  if (!text.empty()) buckets_[BucketOf(text[0])].push_back(row);
  all_.push_back(row);
}

const RowList& DataSourceIndexHash::Find(const std::wstring& text) {
  // The bucket holds candidates, not matches: "Car" also brings the rows of "cat".
  return text.empty() ? all_ : buckets_[BucketOf(text[0])];
}

// Ranges are not supported: out stays untouched, and the answer is false even if it already holds
// rows.
bool DataSourceIndexHash::FindRange(const Variant&, const Variant&, RowList&) { return false; }

// ---- Double hash ---------------------------------------------------------------------------

DataSourceIndexDoubleHash::DataSourceIndexDoubleHash() {
  // The other methods use the buckets without a null check, so all are filled here.
  for (auto& bucket : buckets_) bucket = std::make_unique<DataSourceIndexString>();
}

void DataSourceIndexDoubleHash::Clear() {
  for (auto& bucket : buckets_) bucket->Clear();
}

void DataSourceIndexDoubleHash::Add(int row, const std::wstring& text) {
  // "Cat" goes to bucket 3 under the key "at", and "C" under an empty key; an empty text is not
  // stored.
  if (!text.empty()) buckets_[DataSourceIndexHash::BucketOf(text[0])]->Add(row, text.substr(1));
}

const RowList& DataSourceIndexDoubleHash::Find(const std::wstring& text) {
  if (text.empty()) return NoRows<DataSourceIndexDoubleHash>();
  return buckets_[DataSourceIndexHash::BucketOf(text[0])]->Find(text.substr(1));
}

bool DataSourceIndexDoubleHash::FindRange(const Variant&, const Variant&, RowList&) { return false; }

// ---- Date ----------------------------------------------------------------------------------

int DataSourceIndexDate::KeyOf(const Variant& value) {
  const wxDateTime date = value.ToDate();
  // Values without a valid date share key 0, so looking one up finds the others.
  if (!date.IsValid()) return 0;
  return date.GetYear() * 10000 + (static_cast<int>(date.GetMonth()) + 1) * 100 + date.GetDay();
}

void DataSourceIndexDate::Add(int row, const std::wstring& text) { rows_[KeyOf(Variant(text))].push_back(row); }

const RowList& DataSourceIndexDate::Find(const std::wstring& text) { return Find(Variant(text)); }

const RowList& DataSourceIndexDate::Find(const Variant& value) {
  auto it = rows_.find(KeyOf(value));
  return it == rows_.end() ? NoRows<DataSourceIndexDate>() : it->second;
}

bool DataSourceIndexDate::FindRange(const Variant& from, const Variant& to, RowList& out) {
  const int low = KeyOf(from);
  // A `to` before `from` narrows the range to the `from` day, so the bounds cannot cross.
  const int high = std::max(low, KeyOf(to));
  return AppendRows(rows_.lower_bound(low), rows_.upper_bound(high), out);
}

}  // namespace util
