/*
 * Connects a list body's cells with the data sources behind them: finds the cell under a point,
 * works out its rectangle, value and style, and writes edits back. A cell is named by field key,
 * main row and index, the index choosing among the child records linked to that row. RebuildKeys
 * fills the map in which the other methods find a field; it points into the body's columns and has
 * to be rebuilt when they change. Row styles are cached between calls of ApplyCellStyle until
 * ClearStyleCache. Tabbing past the last row lets the panel's handlers act before the focus
 * leaves.
 */
#include "gui/list/list_cells.h"

#include <algorithm>
#include <memory>

#include <wx/clntdata.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include "comp/data_source.h"
#include "gui/base/list_events.h"
#include "gui/list/list_layout.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_control.h"
#include "util/c_number.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

// The same bit has two meanings: in a row style it makes one cell span the row, in a field's own
// style it makes the cell editable, as part of kStyleEditable.
constexpr int kStyleSpanRow = 0x1000;
constexpr int kStyleLink = 0x2 | 0x4;
constexpr int kStyleBlankZero = 0x80;
constexpr int kStyleReplace = 0x100;
constexpr int kStyleReadOnly = 0x200;
constexpr int kStyleNoHighlight = 0x400;
constexpr int kStyleEditable = 0x1 | 0x1000;
constexpr int kStyleHidden = 0x2000;
constexpr int kLeftClickExtra = 16;

}  // namespace

wxBEGIN_EVENT_TABLE(ThinContainerListBox, ThinContainer)
    EVT_MOUSE_EVENTS(ThinContainerListBox::OnListMouse)
wxEND_EVENT_TABLE()

ThinContainerListBox::ThinContainerListBox(SuperListBox* body, bool readOnly) : body_(body) {
  SetReadOnly(readOnly);
  // This also gives the style members their first values and fetches the window colours that
  // ApplyCellStyle falls back on.
  ClearStyleCache();
}

SuperListField* ThinContainerListBox::FindField(const wxString& key) const {
  auto found = fields_.find(key);
  return found == fields_.end() ? nullptr : found->second;
}

// Null for a field of the main source, for one without a source and for a child source that is not
// linked.
const ListBinding* ThinContainerListBox::ChildBindingOf(const SuperListField& field) const {
  if (!field.source || field.source == body_->GetDataSource()) return nullptr;
  return body_->GetChildBinding(field.source);
}

bool ThinContainerListBox::GetControlKeys(std::vector<wxString>& keys) {
  for (const auto& entry : fields_) keys.push_back(entry.first);
  return true;
}

ThinControl* ThinContainerListBox::CreateControl(const wxString& key) {
  SuperListField* field = FindField(key);
  return field ? field->CreateControl(this) : nullptr;
}

bool ThinContainerListBox::IsChildControl(const wxString& key) {
  SuperListField* field = FindField(key);
  return field && field->source != body_->GetDataSource();
}

bool ThinContainerListBox::RebuildKeys() {
  // The map is filled before Rebuild, so that a key or control asked for meanwhile is already
  // known. The style cache goes too, since it may describe a cell of the former columns.
  fields_.clear();
  for (SuperListColumn& column : body_->GetColumns()) {
    for (SuperListField& field : column.fields) fields_[field.GetKey()] = &field;
  }
  const bool rebuilt = Rebuild();
  SetReadOnly(IsReadOnly());
  ClearStyleCache();
  return rebuilt;
}

// A child field has as many lines as the main row has linked records, which may be zero. An
// unknown key or an unlinked source gives zero as well.
int ThinContainerListBox::ChildLineCount(const wxString& key, int row) {
  SuperListField* field = FindField(key);
  if (!field) return 0;
  if (field->source == body_->GetDataSource()) return 1;
  const ListBinding* binding = ChildBindingOf(*field);
  if (!binding) return 0;
  const std::vector<int>* rows = body_->GetChildRows(*binding, row);
  return rows ? static_cast<int>(rows->size()) : 0;
}

