// The combo and date cells' selectors live above the list: the layer that has them installs their
// makers at start-up (`RegisterControlMakers`). Without a maker a cell gets no selector.
#pragma once

#include <wx/string.h>

namespace gui {

class ComboSelector;
class SuperListFieldComboHandler;

struct CellSelectorMakers {
  // The list selector of a combo column, set up from the column's settings.
  ComboSelector* (*list)(const SuperListFieldComboHandler& settings) = nullptr;
  // The calendar of a date cell, in that format ("" for the calendar's own) with those flags.
  ComboSelector* (*calendar)(const wxString& format, int flags) = nullptr;
};

void SetCellSelectorMakers(const CellSelectorMakers& makers);
const CellSelectorMakers& GetCellSelectorMakers();

}  // namespace gui
