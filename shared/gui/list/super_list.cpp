/*
 * Stacks three areas in one panel: a painted header strip, a child window with the rows, and a
 * painted footer strip. The child holds the columns and data sources, so many calls are simply
 * passed on to it, while the panel keeps what surrounds the rows: line counts, currency ids, the
 * layout name and the sort mark. SetColumns works out the header lines and footer kinds before it
 * installs the columns, and LayOut gives the child the height left over. When painting, sums and
 * wrapped titles come before the strips, because either can change a strip's height and lay the
 * panel out again.
 */
#include "gui/list/super_list.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "comp/data_source.h"
#include "gui/draw/owner_draw.h"
#include "gui/draw/word_wrapper.h"
#include "gui/draw/wrapped_text.h"
#include "gui/list/list_cells.h"
#include "gui/base/list_events.h"
#include "gui/list/super_list_box.h"
#include "util/image_database.h"

namespace gui {

namespace {

constexpr int kFooterLine = 20;
constexpr int kTitleStep = 15;
// The alignment flags a title looks at. PaintHeader centres on 0x10 or 0x40, right-aligns on 0x20
// and otherwise starts at the left.
constexpr int kAlignBits = 0x10 | 0x20 | 0x40;

wxFont BoldFont() {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetWeight(wxFONTWEIGHT_BOLD);
  return font;
}

// A title line's height: the bold font's, at least the 15 pixels of the header's classic font.
// Larger desktop text (a bigger font, GDK_SCALE) makes the lines taller, never cut.
int TitleLineHeight() {
  // The height is kept together with the description of the font it was measured for, so the text
  // is measured again only when the font changes. A font 12 pixels high gives 15, one 22 pixels
  // high gives 22.
  static wxString measured;
  static int height = kTitleStep;
  const wxFont font = BoldFont();
  const wxString description = font.GetNativeFontInfoDesc();
  if (description != measured) {
    wxMemoryDC dc;
    dc.SetFont(font);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("Algy", &w, &h);
    height = std::max(kTitleStep, static_cast<int>(h));
    measured = description;
  }
  return height;
}

bool IsHidden(const SuperListColumn& column) { return (column.flags & kColumnHidden) != 0; }

// Text without a line break counts as one line, an empty text too.
int CountLines(const wxString& text) { return static_cast<int>(text.Freq('\n')) + 1; }

// The column's own title alignment, else what all its fields agree on.
int TitleAlignment(const SuperListColumn& column) {
  if (column.flags & kAlignBits) return column.flags & kAlignBits;
  // All bits start set and each field clears those it lacks: fields with 0x20 and 0x30 leave 0x20,
  // fields with 0x10 and 0x20 leave nothing. Without fields all bits would survive, hence the
  // separate 0 below.
  int common = ~0;
  for (const SuperListField& field : column.fields) common &= field.flags;
  return column.fields.empty() ? 0 : common & kAlignBits;
}

}  // namespace

// List box events are command events, so those of the body climb to this panel, where OnCommand
// decides whether they climb further.
wxBEGIN_EVENT_TABLE(SuperList, wxPanel)
    EVT_PAINT(SuperList::OnPaint)
    EVT_SIZE(SuperList::OnSize)
    EVT_LISTBOX(wxID_ANY, SuperList::OnCommand)
    EVT_LISTBOX_DCLICK(wxID_ANY, SuperList::OnCommand)
    EVT_CHAR(SuperList::OnChar)
    EVT_MOUSE_EVENTS(SuperList::OnHeaderMouse)
    EVT_MENU_RANGE(kMenuExport, kMenuSelectColumns, SuperList::OnMenuCommand)
wxEND_EVENT_TABLE()

SuperList::SuperList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style | wxCLIP_CHILDREN, "panel") {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  const wxSize client = GetClientSize();
  const int header = GetHeaderHeight();
  // No columns are installed yet, so there can be no sums and the footer is at most the status
  // line. SetColumns lays the panel out again once it knows of totals and averages.
  const int status = (style & kListStatusBar) ? kFooterLine : 0;
  // The body shares the panel's real id, so its events carry the control's id.
  body_ = new SuperListBox(this, GetId(), wxPoint(0, header),
                           wxSize(client.x, std::max(client.y - header - status, 0)), style, read_only_);
  body_->SetRequestedHeight(size.y);
  Bind(EVT_SUPERLIST_CHANGED(), &SuperList::OnChanged, this);
}

