/*
 * Reads grid sizer items and turns them into native sizers. The handler stores the counts, gaps
 * and growable lists, then the children. Creation fits the row count to the children, makes a
 * flexible or plain grid, and lets the shared helper fill it.
 */
#include "gui/loader/items/grid_sizer_item.h"

#include <wx/sizer.h>

#include "gui/loader/items/sizer_item.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {
    {L"wxGridSizer", kKindGridSizer}, {L"wxGridSizerProxy", kKindGridSizer}, {L"wxFlexGridSizer", kKindFlexGridSizer},
};

// A count of 0 leaves that direction open, so any index from 0 up passes.
bool InRange(int index, int count) { return index >= 0 && (count == 0 || index < count); }

}  // namespace

wxObject* GuiSizerGridSizer::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                          CustomControlFactory factory) {
  int rows = rows_;
  // With both counts fixed wxWidgets refuses the cells that do not fit; older toolkits added rows.
  const int cells = static_cast<int>(children_.size());
  // Rounds up to enough rows: 2 rows by 3 columns with 8 children gives (8 + 2) / 3 = 3. The
  // stored count stays unchanged.
  if (rows > 0 && cols_ > 0 && rows * cols_ < cells) rows = (cells + cols_ - 1) / cols_;
  wxGridSizer* sizer = nullptr;
  if (kind_ == kKindFlexGridSizer) {
    auto* flex = new wxFlexGridSizer(rows, cols_, vgap_, hgap_);
    for (int col : growableCols_) {
      if (InRange(col, cols_)) flex->AddGrowableCol(col, 0);
    }
    for (int row : growableRows_) {
      // Checked against the adjusted row count, so a row added above may grow too.
      if (InRange(row, rows)) flex->AddGrowableRow(row, 0);
    }
    sizer = flex;
  } else {
    sizer = new wxGridSizer(rows, cols_, vgap_, hgap_);
  }
  return FillSizer(this, sizer, parent, form, factory);
}

void GuiSizerGridSizerHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiSizerGridSizerHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes& children) {
  const int kind = FindClassKind(kClasses, classText);
  if (!kind) return nullptr;
  auto* item = new GuiSizerGridSizer(kind, name, parent);
  ReadIntList(FindProperty(properties, "growablerows"), item->GrowableRows());
  ReadIntList(FindProperty(properties, "growablecols"), item->GrowableCols());
  // With both counts missing the grid is 1 by 1, and creation stretches it to one column with a
  // row per child.
  item->SetGrid(GetIntProperty(properties, "rows", 1), GetIntProperty(properties, "cols", 1),
                GetIntProperty(properties, "vgap", 0), GetIntProperty(properties, "hgap", 0));
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
