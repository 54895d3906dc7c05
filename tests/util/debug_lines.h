// Collects the debug-output lines written while it lives; the default sink comes back after.
#pragma once

#include <string>
#include <vector>

#include "util/debug_output.h"

class DebugLines {
 public:
  DebugLines() { util::SetDebugOutput(new Sink(&lines_)); }
  ~DebugLines() { util::SetDebugOutput(nullptr); }
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;

  // The lines so far, which are then forgotten.
  std::vector<std::wstring> Take() {
    std::vector<std::wstring> lines;
    lines.swap(lines_);
    return lines;
  }

 private:
  class Sink : public util::DbgOut {
   public:
    explicit Sink(std::vector<std::wstring>* lines) : lines_(lines) {}
    void Write(const std::wstring& text) override { lines_->push_back(text); }

   private:
    std::vector<std::wstring>* lines_;
  };

  std::vector<std::wstring> lines_;
};