SuperList::~SuperList() {
  // The body is a child window that the base class destroys after this destructor, so its columns
  // can still be read here. After Clear the flag is false and nothing is written twice.
  if (layout_changed_ && body_) SaveLayout(body_->GetColumns());
}

util::DataSource* SuperList::GetDataSource() const { return body_ ? body_->GetDataSource() : nullptr; }

void SuperList::SetDataSource(util::DataSource* source, const wxString& keyField, bool owns, bool main,
                              const wxString& linkField) {
  if (!body_) return;
  // The body drops its columns when it gets a main source, so a remembered sort column would point
  // at nothing. For the same reason SetColumns has to follow this call, not precede it.
  if (main) sort_column_ = -1;
  body_->SetDataSource(source, keyField, owns, main, linkField);
  Refresh(false);
}

void SuperList::SetColumns(const std::vector<SuperListColumn>& columns, const wxString& layoutName) {
  header_lines_ = 1;
  footer_kinds_ = 0;
  header_needs_measure_ = true;
  wrapped_titles_.clear();
  if (!body_) {
    Refresh(true);
    return;
  }
  // The layout changes a copy; the caller's columns stay as they are and supply the defaults noted
  // below.
  std::vector<SuperListColumn> installed = columns;
  if (!layoutName.empty()) {
    for (size_t c = 0; c < columns.size(); ++c) {
      column_defaults_[columns[c].name] =
          ColumnDefault{columns[c].width, static_cast<int>(c), (columns[c].flags & kColumnHidden) != 0};
    }
    if (layoutName != layout_name_) {
      layout_name_ = layoutName;
      layout_changed_ = false;
      LoadLayout(installed);
    } else {
      // The columns still in the body hold the present arrangement, so this has to run before
      // body_->SetColumns replaces them.
      CarryOverLayout(body_->GetColumns(), installed);
      layout_changed_ = true;
    }
  }
  bool averages = false, totals = false;
  for (const SuperListColumn& column : columns) {
    // Titles count with the line breaks they already contain. With a layout name, MeasureHeader
    // replaces this number at the next paint, when the column widths are known.
    header_lines_ = std::max(header_lines_, CountLines(column.display.empty() ? column.name : column.display));
    for (const SuperListField& field : column.fields) {
      averages = averages || (field.flags & kFieldAverage);
      totals = totals || (field.flags & kFieldTotal);
    }
  }
  // The number of footer blocks, 0 to 2: averages take one and totals another, however many fields
  // ask for them.
  footer_kinds_ = (averages ? 1 : 0) + (totals ? 1 : 0);
  // The body reads this value and the panel's header height while it works out its minimum size in
  // SetColumns, so both must be right before the next call.
  body_->header_lines = header_lines_;
  body_->SetColumns(installed);
  if (!body_->HasMultipleSelection()) body_->SetSelection(wxNOT_FOUND);
  LayOut();
  Refresh(true);
}

void SuperList::Clear() {
  // Lets the next header paint post the layout event again.
  layout_event_pending_ = true;
  if (!layout_name_.empty()) {
    // The layout has to be saved before body_->Clear, which empties the columns, and before the
    // name it is saved under is forgotten.
    if (layout_changed_ && body_) SaveLayout(body_->GetColumns());
    layout_changed_ = false;
    layout_name_.clear();
  }
  if (body_) body_->Clear();
  currency_ids_.clear();
  footer_cells_.clear();
  wrapped_titles_.clear();
  last_row_ = -1;
}

std::vector<SuperListColumn>* SuperList::GetColumns() { return body_ ? &body_->GetColumns() : nullptr; }

wxString SuperList::GetSelectedKey() const { return body_ ? body_->GetSelectedKey() : wxString(); }

void SuperList::SelectByKey(const wxString& text) {
  if (body_) body_->SelectByKey(text);
}

wxString SuperList::GetSelectedValue(const wxString& name) const {
  return body_ ? body_->GetSelectedValue(name) : wxString();
}

void SuperList::SetMinWidth(int pixels) {
  if (body_) body_->SetMinWidth(pixels);
}

void SuperList::SetReadOnly(bool flag) {
  read_only_ = flag;
  if (body_) body_->SetReadOnly(flag);
}

void SuperList::AddRowStyle(const ConditionalListStyle& style) {
  if (body_) body_->AddRowStyle(style);
}

