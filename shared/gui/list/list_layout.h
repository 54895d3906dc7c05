// Pure decisions of the list's geometry: column width sums, the width each column is drawn
// with, the header and footer heights, and the colour mixing of cells.
#pragma once

#include <vector>

#include <wx/colour.h>

#include "gui/list/list_columns.h"

namespace gui {

// Sums over the columns that are not hidden: pixel widths (ceiling) plus 30 per share column.
struct ColumnSums {
  int fixed_width = 0;
  double share_total = 0;
  int proportional_count = 0;
};
ColumnSums SumColumns(const std::vector<SuperListColumn>& columns);

// What the drawn widths depend on besides the columns.
struct ColumnWidthInput {
  int available = 0;     // the larger of the minimum width and the client width
  int fixed_width = 0;
  double share_total = 0;
  int image_side = 0;    // the larger of the row image's width and height; 0 without one
  int vscroll_width = 0; // counted when the share total is 0 and the rows are taller than the window
};

// The gutter left of the first column: image side + 10, or 0 without an image.
inline int GutterWidth(int imageSide) { return imageSide > 0 ? imageSide + 10 : 0; }

// The drawn width of every column in order (0 for hidden ones); the last visible column takes
// what is left.
std::vector<int> ColumnWidths(const std::vector<SuperListColumn>& columns, const ColumnWidthInput& input);

// Style bits of the list panel.
enum SuperListStyle {
  kListNoFocus = 0x2,
  kListHRules = 0x1000,
  kListVRules = 0x2000,
  kListColumnHeaders = 0x4000,
  kListStatusBar = 0x8000,
  kListNoSort = 0x10000,
  kListNoCollapseStatus = 0x20000,
};

// 15 px a title line plus 5; 0 without headers.
int HeaderHeight(int style, int lines);
// The status line and 20 px a line per summary block and currency group.
int FooterHeight(int style, int groups, int kinds);

// Per-channel integer mean, alpha 255.
wxColour MeanColour(const std::vector<wxColour>& colours);
// Mixes a cell's style colours, own colour and the selection colour as the cells paint.
wxColour CellBackground(const std::vector<wxColour>& styleColours, const wxColour& cellColour, bool highlight,
                        const wxColour& selection, const wxColour& window);
// Dark when red + green + blue is below 459.
bool IsDarkColour(const wxColour& colour);
// The list's selection colour: three parts white, one part the highlight colour.
wxColour SelectionColour(const wxColour& highlight);

}  // namespace gui
