/*
 * Shows the rows of a main data source in a virtual list whose rows differ in height, drawing the
 * cells through a container that is also pushed as the window's event handler. Child sources hang
 * on the main one by a link column and a key column, and their matching records are stacked inside
 * the row. A main source empties the columns, so SetDataSource comes before SetColumns. A
 * refreshed source reaches OnNotify, which sends the panel an event to update itself. Rows scroll
 * through the base class and pixels sideways through scroll_x_, and bar settings wait until the
 * window is realized and has room for a row.
 */
#include "gui/list/super_list_box.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <dlfcn.h>

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/settings.h>

#include "comp/data_source.h"
#include "gui/draw/owner_draw.h"
#include "gui/draw/word_wrapper.h"
#include "gui/list/formula_data.h"
#include "gui/list/list_cells.h"
#include "gui/base/list_events.h"
#include "gui/list/super_list.h"
#include "gui/list/thin_control.h"
#include "gui/list/thin_rich_text.h"
#include "util/string_helpers.h"
#include "util/data_source_index.h"

namespace gui {

namespace {

// These styles are taken out of the style the body is created with, since it stands borderless
// inside its panel.
constexpr long kBorderBits = 0x0F000000;
constexpr long kBodyBits = 0x40600000;  // wxHSCROLL | wxCLIP_CHILDREN | wxBORDER_NONE
// A row style with this flag takes the vertical rules off the rows it holds for; the next one
// takes away the row image.
constexpr int kStyleNoRules = 0x1000;
constexpr int kStyleNoImage = 0x400;

const wxPen& RulePen() {
  static const wxPen pen(wxColour(192, 192, 192), 1, wxPENSTYLE_SOLID);
  return pen;
}

// An empty list that outlives the call, so that GetChildRows can tell "no child rows" from null,
// which means that the link cannot be followed.
const std::vector<int>& NoRows() {
  static const std::vector<int> none;
  return none;
}

// GTK's scrolled window decides by itself, at each allocation, whether a bar set "automatic" shows,
// from its child's requested size, which says nothing of the rows: the body shows or hides each
// bar itself. GTK is loaded with the window module (not always in the global scope): looked up
// there; null when it cannot be found.
using SetPolicy = void (*)(void*, int, int);
SetPolicy GtkSetPolicy() {
  static const SetPolicy function = [] {
    // RTLD_NOLOAD gives a handle only for a library already in the process, so no second toolkit
    // is loaded. The result, null included, is kept for later calls.
    void* gtk = ::dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return gtk ? reinterpret_cast<SetPolicy>(::dlsym(gtk, "gtk_scrolled_window_set_policy")) : nullptr;
  }();
  return function;
}
// A bar's thumb is laid out by GTK's next layout pass from the top-level window, which a list made
// inside a window already shown does not always get (its thumb stays where it was first drawn):
// the bar is laid out again at its own place and redrawn.
struct GtkRect {
  int x, y, width, height;
};
struct GtkBarLayout {
  void (*get_allocation)(void*, GtkRect*) = nullptr;
  void (*get_preferred_size)(void*, void*, void*) = nullptr;
  void (*size_allocate)(void*, GtkRect*) = nullptr;
  void (*queue_draw)(void*) = nullptr;
  int (*get_visible)(void*) = nullptr;
  // One missing function makes the whole set unusable, so RelayBars need not test them one by one.
  bool Ok() const { return get_allocation && get_preferred_size && size_allocate && queue_draw && get_visible; }
};
const GtkBarLayout& GtkBars() {
  static const GtkBarLayout layout = [] {
    GtkBarLayout l;
    void* gtk = ::dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gtk) return l;
    l.get_allocation = reinterpret_cast<decltype(l.get_allocation)>(::dlsym(gtk, "gtk_widget_get_allocation"));
    l.get_preferred_size =
        reinterpret_cast<decltype(l.get_preferred_size)>(::dlsym(gtk, "gtk_widget_get_preferred_size"));
    l.size_allocate = reinterpret_cast<decltype(l.size_allocate)>(::dlsym(gtk, "gtk_widget_size_allocate"));
    l.queue_draw = reinterpret_cast<decltype(l.queue_draw)>(::dlsym(gtk, "gtk_widget_queue_draw"));
    l.get_visible = reinterpret_cast<decltype(l.get_visible)>(::dlsym(gtk, "gtk_widget_get_visible"));
    return l;
  }();
  return layout;
}
// These are GTK's own numbers for its policy type; 1 between them is the automatic mode that is
// avoided here.
constexpr int kGtkPolicyAlways = 0;
constexpr int kGtkPolicyNever = 2;

}  // namespace

wxBEGIN_EVENT_TABLE(SuperListBox, wxVListBox)
    EVT_SET_FOCUS(SuperListBox::OnFocusEvent)
    EVT_KILL_FOCUS(SuperListBox::OnFocusEvent)
    EVT_MOUSE_EVENTS(SuperListBox::OnMouseEvent)
    EVT_MOUSE_CAPTURE_LOST(SuperListBox::OnCaptureLost)
    EVT_CHAR(SuperListBox::OnKeyEvent)
    EVT_KEY_DOWN(SuperListBox::OnKeyEvent)
    EVT_KEY_UP(SuperListBox::OnKeyEvent)
    EVT_SIZE(SuperListBox::OnSize)
    EVT_PAINT(SuperListBox::OnPaintEvent)
    EVT_SYS_COLOUR_CHANGED(SuperListBox::OnSysColourChanged)
    EVT_SCROLLWIN(SuperListBox::OnScrollWin)
    EVT_LISTBOX(wxID_ANY, SuperListBox::OnSelection)
    EVT_COMMAND_ENTER(wxID_ANY, SuperListBox::OnCommandEnter)
