/*
 * Runs a dialog that reorders, hides and resets list columns by editing a table with one row per
 * column. OnInitForm sorts the table by "sort" and binds it to the list; OnClick then routes
 * clicks to Move, Reset or Close and refreshes the move buttons. The moves rely on "sort" holding
 * 0 to count - 1 in row order, and they leave it so.
 */
#include "gui/list/column_chooser.h"

#include "comp/data_source.h"
#include "gui/list/list_cells.h"
#include "gui/list/list_columns.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_control.h"

namespace gui {

namespace {

const wxString kList = "LST_COLUMNS";

}  // namespace

void ColumnChooser::LeaveCell() {
  SuperList* list = GetControl<SuperList>(kList);
  if (list && list->GetListBox()) list->GetListBox()->GetCellContainer()->SetFocusCell(-1, -1);
}

ColumnChooser::ColumnChooser(wxWindow* parent, const wxString& fileName, const wxString& objectName,
                             util::DataSource* table, const ColumnDefaults* defaults)
    : Form(parent, fileName, objectName), table_(table), defaults_(defaults) {}

bool ColumnChooser::OnInitForm() {
  SuperList* list = GetControl<SuperList>(kList);
  if (!list || !table_) return false;
  table_->SortByColumn(L"sort", 0);
  if (list->GetListBox()) list->SetDataSource(table_, "uid", false, true);
  list->SetColumns({
      SuperListColumn("Name", SuperListField(table_, L"display", 0, L"", kThinText, true, 1.0), 0, 0.5),
      SuperListColumn("Hidden", SuperListField(table_, L"hidden", kFieldCentre, L"", kThinCheck, true, 1.0), 0, 0.25),
      SuperListColumn("Autosize", SuperListField(table_, L"autosize", kFieldCentre, L"", kThinCheck, true, 1.0), 0,
                      0.25),
  });
  table_->SetCurrentRow(0);
  if (list->GetListBox() && table_->GetCurrentRow() == 0) {
    list->SelectByKey(table_->GetValueByName(L"uid").ToString());
  }
  SetEnabled("BTN_MOVE_UP", false);
  SetEnabled("BTN_MOVE_TOP", false);
  return true;
}

void ColumnChooser::OnClick(ClickEvent& event) {
  if (event.name == kList) {
    table_->SetCurrentRow(event.index >= 0 && event.index < table_->GetRowCount() ? event.index : -1);
  } else if (event.name == "BTN_RESET") {
    Reset();
  } else if (event.name == "BTN_OK") {
    Close(1);
  } else if (event.name == "BTN_CANCEL") {
    Close(0);
  } else {
    Move(event.name);
  }
  EnableMoves();
}

void ColumnChooser::Reset() {
  if (!defaults_) return;
  LeaveCell();
  // The rows are addressed by number, so they must not be reordered by the new sort values until
  // the loop is done.
  table_->SuspendFilter();
  for (int row = 0; row < table_->GetRowCount(); ++row) {
    auto found = defaults_->find(table_->GetStringByName(L"name", row));
    if (found == defaults_->end()) continue;
    const ColumnDefault& entry = found->second;
    table_->SetValueByName(L"sort", row, util::Variant(entry.position));
    table_->SetValueByName(L"size", row, util::Variant(entry.width));
    table_->SetValueByName(L"autosize", row, util::Variant(entry.width <= 1));
    table_->SetValueByName(L"hidden", row, util::Variant(entry.hidden));
    table_->SetValueByName(L"display", row, table_->GetValueByName(L"name", row));
  }
  table_->ResumeFilter();
}

void ColumnChooser::SetSort(int row, int position) { table_->SetValueByName(L"sort", row, util::Variant(position)); }

void ColumnChooser::Move(const wxString& button) {
  const wxString key = GetValue(kList);
  // Without a selected row there is nothing to move.
  if (key.empty()) return;
  // The sort value doubles as the row number, so one outside the table is refused.
  const int p = GetValueInt(kList, "sort");
  const int count = table_->GetRowCount();
  if (p < 0 || p >= count) return;
  LeaveCell();
  if (button == "BTN_MOVE_UP" || button == "BTN_MOVE_DOWN") {
    const int partner = button == "BTN_MOVE_UP" ? p - 1 : p + 1;
    if (partner < 0 || partner >= count) return;
    // Both numbers must be written before the table sorts again, or the second call could hit the
    // wrong row.
    table_->SuspendFilter();
    SetSort(p, partner);
    SetSort(partner, p);
    table_->ResumeFilter();
  } else if (button == "BTN_MOVE_TOP") {
    SetSort(p, -1);
    table_->ApplyFilterSort();
    // Moving C above A, B gives -1, 0, 1 after the sort. Numbering from the bottom writes 2, then
    // 1, then 0, so no two rows share a number on the way; from the top, the first 0 would tie
    // with A.
    for (int row = count - 1; row >= 0; --row) SetSort(row, row);
  } else if (button == "BTN_MOVE_BOTTOM") {
    SetSort(p, count);
    table_->ApplyFilterSort();
    // The mirror case: A moved below B, C gives 1, 2, 3, so numbering starts at the top.
    for (int row = 0; row < count; ++row) SetSort(row, row);
  } else {
    return;
  }
  // The row number has changed, so the moved column is selected again by its key.
  SetValue(kList, key);
}

void ColumnChooser::EnableMoves() {
  const int row = table_->GetCurrentRow();
  // An empty table gives -1 here; with a single row, row 0 is also the last and all four buttons
  // go off.
  const int last = table_->GetRowCount() - 1;
  SetEnabled("BTN_MOVE_UP", row > 0);
  SetEnabled("BTN_MOVE_TOP", row > 0);
  SetEnabled("BTN_MOVE_DOWN", row >= 0 && row != last);
  SetEnabled("BTN_MOVE_BOTTOM", row >= 0 && row != last);
}

}  // namespace gui
