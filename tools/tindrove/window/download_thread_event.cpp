/*
 * Carries status reports to the main window as wxWidgets events. SetMainForm registers PostToForm
 * as the poster, which packs text, percent and the final flag into an event and queues it on the
 * form.
 */
#include "window/download_thread_event.h"

#include "engine/app_access.h"
#include "engine/status.h"

namespace {

void PostToForm(wxEvtHandler* form, const std::wstring& text, unsigned char percent, bool final) {
  DownloadThreadEvent event(final ? DownloadThreadEvent::kFinalStatus : DownloadThreadEvent::kStatus);
  event.SetText(text);
  event.SetPercent(percent);
  form->AddPendingEvent(event);
}

}  // namespace

DownloadThreadEvent::DownloadThreadEvent(int id) : wxCommandEvent(DownloadThreadEventType(), id) {}

// AddPendingEvent queues a clone made through this constructor, so a field left out here would not
// reach the form.
DownloadThreadEvent::DownloadThreadEvent(const DownloadThreadEvent& other)
    : wxCommandEvent(other), units_(other.units_), percent_(other.percent_) {}

void DownloadThreadEvent::SetText(const std::wstring& text) { units_ = ToUtf16(text); }

std::wstring DownloadThreadEvent::GetText() const { return FromUtf16(units_); }

const wxEventTypeTag<DownloadThreadEvent>& DownloadThreadEventType() {
  static const wxEventTypeTag<DownloadThreadEvent> type(wxNewEventType());
  return type;
}

void SetMainForm(wxEvtHandler* form) {
  SetFormPoster(&PostToForm);
  StoreMainForm(form);
}