wxEND_EVENT_TABLE()

SuperListBox::SuperListBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                           bool readOnly)
    : wxVListBox(parent, id, position, size, (style & ~(kBorderBits | 0xF)) | kBodyBits, "wxVListBox"),
      style_(static_cast<int>(style)),
      read_only_(readOnly) {
  selection_style_.brush = wxBrush(SelectionColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
  // One blank item stands in until a source is set.
  SetItemCount(1);
  SetMinWidth(0);
  MeasureRowHeight(false);
  container_ = new ThinContainerListBox(this, readOnly);
  // From here on the container gets the window's events before the body does. The destructor has
  // to take it off again before it is deleted.
  PushEventHandler(container_);
}

SuperListBox::~SuperListBox() {
  SetClosing();
  if (HasCapture()) ReleaseMouse();
  // The shared pointer to the list under the mouse would otherwise point at a destroyed window.
  if (UnderMouse() == this) UnderMouse() = nullptr;
  // A window must not be destroyed with a handler still pushed, and events must not reach a
  // deleted one, so removal comes before the delete.
  RemoveEventHandler(container_);
  delete container_;
  container_ = nullptr;
  // Not Clear: its item count sets the scroll bars of a window GTK may be taking apart (a notebook
  // deleting its pages), which GTK reports as criticals.
  ReleaseSources();
}

void SuperListBox::MeasureRowHeight(bool translated) {
  wxClientDC dc(this);
  dc.SetFont(GetParent() ? GetParent()->GetFont() : GetFont());
  const wxString probe = translated ? wxGetTranslation("Algy") : wxString("Algy");
  // Text 15 pixels high gives rows of 20. Row heights elsewhere are multiples of this value.
  row_height_ = dc.GetTextExtent(probe).y + 5;
}

// Null when the parent is not a SuperList, so callers test the result.
SuperList* SuperListBox::GetList() const { return dynamic_cast<SuperList*>(GetParent()); }

int SuperListBox::GetSourceRowCount() const { return main_.source ? main_.source->GetRowCount() : 0; }

const ListBinding* SuperListBox::GetChildBinding(util::DataSource* source) const {
  auto found = children_.find(source);
  return found == children_.end() ? nullptr : &found->second;
}

// Follows the link from a main row to its child records. Null means that the binding is unusable,
// an empty list that there are no children. The returned list belongs to the child source's index,
// so use it at once and do not keep it.
const std::vector<int>* SuperListBox::GetChildRows(const ListBinding& binding, int row, util::Variant* link) const {
  if (!main_.source || !binding.source || binding.key_column < 0 || binding.link_column < 0) return nullptr;
  // The displayed row is turned into a stored row first, because the link value is read by stored
  // row.
  const int stored = main_.source->GetStoredRow(row);
  if (stored < 0) return &NoRows();
  const util::Variant value = main_.source->GetStoredValue(binding.link_column, stored);
  if (link) *link = value;
  return &binding.source->GetIndexRows(binding.key_column, value);
}

void SuperListBox::SetDataSource(util::DataSource* source, const wxString& keyField, bool owned, bool main,
                                 const wxString& linkField) {
  if (!source) return;
  if (main) {
    MeasureRowHeight(true);
    const int key = source->GetColumnNumber(keyField.ToStdWstring());
    columns_.clear();
    if (container_) container_->RebuildKeys();
    // A replaced source is deleted if the list owned it and otherwise just no longer observed.
    // Setting the same source again must not delete it, hence the comparison.
    if (main_.source && main_.source != source) {
      if (main_.owned) {
        delete main_.source;
      } else {
        Unobserve(main_.source);
      }
    }
    Observe(source);
    main_ = ListBinding{source, key, owned, -1};
    SetItemCount(source->GetRowCount());
    return;
  }
  ListBinding binding;
  binding.source = source;
  binding.owned = owned;
  // A child's key column gets an index below, which is what GetChildRows looks the link value up
  // in.
  binding.key_column = source->GetColumnNumber(keyField.ToStdWstring(), true);
  if (!linkField.empty() && main_.source) {
    binding.link_column = main_.source->GetColumnNumber(linkField.ToStdWstring());
  } else {
    // Without a link field, the main source's key itself is the value that child records refer to.
    binding.link_column = main_.key_column;
  }
  if (binding.key_column >= 0) {
    // The index has to suit the column's type: a numeric one for integers, a string one for the
    // rest.
    util::DataSourceIndex* index = source->GetColumnType(binding.key_column) == util::VariantInt
                                       ? static_cast<util::DataSourceIndex*>(new util::DataSourceIndexNumeric)
                                       : static_cast<util::DataSourceIndex*>(new util::DataSourceIndexString);
    source->AddIndex(binding.key_column, index);
  }
  Observe(source);
  // Bindings are kept by source, so binding the same child source again replaces its earlier
  // binding.
  children_[source] = binding;
}

void SuperListBox::SetColumns(const std::vector<SuperListColumn>& columns) {
  columns_ = columns;
  SuperList* list = GetList();
  for (SuperListColumn& column : columns_) column.SetList(list);
  sums_ = SumColumns(columns_);
  int id = 0;
  for (SuperListColumn& column : columns_) {
    // Ids run on through all columns: two fields in the first and one in the second get 0, 1 and
    // 2. They are given before the container rebuilds its keys.
    for (SuperListField& field : column.fields) field.SetId(id++);
  }
  container_->RebuildKeys();

  const int total = static_cast<int>(EstimateTotalHeight());
  // The automatic height ends at the panel's present height when that is to be kept, else at
  // max_auto_height.
  const int limit = keep_height && list ? list->GetSize().y : max_auto_height;
  const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  int neededWidth = sums_.fixed_width + 3;
  // Rows higher than the automatic limit will need a vertical bar, so its width is added.
  if (max_auto_height < total) neededWidth += scrollBar;
  const int header = list ? list->GetHeaderHeight() : 0;
  // Without a header height from the panel, the header is reckoned at 15 pixels a line plus 10:
  // two lines give 40.
  const int neededHeight = total + ((style_ & kListColumnHeaders) ? (header ? header + 5 : 15 * header_lines + 10) : 5);
  wxWindow* panel = list ? static_cast<wxWindow*>(list) : this;
  // The width never falls below the panel's present one. The height is what the rows need, up to
  // the limit, but at least the requested height: a need of 460 with a limit of 200 gives 200, or
  // 300 if 300 was requested.
  const wxSize minimum(std::max(panel->GetSize().x, neededWidth),
                       std::max(requested_height_, std::min(neededHeight, limit)));
  if (list) list->SetMinSize(minimum);
  SetMinSize(minimum);
  SetMinWidth(sums_.fixed_width + (limit < neededHeight ? scrollBar : 0));
}

// With multiple selection the first selected row counts as the current one; GetSelection is meant
// for single selection only.
int SuperListBox::GetCurrentRow() const {
  if (!HasMultipleSelection()) return GetSelection();
  unsigned long cookie = 0;
  return GetFirstSelected(cookie);
}

wxString SuperListBox::GetSelectedKey() const {
  if (!main_.source) return wxString();
  const int row = GetCurrentRow();
  // The body can have one item more than an empty source has rows, so a selected row is checked
  // against the source.
  if (row < 0 || row >= main_.source->GetRowCount()) return wxString();
  return main_.source->GetString(main_.key_column, row);
}

// Takes a column name of the source, an expression, or "column(n)" for the text of a displayed
// column, tried in the order of the tests below. Without a valid current row the result is empty.
wxString SuperListBox::GetSelectedValue(const wxString& name) const {
  util::DataSource* source = main_.source;
  const int row = GetCurrentRow();
  if (!source || row < 0 || row >= source->GetRowCount()) return wxString();
  const int column = source->GetColumnNumber(name.ToStdWstring(), true);
  if (column >= 0) return source->GetString(column, row);
  if (!name.StartsWith("column(")) {
    comp::Expression expression(name.ToStdWstring());
    SuperListCompData data(source, GetList(), row);
    return expression.Evaluate(&data, row).ToString(0, 2);
  }
  // The text between the brackets: "column(2)" is 9 characters long, so one character from
  // position 7 gives "2". Columns count from 0.
  const wxString number = name.Mid(7, name.length() - 8);
  const int n = util::StringToInt(number.ToStdWstring());
  if (n < 0 || n >= static_cast<int>(columns_.size())) return wxString();
  wxString text;
  for (const SuperListField& constField : columns_[n].fields) {
    SuperListField& field = const_cast<SuperListField&>(constField);
    if (!text.empty()) text += " ";
    if (!field.source || field.source == source) {
      text += field.GetValue(row, row).ToString(0, 2);
    } else if (const ListBinding* binding = GetChildBinding(field.source)) {
      // A child field contributes its first linked record; with no linked record it adds no text.
      const std::vector<int>* rows = GetChildRows(*binding, row);
      if (rows && !rows->empty()) text += field.GetValue(rows->front(), row).ToString(0, 2);
    }
  }
  return text;
}

void SuperListBox::AnnounceFirstRow() {
  const int first = static_cast<int>(GetVisibleRowsBegin());
  // Observers hear of the first row only when it differs from the last one announced. Lists that
  // follow this one scroll along in their OnNotify.
  if (first == last_first_row_) return;
  last_first_row_ = first;
  Notify(kEventFirstRowChanged);
}

void SuperListBox::SelectByKey(const wxString& text) {
  if (!main_.source) return;
  util::DataSource& source = *main_.source;
  const int column = main_.key_column;
  const std::wstring key = text.ToStdWstring();
  // Text keys are matched as a whole. Integer keys, and sources without a key column, go through
  // Seek.
  if (column >= 0 && source.GetColumnType(column) != util::VariantInt) {
    // Seek finds a text key by its beginning ("1" would find "12"): the key must equal the text.
    if (key.empty() || !source.FindValue(column, util::Variant(key))) source.SetCurrentRow(-1);
  } else {
    source.Seek(column, key);
  }
  const int row = main_.source->GetCurrentRow();
  // No match clears the selection and the focused cell, so that no earlier record stays marked as
  // if it had been found.
  if (row < 0 || row >= static_cast<int>(GetItemCount())) {
    if (HasMultipleSelection()) {
      DeselectAll();
    } else {
      ScrollToRow(0);
      SetSelection(wxNOT_FOUND);
    }
    container_->SetFocusCell(-1, -1);
  } else {
    container_->SetFocusCell(row, -1);
    SetSelection(row);
    ScrollToRow(row);
  }
  AnnounceFirstRow();
  // The text is kept even when no row has it. The panel compares the next selection with it to
  // tell a new one from a repeat.
  last_key_ = text;
}

void SuperListBox::SetReadOnly(bool flag) {
  read_only_ = flag;
  container_->SetReadOnly(flag);
}

void SuperListBox::Clear() {
  // The count goes to 0 before the sources are released, so that no row is measured or drawn from
  // a source that is gone.
  SetItemCount(0);
  ReleaseSources();
  if (container_) container_->RebuildKeys();
  AnnounceFirstRow();
}

void SuperListBox::ReleaseSources() {
  if (main_.source) {
    if (main_.owned) {
      delete main_.source;
    } else {
      // A source owned by someone else lives on, so its sort order is cleared and the list stops
      // observing it.
      main_.source->ClearSort();
      Unobserve(main_.source);
    }
  }
  main_ = ListBinding();
  for (auto& entry : children_) {
    if (entry.second.owned) {
      delete entry.second.source;
    } else {
      Unobserve(entry.second.source);
    }
  }
  children_.clear();
  row_styles_.clear();
  columns_.clear();
  sums_ = ColumnSums();
}

void SuperListBox::RefreshAll() {
  if (container_) container_->ClearStyleCache();
  // Rows may have other heights now, so the position remembered by GetRowTop no longer holds.
  top_row_ = -1;
  // The row count may have changed (the panel refreshes after a refill): the bars follow it.
  SyncScrollBars();
  wxVListBox::RefreshAll();
}

void SuperListBox::OnNotify(util::ObserverEvent& event) {
  if (auto* other = dynamic_cast<SuperListBox*>(event.sender)) {
    // Other lists are observed too, and this one scrolls along only with those entered in
    // followed_lists_.
    if (event.id == kEventFirstRowChanged && followed_lists_.count(other->GetList())) {
      ScrollToRow(other->GetVisibleRowsBegin());
    }
    return;
  }
  if (event.id == util::EventSenderDestroyed) {
    // The sender is no data source any more while its base part announces the end: compare
    // addresses.
    if (main_.source && static_cast<util::Observee*>(main_.source) == event.sender) main_ = ListBinding();
    for (auto child = children_.begin(); child != children_.end(); ++child) {
      if (static_cast<util::Observee*>(child->first) != event.sender) continue;
      children_.erase(child);
      // Erasing makes the iterator invalid, so the loop has to end here.
      break;
    }
    return;
  }
  util::DataSource* sender = dynamic_cast<util::DataSource*>(event.sender);
  if (!sender) return;
  SuperList* list = GetList();
  if (sender == main_.source) {
    if (event.id == util::EventRefresh) {
      if (static_cast<size_t>(sender->GetRowCount()) != GetItemCount()) {
        // The first visible row is noted before the new count is set, so that the view stays where
        // it was.
        const size_t first = GetVisibleRowsBegin();
        SetItemCount(sender->GetRowCount());
        ScrollToRow(first);
        // An edit not yet committed belongs to the record that was at its row: it is dropped, not
        // written into whatever record the row shows now.
        container_->SetFocusCell(-1, -1, false);
        // The container is told that the focus is lost, as if the user had left the cell, after
        // the edit has been dropped.
        wxFocusEvent lost(wxEVT_KILL_FOCUS, GetId());
        container_->OnWindowFocus(lost);
      }
      if (list) PostSuperListEvent(list, list->GetId(), EVT_SUPERLIST_CHANGED());
    }
    return;
  }
  auto child = children_.find(sender);
  if (child == children_.end()) return;
  // Other child records can change row heights and sums, so a child's refresh has the panel update
  // itself like one of the main source.
  if (event.id == util::EventRefresh && list) {
    PostSuperListEvent(list, list->GetId(), EVT_SUPERLIST_CHANGED());
  }
}

// ---- Geometry --------------------------------------------------------------------------------

int SuperListBox::ImageSide() const {
  if (!row_image_.normal.IsOk()) return 0;
  // The image is given a square with its longer side, so 16 by 12 pixels take 16; 0 means that
  // there is no image.
  return std::max(row_image_.normal.GetWidth(), row_image_.normal.GetHeight());
}

int SuperListBox::GetGutterWidth() const { return GutterWidth(ImageSide()); }

// A minimum width larger than the window wins, and the difference is reached by scrolling
// sideways.
int SuperListBox::GetAvailableWidth() const { return std::max(min_width_, GetClientSize().x); }

std::vector<int> SuperListBox::GetColumnWidths() const {
  // While OnDrawItem draws a row, the widths worked out at its start are reused for each cell.
  if (row_widths_known_) return row_widths_;
  ColumnWidthInput input;
  input.available = GetAvailableWidth();
  input.fixed_width = sums_.fixed_width;
  input.share_total = sums_.share_total;
  input.image_side = ImageSide();
  // A thumb as long as the range means that all rows fit and no bar takes width. Otherwise the
  // bar's width goes into the calculation.
  if (GetScrollRange(wxVERTICAL) != GetScrollThumb(wxVERTICAL)) {
    input.vscroll_width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  }
  return ColumnWidths(columns_, input);
}

int SuperListBox::GetColumnWidth(size_t column) const {
  const std::vector<int> widths = GetColumnWidths();
  return column < widths.size() ? widths[column] : 0;
}

int SuperListBox::GetColumnWidth(const SuperListColumn& column) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    // Columns are recognised by address, so the argument must be an element of columns_; a copy
    // gives 0.
    if (&columns_[i] == &column) return GetColumnWidth(i);
  }
  return 0;
}

