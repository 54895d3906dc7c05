// wx's folder picker with the framework's dialog message, window name and focus rule.
#pragma once

#include <wx/filepicker.h>

namespace gui {

class DirPicker : public wxDirPickerCtrl {
 public:
  DirPicker(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style);

  // The folder the browse dialog opens in; the picker's path stays as it is.
  void SetStartFolder(const wxString& folder);
  const wxString& GetStartFolder() const { return startFolder_; }

  // Enabled, shown and without a text field of its own (which takes the focus instead).
  bool AcceptsFocus() const override;

 private:
  wxString startFolder_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
