/*
 * Small shared operations for item windows: text conversion, sizing, image loading and entry
 * lists. The list functions accept a null list, while the show and size functions need a real
 * window.
 */
#include "gui/items/window_helpers.h"

#include <wx/bitmap.h>
#include <wx/ctrlsub.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include "util/data_files.h"
#include "util/string_helpers.h"

namespace gui {

bool TextToBool(const wxString& text) { return util::StringToBool(text.ToStdWstring()); }
wxString BoolToText(bool value) { return util::BoolToString(value); }
int TextToInt(const wxString& text) { return util::StringToInt(text.ToStdWstring()); }

void ShowUnlessTitled(wxWindow* window, bool hidden, const wxString& title) {
  // An untitled window with hidden false is shown; a title or hidden true each hide it.
  window->Show(!hidden && title.empty());
}

void FitToSizer(wxWindow* window) {
  wxSizer* sizer = window->GetSizer();
  if (!sizer) return;
  sizer->Fit(window);
  sizer->SetSizeHints(window);
}

void ResizeKeepingPosition(wxWindow* window, const wxSize& size) {
  // wxSIZE_USE_EXISTING makes -1 mean "as it is", for the position here and for a -1 in size
  // alike.
  window->SetSize(wxDefaultCoord, wxDefaultCoord, size.x, size.y, wxSIZE_USE_EXISTING);
}

wxBitmap ImageFromFile(const wxString& name) {
  if (name.empty()) return wxBitmap();
  const std::wstring path = util::FindInSearchPath(name.ToStdWstring(), L"image");
  return path.empty() ? wxBitmap() : wxBitmap(wxString(path), wxBITMAP_TYPE_ANY);
}

bool AppendEntry(wxItemContainer* list, const wxString& text) {
  if (!list) return false;
  list->Append(text);
  return true;
}

bool AppendEntries(wxWindow* window, wxItemContainer* list, const wxArrayString& texts) {
  if (!window || !list) return false;
  // Freezing holds back repaints while the texts go in; each Freeze needs its Thaw.
  window->Freeze();
  list->Append(texts);
  window->Thaw();
  return true;
}

wxArrayString Entries(wxItemContainer* list) { return list ? list->GetStrings() : wxArrayString(); }

bool ClearEntries(wxItemContainer* list) {
  if (!list) return false;
  list->Clear();
  return true;
}

bool DeleteEntries(wxItemContainer* list, const wxArrayString& texts) {
  if (!list) return false;
  for (const wxString& text : texts) {
    // Searched anew for each text, since a deletion shifts later entries: from A, B, a the texts
    // a, a remove A and then the last a.
    const int index = list->FindString(text, false);
    if (index != wxNOT_FOUND) list->Delete(index);
  }
  return true;
}

}  // namespace gui