void SuperListBox::SetMinWidth(int width) {
  min_width_ = width;
  SyncScrollBars();
}

int SuperListBox::GetContentWidth() const {
  const int scrolled = sums_.fixed_width + GetScrolledWidth();
  // A minimum width of 0 means that none is set.
  return min_width_ != 0 ? std::max(min_width_, scrolled) : scrolled;
}

void SuperListBox::ScrollToX(int x) {
  const int old = scroll_x_;
  const int client = GetClientSize().x;
  // With 900 pixels of content in a window of 600, positions run from 0 to 300. Content narrower
  // than the window allows only 0.
  scroll_x_ = std::clamp(x, 0, std::max(GetContentWidth() - client, 0));
  if (HasRoomOnScreen()) {
    wxVListBox::SetScrollPos(wxHORIZONTAL, scroll_x_);
    RelayBars();
  }
  if (scroll_x_ == old) return;
  Refresh();
  // The header and the footer stand in the panel and follow the rows.
  if (GetParent()) GetParent()->Refresh(true);
}

void SuperListBox::SyncScrollBars() {
  if (!HasRoomOnScreen()) {
    scroll_bars_waiting_ = true;
    return;
  }
  // Setting a bar can resize the client area and lead back here through OnSize; the flag ends such
  // a nested call.
  if (syncing_) return;
  syncing_ = true;
  scroll_bars_waiting_ = false;
  // Each bar shown takes room from the other way: set both until the client area stays put.
  for (int pass = 0; pass < 3; ++pass) {
    const wxSize before = GetClientSize();
    const int content = GetContentWidth();
    // The page is the client width, so that the last column can be scrolled into view whole; a
    // range no wider than the window has nothing to scroll, and GTK would take it as scrolled past
    // its end and draw its overshoot shade at the right edge.
    const bool across = content > before.x;
    if (across) {
      scroll_x_ = std::clamp(scroll_x_, 0, content - before.x);
      wxVListBox::SetScrollbar(wxHORIZONTAL, scroll_x_, before.x, content);
    } else {
      scroll_x_ = 0;
      wxVListBox::SetScrollbar(wxHORIZONTAL, 0, 0, 0);
    }
    UpdateScrollbar();
    const size_t count = GetItemCount();
    // Rows need a bar when the last page does not start at row 0: of 30 rows with room for 10, the
    // last page starts at row 20.
    const bool down = count > 0 && FindFirstVisibleFromLast(count - 1, true) > 0;
    if (SetPolicy set = GtkSetPolicy()) {
      set(GetHandle(), across ? kGtkPolicyAlways : kGtkPolicyNever, down ? kGtkPolicyAlways : kGtkPolicyNever);
      // wx keeps the client size of the last allocation: the bars now shown decide it.
      m_useCachedClientSize = false;
    }
    // The bars just set changed the client area, so the values are worked out again. The limit of
    // three passes ends the case where two states keep causing each other.
    if (GetClientSize() != before) continue;
    // The rows the window has room for changed: the last row stays whole at the bottom.
    if (count > 0) {
      // In a grown window the old first row could leave empty space at the bottom; the list then
      // moves back to the start of its last page.
      const size_t lastFirst = FindFirstVisibleFromLast(count - 1, true);
      if (GetVisibleRowsBegin() > lastFirst) ScrollToRow(lastFirst);
    }
    break;
  }
  // OnPaintEvent compares the client size with this one to notice a change that came without a
  // size event.
  synced_client_ = GetClientSize();
  RelayBars();
  syncing_ = false;
}