// A style bound to a child source is tested on the child record at the given line, and does not
// match if there is no such record. Any other style, including one whose source has no link to the
// list, is tested on the main row and ignores the line.
bool ThinContainerListBox::MatchesStyle(const ConditionalListStyle& style, int row, int line) {
  util::DataSource* main = body_->GetDataSource();
  if (!main) return false;
  util::DataSource* source = main;
  int at = row;
  const ListBinding* binding = nullptr;
  if (style.source && style.source != main) binding = body_->GetChildBinding(style.source);
  if (binding) {
    const std::vector<int>* rows = body_->GetChildRows(*binding, row);
    if (!rows || rows->empty() || line < 0 || line >= static_cast<int>(rows->size())) return false;
    source = binding->source;
    at = (*rows)[line];
  }
  return source->EvaluateExpression(style.condition, at).ToBool();
}

bool ThinContainerListBox::RowIsSpanning(int row) {
  for (const ConditionalListStyle& style : body_->GetRowStyles()) {
    if ((style.style.flags & kStyleSpanRow) && MatchesStyle(style, row, 0)) return true;
  }
  return false;
}

// Works out where a cell lies by walking the columns and their fields from the left until the
// number in the control's key is met. The caller owns the cookie. The rectangle depends on
// scrolling, column widths and row position, so it holds only as long as those stay the same.
ThinContainerCookie* ThinContainerListBox::CreateCookie(ThinControl* control, int row, int index) {
  util::DataSource* main = body_->GetDataSource();
  if ((row < 0 && index < 0) || !main || row < 0 || row >= main->GetRowCount() || !control) return nullptr;
  const int id = util::CToInt(control->key.ToStdWstring());
  const bool spanning = RowIsSpanning(row);
  // In a spanning row field 0 takes the whole width; the others get no cookie and thereby an empty
  // rectangle.
  if (spanning && id != 0) return nullptr;

  auto* cookie = new ThinContainerListBoxCookie;
  const int rowHeight = body_->GetRowHeight();
  const int y = body_->GetRowTop(row) + rowHeight * (index > 0 ? index : 0);
  const int scrollX = body_->GetScrollX();
  const std::vector<int> widths = body_->GetColumnWidths();
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  int x = body_->GetGutterWidth();
  for (size_t c = 0; c < columns.size(); ++c) {
    SuperListColumn& column = columns[c];
    int w = (column.flags & kColumnHidden) ? 0 : widths[c];
    if (spanning) w = std::max(body_->GetMinWidth(), body_->GetClientSize().x);
    int used = 0;
    for (size_t f = 0; f < column.fields.size(); ++f) {
      SuperListField& field = column.fields[f];
      const bool last = f + 1 == column.fields.size();
      // The last field takes what is left, so the fields fill the column exactly: 30 and 30 in a
      // column of 100 leave 40.
      const int fw = last ? w - used : column.GetFieldWidth(field.width, w);
      if (field.id == id) {
        // Frozen columns stay where they are when the list is scrolled sideways.
        int cellX = x + used - ((column.flags & kColumnFrozen) ? 0 : scrollX);
        int cellW = fw;
        // When the fields before it are wider than the column, the last one gets a negative width.
        // In a column of 100 with 120 used it is -20, which turns into a cell 20 wide ending where
        // the others end.
        if (cellW < 0) {
          cellW = -cellW;
          cellX -= cellW;
        }
        // A text spills over the following fields while they show nothing.
        int spillUsed = used + fw;
        for (size_t k = f + 1; k < column.fields.size(); ++k) {
          SuperListField& next = column.fields[k];
          const int nw = k + 1 == column.fields.size() ? w - spillUsed : column.GetFieldWidth(next.width, w);
          spillUsed += nw;
          ThinControlRecord* record = GetRecord(next.GetKey());
          util::Variant value;
          if (record) GetControlValue(value, record->paint, row, index, nullptr);
          // The first field that shows something ends the spill. With fields of 40, 30 and 30, the
          // second empty and the third filled, the first cell grows to 70.
          if (!value.ToString(0, 2).empty()) break;
          if (next.width > 0) cellW += nw;
        }
        int height = rowHeight;
        // A field that can hold several lines takes the measured height of the row instead of one
        // line.
        if (field.max_lines > 1 || (field.flags & kFieldLineBreaks)) height = body_->OnMeasureItem(row);
        cookie->field = &field;
        cookie->rect = wxRect(cellX, y, cellW, height);
        if (const ListBinding* binding = ChildBindingOf(field)) {
          cookie->child_binding = binding;
          const int stored = main->GetStoredRow(row);
          if (stored >= 0 && binding->link_column >= 0) {
            cookie->link_value = main->GetStoredValue(binding->link_column, stored);
          }
        }
        return cookie;
      }
      used += fw;
    }
    x += w;
  }
  // A field that is not among the columns gets a cell without width, which UpdateToolTip takes as
  // nothing to show.
  cookie->rect = wxRect(0, y, 0, rowHeight);
  return cookie;
}

