/*
 * Supplies the form events' constructors, their wxWidgets class information and their event types.
 * Each type is a local static numbered at its first request, so it is ready even during static
 * initialisation. The numbers depend on the order of those requests and must not be stored.
 */
#include "gui/base/form_events.h"

namespace gui {

wxIMPLEMENT_DYNAMIC_CLASS(QueryCloseEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(RefreshEvent, wxEvent);

// Leaves index and row at -1 and the position at its default.
ClickEvent::ClickEvent(const wxString& control, const wxString& text) : Event(control), text(text) {}

ClickEvent::ClickEvent(const wxString& control, int index, wxIntPtr data, const wxPoint& position,
                       const wxString& text)
    : Event(control), index(index), data(data), position(position), text(text) {}

// The type is fixed here, so callers choose only the id.
QueryCloseEvent::QueryCloseEvent(int id) : wxCommandEvent(EVT_QUERY_CLOSE(), id) {}

const wxEventTypeTag<QueryCloseEvent>& EVT_QUERY_CLOSE() {
  static const wxEventTypeTag<QueryCloseEvent> type(wxNewEventType());
  return type;
}

const wxEventTypeTag<RefreshEvent>& EVT_REFRESH() {
  static const wxEventTypeTag<RefreshEvent> type(wxNewEventType());
  return type;
}

const wxEventTypeTag<wxCommandEvent>& EVT_FORM_BUSY_COMMAND() {
  static const wxEventTypeTag<wxCommandEvent> type(wxNewEventType());
  return type;
}

const wxEventTypeTag<wxCommandEvent>& EVT_FORM_PANEL_COMMAND() {
  static const wxEventTypeTag<wxCommandEvent> type(wxNewEventType());
  return type;
}

const wxEventTypeTag<wxEvent>& EVT_FORM_DATA_NOTIFY() {
  static const wxEventTypeTag<wxEvent> type(wxNewEventType());
  return type;
}

}  // namespace gui
