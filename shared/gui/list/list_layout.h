// Pure decisions of the list's geometry: column width sums, the width each column is drawn
// with, the header and footer heights, and the colour mixing of cells.
#pragma once

#include <map>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

#include "gui/list/list_columns.h"

class wxXmlNode;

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

// A title line's height (15 px at the classic font) a line plus 5; 0 without headers.
int HeaderHeight(int style, int lines, int lineHeight = 15);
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

// ---- Saved layouts ----
// The application's own arrangement of a column, kept by title so that the user can return to it.
struct ColumnDefault {
  double width = 0;
  int position = 0;
  bool hidden = false;
};
using ColumnDefaults = std::map<wxString, ColumnDefault>;

// Sets or clears the column's hidden flag, keeping its other flags.
void SetColumnHidden(SuperListColumn& column, bool hidden);
// A title as the saved layout names it: line breaks become spaces.
wxString LayoutTitle(const wxString& title);
// The "superlist" element of a layout: one "column" per column in the given order, widths with
// 6 decimals in the C locale. The caller owns it.
wxXmlNode* MakeLayoutNode(const wxString& layoutName, const std::vector<SuperListColumn>& columns);
// Applies a saved layout: the named columns take their width, position, hidden flag and display
// name; a column the layout does not name lands right after its neighbour in the given order.
// The columns end stable-sorted with positions 0, 1, 2 ...
void ApplyLayoutNode(const wxXmlNode& node, std::vector<SuperListColumn>& columns);
// Positions 0, 1, 2 ... in the present order.
void NumberPositions(std::vector<SuperListColumn>& columns);
// A new column set under the same layout name keeps the user's arrangement: each old column's
// first namesake takes its width, hidden flag, position and display name; a new column lands
// after its neighbour. Stable-sorted and numbered 0, 1, 2 ...
void CarryOverLayout(const std::vector<SuperListColumn>& current, std::vector<SuperListColumn>& columns);
// The application's arrangement back for every column the defaults know; a column without an
// entry keeps its values. Stable-sorted by position; the number of columns without an entry.
int ResetColumns(const ColumnDefaults& defaults, std::vector<SuperListColumn>& columns);
// A pixel width as a share of the room left for proportional columns: the room counts as at
// least 1 pixel, and the share stays within 0.005 and 0.9999.
double PixelsToShare(double pixels, int room);

}  // namespace gui