// The row's top in window coordinates, counted from the first visible row. With rows of 20 pixels
// and row 5 on top, row 7 is at 40 and row 4 at -20. The last answer is kept and holds while the
// same row is on top.
int SuperListBox::GetRowTop(int row) const {
  const size_t first = GetVisibleRowsBegin();
  if (row == top_row_ && first == top_first_) return top_y_;
  int y = 0;
  if (row >= static_cast<int>(first)) {
    for (size_t r = first; r < static_cast<size_t>(row); ++r) y += OnGetRowHeight(r);
  } else {
    for (int r = row; r < static_cast<int>(first); ++r) y -= OnGetRowHeight(r);
  }
  top_row_ = row;
  top_y_ = y;
  top_first_ = first;
  return y;
}

bool SuperListBox::HasRoomOnScreen() const {
  // A body made inside a window already shown is realized while wx makes it, before its own
  // GTKHandleRealized can be called: the drawing window tells either way.
  return (realized_ || GTKGetDrawingWindow()) && GetClientSize().y >= GetRowHeight();
}

void SuperListBox::ScrollToPendingRow() {
  if (pending_top_row_ < 0 || !HasRoomOnScreen()) return;
  const int row = pending_top_row_;
  // Cleared before scrolling, so that a paint or size event on the way does not scroll a second
  // time. A row that no longer exists is dropped.
  pending_top_row_ = -1;
  if (row < static_cast<int>(GetItemCount())) ScrollToRow(row);
}