// Besides the row this finds the field and, for child fields, the line. The row and index may have
// been written even when the result is false, so callers must look at the result first.
bool ThinContainerListBox::HitTest(const wxPoint& point, wxString& key, int& row, int& index, int) {
  util::DataSource* main = body_->GetDataSource();
  if (!main) return false;
  row = body_->VirtualHitTest(point.y);
  index = 0;
  if (row < 0 || row >= main->GetRowCount()) return false;
  const int scrollX = body_->GetScrollX();
  const int x0 = body_->GetGutterWidth() - scrollX;
  if (point.x < x0) return false;
  const bool spanning = RowIsSpanning(row);
  const std::vector<int> widths = body_->GetColumnWidths();
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  int x = x0;
  bool hit = false;
  for (size_t c = 0; c < columns.size() && !hit; ++c) {
    SuperListColumn& column = columns[c];
    int w = (column.flags & kColumnHidden) ? 0 : widths[c];
    if (spanning) w = std::max(body_->GetMinWidth(), body_->GetClientSize().x);
    // Adding the scroll position back undoes it for frozen columns. With a gutter of 20, scrolled
    // by 50, a frozen first column of 100 ends at -30 + 100 + 50 = 120, just as it does
    // unscrolled.
    const int shift = (column.flags & kColumnFrozen) ? scrollX : 0;
    int used = 0;
    for (size_t f = 0; f < column.fields.size(); ++f) {
      const bool last = f + 1 == column.fields.size();
      used += last ? w - used : column.GetFieldWidth(column.fields[f].width, w);
      // The right edges are tried from left to right, so the first one beyond the point belongs to
      // the field that was hit.
      if (x + used + shift > point.x) {
        key = column.fields[f].GetKey();
        hit = true;
        break;
      }
    }
    x += w;
  }
  if (!hit) return false;
  const int lines = ChildLineCount(key, row);
  const int rowHeight = body_->GetRowHeight();
  if (main->GetRowCount() > 0 && lines > 1 && point.y >= rowHeight) {
    // Counts how many line heights can be taken off the point without leaving the row. With the
    // row's top at 100 and lines of 20, a point at 145 gives 124 and 104, both in the row, then
    // 84, which is not: index 2. The index stays below the number of lines.
    while (index < lines - 1) {
      const int above = point.y - (index + 1) * rowHeight - 1;
      if (above <= 0 || body_->VirtualHitTest(above) != row) break;
      ++index;
    }
  }
  return true;
}

void ThinContainerListBox::GetControlValue(util::Variant& value, ThinControl* control, int row, int index,
                                           ThinContainerCookie* cookie) {
  // Starting from an empty text, every early return below leaves a cell that shows nothing.
  value = util::Variant(std::wstring());
  util::DataSource* main = body_->GetDataSource();
  if (!main || row < 0 || row >= main->GetRowCount()) return;
  auto* listCookie = dynamic_cast<ThinContainerListBoxCookie*>(cookie);
  // The field in the cookie spares a lookup; without one the control's key names the field.
  SuperListField* field = listCookie && listCookie->field ? listCookie->field : control ? FindField(control->key) : nullptr;
  if (!field) return;
  if (field->source == main || !field->source) {
    field->GetValue(value, row, row);
    return;
  }
  const ListBinding* binding = ChildBindingOf(*field);
  if (!binding) return;
  const std::vector<int>* rows = body_->GetChildRows(*binding, row);
  if (!rows || index < 0 || index >= static_cast<int>(rows->size())) return;
  // Child values are read at the child's row, with the main row passed along for formulas that use
  // main columns.
  field->GetValue(value, (*rows)[index], row);
  // The comparison uses the stored value of the line above, not what that line shows, so A, A, A,
  // B appears as A, blank, blank, B.
  if (index >= 1 && (field->flags & kFieldBlankRepeats)) {
    util::Variant above;
    field->GetValue(above, (*rows)[index - 1], row);
    if (!(value != above)) value = util::Variant(std::wstring());
  }
}

