// Maps the values of one data-source column to the row numbers holding them, so searches need
// not scan every row. Only the numeric and the case-insensitive string kinds are in use; the
// hash kinds and the date kind exist for sources that may want them.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace util {

class Variant;

// Row numbers in the order they were added.
using RowList = std::vector<int>;

class DataSourceIndex {
 public:
  virtual ~DataSourceIndex() = default;
  virtual void Clear() = 0;
  virtual void Add(int row, const std::wstring& text) = 0;
  // The integer's decimal text.
  virtual void Add(int row, int value);
  // Never fails: nothing matching gives an empty list of the index kind.
  virtual const RowList& Find(const std::wstring& text) = 0;
  // The value's text with 2 decimal places.
  virtual const RowList& Find(const Variant& value);
  const RowList& Find(const wchar_t* text) { return Find(std::wstring(text ? text : L"")); }
  // The rows of the keys whose whole text equals the text, without regard to case. Kinds that do
  // not keep whole keys answer as Find does.
  virtual const RowList& FindExact(const std::wstring& text) { return Find(text); }
  // Appends the rows of every key from `from` to `to`, both included, in key order; whether the
  // output holds rows afterwards (also rows it held before).
  virtual bool FindRange(const Variant& from, const Variant& to, RowList& out) = 0;
};

// Integer keys; texts are read by StringToInt (hexadecimal when they hold "0x").
class DataSourceIndexNumeric : public DataSourceIndex {
 public:
  using DataSourceIndex::Add;
  using DataSourceIndex::Find;
  void Clear() override { rows_.clear(); }
  void Add(int row, const std::wstring& text) override;
  void Add(int row, int value) override;
  const RowList& Find(const std::wstring& text) override;
  const RowList& Find(const Variant& value) override;
  bool FindRange(const Variant& from, const Variant& to, RowList& out) override;

 private:
  const RowList& FindKey(int key) const;
  std::map<int, RowList> rows_;
};

// Text keys ordered without regard to case; a key is the text up to its first NUL.
class DataSourceIndexString : public DataSourceIndex {
 public:
  using DataSourceIndex::Add;
  using DataSourceIndex::Find;
  void Clear() override { rows_.clear(); }
  void Add(int row, const std::wstring& text) override;
  // The key equal to the text, else the first key in index order that begins with it.
  const RowList& Find(const std::wstring& text) override;
  const RowList& FindExact(const std::wstring& text) override;
  bool FindRange(const Variant& from, const Variant& to, RowList& out) override;

  // CompareNoCase over the shorter length; the shorter key first when that part is equal.
  struct KeyLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
  };

 private:
  std::map<std::wstring, RowList, KeyLess> rows_;
};

// 27 buckets by the first character (A-Z upper-cased, everything else in bucket 0) and a list
// of every row added.
class DataSourceIndexHash : public DataSourceIndex {
 public:
  using DataSourceIndex::Add;
  using DataSourceIndex::Find;
  void Clear() override;
  void Add(int row, const std::wstring& text) override;
  // An empty text gives every row; otherwise the bucket of the text's first character.
  const RowList& Find(const std::wstring& text) override;
  bool FindRange(const Variant& from, const Variant& to, RowList& out) override;

  static int BucketOf(wchar_t first);

 private:
  std::array<RowList, 27> buckets_;
  RowList all_;
};

// Buckets by the first character, each holding a string index of the rest of the text.
class DataSourceIndexDoubleHash : public DataSourceIndex {
 public:
  using DataSourceIndex::Add;
  using DataSourceIndex::Find;
  DataSourceIndexDoubleHash();
  void Clear() override;
  void Add(int row, const std::wstring& text) override;
  const RowList& Find(const std::wstring& text) override;
  bool FindRange(const Variant& from, const Variant& to, RowList& out) override;

 private:
  std::array<std::unique_ptr<DataSourceIndexString>, 27> buckets_;
};

// Date keys: the date's "%Y%m%d" digits as an integer (14 December 2026 is 20261214).
class DataSourceIndexDate : public DataSourceIndex {
 public:
  using DataSourceIndex::Add;
  using DataSourceIndex::Find;
  void Clear() override { rows_.clear(); }
  // The text is read as a date value.
  void Add(int row, const std::wstring& text) override;
  const RowList& Find(const std::wstring& text) override;
  const RowList& Find(const Variant& value) override;
  // From the `from` date's key up to the larger of the two keys.
  bool FindRange(const Variant& from, const Variant& to, RowList& out) override;

  static int KeyOf(const Variant& value);

 private:
  std::map<int, RowList> rows_;
};

}  // namespace util