void SuperListBox::ScrollToRowOnceShown(int row) {
  if (HasRoomOnScreen()) {
    // A direct scroll replaces an earlier request that is still waiting.
    pending_top_row_ = -1;
    ScrollToRow(row);
  } else {
    // A list on a notebook page not yet shown has no room: GTK reports scrolling it as criticals.
    pending_top_row_ = row;
  }
}

void SuperListBox::OnSize(wxSizeEvent& event) {
  // The bars come first, because they decide how much room the pending row is scrolled into.
  SyncScrollBars();
  ScrollToPendingRow();
  event.Skip();
}

void SuperListBox::OnPaintEvent(wxPaintEvent& event) {
  // The first paint of a page shown by its notebook: the size did not change, the window is mapped.
  // A bar shown or hidden since the last setting changed the room without a size event.
  if (scroll_bars_waiting_ || GetClientSize() != synced_client_) SyncScrollBars();
  ScrollToPendingRow();
  // Skipping hands the event on to the base class, which does the drawing.
  event.Skip();
}

// GTK's scrolled window makes its overlay scroll bars' windows when it is realized (a notebook page
// when first shown), and cannot fit a bar into a window not yet laid out (wx's default 18 x 18):
// both give criticals. The bars are set once the window is realized and has room for a row.
void SuperListBox::SetScrollbar(int orient, int pos, int thumb, int range, bool refresh) {
  if (!HasRoomOnScreen()) {
    scroll_bars_waiting_ = true;
    return;
  }
  // The horizontal bar shows the body's own position: only SyncScrollBars sets it.
  if (orient == wxHORIZONTAL) return;
  wxVListBox::SetScrollbar(orient, pos, thumb, range, refresh);
}