void SuperList::AddSelectedRowStyle(const ListStyle& style) { AddRowStyle(ConditionalListStyle(L"selected", style)); }

// Gives -1 and -1 when nothing is selected. With multiple selection the range runs from the first
// to the last selected row and hides gaps: rows 2, 5 and 9 give 2 and 9.
void SuperList::GetSelectionRange(int& first, int& last) const {
  first = last = -1;
  if (!body_) return;
  if (!body_->HasMultipleSelection()) {
    first = last = body_->GetSelection();
    return;
  }
  unsigned long cookie = 0;
  for (int row = body_->GetFirstSelected(cookie); row != wxNOT_FOUND; row = body_->GetNextSelected(cookie)) {
    if (first < 0) first = row;
    last = row;
  }
}

void SuperList::SelectRange(int from, int to) {
  if (!body_) return;
  // Nothing is repainted between here and the Thaw at the end, so the steps in between do not
  // flicker. A return added in between would leave the list frozen.
  body_->Freeze();
  const int count = static_cast<int>(body_->GetItemCount());
  if (body_->HasMultipleSelection()) {
    body_->DeselectAll();
    // A negative end selects nothing.
    if (to >= 0 && count > 0) {
      // The ends are cut to the existing rows: -3 to 50 in a list of 20 rows selects 0 to 19. The
      // scrolling below goes by the uncut start, so in this example the list stays where it is.
      const int first = std::max(from, 0), last = std::min(to, count - 1);
      if (first <= last) body_->SelectRange(first, last);
      if (from >= 0 && from < count) body_->ScrollToRowOnceShown(from);
    }
  } else {
    // A single-selection list uses the end of the range only. A negative end means row 0, and an
    // end past the last row changes nothing.
    const int row = to < 0 ? 0 : to;
    if (row < count) {
      body_->SetSelection(row);
      body_->ScrollToRowOnceShown(row);
    }
  }
  body_->Thaw();
}

void SuperList::FocusFirstEditableCell() {
  if (body_) body_->FocusFirstEditableCell();
}

void SuperList::OnListFocus(bool gained) {
  if (!body_) return;
  body_has_focus_ = gained;
  const int header = GetHeaderHeight();
  // The corner above the gutter shows by its colour whether the body has the focus, so only that
  // corner is repainted.
  if (header) RefreshRect(wxRect(0, 0, body_->GetGutterWidth(), header), false);
  // Focus that did not land on the body itself is moved to the first editable cell, except while
  // the container reports that it is focusing a window.
  if (gained && wxWindow::FindFocus() != body_ && !body_->GetCellContainer()->IsFocusingWindow()) {
    FocusFirstEditableCell();
  }
}

void SuperList::SetKeepHeight(bool keep) {
  keep_height_ = keep;
  // The body reads its copy when columns are installed, so a change counts from the next
  // SetColumns.
  if (body_) body_->keep_height = keep;
}

void SuperList::SetMaxAutoHeight(int height) {
  max_auto_height_ = height;
  if (body_) body_->max_auto_height = height;
}

bool SuperList::GetNamedValue(const std::wstring& name, util::Variant& value) const {
  auto found = named_values_.find(name);
  // An unknown name leaves the caller's value untouched.
  if (found == named_values_.end()) return false;
  value = found->second;
  return true;
}

bool SuperList::AcceptsFocus() const {
  return IsShown() && IsEnabled() && !(GetWindowStyleFlag() & kListNoFocus);
}

// More than a repaint: the row count is taken from the source again, so callers use this after the
// data changed. Without a source just the panel is repainted.
void SuperList::Refresh(bool eraseBackground, const wxRect* rect) {
  wxPanel::Refresh(eraseBackground, rect);
  if (!body_ || !body_->GetDataSource()) return;
  const int rows = body_->GetDataSource()->GetRowCount();
  // The first visible row is noted before the count is set and is restored only if it still
  // exists.
  const size_t first = body_->GetVisibleRowsBegin();
  // An empty source still gets one item. The body draws nothing for an item at or beyond the
  // source's row count, so it shows as a blank row.
  body_->SetItemCount(rows > 0 ? rows : 1);
  if (static_cast<int>(first) < std::max(rows, 1)) body_->ScrollToRow(first);
  body_->RefreshAll();
}

int SuperList::GetHeaderHeight() const {
  return HeaderHeight(static_cast<int>(GetWindowStyleFlag()), header_lines_, TitleLineHeight());
}

