// The three events a list posts about itself: its rows or selection changed, its column layout
// changed or first showed, and the keyboard moved past its last cell.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

namespace gui {

class SuperListEvent : public wxCommandEvent {
 public:
  SuperListEvent(int id = 0, wxEventType type = wxEVT_NULL) : wxCommandEvent(type, id) {}
  // Only the id, the type and the text travel: a posted copy has no object, integer or client data.
  wxEvent* Clone() const override;

  // Empty for a change, the panel's layout name for a layout, the left row's number past the end.
  wxString text;

 private:
  wxDECLARE_DYNAMIC_CLASS(SuperListEvent);
};

const wxEventTypeTag<SuperListEvent>& EVT_SUPERLIST_CHANGED();
const wxEventTypeTag<SuperListEvent>& EVT_SUPERLIST_LAYOUT();
const wxEventTypeTag<SuperListEvent>& EVT_SUPERLIST_PAST_END();

// Queues a copy of the event at the receiver's event handler; nothing without a receiver.
void PostSuperListEvent(wxEvtHandler* receiver, int id, wxEventType type, const wxString& text = wxString());

}  // namespace gui