void SuperListBox::RelayBars() {
  const GtkBarLayout& gtk = GtkBars();
  if (!gtk.Ok()) return;
  for (GtkRange* bar : m_scrollBar) {
    if (!bar || !gtk.get_visible(bar)) continue;
    GtkRect place{};
    gtk.get_allocation(bar, &place);
    // A bar of one pixel or less has not been given its place yet, so there is nothing to repeat.
    if (place.width <= 1 || place.height <= 1) continue;
    int requisition[2];
    // The result is not used, but GTK expects a widget to be asked for its size before it is given
    // one and warns otherwise.
    gtk.get_preferred_size(bar, nullptr, requisition);
    gtk.size_allocate(bar, &place);
    gtk.queue_draw(bar);
  }
  // Remembers the scroll position the bars were laid out for; OnInternalIdle lays them out again
  // when it differs.
  relayed_ = {static_cast<int>(GetVisibleRowsBegin()), scroll_x_};
}

void SuperListBox::OnInternalIdle() {
  wxVListBox::OnInternalIdle();
  // wxVListBox scrolls by keys and its bar after the body's own handlers have run.
  if (relayed_ != std::pair<int, int>(static_cast<int>(GetVisibleRowsBegin()), scroll_x_)) RelayBars();
}

void SuperListBox::SetScrollPos(int orient, int pos, bool refresh) {
  // A position given before the bar has its range would be cut to that range: the bars are set
  // whole once the window has room.
  if (!HasRoomOnScreen()) {
    scroll_bars_waiting_ = true;
    return;
  }
  // The base class knows nothing of scroll_x_, so its own idea of the horizontal position is
  // replaced here.
  if (orient == wxHORIZONTAL) pos = scroll_x_;
  wxVListBox::SetScrollPos(orient, pos, refresh);
  RelayBars();
}

void SuperListBox::SetWaitingScrollBars() {
  if (scroll_bars_waiting_) SyncScrollBars();
}

void SuperListBox::GTKHandleRealized() {
  wxVListBox::GTKHandleRealized();
  // The base class has to finish realizing the window first; only then can the bars and a waiting
  // scroll be carried out.
  realized_ = true;
  SetWaitingScrollBars();
  ScrollToPendingRow();
}

wxVisualAttributes SuperListBox::GetDefaultAttributes() const {
  // The attributes are asked for once and kept until the system colours change.
  if (!default_attributes_) default_attributes_ = wxVListBox::GetDefaultAttributes();
  return *default_attributes_;
}

void SuperListBox::OnSysColourChanged(wxSysColourChangedEvent& event) {
  default_attributes_.reset();
  event.Skip();
}

void SuperListBox::OnScrollWin(wxScrollWinEvent& event) {
  // Vertical scrolling is left to the base class, which counts in rows. The rest of this method
  // handles pixels sideways.
  if (event.GetOrientation() != wxHORIZONTAL) {
    event.Skip();
    return;
  }
  const int client = GetClientSize().x;
  int position = scroll_x_;
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_SCROLLWIN_PAGEDOWN) {
    position += client;
  } else if (type == wxEVT_SCROLLWIN_PAGEUP) {
    position -= client;
  } else if (type == wxEVT_SCROLLWIN_LINEDOWN) {
    // A line step is a tenth of the window's width, so 60 pixels at a width of 600. ScrollToX cuts
    // the result to the valid range.
    position += client / 10;
  } else if (type == wxEVT_SCROLLWIN_LINEUP) {
    position -= client / 10;
  } else {
    position = event.GetPosition();
  }
  ScrollToX(position);
  // The bar shows the position kept, also when the event asked for one past the end.
  wxVListBox::SetScrollPos(wxHORIZONTAL, scroll_x_);
  wxVListBox::SetScrollPos(wxVERTICAL, wxVListBox::GetScrollPos(wxVERTICAL));
  AnnounceFirstRow();
}

// ---- Drawing ---------------------------------------------------------------------------------

bool SuperListBox::RowStyleHolds(const ConditionalListStyle& style, int row) const {
  return container_->MatchesStyle(style, row, 0);
}

// Empty, because OnDrawItem fills the cells' backgrounds itself; the base class would paint its
// own selection colour across the row.
void SuperListBox::OnDrawBackground(wxDC&, const wxRect&, size_t) const {}