int SuperList::GetFooterHeight() const {
  return FooterHeight(static_cast<int>(GetWindowStyleFlag()), static_cast<int>(currency_ids_.size()), footer_kinds_);
}

wxString SuperList::GetHeaderTitle(size_t column) const {
  // A title wrapped by MeasureHeader goes before the column's own text; a column number out of
  // range gives an empty title.
  auto found = wrapped_titles_.find(column);
  if (found != wrapped_titles_.end()) return found->second;
  if (!body_ || column >= body_->GetColumns().size()) return wxString();
  return body_->GetColumns()[column].display;
}

wxString SuperList::GetStatusText() const {
  util::DataSource* source = GetDataSource();
  const int rows = source ? source->GetRowCount() : 0;
  int current = body_ ? body_->GetCurrentRow() : -1;
  // The body keeps one item for an empty source, so the current row can be 0 when there are no
  // rows. It then counts as no row.
  if (current >= rows) current = -1;
  return FooterStatusText(rows, current, source && source->IsFiltered());
}

void SuperList::LayOut() {
  if (!body_) return;
  const wxSize client = GetClientSize();
  const int header = GetHeaderHeight();
  const int footer = GetFooterHeight();
  if (GetWindowStyleFlag() & kListColumnHeaders && header) RefreshRect(wxRect(0, 0, client.x, header), true);
  if (footer) RefreshRect(wxRect(0, client.y - footer, client.x, footer), false);
  // A panel lower than its header and footer together gives the body a height of 0, not a negative
  // one.
  const int height = std::max(client.y - header - footer, 0);
  body_->SetSize(0, header, client.x, height);
  // When the rows fit, an old scroll position would leave blank space below them, so the list
  // returns to its top. Ten rows of 20 pixels in a height of 300 do this.
  if (static_cast<int>(body_->GetItemCount()) * body_->GetRowHeight() < height) body_->ScrollToRow(0);
}

void SuperList::OnSize(wxSizeEvent& event) {
  LayOut();
  event.Skip();
}

void SuperList::OnChanged(wxCommandEvent& event) {
  // The body sends this event after one of its sources was refreshed; Refresh then picks up the
  // new row count.
  Refresh(true);
  event.Skip();
}

void SuperList::OnCommand(wxCommandEvent& event) {
  if (!body_) return;
  if (event.GetEventType() == wxEVT_LISTBOX_DCLICK) {
    util::DataSource* source = body_->GetDataSource();
    // A double click on the blank item of an empty source reports row -1.
    if (source && !source->HasRows()) event.SetInt(-1);
    event.Skip();
    return;
  }
  const wxString key = body_->GetSelectedKey();
  const int row = body_->GetCurrentRow();
  // Rows without a key, or with a repeated one, still count as a new selection.
  if (key != body_->GetLastKey() || row != last_row_ || body_->HasMultipleSelection()) {
    body_->SetLastKey(key);
    last_row_ = row;
    const int footer = GetFooterHeight();
    const wxSize client = GetClientSize();
    // The status line names the current row, so the footer is repainted along with the new
    // selection.
    if (footer) RefreshRect(wxRect(0, client.y - footer, client.x, footer), false);
    event.Skip();
    return;
  }
  event.StopPropagation();
}

void SuperList::OnChar(wxKeyEvent& event) {
  event.Skip();
  // A key that carries the body's id is not passed on, which also keeps the copy made below from
  // being forwarded a second time.
  if (!body_ || event.GetId() == body_->GetId() || event.GetPosition() == wxPoint(-99, -99)) return;
  wxKeyEvent copy(event);
  copy.SetId(body_->GetId());
  copy.SetEventObject(body_);
  copy.SetEventType(wxEVT_KEY_DOWN);
  copy.Skip();
  // The body's event handler is the cell container pushed onto it, so the cells see the key before
  // the list box does.
  body_->GetEventHandler()->ProcessEvent(copy);
}

// ---- Header --------------------------------------------------------------------------------

