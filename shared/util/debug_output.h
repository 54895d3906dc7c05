// The process-wide sink for diagnostic lines.
#pragma once

#include <cstdio>
#include <string>

namespace util {

class DbgOut {
 public:
  virtual ~DbgOut() = default;
  // Writes one line: UTF-8 bytes to standard output, then a line end and a flush.
  // Narrow output on purpose: once the wide stream is used, narrow writes to stdout are lost.
  virtual void Write(const std::wstring& text);
};

// Appends time-stamped CR LF lines in UTF-8 to a file; writes nothing while no file is open.
class DbgOutFile : public DbgOut {
 public:
  explicit DbgOutFile(const std::wstring& path);
  ~DbgOutFile() override;
  DbgOutFile(const DbgOutFile&) = delete;
  DbgOutFile& operator=(const DbgOutFile&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  void Write(const std::wstring& text) override;

 private:
  std::FILE* file_ = nullptr;
};

// Writes the text through the current sink, under the sink lock.
void DebugOutput(const std::wstring& text);
// Writes only when enable is non-zero and level is at most 1.
void DebugOutputIf(const std::wstring& text, unsigned short enable, int level);
// Installs a newly created sink, owned from then on (null restores the default sink).
// The previous sink is deleted unless it is the default one.
void SetDebugOutput(DbgOut* sink);

// Lets pending events run (wxSafeYield once windows are in use), on the main thread only and
// never nested. False when it did not yield (another thread, or a yield already running).
bool SafeYield();

}  // namespace util

// Discards everything; the updater installs it at start-up.
class NullOutput : public util::DbgOut {
 public:
  void Write(const std::wstring&) override {}
};
