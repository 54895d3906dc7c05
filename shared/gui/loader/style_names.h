// The two process-wide tables that turn the words of a resource's "style", "flag" and "orient"
// texts into bits: window, sizer and control styles, and the "wxFMT_" value formats.
#pragma once

#include <cstddef>

#include <wx/string.h>

namespace gui {

class GuiItemHandler;

struct StyleName {
  const wchar_t* name;
  int value;
};

// Adds the names to the style table (or the format table); a name already there takes the new value.
void AddStyleNames(const StyleName* names, size_t count, bool formatTable = false);
template <size_t N>
void AddStyleNames(const StyleName (&names)[N], bool formatTable = false) {
  AddStyleNames(names, N, formatTable);
}

// The common window, sizer and button names.
void RegisterStyleNames();
// Empties both tables.
void ClearStyleNames();
// The value of a name in one table; false when the table lacks it.
bool FindStyleName(const wxString& name, bool formatTable, int* value);

// The OR of the words between "|" (empty pieces skipped, pieces not trimmed, case matters). A word
// the style table lacks is offered to the handler's ResolveStyleName; one the format table lacks
// adds nothing.
int ParseStyle(const wxString& text, bool formatTable, const GuiItemHandler* handler = nullptr);

}  // namespace gui
