// The framework's native file dialog: a typed name whose extension the wildcard does not know
// gets the extension of the wildcard's first filter.
#pragma once

#include <functional>

#include <wx/filedlg.h>

namespace gui {

// The path with the first filter's extension added when the name's extension appears nowhere in
// the wildcard (compared in lower case); unchanged for an empty name, a name without a full stop,
// or a first pattern that gives no plain extension (empty, or holding "*" or "?").
wxString AddFirstFilterExtension(const wxString& path, const wxString& name, const wxString& wildcard);

}  // namespace gui

class VslFileDialog;

namespace gui {

// Answers file dialogs in place of the user (tests): the chosen path, or empty text for Cancel.
// An empty function brings the native dialog back.
using FileDialogAnswer = std::function<wxString(const VslFileDialog&)>;
void SetFileDialogAnswer(FileDialogAnswer answer);

}  // namespace gui

class VslFileDialog : public wxFileDialog {
 public:
  VslFileDialog(wxWindow* parent, const wxString& message = wxFileSelectorPromptStr,
                const wxString& defaultDir = wxEmptyString, const wxString& defaultFile = wxEmptyString,
                const wxString& wildcard = wxFileSelectorDefaultWildcardStr, long style = wxFD_DEFAULT_STYLE,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                const wxString& name = wxFileDialogNameStr);

  // Through the installed answer when there is one, else the native dialog.
  int ShowModal() override;
  wxString GetPath() const override;
  // The name part of the chosen path.
  wxString GetFilename() const override;

 private:
  // The base class's path, or the answered one.
  wxString BasePath() const;

  bool answered_ = false;
  wxString answer_;
};
