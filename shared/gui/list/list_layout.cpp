/*
 * Turns column lists and plain numbers into drawn widths, heights and colours, and moves column
 * arrangements to and from XML. A width above 1 means pixels and a width up to 1 means a share of
 * the leftover room. The totals from SumColumns come back to ColumnWidths inside its input, so
 * both must sort columns into these two kinds alike. The layout functions first match columns to
 * saved or old entries, then give unmatched ones a neighbour's position, sort stably and renumber.
 * Everything works on its arguments, with no state kept between calls.
 */
#include "gui/list/list_layout.h"

#include <algorithm>
#include <cmath>

#include <wx/xml/xml.h>

#include "util/c_number.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

// SumColumns reserves this many pixels for each share column and OwnWidth adds them back on top of
// the share, so the two uses must stay equal.
constexpr int kMinShareWidth = 30;

bool IsHidden(const SuperListColumn& column) { return (column.flags & kColumnHidden) != 0; }

// With 500 px available, widths 100, 0.25 and 0.75 and no image, the fixed sum is 100 + 30 + 30 =
// 160 and 340 px are left to share. The 0.25 column gets 85 + 30 = 115 px.
int OwnWidth(const SuperListColumn& column, const ColumnWidthInput& input) {
  const double v = IsHidden(column) ? 0 : column.width;
  if (v == 0) return 0;
  if (v > 1) return static_cast<int>(v);
  // Guards the division below when the input carries no share total.
  if (input.share_total <= 0) return kMinShareWidth;
  const int left = input.available - input.fixed_width - GutterWidth(input.image_side);
  return static_cast<int>(v / input.share_total * left) + kMinShareWidth;
}

}  // namespace

ColumnSums SumColumns(const std::vector<SuperListColumn>& columns) {
  ColumnSums sums;
  for (const SuperListColumn& column : columns) {
    if (IsHidden(column)) continue;
    // Exactly 1 is still a share. Pixel widths are rounded up here but cut down in OwnWidth, so
    // 100.5 reserves 101 px and draws 100; the last visible column absorbs the difference.
    if (column.width > 1) {
      sums.fixed_width += static_cast<int>(std::ceil(column.width));
    } else {
      sums.fixed_width += kMinShareWidth;
      sums.proportional_count += 1;
      sums.share_total += column.width;
    }
  }
  return sums;
}

std::vector<int> ColumnWidths(const std::vector<SuperListColumn>& columns, const ColumnWidthInput& input) {
  std::vector<int> widths(columns.size(), 0);
  int sum = 0;
  int last = -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    widths[i] = OwnWidth(columns[i], input);
    if (!IsHidden(columns[i])) {
      sum += widths[i];
      last = static_cast<int>(i);
    }
  }
  // With every column hidden there is none to take the rest, and the widths stay all 0.
  if (last < 0) return widths;
  if (input.share_total == 0) sum += input.vscroll_width;
  // The rest can be negative: widths of 100, 115 and 285 in 500 px leave -1, so the last column
  // shrinks to 284.
  int rest = input.available - sum - 1;
  if (input.image_side > 0) rest -= input.image_side + 10;
  widths[last] += rest;
  return widths;
}

// Two lines of 15 px give 35.
int HeaderHeight(int style, int lines, int lineHeight) {
  return (style & kListColumnHeaders) ? lineHeight * lines + 5 : 0;
}

// No groups count as one. Unless collapsing is turned off, the status line shares a row with the
// summaries, hence the 20 taken off: a status bar with 2 groups and 1 kind gives 20 + 40 - 20 =
// 40.
int FooterHeight(int style, int groups, int kinds) {
  const bool status = (style & kListStatusBar) != 0;
  int height = status ? 20 : 0;
  height += 20 * (groups < 1 ? 1 : groups) * kinds;
  if (status && !(style & kListNoCollapseStatus) && kinds > 0) height -= 20;
  return height;
}

