/*
 * Translates style words into bits by way of two maps, one for styles and one for value formats.
 * AddStyleNames fills them, the common names below being one such list, and ParseStyle splits a
 * text and ORs together what it finds. The names must be registered before a text is parsed, since
 * an unknown word raises no error.
 */
#include "gui/loader/style_names.h"

#include <map>

#include <wx/tokenzr.h>

#include "gui/loader/item_handler.h"

namespace gui {

namespace {

using NameTable = std::map<wxString, int>;

// Both maps are created on the first call, so names can be added however early that happens.
NameTable& Table(bool formatTable) {
  static NameTable styles;
  static NameTable formats;
  return formatTable ? formats : styles;
}

// Shifted as unsigned because bit 31 does not fit a positive int: Bit(31) is the negative int with
// the pattern 0x80000000.
constexpr int Bit(int n) { return static_cast<int>(1u << n); }

// Combined names equal the OR of their parts: wxALIGN_CENTER is 0x100 | 0x800 = 0x900, and wxALL
// is 0x10 | 0x20 | 0x40 | 0x80 = 0xf0. One bit can serve several names, as 0x40 does for wxUP,
// wxRESIZE_BORDER and wxBU_LEFT, so its meaning depends on the kind of window or sizer that gets
// it. Names worth 0 are listed so that they count as known and never reach a handler.
const StyleName kCommonNames[] = {
    {L"wxALIGN_LEFT", 0},
    {L"wxALIGN_CENTER", 0x900},
    {L"wxALIGN_CENTRE", 0x900},
    {L"wxALIGN_RIGHT", 0x200},
    {L"wxALIGN_TOP", 0},
    {L"wxALIGN_BOTTOM", 0x400},
    {L"wxALIGN_NOT", 0},
    {L"wxALIGN_CENTER_HORIZONTAL", 0x100},
    {L"wxALIGN_CENTRE_HORIZONTAL", 0x100},
    {L"wxALIGN_CENTER_VERTICAL", 0x800},
    {L"wxALIGN_CENTRE_VERTICAL", 0x800},
    {L"wxLEFT", 0x10},
    {L"wxRIGHT", 0x20},
    {L"wxUP", 0x40},
    {L"wxDOWN", 0x80},
    {L"wxTOP", 0x40},
    {L"wxBOTTOM", 0x80},
    {L"wxNORTH", 0x40},
    {L"wxSOUTH", 0x80},
    {L"wxWEST", 0x10},
    {L"wxEAST", 0x20},
    {L"wxALL", 0xf0},
    {L"wxSHAPED", 0x4000},
    {L"wxFIXED_MINSIZE", 0x8000},
    {L"wxSTRETCH_NOT", 0},
    {L"wxSHRINK", 0x1000},
    {L"wxGROW", 0x2000},
    {L"wxEXPAND", 0x2000},
    {L"wxTILE", 0xc000},
    {L"wxVSCROLL", Bit(31)},
    {L"wxHSCROLL", Bit(30)},
    {L"wxCAPTION", Bit(29)},
    {L"wxDOUBLE_BORDER", Bit(28)},
    {L"wxSUNKEN_BORDER", Bit(27)},
    {L"wxRAISED_BORDER", Bit(26)},
    {L"wxBORDER", Bit(25)},
    {L"wxSIMPLE_BORDER", Bit(25)},
    {L"wxSTATIC_BORDER", Bit(24)},
    {L"wxNO_BORDER", Bit(21)},
    {L"wxALWAYS_SHOW_SB", Bit(23)},
    {L"wxCLIP_CHILDREN", Bit(22)},
    {L"wxCLIP_SIBLINGS", Bit(29)},
    {L"wxTAB_TRAVERSAL", 0x80000},
    {L"wxWANTS_CHARS", 0x40000},
    {L"wxRETAINED", 0},
    {L"wxBACKINGSTORE", 0},
    {L"wxPOPUP_WINDOW", 0x20000},
    // The extended styles share the table, so they OR into the window-style bits.
    {L"wxWS_EX_VALIDATE_RECURSIVELY", 0},
    {L"wxWS_EX_BLOCK_EVENTS", 2},
    {L"wxWS_EX_TRANSIENT", 4},
    {L"wxFRAME_EX_CONTEXTHELP", 0x80},
    {L"wxDIALOG_EX_CONTEXTHELP", 0x80},
    {L"wxSTAY_ON_TOP", 0x8000},
    {L"wxICONIZE", 0x4000},
    {L"wxMINIMIZE", 0x4000},
    {L"wxMAXIMIZE", 0x2000},
    {L"wxSYSTEM_MENU", 0x800},
    {L"wxMINIMIZE_BOX", 0x400},
    {L"wxMAXIMIZE_BOX", 0x200},
    {L"wxCLOSE_BOX", 0x1000},
    {L"wxRESIZE_BORDER", 0x40},
    {L"wxDIALOG_NO_PARENT", 0x20},
    {L"wxFRAME_NO_TASKBAR", 2},
    {L"wxFRAME_TOOL_WINDOW", 4},
    {L"wxFRAME_FLOAT_ON_PARENT", 8},
    {L"wxFRAME_SHAPED", 0x10},
    {L"wxBU_LEFT", 0x40},
    {L"wxBU_RIGHT", 0x100},
    {L"wxBU_TOP", 0x80},
    {L"wxBU_BOTTOM", 0x200},
    {L"wxBU_EXACTFIT", 1},
    {L"wxRB_GROUP", 4},
    {L"wxRB_SINGLE", 8},
};

}  // namespace

void AddStyleNames(const StyleName* names, size_t count, bool formatTable) {
  NameTable& table = Table(formatTable);
  for (size_t i = 0; i < count; ++i) table[names[i].name] = names[i].value;
}

void RegisterStyleNames() { AddStyleNames(kCommonNames); }

void ClearStyleNames() {
  Table(false).clear();
  Table(true).clear();
}

// The result tells a known name worth 0 from an unknown one; for the latter the value is left
// untouched.
bool FindStyleName(const wxString& name, bool formatTable, int* value) {
  const NameTable& table = Table(formatTable);
  const auto found = table.find(name);
  if (found == table.end()) return false;
  *value = found->second;
  return true;
}

// "wxLEFT||wxEXPAND" gives 0x10 | 0x2000 = 0x2010, and an empty text gives 0.
int ParseStyle(const wxString& text, bool formatTable, const GuiItemHandler* handler) {
  int bits = 0;
  wxStringTokenizer pieces(text, "|", wxTOKEN_STRTOK);
  while (pieces.HasMoreTokens()) {
    const wxString piece = pieces.GetNextToken();
    int value = 0;
    if (FindStyleName(piece, formatTable, &value)) {
      bits |= value;
    } else if (!formatTable && handler) {
      bits |= handler->ResolveStyleName(piece);
    }
  }
  return bits;
}

}  // namespace gui
