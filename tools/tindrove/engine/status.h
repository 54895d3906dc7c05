// Status and progress of the engine and its threads: to the main window, the progress dialog
// or the status pipe.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>

namespace util {
class Progress;
}

// One message on the status pipe: 0x32 (status) or 0x33 (final status), the percent byte,
// then the text as UTF-16LE, cut after 127 code units, without terminator.
// 0x34 marks a piece of the reason an install failed instead (see SendInstallFailure).
struct StatusPipeMessage {
  static constexpr size_t kMaxBytes = 256;

  std::wstring text;
  unsigned char percent = 255;
  bool final = false;
  bool failure = false;

  std::string Encode() const;
  // None for fewer than 2 bytes. Only 0x33 marks a final status.
  static std::optional<StatusPipeMessage> Decode(const std::string& bytes);
};

// An elevated copy tells the copy that started it why the install of `file` (the install
// parameter's file name) failed: the name and the reason in pieces of 0x34 messages, the percent
// byte 1 on the last piece and 0 on the others. Waits briefly while the listener is busy, never
// when nobody listens. False when the listener did not take every piece.
bool SendInstallFailure(const std::wstring& file, const std::wstring& why);

// The listening side: puts the pieces back together. Not thread-safe; one sender at a time.
class InstallFailures {
 public:
  // False when the message is not a piece of a reason (a status to relay).
  bool Take(const StatusPipeMessage& message);
  // The reason the copy gave for `file` (without regard to case), or empty.
  std::wstring For(const std::wstring& file) const;

 private:
  std::wstring partial_;
  std::vector<std::pair<std::wstring, std::wstring>> reasons_;
};

// UTF-16 code units of wide text and back; unpaired surrogates become U+FFFD.
std::u16string ToUtf16(const std::wstring& text);
std::wstring FromUtf16(const std::u16string& units);

// Hands a report to the main window as a DownloadThreadEvent. The event is a windowing class,
// so the main window's code installs this (`SetMainForm` does); until then a report for a
// main window is dropped.
using FormPoster = void (*)(wxEvtHandler* form, const std::wstring& text, unsigned char percent, bool final);
void SetFormPoster(FormPoster poster);

// Reports status from any thread. A percent above 127 leaves the position as it was. A report
// for the status pipe that is not taken at once is dropped, and so is every later one of the run.
void ReportStatus(std::wstring text, unsigned char percent, bool final);
// Passes on a report that came in over the status pipe. Without a window or dialog it would go
// straight back into the pipe, so it is dropped instead (false).
bool RelayStatus(const std::wstring& text, unsigned char percent, bool final);

// The main window and the progress dialog are read on the first report and kept; these drop a
// kept one that goes away, so no later report reaches it.
void ForgetStatusTarget(const wxEvtHandler* form);
void ForgetStatusTarget(const util::Progress* progress);
// Forgets what was read, and a pipe given up, so that the next report tries again (tests).
void ResetStatusTargets();
