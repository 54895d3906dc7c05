/*
 * Builds the controls that the lower layers ask for without knowing them: a list selector from its
 * settings, a calendar selector from a format and flags, and the spell checker for a text or for
 * an XML node. The four functions are private here and leave only as the pointers that
 * RegisterControlMakers hands to the two setters. It keeps no state of its own, so each request
 * makes a new object.
 */
#include "gui/combo/control_makers.h"

#include <string>

#include "comp/data_source.h"
#include "gui/combo/calendar_selector.h"
#include "gui/combo/list_selector.h"
#include "gui/controls/spell_check_dialog.h"
#include "gui/list/spell_checker.h"
#include "gui/list/cell_selectors.h"
#include "gui/list/list_columns.h"
#include "util/c_number.h"
#include "util/debug_output.h"

namespace gui {

namespace {

ComboSelector* MakeListSelector(const SuperListFieldComboHandler& settings) {
  // Without a display field, the first field of the first column stands in by its number, so
  // column 3 gives "3". Where there is no such field, or its column is negative, "1" is used.
  std::wstring display = settings.display_field;
  if (display.empty()) {
    const std::vector<SuperListColumn>& columns = settings.columns;
    const bool known = !columns.empty() && !columns.front().fields.empty() && columns.front().fields.front().column >= 0;
    display = known ? util::CFormat(L"%d", columns.front().fields.front().column) : L"1";
  }
  auto* selector = new SuperListSelector(settings.source, settings.key_field.empty() ? L"0" : settings.key_field,
                                         display, 0, 1.0);
  selector->SetColumns(settings.columns);
  for (const ConditionalListStyle& style : settings.row_styles) selector->AddRowStyle(style);
  for (const std::wstring& expression : settings.filters) selector->AddFilter(expression);
  if (settings.filter_function) {
    // A filter function needs a real display column. SetFilterFunction tests this too, but here a
    // missing source or an expression leaves the new selector untouched.
    if (!settings.source || settings.source->GetColumnNumber(display, true) < 0) {
      util::DebugOutput(L"Ignoring selector filter function with expression based display field");
    } else {
      selector->SetFilterFunction(settings.filter_function);
    }
  }
  return selector;
}

ComboSelector* MakeCalendarSelector(const wxString& format, int flags) { return new CalendarSelector(format, flags); }

// The dialog deletes itself.
int CheckText(wxWindow* parent, std::wstring* text) { return (new SpellChecker(parent, text))->ShowModal(); }

int CheckDocument(wxWindow* parent, wxXmlNode* root) { return (new SpellChecker(parent, root))->ShowModal(); }

}  // namespace

void RegisterControlMakers() {
  CellSelectorMakers makers;
  makers.list = &MakeListSelector;
  makers.calendar = &MakeCalendarSelector;
  SetCellSelectorMakers(makers);
  SetSpellCheckDialogs(&CheckText, &CheckDocument);
}

}  // namespace gui
