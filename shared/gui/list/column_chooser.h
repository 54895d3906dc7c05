// The dialog in which the user picks which columns of a list show, in which order, under which
// titles and whether each takes a share of the width. It edits only the table it is given, one
// row per column; the list applies the table when the dialog ends with OK.
#pragma once

#include "gui/forms/form.h"
#include "gui/list/list_layout.h"

namespace util {
class DataSource;
}

namespace gui {

class ColumnChooser : public Form {
 public:
  // The table (uid, name, display, sort, hidden, autosize, size) and the defaults stay the caller's.
  ColumnChooser(wxWindow* parent, const wxString& fileName, const wxString& objectName, util::DataSource* table,
                const ColumnDefaults* defaults);

  bool OnInitForm() override;
  void OnClick(ClickEvent& event) override;

 private:
  // The application's titles, visibility, widths and order for every row the defaults know.
  void Reset();
  // Moves the selected row; nothing without a selection.
  void Move(const wxString& button);
  void SetSort(int row, int position);
  // Writes an edit in progress and leaves the list's cell, whose row the table is about to move.
  void LeaveCell();
  // Up and top only below the first row, down and bottom only above the last; none without a row.
  void EnableMoves();

  util::DataSource* table_;
  const ColumnDefaults* defaults_;
};

}  // namespace gui