void SuperList::MeasureHeader() {
  if (!header_needs_measure_ || !body_) return;
  // Each paint calls this method, so the flag is cleared at once and the titles are wrapped again
  // only after it has been set anew.
  header_needs_measure_ = false;
  if (layout_name_.empty()) return;
  wxMemoryDC dc;
  dc.SetFont(BoldFont());
  WordWrapperDC wrapper(dc);
  const std::vector<int> widths = body_->GetColumnWidths();
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  int lines = 1;
  for (size_t c = 0; c < columns.size(); ++c) {
    if (IsHidden(columns[c]) || columns[c].display.empty()) continue;
    wxString text = columns[c].display;
    // Existing breaks become spaces, since the wrapping decides where lines end. The loop then
    // repeats until no double space is left: four spaces become two, then one.
    text.Replace("\n", " ");
    while (text.Replace("  ", " ")) {
    }
    // The text wraps 16 pixels short of the column's width, so a column of 100 pixels has lines of
    // at most 84 where the words allow it.
    const std::vector<WrapLine> wrapped = wrapper.Wrap(text, widths[c] - 16, false);
    if (wrapped.empty()) continue;
    wxString joined;
    for (const WrapLine& line : wrapped) {
      if (!joined.empty()) joined += "\n";
      joined += text.Mid(line.start, line.end - line.start).Strip(wxString::both);
    }
    wrapped_titles_[c] = joined;
    lines = std::max(lines, static_cast<int>(wrapped.size()));
  }
  // The layout runs only when the number of lines changed. It asks for a repaint, and doing so on
  // each paint would never come to rest.
  if (lines != header_lines_) {
    header_lines_ = lines;
    body_->header_lines = lines;
    LayOut();
  }
}

