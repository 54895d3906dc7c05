// What several item families do to their windows the same way.
#pragma once

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxBitmap;
class wxItemContainer;
class wxWindow;

namespace gui {

// "1"/"0" as the property ids carry flags.
bool TextToBool(const wxString& text);
wxString BoolToText(bool value);
int TextToInt(const wxString& text);

// Property 22 read: the caller's text when it gives one, else the control's value.
inline wxString ShownValue(const wxString& defaultText, const wxString& value) {
  return defaultText.empty() ? value : defaultText;
}

// The containers' rule: hidden when the item says so, otherwise shown exactly when untitled
// (a titled container waits for its owner to show it).
void ShowUnlessTitled(wxWindow* window, bool hidden, const wxString& title);

// When the window has a sizer: fit the window to it and take its size hints from it.
void FitToSizer(wxWindow* window);

// The size, keeping the position; -1 keeps the current width or height.
void ResizeKeepingPosition(wxWindow* window, const wxSize& size);

// An image file found under the "image" search path, by its content's type; invalid when the
// file is found nowhere or cannot be read.
wxBitmap ImageFromFile(const wxString& name);

// The list operations of the controls with an entry list. Each answers false without a list.
bool AppendEntry(wxItemContainer* list, const wxString& text);
bool AppendEntries(wxWindow* window, wxItemContainer* list, const wxArrayString& texts);
wxArrayString Entries(wxItemContainer* list);
bool ClearEntries(wxItemContainer* list);
// Deletes the first entry equal to each text, ignoring case; texts without one are skipped.
bool DeleteEntries(wxItemContainer* list, const wxArrayString& texts);

}  // namespace gui
