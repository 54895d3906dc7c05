// The window of a "wxSashLayoutWindow" resource object: docked to one side of its parent, its
// size stays pinned between drags and takes the dragged size when the user moves a sash.
#pragma once

// wx/defs.h first: the sash headers test wxUSE_SASH before including it.
#include <wx/defs.h>
#include <wx/laywin.h>
#include <wx/sashwin.h>

namespace gui {

class SashLayoutWindow : public wxSashLayoutWindow {
 public:
  SashLayoutWindow() = default;
  ~SashLayoutWindow() override = default;

 private:
  void OnSashDragged(wxSashEvent& event);

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