void SuperListBox::OnDrawSeparator(wxDC& dc, wxRect& rect, size_t row) const {
  // The blank item of an empty source gets no rule. On real rows the rule takes the last pixel row
  // and starts after the gutter.
  if (!(style_ & kListHRules) || static_cast<int>(row) >= GetSourceRowCount()) return;
  dc.SetPen(RulePen());
  const int bottom = rect.y + rect.height - 1;
  dc.DrawLine(rect.x + GetGutterWidth(), bottom, rect.x + rect.width, bottom);
}

void SuperListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t item) const {
  const int row = static_cast<int>(item);
  if (row >= GetSourceRowCount()) return;
  auto* self = const_cast<SuperListBox*>(this);
  ThinContainerListBox* cells = container_;
  // Stores the position known from the paint rectangle, so that GetRowTop can answer for this row
  // without adding up heights.
  top_row_ = row;
  top_y_ = rect.y;
  top_first_ = GetVisibleRowsBegin();

  const int scrollX = scroll_x_;
  int x = GetGutterWidth() - scrollX;
  bool rules = (style_ & kListVRules) != 0;
  for (const ConditionalListStyle& style : row_styles_) {
    if ((style.style.flags & kStyleNoRules) && RowStyleHolds(style, row)) {
      rules = false;
      break;
    }
  }
  // The widths hold for every cell of the row.
  row_widths_ = GetColumnWidths();
  // From here GetColumnWidths returns the stored widths. The flag must be taken back at the end,
  // or a later resize would go unnoticed.
  row_widths_known_ = true;
  const std::vector<int>& widths = row_widths_;
  for (size_t c = 0; c < self->columns_.size(); ++c) {
    SuperListColumn& column = self->columns_[c];
    const int w = (column.flags & kColumnHidden) ? 0 : widths[c];
    if (w == 0) continue;
    for (size_t f = 0; f < column.fields.size(); ++f) {
      SuperListField& field = column.fields[f];
      const wxString key = field.GetKey();
      int records = 1;
      if (field.source && field.source != main_.source) records = cells->ChildLineCount(key, row);
      // A row without child records still gets the field's background, so that no gap shows in a
      // coloured row.
      if (records == 0) {
        ThinControlRecord* record = cells->GetRecord(key);
        if (field.width > 0 && record) {
          ThinControl* control = cells->GetControl(key, row, 0);
          cells->ApplyCellStyle(control, row, -1, nullptr);
          wxRect cell;
          cells->GetControlRect(cell, control, row, 0, nullptr);
          dc.SetPen(wxPen(control->background_colour));
          dc.SetBrush(wxBrush(control->background_colour));
          dc.DrawRectangle(cell.x, rect.y, cell.width, rect.height - 1);
        }
        continue;
      }
      for (int i = 0; i < records; ++i) {
        ThinContainerCookie* cookie = nullptr;
        ThinControl* control = cells->PrepareControl(key, row, i, &cookie);
        // The cookie belongs to this loop and has to be deleted on each way out, also when there
        // is no control.
        if (!control) {
          delete cookie;
          continue;
        }
        // The first field is always drawn. Later fields are drawn only when they have a value, so
        // an empty one paints nothing over what is already there.
        bool draw = f == 0;
        if (!draw) {
          util::Variant value;
          cells->GetControlValue(value, control, row, i, cookie);
          draw = value.GetType() != 0 && (value.GetSize() > 0 || !value.ToString(0, 2).empty());
        }
        delete cookie;
        if (!draw) continue;
        // The background covers the full row height and is filled once, before the first record;
        // filling it again would wipe out records already drawn.
        if (i == 0 && field.width > 0) {
          dc.SetPen(wxPen(control->background_colour));
          dc.SetBrush(wxBrush(control->background_colour));
          dc.DrawRectangle(control->rect.x, rect.y, control->rect.width, rect.height - 1);
        }
        control->measure_clipping = false;
        ThinContainer::DrawControl(dc, control);
        control->measure_clipping = true;
      }
    }
    if (rules) {
      dc.SetPen(RulePen());
      dc.DrawLine(x, rect.y, x, rect.y + rect.height);
    }
    x += w;
    // After a frozen column the clipping starts to the right of it, so that columns scrolled to
    // the left do not paint over it. With x at 70 and a scroll of 50, the rule is at 120 and
    // drawing goes on from 121.
    if (column.flags & kColumnFrozen) {
      dc.DestroyClippingRegion();
      dc.SetPen(RulePen());
      dc.DrawLine(x + scrollX, rect.y, x + scrollX, rect.y + rect.height);
      dc.SetClippingRegion(x + scrollX + 1, rect.y, rect.width, rect.height);
    }
  }
  row_widths_known_ = false;
  DrawRowImage(dc, rect, row);
}