// The rows may come in either order and reach beyond the list; what lies outside is cut off, and a
// range wholly outside paints nothing.
void ThinContainerListBox::RepaintRows(int from, int to) {
  if (from > to) std::swap(from, to);
  const int count = static_cast<int>(body_->GetItemCount());
  if (to < 0 || from >= count) return;
  body_->RefreshRows(std::max(from, 0), std::min(to, count - 1));
}

// Writes an edited value to the field's source and announces it with an event that carries the
// row, the column and the source. True means that the source now holds the value, whether it was
// written or already there. False also covers values refused and formula fields, which store
// nothing.
bool ThinContainerListBox::SetControlValue(const wxString& key, int row, int index, const util::Variant& value,
                                           ThinContainerCookie*) {
  SuperListField* field = FindField(key);
  util::DataSource* main = body_->GetDataSource();
  if (!field || !main || row < 0 || row >= main->GetRowCount()) return false;

  wxCommandEvent event(wxEVT_COMMAND_ENTER, body_->GetId());
  event.SetEventObject(body_);
  auto process = [&](int number) {
    event.SetInt(number);
    body_->GetEventHandler()->ProcessEvent(event);
    // A handler may change the row number in the event; the rows between the two numbers are then
    // repainted, 4 changed to 7 giving rows 4 to 7.
    if (event.GetInt() != number) RepaintRows(number, event.GetInt());
  };

  if (field->source == main || !field->source) {
    const int publicRow = main->GetPublicRow(main->GetStoredRow(row));
    // A formula field has no column to write to. The handlers get the entered text with column -1
    // and the formula itself, and what becomes of the text is up to them.
    if (field->column < 0) {
      if (!field->expression.IsParsed()) return false;
      wxStringClientData formula(field->expression.GetText());
      event.SetExtraLong(-1);
      event.SetClientData(main);
      event.SetString(value.ToString(0, 2));
      event.SetClientObject(&formula);
      process(publicRow);
      event.SetClientObject(nullptr);
      return false;
    }
    const util::Variant old = main->GetValue(field->column, row);
    // An unchanged value raises no event, so leaving a cell without editing it does not count as a
    // change.
    if (util::SameValue(old, value)) return true;
    // The body stops observing the source around its own write, so the change does not come back
    // to it as one made elsewhere. Observe has to follow directly, or later changes would go
    // unnoticed.
    body_->Unobserve(main);
    main->SetValue(field->column, row, value);
    body_->Observe(main);
    wxStringClientData oldText(old.ToString(0, 2));
    event.SetExtraLong(field->column);
    event.SetClientData(main);
    event.SetString(value.ToString(0, 2));
    event.SetClientObject(&oldText);
    process(publicRow);
    // The old text is a local that dies before the event does, so the event must not keep pointing
    // to it. Handlers that need it later have to copy it.
    event.SetClientObject(nullptr);
    // Read back because the source may have stored something else, or a handler may have replaced
    // the value during the event.
    return util::SameValue(main->GetValue(field->column, row), value);
  }

  const ListBinding* binding = ChildBindingOf(*field);
  if (!binding) return false;
  // From the second line on such a field may show a blank in place of a repeated value, so it
  // takes no input there.
  if (index >= 1 && (field->flags & kFieldBlankRepeats)) return false;
  const std::vector<int>* rows = body_->GetChildRows(*binding, row);
  if (!rows || index < 0 || index >= static_cast<int>(rows->size())) return false;
  util::DataSource* child = binding->source;
  const int record = (*rows)[index];
  const util::Variant old = child->GetValue(field->column, record);
  if (util::SameValue(old, value)) return true;
  body_->Unobserve(child);
  child->SetValue(field->column, record, value);
  body_->Observe(child);
  event.SetExtraLong(field->column);
  event.SetClientData(child);
  process(child->GetPublicRow(child->GetStoredRow(record)));
  return util::SameValue(child->GetValue(field->column, record), value);
}

void ThinContainerListBox::GetControlRect(wxRect& rect, ThinControl* control, int row, int index,
                                          ThinContainerCookie* cookie) {
  if (auto* listCookie = dynamic_cast<ThinContainerListBoxCookie*>(cookie)) {
    rect = listCookie->rect;
    return;
  }
  // Without a cookie from the caller a temporary one is made and freed on return. If the cell does
  // not exist the rectangle is empty.
  std::unique_ptr<ThinContainerCookie> made(CreateCookie(control, row, index));
  auto* listCookie = dynamic_cast<ThinContainerListBoxCookie*>(made.get());
  rect = listCookie ? listCookie->rect : wxRect(0, 0, 0, 0);
}

