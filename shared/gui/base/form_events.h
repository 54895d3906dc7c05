// The small events a form hands to its own operations (built on the stack, never queued), and
// the window-system events of the forms: the binding's user data, the close question, refresh.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include "util/variant.h"

class wxWindow;

namespace util {
class DataSource;
}

namespace gui {

class Event {
 public:
  explicit Event(const wxString& control) : name(control) {}
  virtual ~Event() = default;

  // The resource name of the control concerned.
  wxString name;
};

// Clicks, selections, double and right clicks, menu commands.
class ClickEvent : public Event {
 public:
  ClickEvent(const wxString& control, const wxString& text);
  ClickEvent(const wxString& control, int index, wxIntPtr data, const wxPoint& position, const wxString& text);

  int index = -1;
  // Stored row of a list's data source; -1 when none.
  int row = -1;
  wxIntPtr data = 0;
  wxPoint position = wxDefaultPosition;
  wxString text;
  util::Variant value;
  // Set by a receiver to stop the command event underneath.
  bool stop = false;
};

// Value changes and notebook page changes.
class UpdateEvent : public Event {
 public:
  UpdateEvent(const wxString& control, int index, int data) : Event(control), index(index), data(data) {}

  int index;
  int data;
  wxString old_value;
  wxString new_value;
  void* client_data = nullptr;
};

class FocusEvent : public Event {
 public:
  FocusEvent(const wxString& control, wxWindow* other) : Event(control), other(other) {}

  // The window that lost the focus (on a gain) or gains it (on a loss); null for a command.
  wxWindow* other;
};

enum OtherEventKind {
  kOtherKey = 0,
  kOtherWebNavigating = 1,
  kOtherWebLoaded = 2,
  kOtherListLayout = 3,
  kOtherListPastEnd = 4,
};

// Modifier bits of a key's OtherEvent.
enum KeyModifierFlag { kModAlt = 1, kModControl = 2, kModShift = 4, kModMeta = 8 };

class OtherEvent : public Event {
 public:
  OtherEvent(int kind, const wxString& control) : Event(control), kind(kind) {}

  int kind;
  util::Variant value;
  int flags = 0;
};

// Rows of one list dropped on another list of the process; named by the receiving list.
class DropEvent : public Event {
 public:
  explicit DropEvent(const wxString& control) : Event(control) {}

  int row = -1;
  wxString source_name;
  util::DataSource* source_data = nullptr;
  int source_row = -1;
};

// The user data of every binding a form makes: the control's resource name.
class StringObject : public wxObject {
 public:
  explicit StringObject(const wxString& text) : text_(text) {}
  const wxString& GetText() const { return text_; }

 private:
  wxString text_;
};

// Asks a window whether it may close; a receiver that refuses clears the flag.
class QueryCloseEvent : public wxCommandEvent {
 public:
  explicit QueryCloseEvent(int id = 0);
  wxEvent* Clone() const override { return new QueryCloseEvent(*this); }

  bool IsCloseAllowed() const { return allowed_; }
  void SetCloseAllowed(bool allowed) { allowed_ = allowed; }

 private:
  bool allowed_ = true;
  wxDECLARE_DYNAMIC_CLASS(QueryCloseEvent);
};

// Asks a control to show its value again.
class RefreshEvent : public wxEvent {
 public:
  RefreshEvent(int id = 0, wxEventType type = wxEVT_NULL) : wxEvent(id, type) {}
  wxEvent* Clone() const override { return new RefreshEvent(*this); }

 private:
  wxDECLARE_DYNAMIC_CLASS(RefreshEvent);
};

// The system's own event types, each taken once from the window system's counter.
const wxEventTypeTag<QueryCloseEvent>& EVT_QUERY_CLOSE();
const wxEventTypeTag<RefreshEvent>& EVT_REFRESH();
const wxEventTypeTag<wxCommandEvent>& EVT_FORM_BUSY_COMMAND();
const wxEventTypeTag<wxCommandEvent>& EVT_FORM_PANEL_COMMAND();
const wxEventTypeTag<wxEvent>& EVT_FORM_DATA_NOTIFY();

}  // namespace gui
