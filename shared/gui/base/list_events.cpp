/*
 * Creates the list's event types on first use and queues its events, which arrive later from the
 * event loop rather than during the call.
 */
#include "gui/base/list_events.h"

namespace gui {

wxIMPLEMENT_DYNAMIC_CLASS(SuperListEvent, wxCommandEvent);

wxEvent* SuperListEvent::Clone() const {
  // A field added to the class has to be copied here as well, or receivers of posted events will
  // find it empty.
  auto* copy = new SuperListEvent(GetId(), GetEventType());
  copy->text = text;
  return copy;
}

const wxEventTypeTag<SuperListEvent>& EVT_SUPERLIST_CHANGED() {
  static const wxEventTypeTag<SuperListEvent> type(wxNewEventType());
  return type;
}

const wxEventTypeTag<SuperListEvent>& EVT_SUPERLIST_LAYOUT() {
  static const wxEventTypeTag<SuperListEvent> type(wxNewEventType());
  return type;
}

const wxEventTypeTag<SuperListEvent>& EVT_SUPERLIST_PAST_END() {
  static const wxEventTypeTag<SuperListEvent> type(wxNewEventType());
  return type;
}

void PostSuperListEvent(wxEvtHandler* receiver, int id, wxEventType type, const wxString& text) {
  if (!receiver) return;
  SuperListEvent event(id, type);
  event.text = text;
  // Queues a clone, so the local event may go out of scope.
  receiver->AddPendingEvent(event);
}

}  // namespace gui
