/*
 * Sends diagnostic lines to one process-wide sink and lets pending events run on request.
 * DebugOutput and SetDebugOutput both take the same lock, so a sink is never swapped out while
 * DebugOutput is writing through it. Standard output is the sink until another is installed.
 */
#include "util/debug_output.h"

#include <wx/datetime.h>
#include <wx/thread.h>

#include "platform/platform.h"
#include "util/clock.h"
#include "util/toolkit_hooks.h"

namespace util {

namespace {

// Never destroyed: statics' destructors may still write diagnostics at exit.
wxCriticalSection& SinkLock() {
  static auto* lock = new wxCriticalSection;
  return *lock;
}
DbgOut& DefaultSink() {
  static auto* sink = new DbgOut;
  return *sink;
}
// Returns the pointer itself by reference, so that SetDebugOutput can replace it; use it only
// while holding SinkLock.
DbgOut*& CurrentSink() {
  static DbgOut* sink = &DefaultSink();
  return sink;
}

}  // namespace

void DbgOut::Write(const std::wstring& text) {
  const std::string bytes = platform::ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

DbgOutFile::DbgOutFile(const std::wstring& path) { file_ = std::fopen(platform::ToUtf8(path).c_str(), "ab"); }

DbgOutFile::~DbgOutFile() {
  if (file_) std::fclose(file_);
}

void DbgOutFile::Write(const std::wstring& text) {
  if (!file_) return;
  std::wstring body;
  body.reserve(text.size() + 8);
  for (wchar_t c : text) {
    // The file is opened in binary mode, so the CR before each LF has to be added here.
    if (c == L'\n') body += L'\r';
    body += c;
  }
  const wxDateTime now = Now();
  const std::string stamp = (now.Format("%d/%m/%Y %H:%M:%S.") + wxString::Format("%03d", now.GetMillisecond())).ToStdString();
  const std::string line = stamp + " : " + platform::ToUtf8(body) + "\r\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

void DebugOutput(const std::wstring& text) {
  wxCriticalSectionLocker lock(SinkLock());
  if (DbgOut* sink = CurrentSink()) sink->Write(text);
}

void DebugOutputIf(const std::wstring& text, unsigned short enable, int level) {
  if (enable != 0 && level <= 1) DebugOutput(text);
}

void SetDebugOutput(DbgOut* sink) {
  wxCriticalSectionLocker lock(SinkLock());
  DbgOut*& current = CurrentSink();
  // The default sink is a shared static that must outlive every replacement, so it is never
  // deleted.
  if (current != &DefaultSink()) delete current;
  current = sink ? sink : &DefaultSink();
}

bool SafeYield() {
  static bool running = false;
  // Tested before the flag, so that only the main thread touches the unsynchronised static.
  if (!wxThread::IsMain()) return false;
  if (running) return false;
  running = true;
  ToolkitYield();
  running = false;
  return true;
}

}  // namespace util