wxColour MeanColour(const std::vector<wxColour>& colours) {
  // Avoids dividing by zero; the result is an invalid colour, which callers can test with IsOk.
  if (colours.empty()) return wxColour();
  int r = 0, g = 0, b = 0;
  for (const wxColour& c : colours) {
    r += c.Red();
    g += c.Green();
    b += c.Blue();
  }
  const int n = static_cast<int>(colours.size());
  return wxColour(r / n, g / n, b / n, 255);
}

wxColour CellBackground(const std::vector<wxColour>& styleColours, const wxColour& cellColour, bool highlight,
                        const wxColour& selection, const wxColour& window) {
  wxColour background;
  if (!styleColours.empty()) {
    background = MeanColour(styleColours);
    // A white cell colour counts as no colour of its own here, so it does not bleach the style
    // colours.
    if (cellColour.IsOk() && cellColour != *wxWHITE) {
      background = wxColour(static_cast<int>((background.Red() + cellColour.Red()) * 0.5),
                            static_cast<int>((background.Green() + cellColour.Green()) * 0.5),
                            static_cast<int>((background.Blue() + cellColour.Blue()) * 0.5), 255);
    }
  } else {
    background = cellColour;
  }
  // Must come before the highlight step, which reads the channels of the background.
  if (!background.IsOk()) background = window;
  if (highlight && selection.IsOk()) {
    // Plain white rows take the selection colour unmixed; others keep a quarter of their own
    // colour. A channel of 150 under a selection of 240 becomes (720 + 150) / 4, cut to 217.
    if (background == *wxWHITE) {
      background = selection;
    } else {
      background = wxColour(static_cast<int>((3 * selection.Red() + background.Red()) * 0.25),
                            static_cast<int>((3 * selection.Green() + background.Green()) * 0.25),
                            static_cast<int>((3 * selection.Blue() + background.Blue()) * 0.25), 255);
    }
  }
  return background;
}

// The limit is an average of 153 per channel, and a grey of exactly 153 is not dark.
bool IsDarkColour(const wxColour& colour) { return colour.Red() + colour.Green() + colour.Blue() < 459; }

// 765 is three times 255, so a channel of 0 becomes 191 and one of 255 stays 255.
wxColour SelectionColour(const wxColour& highlight) {
  return wxColour((highlight.Red() + 765) / 4, (highlight.Green() + 765) / 4, (highlight.Blue() + 765) / 4, 255);
}

}  // namespace gui

// ---- Saved layouts -------------------------------------------------------------------------

namespace gui {

namespace {

// Stands in for a missing name attribute; an empty default would match a column whose title is
// empty.
const wxString kNoColumn = "zzNoCol";

void SortByPosition(std::vector<SuperListColumn>& columns) { std::stable_sort(columns.begin(), columns.end()); }

// A column without a position of its own takes its neighbour's, so the stable sort keeps it
// right after that neighbour.
void PlaceAfterNeighbours(std::vector<SuperListColumn>& columns, const std::vector<bool>& placed) {
  // Runs left to right so that a run of unplaced columns inherits one position. With A at 1, B
  // unplaced and C at 0, B gets 1 and the sorted order is C, A, B.
  for (size_t c = 0; c < columns.size(); ++c) {
    if (!placed[c]) columns[c].sort = c == 0 ? 0 : columns[c - 1].sort;
  }
}

}  // namespace

void SetColumnHidden(SuperListColumn& column, bool hidden) {
  column.flags = hidden ? (column.flags | kColumnHidden) : (column.flags & ~kColumnHidden);
}

wxString LayoutTitle(const wxString& title) {
  wxString text = title;
  // The pair goes first, so that it becomes one space and not two.
  text.Replace("\r\n", " ");
  text.Replace("\n", " ");
  text.Replace("\r", " ");
  return text;
}

wxXmlNode* MakeLayoutNode(const wxString& layoutName, const std::vector<SuperListColumn>& columns) {
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "superlist");
  root->AddAttribute("name", layoutName);
  for (const SuperListColumn& column : columns) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "column");
    node->AddAttribute("name", LayoutTitle(column.name));
    // Left out when equal to the title; ApplyLayoutNode then leaves the display name as it is.
    if (column.display != column.name) node->AddAttribute("display", wxString(column.display).Trim(true).Trim(false));
    node->AddAttribute("width", util::CFormat(L"%.6f", column.width));
    if (column.flags & kColumnHidden) node->AddAttribute("hidden", "true");
    root->AddChild(node);
  }
  return root;
}

