// wx's folder picker with the framework's dialog message, window name and focus rule.
#pragma once

#include <wx/filepicker.h>

namespace gui {

class DirPicker : public wxDirPickerCtrl {
 public:
  DirPicker(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style);

  // Enabled, shown and without a text field of its own (which takes the focus instead).
  bool AcceptsFocus() const override;

 private:
  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
