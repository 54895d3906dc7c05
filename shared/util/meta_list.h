// A small notation for named entries with typed arguments: name(arg, arg, ...) name2(...).
// Quoted arguments are texts, arguments with "." doubles, all others ints ("0x" hexadecimal).
#pragma once

#include <string>
#include <vector>

#include "util/variant.h"

namespace util {

class MetaEntry {
 public:
  MetaEntry() = default;
  explicit MetaEntry(std::wstring name) : name_(std::move(name)) {}

  const std::wstring& GetName() const { return name_; }
  int GetValueCount() const { return static_cast<int>(values_.size()); }
  // A copy of argument i; empty when there is none.
  Variant GetValue(int i) const;
  void AddValue(const Variant& value) { values_.push_back(value); }

  // The entry that stands for one that does not exist: no name, no arguments.
  static const MetaEntry& Empty();

 private:
  std::wstring name_;
  std::vector<Variant> values_;
};

class MetaList {
 public:
  MetaList() = default;
  explicit MetaList(const std::wstring& text) { Parse(text); }

  // Appends the entries of the text; always true.
  bool Parse(const std::wstring& text);
  // Entry i, or the empty entry when there is none.
  const MetaEntry& GetEntry(int i) const;
  int GetEntryCount() const { return static_cast<int>(entries_.size()); }

 private:
  std::vector<MetaEntry> entries_;
};

}  // namespace util
