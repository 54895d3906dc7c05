/*
 * Creates the combo's event type on first use and shares it afterwards.
 */
#include "gui/base/control_types.h"

namespace gui {

const wxEventTypeTag<wxCommandEvent>& EVT_SUPERCOMBO() {
  static const wxEventTypeTag<wxCommandEvent> type(wxNewEventType());
  return type;
}

}  // namespace gui
