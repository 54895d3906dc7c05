#include "gui/controls/sash_layout_window.h"

#include <wx/sizer.h>

namespace gui {

wxBEGIN_EVENT_TABLE(SashLayoutWindow, wxSashLayoutWindow)
  EVT_SASH_DRAGGED(wxID_ANY, SashLayoutWindow::OnSashDragged)
wxEND_EVENT_TABLE()

void SashLayoutWindow::OnSashDragged(wxSashEvent& event) {
  event.Skip();
  if (event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE) return;
  wxSize size = GetSize();
  const wxRect dragged = event.GetDragRect();
  const wxSashEdgePosition edge = event.GetEdge();
  if (edge == wxSASH_LEFT || edge == wxSASH_RIGHT) {
    size.x = dragged.width;
  } else {
    size.y = dragged.height;
  }
  SetDefaultSize(size);
  // Pinned first: the old hints would hold the window at its old size.
  SetSizeHints(size, size);
  SetSize(size);
  if (wxSizer* sizer = GetContainingSizer()) sizer->Layout();
  wxWindow* parent = GetParent();
  if (!parent) return;
  parent->Refresh(true);
  // A parent that lays itself out does so again at its unchanged size.
  if (parent->GetAutoLayout()) parent->SetClientSize(parent->GetClientSize());
}

}  // namespace gui
