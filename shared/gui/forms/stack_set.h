// Elements with page positions, kept in activation order: the last one is the current one.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "util/c_number.h"
#include "util/debug_output.h"

namespace gui {

template <class T>
class StackSet {
 public:
  struct Entry {
    T element;
    int position;
  };

  // In page-position order.
  std::vector<T> InPositionOrder() const {
    std::vector<Entry> sorted = entries_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& a, const Entry& b) { return a.position < b.position; });
    return Elements(sorted);
  }
  // Oldest first; the last is the current element.
  std::vector<T> InActivationOrder() const { return Elements(entries_); }
  T Top() const { return entries_.empty() ? T() : entries_.back().element; }
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // The position of an element; -1 when absent.
  int PositionOf(const T& element) const {
    for (const Entry& entry : entries_) {
      if (entry.element == element) return entry.position;
    }
    return -1;
  }

  // The element becomes the current one at the position; those at or above it move up.
  void Push(const T& element, int position) {
    for (Entry& entry : entries_) {
      if (entry.position >= position) ++entry.position;
    }
    entries_.push_back({element, position});
    Trace(L"Push()");
  }
  // The element at the position becomes the current one; false when none is there.
  bool Activate(int position) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->position != position) continue;
      const Entry entry = *it;
      entries_.erase(it);
      entries_.push_back(entry);
      return true;
    }
    return false;
  }
  // Removes the current element; those above its position move down. T() when empty.
  T Pop() {
    if (entries_.empty()) return T();
    const Entry top = entries_.back();
    entries_.pop_back();
    for (Entry& entry : entries_) {
      if (entry.position > top.position) --entry.position;
    }
    Trace(L"Pop()");
    return top.element;
  }

  void SetDebug(bool debug) { debug_ = debug; }

 private:
  static std::vector<T> Elements(const std::vector<Entry>& entries) {
    std::vector<T> elements;
    for (const Entry& entry : entries) elements.push_back(entry.element);
    return elements;
  }
  void Trace(const wchar_t* operation) const {
    if (!debug_) return;
    std::wstring line = std::wstring(operation) + L": ";
    for (const Entry& entry : entries_) line += util::CFormat(L"%d", entry.position) + L", ";
    util::DebugOutput(line);
  }

  std::vector<Entry> entries_;
  bool debug_ = false;
};

}  // namespace gui
