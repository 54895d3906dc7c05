// What a progress window offers the code that reports progress.
#pragma once

#include <string>

namespace util {

class Progress {
 public:
  explicit Progress(int maximum) : maximum(maximum) {}
  virtual ~Progress() = default;
  // true lets the program's other windows work again, false disables them.
  virtual void SetOthersEnabled(bool) {}
  // Shows the text and the current position.
  virtual void Update(const std::wstring&) {}

  int position = 0;  // -1: no position given
  int lastShown = 0;
  int maximum;
  bool cancelled = false;  // set by the window when the user cancels
};

}  // namespace util