wxWindow* ThinContainerListBox::GetWindow() { return body_; }

wxString ThinContainerListBox::FocusNext(const wxString& key) {
  wxString next;
  // False means that the next cell is in the same row; otherwise the keys have started again from
  // the first and the row has to change too.
  if (!NextKey(key, next)) return next;
  const int focus = GetFocusRow();
  const int count = body_->GetSourceRowCount();
  // Compared without sign, a focus row of -1 becomes the largest number and counts as past the
  // end. With five rows, row 4 is past the end because 4 >= 4, and row 3 is not.
  if (static_cast<unsigned>(focus) >= static_cast<unsigned>(count - 1)) {
    PostSuperListEvent(body_->GetParent(), body_->GetParent()->GetId(), EVT_SUPERLIST_PAST_END(),
                       wxString::Format("%d", focus));
  } else {
    SetFocusCell(focus + 1, 0);
    body_->SetSelection(focus + 1);
    body_->RefreshRow(focus);
    // The row the key made current is reported as the arrow keys report theirs.
    body_->ReportSelection(focus + 1, true);
  }
  return next;
}

wxString ThinContainerListBox::FocusPrevious(const wxString& key) {
  wxString previous;
  if (!PreviousKey(key, previous)) return previous;
  const int focus = GetFocusRow();
  // In the first row there is no row to go back to, so only the key changes; TabLeaves names the
  // same case for going backwards.
  if (focus > 0) {
    SetFocusCell(focus - 1, 0);
    body_->SetSelection(focus - 1);
    body_->RefreshRow(focus);
    body_->ReportSelection(focus - 1, true);
  }
  return previous;
}

void ThinContainerListBox::LeaveByTab(bool forward) {
  wxWindow* panel = body_->GetParent();
  if (forward && panel) {
    // The end was just posted to the panel; what its handlers did decides, so the decision is
    // queued behind it.
    const int rows = body_->GetSourceRowCount();
    const int row = GetFocusRow();
    const wxString key = GetFocusKey();
    // The body may be destroyed before the queued call runs, which the weak reference notices. The
    // row count, row and key are copied because they have to describe the moment of the Tab, not
    // what the handlers left.
    wxWeakRef<SuperListBox> body(body_);
    panel->CallAfter([body, rows, row, key] {
      if (body) body->GetCellContainer()->AfterPastEnd(rows, row, key);
    });
    return;
  }
  ThinContainer::LeaveByTab(forward);
}

void ThinContainerListBox::AfterPastEnd(int rows, int row, const wxString& key) {
  // A handler that put the focus elsewhere, or a cell focus of its own, keeps it.
  if (wxWindow::FindFocus() != body_) return;
  if (GetFocusRow() != -1 && (GetFocusRow() != row || GetFocusKey() != key)) return;
  const int now = body_->GetSourceRowCount();
  // With five rows and Tab pressed in row 4, a handler that appends one leaves six, so row 5
  // exists and is new. More rows than before without one after the old position is not enough.
  if (now > rows && row + 1 < now) {
    // A handler that added a row: Tab goes on into it.
    if (static_cast<int>(body_->GetItemCount()) < now) {
      // The list box may not know the new row yet, and FocusCell refuses rows beyond its item
      // count, so the list is refreshed first.
      if (SuperList* list = body_->GetList()) list->Refresh(false);
    }
    body_->FocusCell(row + 1, util::StringToInt(key.ToStdWstring()));
    body_->ReportSelection(row + 1, true);
    return;
  }
  ThinContainer::LeaveByTab(true);
}

bool ThinContainerListBox::RestoreFocusCell() {
  // Does nothing if a cell has the focus already, in which case the result is true.
  body_->FocusHighlightedCell();
  return GetFocusRow() >= 0;
}

// Tells without moving anything whether Tab would lead out of the list. The tests are those of
// FocusNext and FocusPrevious and have to change together with them. Without a focused cell the
// answer is no.
bool ThinContainerListBox::TabLeaves(bool forward) {
  const wxString key = GetFocusKey();
  if (key.empty()) return false;
  wxString other;
  const int focus = GetFocusRow();
  if (forward) {
    const int count = body_->GetSourceRowCount();
    return NextKey(key, other) && static_cast<unsigned>(focus) >= static_cast<unsigned>(count - 1);
  }
  return PreviousKey(key, other) && focus <= 0;
}

