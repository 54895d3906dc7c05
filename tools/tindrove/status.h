// Status and progress of the engine and its threads: to the main window, the progress dialog
// or the status pipe.
#pragma once

#include <optional>
#include <string>

#include <wx/event.h>

namespace util {
class Progress;
}

// What the worker threads tell the main window. Ids: 1 finished, 2 status, 3 final status,
// 4 restart needed. The text travels as UTF-16 code units; a percent above 127 means no change.
class DownloadThreadEvent : public wxCommandEvent {
 public:
  enum { kFinished = 1, kStatus = 2, kFinalStatus = 3, kRestartNeeded = 4 };

  explicit DownloadThreadEvent(int id);
  DownloadThreadEvent(const DownloadThreadEvent& other);
  DownloadThreadEvent& operator=(const DownloadThreadEvent&) = delete;
  wxEvent* Clone() const override { return new DownloadThreadEvent(*this); }

  void SetText(const std::wstring& text);
  std::wstring GetText() const;
  // The text's length in bytes (two per code unit).
  size_t GetTextLength() const { return units_.size() * 2; }
  unsigned char GetPercent() const { return percent_; }
  void SetPercent(unsigned char percent) { percent_ = percent; }

 private:
  std::u16string units_;
  unsigned char percent_ = 255;
};

// The one event type of DownloadThreadEvent, made at its first use.
const wxEventTypeTag<DownloadThreadEvent>& DownloadThreadEventType();

// One message on the status pipe: 0x32 (status) or 0x33 (final status), the percent byte,
// then the text as UTF-16LE, cut after 127 code units, without terminator.
struct StatusPipeMessage {
  static constexpr size_t kMaxBytes = 256;

  std::wstring text;
  unsigned char percent = 255;
  bool final = false;

  std::string Encode() const;
  // None for fewer than 2 bytes. Only 0x33 marks a final status.
  static std::optional<StatusPipeMessage> Decode(const std::string& bytes);
};

// UTF-16 code units of wide text and back; unpaired surrogates become U+FFFD.
std::u16string ToUtf16(const std::wstring& text);
std::wstring FromUtf16(const std::u16string& units);

// Hands a report to the main window as a DownloadThreadEvent. The event is a windowing class,
// so the main window's code installs this (`SetMainForm` does); until then a report for a
// main window is dropped.
using FormPoster = void (*)(wxEvtHandler* form, const std::wstring& text, unsigned char percent, bool final);
void SetFormPoster(FormPoster poster);

// Reports status from any thread. A percent above 127 leaves the position as it was.
void ReportStatus(std::wstring text, unsigned char percent, bool final);
// Passes on a report that came in over the status pipe. Without a window or dialog it would go
// straight back into the pipe, so it is dropped instead (false).
bool RelayStatus(const std::wstring& text, unsigned char percent, bool final);

// The main window and the progress dialog are read on the first report and kept; these drop a
// kept one that goes away, so no later report reaches it.
void ForgetStatusTarget(const wxEvtHandler* form);
void ForgetStatusTarget(const util::Progress* progress);
// Forgets what was read, so that the next report reads the targets again (tests).
void ResetStatusTargets();
