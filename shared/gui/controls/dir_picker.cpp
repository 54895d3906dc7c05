#include "gui/controls/dir_picker.h"

namespace gui {

wxBEGIN_EVENT_TABLE(DirPicker, wxDirPickerCtrl)
wxEND_EVENT_TABLE()

DirPicker::DirPicker(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style) {
  Create(parent, id, wxString(), "Select a directory", position, size, style, wxDefaultValidator, "dirpicker");
}

void DirPicker::SetStartFolder(const wxString& folder) {
  startFolder_ = folder;
  SetInitialDirectory(folder);
}

bool DirPicker::AcceptsFocus() const {
  return IsThisEnabled() && IsShown() && !HasFlag(wxDIRP_USE_TEXTCTRL);
}

}  // namespace gui