void ThinContainerListBox::RefreshControl(const wxString&, int row) {
  // The whole row is painted again, not just the cell; a row the list box does not have is passed
  // over.
  if (row >= 0 && row < static_cast<int>(body_->GetItemCount())) body_->RefreshRow(row);
}

void ThinContainerListBox::SendControlEvent(const wxString& key) {
  SuperListField* field = FindField(key);
  util::DataSource* main = body_->GetDataSource();
  if (!field || !main) return;
  const int focus = GetFocusRow();
  // The number sent is a row of the field's own source: the focused main row, or the child record
  // behind the focused line. When neither can be found no event is sent.
  int number = -1;
  if (field->source == main || !field->source) {
    if (focus < 0 || focus >= main->GetRowCount()) return;
    number = focus;
  } else {
    const ListBinding* binding = ChildBindingOf(*field);
    if (!binding || focus < 0 || focus >= main->GetRowCount()) return;
    const std::vector<int>* rows = body_->GetChildRows(*binding, focus);
    const int at = GetFocusIndex();
    if (!rows || at < 0 || at >= static_cast<int>(rows->size())) return;
    // A line after the first may show a blank instead of its value, so a click there is not
    // reported for such fields.
    if (at != 0 && (field->flags & kFieldBlankRepeats)) return;
    number = (*rows)[at];
  }
  wxCommandEvent event(wxEVT_COMMAND_LEFT_CLICK, body_->GetId());
  event.SetEventObject(body_);
  event.SetInt(number);
  event.SetExtraLong(kLeftClickExtra);
  event.SetString(field->column >= 0 ? wxString(field->source->GetColumnName(field->column))
                                     : wxString(field->expression.GetText()));
  wxQueueEvent(body_->GetEventHandler(), event.Clone());
}

void ThinContainerListBox::OnListMouse(wxMouseEvent& event) {
  if (event.GetEventType() == wxEVT_LEFT_DOWN && wxWindow::FindFocus() != body_) {
    // The flag tells the body's focus handler that the focus comes from a click, so it does not
    // put the cell focus on the highlighted row before OnMouse places the cell that was clicked.
    // It has to cover the SetFocus call, during which focus events can arrive.
    focusing_window_ = true;
    if (body_->GetParent()) body_->GetParent()->SetFocus();
    focusing_window_ = false;
  }
  OnMouse(event);
}

// Must run when the rows' data or styles may have changed, since a cached row is not tested again.
// It also turns caching back on after a field with styles of its own has turned it off.
void ThinContainerListBox::ClearStyleCache() {
  backgrounds_.clear();
  texts_.clear();
  style_font_ = wxNullFont;
  cached_row_ = -1;
  cached_key_.clear();
  no_caching_ = false;
  hidden_ = false;
  cached_link_ = cached_read_only_ = cached_hidden_ = false;
  highlight_allowed_ = true;
  // Theme colours are slow to ask for on GTK: once per refresh.
  window_colour_ = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  window_text_colour_ = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
}

// Fonts replace one another, so the last style wins, while background and text colours are
// collected and mixed at the end by ApplyCellStyle. A style with the replace flag drops the
// colours collected before it, but only of the kind it sets itself.
void ThinContainerListBox::ApplyStyle(ThinControl* control, const ListStyle& style, bool isCell) {
  if (style.font.IsOk()) {
    style_font_ = style.font;
    control->SetFont(style.font);
  }
  if (style.brush.IsOk() && style.brush != wxNullBrush) {
    if (style.flags & kStyleReplace) backgrounds_.clear();
    backgrounds_.push_back(style.brush.GetColour());
  }
  if (style.colour.IsOk()) {
    if (style.flags & kStyleReplace) texts_.clear();
    texts_.push_back(style.colour);
  }
  if (style.flags & kStyleNoHighlight) highlight_allowed_ = highlight_ = false;
  if (style.flags & kStyleLink) link_ = true;
  if (style.flags & kStyleReadOnly) read_only_cell_ = true;
  if (style.flags & kStyleHidden) hidden_ = true;
  (void)isCell;
}