void NumberPositions(std::vector<SuperListColumn>& columns) {
  int position = 0;
  for (SuperListColumn& column : columns) column.sort = position++;
}

// Positions come from the order of the matching entries. Entries that match no column use up no
// number.
void ApplyLayoutNode(const wxXmlNode& node, std::vector<SuperListColumn>& columns) {
  for (SuperListColumn& column : columns) column.sort = -1;
  std::vector<bool> placed(columns.size(), false);
  int matched = 0;
  for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    const wxString name = child->GetAttribute("name", kNoColumn);
    for (size_t c = 0; c < columns.size(); ++c) {
      SuperListColumn& column = columns[c];
      // Each column is taken once, so a second entry with the same title goes to the next
      // namesake.
      if (placed[c] || LayoutTitle(column.name) != name) continue;
      const wxString fallback = util::CFormat(L"%.2f", column.width);
      // The floor keeps a saved 0 from producing a column that OwnWidth would draw with no width.
      column.width = std::max(util::CToDouble(child->GetAttribute("width", fallback).ToStdWstring()), 0.01);
      column.sort = matched++;
      SetColumnHidden(column, util::StringToBool(child->GetAttribute("hidden", "false").ToStdWstring()));
      wxString display;
      if (child->GetAttribute("display", &display)) column.display = display;
      placed[c] = true;
      break;
    }
  }
  PlaceAfterNeighbours(columns, placed);
  SortByPosition(columns);
  NumberPositions(columns);
}

// Titles are compared as they are, without LayoutTitle, because both sides are live columns and
// not saved text.
void CarryOverLayout(const std::vector<SuperListColumn>& current, std::vector<SuperListColumn>& columns) {
  std::vector<bool> placed(columns.size(), false);
  for (const SuperListColumn& old : current) {
    for (size_t c = 0; c < columns.size(); ++c) {
      SuperListColumn& column = columns[c];
      if (placed[c] || column.name != old.name) continue;
      column.width = old.width;
      // The application's other column flags win over the old ones.
      SetColumnHidden(column, (old.flags & kColumnHidden) != 0);
      // Old positions may have gaps where a column has gone; the renumbering at the end closes
      // them.
      column.sort = old.sort;
      column.display = old.display;
      placed[c] = true;
      break;
    }
  }
  PlaceAfterNeighbours(columns, placed);
  SortByPosition(columns);
  NumberPositions(columns);
}

int ResetColumns(const ColumnDefaults& defaults, std::vector<SuperListColumn>& columns) {
  int missing = 0;
  for (SuperListColumn& column : columns) {
    auto found = defaults.find(column.name);
    if (found == defaults.end()) {
      ++missing;
      continue;
    }
    column.sort = found->second.position;
    column.width = found->second.width;
    SetColumnHidden(column, found->second.hidden);
    column.display = column.name;
  }
  // Positions are not renumbered here, so columns without a default are sorted by the position
  // they already had.
  SortByPosition(columns);
  return missing;
}

double PixelsToShare(double pixels, int room) {
  // The upper bound stays below 1 so that the result still reads as a share. 150 px in a room of
  // 600 gives 0.25; in a room of 0 it gives 0.9999.
  return std::clamp(pixels / std::max(room, 1), 0.005, 0.9999);
}

}  // namespace gui