// The bitmap is still selected into dc on return. The caller draws on it and must select
// wxNullBitmap before drawing the bitmap anywhere else.
wxBitmap SuperList::NewStrip(wxMemoryDC& dc, int height) const {
  const int width = body_->GetAvailableWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  wxBitmap bitmap(std::max(width, 1), height);
  dc.SelectObject(bitmap);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  dc.SetTextForeground(wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
  return bitmap;
}

void SuperList::PaintHeader(wxDC& target) {
  const int height = GetHeaderHeight();
  if (!height) return;
  wxMemoryDC dc;
  wxBitmap bitmap = NewStrip(dc, height);
  const int width = bitmap.GetWidth();
  const wxColour background = GetBackgroundColour();
  dc.SetFont(BoldFont());
  const int gutter = body_->GetGutterWidth();
  const int scrollX = body_->GetScrollX();
  const std::vector<int> widths = body_->GetColumnWidths();
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  int frozenEnd = gutter;
  int x = gutter - scrollX + 1;
  // While a column is moved, the drop mark: 3 pixels around x - 1 of the target column, or of
  // where a column after the last one would start.
  const bool moving = header_state_ == 0 && header_target_ >= 0;
  // INT_MIN stands for "no mark yet", because a column scrolled to the left can have a negative
  // position.
  int markX = INT_MIN;
  int end = x;
  for (size_t c = 0; c < columns.size(); ++c) {
    SuperListColumn& column = columns[c];
    if (IsHidden(column)) continue;
    const int w = widths[c];
    const bool frozen = (column.flags & kColumnFrozen) != 0;
    // Frozen columns get the scrolled distance back. With a gutter of 20 and a scroll of 50, x
    // starts at -29: a frozen first column is drawn at 21, a scrolling one at -29.
    const int cellX = frozen ? x + scrollX : x;
    if (moving && markX == INT_MIN && static_cast<int>(c) >= header_target_) markX = cellX - 1;
    end = cellX + w;
    dc.DestroyClippingRegion();
    // A scrolling column that reaches under the frozen ones is clipped at their right edge, or its
    // title would cover theirs.
    if (!frozen && cellX < frozenEnd) {
      dc.SetClippingRegion(frozenEnd, 0, std::max(width - frozenEnd, 0), height);
    }
    const wxRect cell(cellX, 0, w, height - 1);
    DrawRaisedBox(dc, cell, background);
    column.rect = cell;
    if (frozen) frozenEnd = std::max(frozenEnd, cellX + w);
    if (layout_event_pending_) {
      layout_event_pending_ = false;
      PostSuperListEvent(this, GetId(), EVT_SUPERLIST_LAYOUT(), layout_name_);
    }
    int reserved = 0;
    if (static_cast<int>(c) == sort_column_) {
      static const wchar_t* const kImages[] = {L"sort_asc", L"sort_desc", L"sort_none"};
      const wxBitmap& image = util::GetImage(kImages[std::clamp(sort_direction_, 0, 2)]);
      if (image.IsOk()) {
        dc.DrawBitmap(image, cellX + w - image.GetWidth() - 4, (20 - image.GetHeight()) / 2, true);
      }
      const wxBitmap& none = util::GetImage(L"sort_none");
      // The title gives up room for the sort mark only while a direction, 0 or 1, is set; the
      // width of sort_none is used for either arrow.
      if (sort_direction_ != 2 && none.IsOk()) reserved = none.GetWidth();
    }
    // A second clipping region is intersected with the first, so the limit set for the frozen
    // columns still holds.
    dc.SetClippingRegion(cellX, 0, std::max(w - reserved - 8, 0), height - 1);
    const int align = TitleAlignment(column);
    // The 0 turns off the escape character, so a backslash in a title stays as it is.
    const wxArrayString lines = wxSplit(GetHeaderTitle(c), '\n', 0);
    int y = 1;
    const int lineHeight = TitleLineHeight();
    for (wxString line : lines) {
      // A title wider than its column ends in an ellipsis, not mid-letter.
      const int room = w - reserved - 10;
      line = EllipsizedText(dc, line, room);
      const int textWidth = dc.GetTextExtent(line).x;
      int offset = 2;
      if (align & (0x10 | 0x40)) {
        // A text of 40 pixels in a column of 100 starts at 30; with a mark of 12 pixels it moves
        // left to 20.
        offset = (w - textWidth - (reserved ? reserved : -8) - 8) / 2;
      } else if (align & 0x20) {
        offset = w - textWidth - reserved - 8;
      }
      dc.DrawText(line, cellX + std::max(offset, 2), y);
      // Lines step by the header's own line height so that each one shows.
      y += lineHeight;
    }
    dc.DestroyClippingRegion();
    x += w;
  }
  if (moving) {
    if (markX == INT_MIN) markX = end - 1;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawRectangle(markX - 1, 0, 3, height);
  }
  // The corner is drawn after the columns so that it covers those scrolled beneath it.
  if (gutter) {
    const wxRect corner(0, 0, gutter, height - 1);
    if (body_has_focus_) {
      DrawSunkenBox(dc, corner, wxColour(170, 223, 255));
    } else {
      DrawRaisedBox(dc, corner, background);
    }
  }
  dc.SelectObject(wxNullBitmap);
  target.DrawBitmap(bitmap, 0, 0);
}

// ---- Footer --------------------------------------------------------------------------------

void SuperList::UpdateFooterSums() {
  footer_cells_.clear();
  // Entry n belongs to footer cell n and points into the body's columns. New columns make these
  // pointers stale, which is why OnPaint rebuilds both lists right before PaintFooter uses them.
  footer_fields_.clear();
  if (!body_) return;
  util::DataSource* source = body_->GetDataSource();
  const std::vector<int> widths = body_->GetColumnWidths();
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  std::set<int> ids;
  // The smaller count is taken, because the body may hold one item for an empty source or not yet
  // know of a changed count.
  const int rows = source ? std::min(static_cast<int>(body_->GetItemCount()), source->GetRowCount()) : 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    SuperListColumn& column = columns[c];
    if (IsHidden(column)) continue;
    int used = 0;
    for (size_t f = 0; f < column.fields.size(); ++f) {
      SuperListField& field = column.fields[f];
      FooterCell cell;
      // The last field takes what the others left: after fields that used 60 of 100 pixels it gets
      // 40.
      cell.width = f + 1 == column.fields.size() ? widths[c] - used : column.GetFieldWidth(field.width, widths[c]);
      used += cell.width;
      cell.flags = field.flags;
      if (field.flags & (kFieldTotal | kFieldAverage)) {
        const ListBinding* binding =
            field.source && field.source != source ? body_->GetChildBinding(field.source) : nullptr;
        for (int row = 0; row < rows; ++row) {
          if (!field.source || field.source == source) {
            AddFooterValue(cell, field.GetValue(row, row), ids);
          } else if (binding) {
            // A field of a child source adds the value of each child record linked to the row, not
            // just one value per row.
            if (const std::vector<int>* children = body_->GetChildRows(*binding, row)) {
              for (int child : *children) AddFooterValue(cell, field.GetValue(child, row), ids);
            }
          }
        }
      }
      footer_cells_.push_back(std::move(cell));
      footer_fields_.push_back(&field);
    }
  }
  std::vector<int> sorted(ids.begin(), ids.end());
  // The footer has a line per currency in each block, so a different set of ids means a different
  // height. Comparing first avoids a layout on each paint.
  if (sorted != currency_ids_) {
    currency_ids_ = sorted;
    LayOut();
  }
}

