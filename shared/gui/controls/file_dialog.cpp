#include "gui/controls/file_dialog.h"

#include <wx/filename.h>

namespace gui {

namespace {

FileDialogAnswer& Answer() {
  static FileDialogAnswer* const answer = new FileDialogAnswer;
  return *answer;
}

}  // namespace

wxString AddFirstFilterExtension(const wxString& path, const wxString& name, const wxString& wildcard) {
  const int stop = name.Find('.', true);
  if (name.empty() || stop == wxNOT_FOUND) return path;
  const wxString extension = name.Mid(static_cast<size_t>(stop) + 1).Lower();
  const wxString lowered = wildcard.Lower();
  if (lowered.Find("." + extension) != wxNOT_FOUND) return path;
  wxString pattern = wildcard;
  if (const int bar = wildcard.Find('|'); bar != wxNOT_FOUND) pattern = wildcard.Mid(static_cast<size_t>(bar) + 1).BeforeFirst('|');
  pattern = pattern.BeforeFirst(';');
  const int dot = pattern.Find('.');
  if (dot == wxNOT_FOUND) return path;
  const wxString first = pattern.Mid(static_cast<size_t>(dot) + 1);
  // "*.*" and the like name no extension to add.
  if (first.empty() || first.find_first_of("*?") != wxString::npos) return path;
  return path + "." + first;
}

void SetFileDialogAnswer(FileDialogAnswer answer) { Answer() = std::move(answer); }

}  // namespace gui

VslFileDialog::VslFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                             const wxString& defaultFile, const wxString& wildcard, long style,
                             const wxPoint& position, const wxSize& size, const wxString& name)
    : wxFileDialog(parent, message, defaultDir, defaultFile, wildcard, style, position, size, name) {
  // wxGTK names every file dialog "filedialog" whatever it is given.
  SetName(name);
}

int VslFileDialog::ShowModal() {
  const gui::FileDialogAnswer& answer = gui::Answer();
  if (!answer) return wxFileDialog::ShowModal();
  answer_ = answer(*this);
  answered_ = !answer_.empty();
  return answered_ ? wxID_OK : wxID_CANCEL;
}

wxString VslFileDialog::BasePath() const { return answered_ ? answer_ : wxFileDialog::GetPath(); }

wxString VslFileDialog::GetFilename() const {
  return answered_ ? wxFileName(answer_).GetFullName() : wxFileDialog::GetFilename();
}

wxString VslFileDialog::GetPath() const {
  if (HasFlag(wxFD_MULTIPLE)) return BasePath();
  return gui::AddFirstFilterExtension(BasePath(), GetFilename(), GetWildcard());
}
