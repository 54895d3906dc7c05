// The event that carries status reports to the main window, and the window code's half of
// setting the main window. Windowing code only: the engine reports through status.h.
#pragma once

#include <string>

#include <wx/event.h>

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

// Stores the main window (StoreMainForm) and has status reports posted to it as
// DownloadThreadEvents from then on.
void SetMainForm(wxEvtHandler* form);