void SuperList::PaintFooter(wxDC& target) {
  const int height = GetFooterHeight();
  if (height <= 0) return;
  const int style = static_cast<int>(GetWindowStyleFlag());
  wxMemoryDC dc;
  wxBitmap bitmap = NewStrip(dc, height);
  const int width = bitmap.GetWidth();
  DrawRaisedBox(dc, wxRect(0, 1, width - 1, height - 2), GetBackgroundColour());
  const wxFont bold = BoldFont();
  const int groups = std::max(static_cast<int>(currency_ids_.size()), 1);
  util::DataSource* source = body_->GetDataSource();
  const int rows = source ? source->GetRowCount() : 0;

  bool anyAverage = false, anyTotal = false;
  for (const FooterCell& cell : footer_cells_) {
    anyAverage = anyAverage || (cell.flags & kFieldAverage);
    anyTotal = anyTotal || (cell.flags & kFieldTotal);
  }
  int y = 1;
  int lastBlockY = -1;
  const int startX = body_->GetGutterWidth() - body_->GetScrollX() + 1;
  for (int block = 0; block < 2; ++block) {
    const bool average = block == 0;
    const int flag = average ? kFieldAverage : kFieldTotal;
    if (!(average ? anyAverage : anyTotal)) continue;
    dc.SetFont(bold);
    int x = startX;
    bool labelled = false;
    for (FooterCell& cell : footer_cells_) {
      if (cell.flags & flag) {
        if (!labelled) {
          const wxString label = average ? "Average:" : "Totals:";
          // The label stands 25 pixels left of the first cell that has a sum of this kind, and
          // appears once per block.
          dc.DrawText(label, x - 25 - dc.GetTextExtent(label).x, y + 1);
          labelled = true;
        }
        std::vector<int> lineGroups;
        // A cell whose values have no currency needs one line. Other cells go through the whole
        // currency list, so that one currency stands on the same line in each column.
        if (cell.groups.size() == 1 && cell.groups.count(kNoCurrency)) {
          lineGroups.push_back(kNoCurrency);
        } else {
          lineGroups = currency_ids_;
        }
        for (size_t g = 0; g < lineGroups.size(); ++g) {
          const util::Variant value = FooterLineValue(cell, lineGroups[g], average, rows);
          wxString text = value.ToString(0, 2);
          // The field's formatter shapes the text, a blank when it gives nothing.
          SuperListField* field = footer_fields_[&cell - footer_cells_.data()];
          if (std::unique_ptr<util::Formatter> formatter{field ? field->MakeFormatter() : nullptr}) {
            text = formatter->Format(value, nullptr);
            if (text.empty()) text = " ";
          }
          const int lineY = y + 1 + kFooterLine * static_cast<int>(g);
          const int textWidth = dc.GetTextExtent(text).x;
          const int tx = (cell.flags & kFieldRight) ? x + cell.width - 4 - textWidth : x + 4;
          dc.DrawText(text, tx, lineY);
        }
      }
      x += cell.width;
    }
    lastBlockY = y + kFooterLine * (groups - 1);
    y += kFooterLine * groups;
  }
  if (style & kListStatusBar) {
    const int statusY = (!(style & kListNoCollapseStatus) && lastBlockY >= 0) ? lastBlockY : y;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.DrawText(GetStatusText(), 2, statusY + 1);
  }
  dc.SelectObject(wxNullBitmap);
  target.DrawBitmap(bitmap, 0, GetClientSize().y - height);
}

void SuperList::OnPaint(wxPaintEvent&) {
  // The header and footer come as finished strips, and GTK paints every repaint of the body
  // through this panel: a buffer of the whole panel would be filled and copied back each time.
  wxPaintDC dc(this);
  if (!body_) return;
  // The sums come first, because new currency ids change the footer's height, and with it the
  // place of everything painted below.
  if (footer_kinds_ > 0 || (GetWindowStyleFlag() & kListStatusBar)) UpdateFooterSums();
  MeasureHeader();
  PaintHeader(dc);
  if (footer_kinds_ > 0 || (GetWindowStyleFlag() & kListStatusBar)) PaintFooter(dc);
}

}  // namespace gui