void SuperListBox::DrawRowImage(wxDC& dc, const wxRect& rect, int row) const {
  if (!row_image_.normal.IsOk()) return;
  // A frozen column may have left a clipping region that shuts out the gutter.
  dc.DestroyClippingRegion();
  const int gutter = GetGutterWidth();
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  dc.SetPen(wxPen(window));
  dc.SetBrush(wxBrush(window));
  dc.DrawRectangle(rect.x, rect.y, gutter, rect.height);
  bool skip = false;
  for (const ConditionalListStyle& style : row_styles_) {
    if ((style.style.flags & kStyleNoImage) && RowStyleHolds(style, row)) {
      skip = true;
      break;
    }
  }
  if (!skip) {
    const int m = ImageSide();
    // In tall rows the image stays near the top. With a row height of 20, a row of 101 pixels is
    // reduced in steps to 21, and the image is centred in those.
    int t = rect.height;
    while (t > 2 * row_height_) t -= row_height_;
    const wxRect box(rect.x + 2, rect.y + ((t - m - 6) >> 1), m + 6, m + 6);
    int state = row == hot_row_ ? kButtonHover : 0;
    if (row == left_pressed_row_ || row == right_pressed_row_) state |= kButtonPressed;
    DrawFlatButton(dc, box, row_image_, state, wxString(), wxNullFont);
  }
  if (style_ & kListVRules) {
    dc.SetPen(RulePen());
    dc.DrawLine(rect.x + gutter, rect.y, rect.x + gutter, rect.y + rect.height - 1);
  }
}

// Gives the row's height as a number of text lines, the largest that any visible field needs.
// Lines can be fractions. It runs for rows that are merely scrolled past, so costly measuring is
// avoided where the height is fixed.
wxCoord SuperListBox::OnMeasureItem(size_t item) const {
  const int row = static_cast<int>(item);
  double lines = 1.0;
  int extra = 0;
  if (!main_.source || row >= main_.source->GetRowCount()) return row_height_ + 1;
  auto* self = const_cast<SuperListBox*>(this);
  const std::vector<int> widths = GetColumnWidths();
  // A set, because several fields may show the same child source and its records count once.
  std::set<util::DataSource*> childSources;
  for (size_t c = 0; c < self->columns_.size(); ++c) {
    SuperListColumn& column = self->columns_[c];
    if (column.flags & kColumnHidden) continue;
    int used = 0;
    for (size_t f = 0; f < column.fields.size(); ++f) {
      SuperListField& field = column.fields[f];
      const bool last = f + 1 == column.fields.size();
      const int fw = last ? widths[c] - used : column.GetFieldWidth(field.width, widths[c]);
      used += fw;
      extra = std::max(extra, field.extra_height);
      if (field.source && field.source != main_.source) {
        childSources.insert(field.source);
        continue;
      }
      if (field.editor == kThinRichText) {
        lines = std::max(lines, static_cast<double>(field.min_lines));
        // A field of 10 pixels or less is too narrow to lay text out in and keeps its minimum
        // number of lines.
        ThinControlRecord* record = fw > 10 ? container_->GetRecord(field.GetKey()) : nullptr;
        auto* rich = record ? dynamic_cast<ThinControlRichText*>(record->paint) : nullptr;
        if (rich && row_height_ > 0) {
          wxClientDC dc(self);
          dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
          rich->SetRect(wxRect(0, 0, fw, row_height_));
          RichTextCacheData* entry = rich->GetCachedFor(field.GetValue(row, row), dc);
          // Rich text has lines of varying height, so its pixels are divided: 70 pixels at a row
          // height of 20 are 3.5 lines, at most max_lines.
          const double laidOut = static_cast<double>(entry->content_height) / row_height_;
          lines = std::max(lines, std::min(laidOut, static_cast<double>(field.max_lines)));
        }
        continue;
      }
      // The value is read only if the height depends on it; a field with a fixed number of lines
      // does without.
      const bool needsValue = field.editor == kThinImage || field.min_lines != field.max_lines ||
                              (field.min_lines == 1 && (field.flags & kFieldLineBreaks));
      if (!needsValue) {
        lines = std::max(lines, static_cast<double>(field.min_lines));
        continue;
      }
      const util::Variant value = field.GetValue(row, row);
      if (field.editor == kThinImage) {
        if (value.GetSize() > 50000) {
          lines = 8;
        } else if (value.GetSize() > 1024) {
          lines = 5;
        }
        continue;
      }
      const wxString text = value.ToString(0, 2);
      const int breaks = static_cast<int>(text.Freq('\n'));
      // What gets here with equal limits is a one-line field that honours line breaks. It grows
      // with its text and has no upper bound: two breaks give three lines.
      if (field.min_lines == field.max_lines) {
        lines = std::max(lines, static_cast<double>(breaks + 1));
        continue;
      }
      lines = std::max(lines, static_cast<double>(field.min_lines));
      if (text.empty()) continue;
      if (field.flags & kFieldLineBreaks) {
        lines = std::max(lines, static_cast<double>(std::min(breaks + 1, field.max_lines)));
      } else if (fw - 8 > 10) {
        wxClientDC dc(self);
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        // Counted as the cell draws them: a word longer than the cell is cut over lines.
        const int wrapped = static_cast<int>(WordWrapperDC(dc).Wrap(text, fw - 8, true).size());
        // Lines after the first count 0.8, since the row height includes space between rows that
        // wrapped lines do not need. Text of four lines with a maximum of three gives 2.6 lines,
        // or 53 pixels at a row height of 20.
        lines = std::max(lines, 1 + 0.8 * (std::min(wrapped, field.max_lines) - 1));
      }
    }
  }
  for (util::DataSource* source : childSources) {
    const ListBinding* binding = GetChildBinding(source);
    const std::vector<int>* rows = binding ? GetChildRows(*binding, row) : nullptr;
    // Each child record takes one line of the row, so five linked records make it at least five
    // lines high.
    if (rows) lines = std::max(lines, static_cast<double>(rows->size()));
  }
  // The added pixel is the one the horizontal rule is drawn on; the fraction of a pixel is cut
  // off.
  return static_cast<wxCoord>(row_height_ * lines + 1 + extra);
}

}  // namespace gui