// Prepares the control for painting or editing one cell. The state of list and field comes first,
// then the row's styles, from the cache if possible, then the field's own styles, and last the
// colours. A control may have been styled for another row before, so this has to run again for
// each cell before its read_only is trusted.
void ThinContainerListBox::ApplyCellStyle(ThinControl* control, int row, int index, ThinContainerCookie* cookie) {
  if (!control) return;
  const bool selected = row >= 0 && row < static_cast<int>(body_->GetItemCount()) && body_->IsSelected(row);
  highlight_ = highlight_allowed_;
  if (body_->GetParent()) control->SetFont(body_->GetParent()->GetFont());
  link_ = hidden_ = editable_override_ = false;
  read_only_cell_ = IsReadOnly();

  SuperListField* field = FindField(control->key);
  wxColour cellColour;
  util::Formatter* formatter = nullptr;
  if (field) {
    cellColour = field->colour;
    formatter = field->MakeFormatter();
    // Links are worked out only for a caller with a cookie; FocusEditableCellOf passes none, as it
    // asks just for read_only.
    if (cookie) {
      if (field->flags & kFieldLink) {
        link_ = true;
      } else if (field->flags & kFieldLinkWhenTrue) {
        util::Variant value;
        GetControlValue(value, control, row, index, cookie);
        link_ = value.ToBool();
      }
    }
    if (!field->editable) read_only_cell_ = true;
  }

  // The cache holds one row and key at a time and keeps what the row's styles gave, including the
  // collected colours. The field's own link and read-only state are added to it again.
  if (!no_caching_ && row == cached_row_ && control->key == cached_key_) {
    if (style_font_.IsOk()) control->SetFont(style_font_);
    highlight_ = highlight_allowed_;
    link_ = link_ || cached_link_;
    read_only_cell_ = read_only_cell_ || cached_read_only_;
    hidden_ = cached_hidden_;
  } else {
    cached_key_ = control->key;
    cached_row_ = row;
    style_font_ = wxNullFont;
    backgrounds_.clear();
    texts_.clear();
    highlight_allowed_ = highlight_ = true;
    // The field's own state is set aside while the row styles run, so that the cache receives
    // their result alone; afterwards the two are joined.
    const bool ownLink = link_, ownReadOnly = read_only_cell_;
    link_ = read_only_cell_ = false;
    for (const ConditionalListStyle& style : body_->GetRowStyles()) {
      if (MatchesStyle(style, row, 0)) ApplyStyle(control, style.style, false);
    }
    cached_link_ = link_;
    cached_read_only_ = read_only_cell_;
    cached_hidden_ = hidden_;
    link_ = link_ || ownLink;
    read_only_cell_ = read_only_cell_ || ownReadOnly;
  }

  if (field && !field->styles.empty()) {
    util::DataSource* main = body_->GetDataSource();
    // Cell styles add to the row's colours for this cell only.
    no_caching_ = true;
    for (const ConditionalListStyle& style : field->styles) {
      if (!main || row < 0 || row >= main->GetRowCount()) continue;
      if (!MatchesStyle(style, row, style.source && style.source != main ? index : 0)) continue;
      if (style.style.flags & kStyleReadOnly) read_only_cell_ = true;
      if (style.style.flags & kStyleEditable) editable_override_ = true;
      ApplyStyle(control, style.style, true);
      if ((style.style.flags & kStyleBlankZero) && formatter) formatter->SetFlags(1);
    }
  }

  // An editable style on the cell wins over read-only from the list, the field or another style,
  // in whatever order the styles come.
  control->read_only = read_only_cell_ && !editable_override_ && !hidden_;

  const wxColour selection = body_->GetSelectionStyle().brush.IsOk() ? body_->GetSelectionStyle().brush.GetColour()
                                                                     : wxColour();
  const wxColour background = CellBackground(backgrounds_, cellColour, selected && highlight_, selection,
                                             window_colour_);
  control->SetBackgroundColour(background);

  wxColour text = texts_.empty() ? window_text_colour_ : MeanColour(texts_);
  // Text as dark or as light as the selection behind it would be hard to read, so it is inverted:
  // black 0,0,0 on a dark selection becomes white 255,255,255. Unselected cells keep the colours
  // of their styles.
  if (selected && highlight_ && IsDarkColour(background) == IsDarkColour(text)) {
    text = wxColour(255 - text.Red(), 255 - text.Green(), 255 - text.Blue());
  }
  control->hidden = hidden_;
  control->underline = link_;
  control->SetTextColour(text);
  if (formatter) control->SetFormatter(formatter);
}

}  // namespace gui
