// The list body's input: mouse, keys, focus, scrolling by wheel, row drags and drops. The cell
// container sits in front of the body as an event handler and sees every event first; what the
// body lets pass goes on to wxVListBox's own selection by click and arrow keys.
#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include "comp/data_source.h"
#include "gui/controls/combo_selector.h"
#include "gui/forms/form.h"
#include "gui/base/form_events.h"
#include "gui/list/list_cells.h"
#include "gui/list/list_drag.h"
#include "gui/base/list_events.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_control.h"
#include "util/help_text.h"

namespace gui {

namespace {

constexpr int kStyleLocked = 0x200;   // a row style that keeps the row from being reported
constexpr int kStyleNoImage = 0x400;  // a row style that takes the row image away
constexpr long kExtraSelection = 16;
constexpr long kExtraRowCommand = 8;
constexpr int kCharPosition = -99;  // marks the characters the body hands up to the panel

wxString PositionText(const wxPoint& at) { return wxString::Format("%d,%d", at.x, at.y); }

}  // namespace

// One pointer shared by all bodies, kept in a function static and handed out by reference so that
// the mouse handler can write it.
const SuperListBox*& SuperListBox::UnderMouse() {
  static const SuperListBox* body = nullptr;
  return body;
}

const SuperListBox* SuperListBox::GetBodyUnderMouse() { return UnderMouse(); }

// ---- Helpers ---------------------------------------------------------------------------------

int SuperListBox::RowAt(int y) const {
  // A hit beyond the source's rows counts as none, so a result other than -1 can be used as a row
  // of the source.
  const int row = VirtualHitTest(y);
  return row >= 0 && row < GetSourceRowCount() ? row : -1;
}

void SuperListBox::RepaintRow(int row) {
  // The test lets callers pass -1, as they do when no row was hot.
  if (row >= 0 && row < static_cast<int>(GetItemCount())) RefreshRow(row);
}

// Unlike LastRowStyleHolds, one match among the styles that carry the flag is enough.
bool SuperListBox::AnyRowStyleHolds(int flag, int row) {
  if (row < 0) return false;
  for (const ConditionalListStyle& style : row_styles_) {
    if ((style.style.flags & flag) && container_->MatchesStyle(style, row, 0)) return true;
  }
  return false;
}

// The last style that carries the flag decides alone, whether its condition holds or not. With two
// such styles, the first true and the second false for the row, this gives false where
// AnyRowStyleHolds gives true.
bool SuperListBox::LastRowStyleHolds(int flag, int row) {
  if (row < 0) return false;
  for (auto it = row_styles_.rbegin(); it != row_styles_.rend(); ++it) {
    if (it->style.flags & flag) return container_->MatchesStyle(*it, row, 0);
  }
  return false;
}

bool SuperListBox::HasEditableField() const {
  for (const SuperListColumn& column : columns_) {
    for (const SuperListField& field : column.fields) {
      if (field.editable) return true;
    }
  }
  return false;
}

// The event goes out in the panel's name with a nonzero extra value. Posted, it is handled after
// the current event is done; otherwise the handlers have run before this returns and may have
// changed the list by then.
void SuperListBox::ReportSelection(int row, bool post) {
  wxWindow* panel = GetParent();
  if (!panel) return;
  wxCommandEvent event(wxEVT_LISTBOX, panel->GetId());
  event.SetInt(row);
  event.SetExtraLong(kExtraSelection);
  event.SetEventObject(panel);
  if (post) {
    wxQueueEvent(panel->GetEventHandler(), event.Clone());
  } else {
    panel->GetEventHandler()->ProcessEvent(event);
  }
}

// Queued to the body itself, so the handler runs after the mouse or key method that called has
// finished. The text is the click position as x,y, or empty when a key gave the command.
void SuperListBox::PostRowCommand(wxEventType type, int row, const wxString& text) {
  wxCommandEvent event(type, GetId());
  event.SetInt(row);
  event.SetExtraLong(kExtraRowCommand);
  event.SetString(text);
  event.SetEventObject(this);
  wxQueueEvent(GetEventHandler(), event.Clone());
}

wxRect SuperListBox::GetRowImageBox(int row) const {
  const int side = ImageSide();
  // The image is centred in the upper part of a tall row: line heights are taken off until at most
  // two remain. With lines of 20 a row of 90 shrinks to 30, and an image side of 16 then gives a
  // box 22 wide and high, 4 below the row's top.
  int height = static_cast<int>(OnGetRowHeight(static_cast<size_t>(row)));
  while (height > 2 * row_height_) height -= row_height_;
  return wxRect(2, GetRowTop(row) + ((height - side - 6) >> 1), side + 6, side + 6);
}

// ---- Mouse -----------------------------------------------------------------------------------

void SuperListBox::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // With the grab gone the release may not arrive here, so the presses waiting for one are
  // dropped.
  left_pressed_row_ = right_pressed_row_ = -1;
  cell_press_ = false;
}

void SuperListBox::OnMouseEvent(wxMouseEvent& event) {
  // Skipped first, so the list box handles the event afterwards with the modifiers as this method
  // leaves them. The wheel branches take the skip back, because they have already scrolled.
  event.Skip();
  if (!main_.source) return;
  wxWindow* capture = wxWindow::GetCapture();
  // While another window holds the mouse its events are not meant for the rows.
  if (capture && capture != this) return;
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN) {
    // The cell container has had the click; the list box's own selection never extends.
    event.SetShiftDown(false);
    if (event.ControlDown()) {
      event.SetControlDown(false);
      event.SetMetaDown(false);
    }
  }
  if (type == wxEVT_ENTER_WINDOW) {
    UnderMouse() = this;
  } else if (type == wxEVT_LEAVE_WINDOW) {
    // Cleared only while it still names this body, so that a leave arriving late does not wipe out
    // a body entered since.
    if (UnderMouse() == this) UnderMouse() = nullptr;
    const int hot = hot_row_;
    hot_row_ = -1;
    RepaintRow(hot);
    return;
  }
  if (type == wxEVT_MOUSEWHEEL && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL) {
    int lines = event.GetWheelRotation();
    // A rotation of 120 with a delta of 120 and three lines per action gives 3. Turning forward is
    // positive while ScrollRows takes negative counts upwards, hence the changed sign below.
    if (event.GetWheelDelta() != 0) lines = lines * event.GetLinesPerAction() / event.GetWheelDelta();
    ScrollRows(-lines);
    event.Skip(false);
  } else if (type == wxEVT_MOUSEWHEEL) {
    // Sideways the wheel moves as the bar's arrows do: a tenth of the client width a line.
    int lines = event.GetWheelRotation();
    if (event.GetWheelDelta() != 0) lines = lines * event.GetLinesPerAction() / event.GetWheelDelta();
    ScrollToX(GetScrollX() + lines * (GetClientSize().x / 10));
    event.Skip(false);
  } else if ((event.GetX() >= GetGutterWidth() || HasCapture()) && left_pressed_row_ < 0 && right_pressed_row_ < 0) {
    // A grab begun over the cells stays with them when the pointer moves into the gutter, and a
    // press on a row image stays with the gutter when it moves over the cells.
    OnCellAreaMouse(event);
  } else {
    OnGutterMouse(event);
  }
  AnnounceFirstRow();
}

// Gives the row a drag has reached and scrolls by one row when the pointer is outside the visible
// ones. With rows 5 to 14 of 20 in view, a pointer above the top scrolls up and gives 4, one below
// the last row scrolls down and gives 15. At either end of the list the first or last row is
// given. Callers make sure that there is a row.
int SuperListBox::EdgeRow(int y) {
  const int count = GetSourceRowCount();
  const int first = static_cast<int>(GetVisibleRowsBegin());
  const int end = static_cast<int>(GetVisibleRowsEnd());
  if (y < 0) {
    if (first > 0) ScrollRows(-1);
    return std::max(first - 1, 0);
  }
  const int row = RowAt(y);
  if (row >= 0) return row;
  if (end < count) {
    ScrollRows(1);
    return end;
  }
  return count - 1;
}

// Makes the selection follow the drag in both directions. Begun at row 3, taken to 7 and back to
// 5, it covers 3 to 5 and deselects 6 and 7. The two loops stop at the first unselected row, so a
// selected block standing apart from the range is kept.
void SuperListBox::SelectDragRange(int y) {
  const int count = GetSourceRowCount();
  if (count <= 0) return;
  const int reached = EdgeRow(y);
  // Without a starting row the drag starts at the row it has reached; the clamp covers rows that
  // have gone since the press.
  const int start = std::clamp(drag_row_ < 0 ? reached : drag_row_, 0, count - 1);
  const int from = std::min(start, reached), to = std::max(start, reached);
  for (int row = from - 1; row >= 0 && IsSelected(row); --row) Select(row, false);
  for (int row = to + 1; row < count && IsSelected(row); ++row) Select(row, false);
  SelectRange(from, to);
}

void SuperListBox::UpdateToolTip(const wxPoint& at) {
  if (at.x < 0 || at.x >= GetClientSize().x) return;
  wxString key;
  int row = -1, index = 0;
  if (!container_->HitTest(at, key, row, index, 0) || row >= GetSourceRowCount() || !container_->GetRecord(key)) {
    return;
  }
  ThinControl* control = container_->PrepareControl(key, row, index, nullptr);
  if (!control || control->rect.width == 0) return;
  // The cell drawn out of sight tells whether its text fits.
  wxBitmap bitmap(std::max(control->rect.width, 1), std::max(control->rect.height, 1));
  {
    wxMemoryDC dc(bitmap);
    // The cell draws at its place in the list, so the origin is moved back by that much: a cell at
    // 200,340 lands in the corner of the bitmap.
    dc.SetDeviceOrigin(-control->rect.x, -control->rect.y);
    control->Draw(dc);
  }
  wxString text;
  if (control->IsTextClipped()) {
    text = control->GetText();
    text.Replace("&", "&&");
  }
  const wxToolTip* tip = GetToolTip();
  // Motion events arrive in quick succession, so the tip is touched only when its text differs. An
  // empty text takes away the tip of a clipped cell the pointer has left.
  if (!tip || tip->GetTip() != text) SetToolTip(text);
}

void SuperListBox::StartDrag() {
  // The drag runs its own loop, which needs the pointer free.
  if (HasCapture()) ReleaseMouse();
  // The body travels as a plain pointer, which means something in this process alone; the process
  // id goes along so that Drop can check it. DoDragDrop returns when the drag is over, so both
  // objects can live on the stack.
  SuperListDataObject data(drag_format_, static_cast<uint32_t>(wxGetProcessId()), this, drag_row_);
  wxDropSource source(data, this);
  source.DoDragDrop(wxDrag_CopyOnly);
}

void SuperListBox::OnCellAreaMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  const bool single = !HasMultipleSelection();
  if (event.Dragging() && event.LeftIsDown() && HasCapture() && single && !drag_format_.empty()) {
    // Dragging data needs a list with single selection and a drag format. With multiple selection
    // the same movement extends the range that began at drag_row_.
    drag_row_ = RowAt(event.GetY());
    StartDrag();
  } else if (type == wxEVT_MOTION && !single && HasCapture()) {
    SelectDragRange(event.GetY());
  } else if (type == wxEVT_MOTION) {
    // While a cell control holds the capture the movement belongs to it. Otherwise the cell focus
    // follows the pointer, and in a single selection list the highlighted row does too.
    if (HasCapture() && container_->GetCaptureKey().empty() && GetSourceRowCount() > 0) {
      const int row = EdgeRow(event.GetY());
      container_->SetFocusCell(row, -1);
      if (single) SetSelection(row);
    }
    UpdateToolTip(event.GetPosition());
  } else if (type == wxEVT_LEFT_DOWN) {
    if (!HasCapture()) {
      drag_row_ = RowAt(event.GetY());
      // The grab brings the movement and the release here even when the pointer has left the body.
      CaptureMouse();
    }
    // The cell container ends a capture of its own at the release, and the mouse grab with it
    // (one is left by focusing a cell from the keyboard): the release is reported all the same.
    cell_press_ = !container_->GetCaptureKey().empty();
  } else if (type == wxEVT_LEFT_UP && (HasCapture() || cell_press_)) {
    // A cell control that held the mouse has let it go by now; its row is reported all the same,
    // so the form follows a click on a check box as it follows any other.
    cell_press_ = false;
    if (HasCapture()) ReleaseMouse();
    int row = RowAt(event.GetY());
    if (row >= 0 && !container_->GetCaptureKey().empty()) {
      container_->SetFocusCell(row, -1);
      if (single) SetSelection(row);
    }
    // A release away from the rows stands for the row that has the cell focus. If there is none,
    // or the row is locked, nothing is reported.
    if (row < 0) row = container_->GetFocusRow();
    if (row != -1 && !LastRowStyleHolds(kStyleLocked, row)) ReportSelection(row, false);
  }
  if (hot_row_ >= 0) {
    const int hot = hot_row_;
    // The pointer is over the cells now, so no row image is hot. The member is cleared before the
    // repaint, which would otherwise draw the image as hot again.
    hot_row_ = -1;
    RepaintRow(hot);
  }
}

void SuperListBox::OnGutterMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  const wxPoint at = event.GetPosition();
  const int row = RowAt(at.y);
  const int oldHot = hot_row_;
  // Off the rows a press is forgotten, so coming back before the release does not revive it.
  if (row < 0) hot_row_ = left_pressed_row_ = right_pressed_row_ = -1;
  int hot = row >= 0 && GetRowImageBox(row).Contains(at) ? row : -1;
  // While a button is down only the row it was pressed on can be hot. After a press on row 4 the
  // image of row 5 neither lights up nor takes the release; moving back to row 4 makes that row
  // hot again.
  if ((left_pressed_row_ >= 0 && left_pressed_row_ != hot) || (right_pressed_row_ >= 0 && right_pressed_row_ != hot)) {
    hot = -1;
  }
  hot_row_ = hot;
  if (type == wxEVT_MOTION) {
    if (hot != oldHot) {
      RepaintRow(oldHot);
      RepaintRow(hot);
    }
  } else if (type == wxEVT_LEFT_DOWN) {
    if (hot >= 0 && right_pressed_row_ < 0 && !AnyRowStyleHolds(kStyleNoImage, hot)) {
      if (!HasCapture()) CaptureMouse();
      left_pressed_row_ = hot;
      RepaintRow(hot);
    }
  } else if (type == wxEVT_LEFT_UP) {
    if (HasCapture()) ReleaseMouse();
    const int pressed = left_pressed_row_;
    left_pressed_row_ = -1;
    if (pressed >= 0 && hot == pressed) {
      PostRowCommand(wxEVT_BUTTON, pressed, PositionText(at));
      RepaintRow(pressed);
    } else {
      // A release that completes no click on an image is reported as a selection of the row beside
      // it, which is -1 away from the rows.
      ReportSelection(row, false);
    }
  } else if (type == wxEVT_RIGHT_DOWN) {
    if (hot >= 0 && left_pressed_row_ < 0) {
      if (!HasCapture()) CaptureMouse();
      right_pressed_row_ = hot;
      // Names a window outside the panel, so that the cell being edited commits.
      wxFocusEvent lost(wxEVT_KILL_FOCUS, GetId());
      lost.SetWindow(wxGetTopLevelParent(this));
      container_->OnWindowFocus(lost);
      RepaintRow(hot);
    }
  } else if (type == wxEVT_RIGHT_UP && right_pressed_row_ >= 0) {
    if (HasCapture()) ReleaseMouse();
    const int pressed = right_pressed_row_;
    hot_row_ = right_pressed_row_ = -1;
    if (!AnyRowStyleHolds(kStyleNoImage, pressed) && !read_only_ && hot == pressed) {
      // The row becomes the only selected one before the command is queued, so the handler finds
      // the selection on the row the command names.
      if (HasMultipleSelection()) {
        DeselectAll();
        Select(pressed);
      } else {
        SetSelection(pressed);
      }
      PostRowCommand(wxEVT_COMMAND_RIGHT_CLICK, pressed, PositionText(at));
    }
    RepaintRow(pressed);
  }
}

// ---- Keys ------------------------------------------------------------------------------------

void SuperListBox::OnKeyEvent(wxKeyEvent& event) {
  event.Skip();
  const wxEventType type = event.GetEventType();
  const int code = event.GetKeyCode();
  const bool single = !HasMultipleSelection();
  // With multiple selection this is wxNOT_FOUND, so the row commands below need single selection
  // and a highlighted row. F10 and, without editable cells, Return stand for a click on the row
  // image, Shift+F10 for a right click.
  const int current = single ? GetSelection() : wxNOT_FOUND;
  if (type == wxEVT_KEY_DOWN) {
    if (code == WXK_SPACE) {
      if (GetSelectedCount() == 0) event.Skip(false);
    } else if ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER || (code == WXK_F10 && !event.ShiftDown())) &&
               single && current >= 0) {
      // With editable cells Return belongs to the cell container.
      if (code == WXK_F10 || !HasEditableField()) PostRowCommand(wxEVT_BUTTON, current, wxString());
    } else if (code == WXK_F10 && single && current >= 0) {
      if (!AnyRowStyleHolds(kStyleNoImage, current) && !read_only_) {
        PostRowCommand(wxEVT_COMMAND_RIGHT_CLICK, current, wxString());
      }
    } else if (single && (((code == WXK_PAGEUP || code == WXK_PAGEDOWN) && current < 0) ||
                          (code == WXK_PAGEUP && current == 0))) {
      // Key events do not climb to parent windows by themselves. Where paging has no row to move
      // from, or is at the first row already, up to five levels of parents get the chance to use
      // the key.
      event.ResumePropagation(5);
    }
  } else if (type == wxEVT_KEY_UP) {
    static const int reported[] = {WXK_UP, WXK_DOWN, WXK_PAGEUP, WXK_PAGEDOWN, WXK_HOME, WXK_END};
    if (std::find(std::begin(reported), std::end(reported), code) != std::end(reported)) {
      // Reported when the key is let go, not for the rows passed while it is held down. With
      // multiple selection the number is -1, since no single row is current.
      ReportSelection(current, true);
    }
  } else if (type == wxEVT_CHAR) {
    // With editable cells Return is the list's own whatever the cells' state: passed on, it
    // would press the window's default button.
    if ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && HasEditableField()) event.Skip(false);
    if (wxWindow* panel = GetParent()) {
      wxKeyEvent copy(event);
      copy.SetId(panel->GetId());
      copy.SetEventObject(panel);
      // Asking for the position once makes it count as known, so that the mark stays.
      copy.GetPosition();
      copy.m_x = copy.m_y = kCharPosition;
      wxQueueEvent(panel->GetEventHandler(), copy.Clone());
    }
  }
  AnnounceFirstRow();
}

// ---- Focus -----------------------------------------------------------------------------------

void SuperListBox::OnFocusEvent(wxFocusEvent& event) {
  event.Skip();
  const bool gained = event.GetEventType() == wxEVT_SET_FOCUS;
  wxWindow* panel = GetParent();
  wxWindow* other = event.GetWindow();
  // A gain is passed to the panel in any case, a loss only when the focus goes to a known window
  // other than the panel itself.
  if (panel && (gained || (other && other != panel))) {
    wxFocusEvent copy(event);
    copy.SetId(panel->GetId());
    copy.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(copy);
  }
  if (SuperList* list = GetList()) list->OnListFocus(gained);
  if (!gained) {
    container_->OnWindowFocus(event);
    event.ResumePropagation(2);
    return;
  }
  // Walking up from the window that had the focus shows whether it lay within this body. When no
  // such window is known, the focus counts as coming from outside.
  bool inside = false;
  for (wxWindow* window = other; window && !inside; window = window->GetParent()) {
    // Focus coming back from a cell's combo popup stays inside the list.
    inside = window == this || (!container_->IsFocusingWindow() && dynamic_cast<ComboSelWindow*>(window));
  }
  if (!inside && select_on_focus_ && GetSourceRowCount() > 0) {
    const wxString key = GetSelectedKey();
    // An empty key or 0 means that no record is selected. With multiple selection the first row
    // then gets just the cell focus; with single selection the current row, or else the first
    // visible one, is highlighted as well.
    if (key.empty() || key == "0") {
      if (HasMultipleSelection()) {
        container_->SetFocusCell(0, 0);
      } else {
        int row = GetCurrentRow();
        if (row < 0) row = static_cast<int>(GetVisibleRowsBegin());
        container_->SetFocusCell(row, 0);
        SetSelection(row);
        RepaintRow(row);
      }
    }
  }
  // Entered without a cell (a real leave dropped it, or the rows were made again): the keys
  // start from the highlighted row, so that Return and Tab stay the list's own. A click places
  // its own cell.
  if (!container_->IsFocusingWindow() && container_->GetFocusRow() == -1) FocusHighlightedCell();
  if (panel && !panel->GetHelpText().empty()) util::ShowHelpText(panel->GetHelpText().ToStdWstring());
}

// ---- Selection and write-back ----------------------------------------------------------------

void SuperListBox::OnSelection(wxCommandEvent& event) {
  const int row = event.GetInt();
  // Returning without Skip ends the event here, so a locked row neither takes the cell focus nor
  // is passed on.
  if (LastRowStyleHolds(kStyleLocked, row)) return;
  container_->SetFocusCell(row, -1);
  // The list box's own events carry 0; the panel learns of selections from the body's.
  if (event.GetExtraLong() != 0) event.Skip();
}

// Runs for the event SetControlValue sends after an edit: the panel gets a changed event of its
// own, and the original goes on with its row, column and texts.
void SuperListBox::OnCommandEnter(wxCommandEvent& event) {
  if (wxWindow* panel = GetParent()) PostSuperListEvent(panel, panel->GetId(), EVT_SUPERLIST_CHANGED());
  event.Skip();
}

// ---- Focusing cells --------------------------------------------------------------------------

std::vector<const SuperListField*> SuperListBox::EditableFields() const {
  std::vector<const SuperListField*> candidates;
  for (const SuperListColumn& column : columns_) {
    if (column.flags & kColumnHidden) continue;
    for (const SuperListField& field : column.fields) {
      if (field.editable) candidates.push_back(&field);
    }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const SuperListField* a, const SuperListField* b) { return a->id < b->id; });
  return candidates;
}

bool SuperListBox::FocusEditableCellOf(int row, const std::vector<const SuperListField*>& candidates) {
  for (const SuperListField* field : candidates) {
    ThinControl* control = container_->GetControl(field->GetKey(), row, 0);
    if (!control) continue;
    // Whether a cell can be edited depends on the row's styles as well as the field, and read_only
    // is set for this row only by this call. Reading it earlier would give the state of a cell
    // styled before.
    container_->ApplyCellStyle(control, row, 0, nullptr);
    if (!control->read_only) {
      FocusCell(row, field->id);
      return true;
    }
  }
  return false;
}

// Searches the rows from the top and stops at the first cell that takes input. A cell that has the
// focus already, or rows selected in a multiple selection list, are left as they are.
void SuperListBox::FocusFirstEditableCell() {
  if (container_->GetFocusRow() != -1) return;
  if (HasMultipleSelection() && GetSelectedCount() > 0) return;
  const std::vector<const SuperListField*> candidates = EditableFields();
  const int rows = GetSourceRowCount();
  for (int row = 0; row < rows; ++row) {
    if (FocusEditableCellOf(row, candidates)) return;
  }
}

void SuperListBox::FocusHighlightedCell() {
  if (container_->GetFocusRow() != -1 || HasMultipleSelection()) return;
  const int rows = GetSourceRowCount();
  if (rows <= 0) return;
  const int highlighted = GetSelection();
  int row = highlighted;
  // Without a highlight among the rows the first visible row stands in, and row 0 if that is out
  // of range too. If the chosen row has no editable cell, the search starts again from the top of
  // the list.
  if (row < 0 || row >= rows) row = static_cast<int>(GetVisibleRowsBegin());
  if (row < 0 || row >= rows) row = 0;
  if (!FocusEditableCellOf(row, EditableFields())) FocusFirstEditableCell();
  // A row that became highlighted here is reported, as the keys report the rows they reach.
  if (GetSelection() != highlighted && GetSelection() >= 0) ReportSelection(GetSelection(), true);
}

// Makes a cell the focused one, in this order: the source's current row, the control's place, the
// cell focus and capture, then scrolling and selection. A row the list box does not have yet is
// refused, so the item count must be up to date before a new row can be focused.
void SuperListBox::FocusCell(int row, int fieldId) {
  if (row < 0 || row >= static_cast<int>(GetItemCount())) return;
  if (main_.source) main_.source->SetCurrentRow(row);
  // The key is the field's number in four digits, 7 giving 0007; CreateCookie reads the number
  // back from it.
  const wxString key = wxString::Format("%04d", fieldId);
  if (ThinControl* control = container_->GetControl(key, row, 0)) {
    wxRect rect;
    container_->GetControlRect(rect, control, row, 0, nullptr);
    control->SetRect(rect);
  }
  container_->SetFocusCell(row, 0);
  container_->SetFocusKey(key);
  container_->SetCapture(key, row, 0, false, false);
  container_->SetCapture(key, row, 0, true, false);
  const int first = static_cast<int>(GetVisibleRowsBegin());
  // The end is one past the last visible row, so a row equal to it already needs scrolling.
  if (row < first || row >= static_cast<int>(GetVisibleRowsEnd())) ScrollToRow(row);
  if (HasMultipleSelection()) {
    Select(row);
  } else {
    SetSelection(row);
  }
}

// ---- Drag and drop ---------------------------------------------------------------------------

void SuperListBox::SetDragFormat(const wxString& format) {
  drag_format_ = format;
  // A target takes its format when it is made, so a new one is needed here. The window owns its
  // drop target and deletes the one replaced.
  if (drop_handler_) SetDropTarget(new SuperListDropTarget(this, drag_format_));
}

// A null form takes the drop target away, and the body no longer accepts drops.
void SuperListBox::SetDropHandler(Form* form) {
  drop_handler_ = form;
  SetDropTarget(form ? new SuperListDropTarget(this, drag_format_) : nullptr);
}

bool SuperListBox::Drop(const SuperListDataObject& data, const wxPoint& at) {
  // The body pointer in the data may be followed only if it comes from this very process, so this
  // test has to stay ahead of any use of it.
  if (data.process_id != static_cast<uint32_t>(wxGetProcessId()) || !data.source_body || !drop_handler_) return false;
  SuperListBox* source = data.source_body;
  util::DataSource* sourceData = source->GetDataSource();
  // The dragged record becomes current in its source before the handler runs, provided the row
  // still exists.
  if (sourceData && data.row >= 0 && data.row < sourceData->GetRowCount()) sourceData->SetCurrentRow(data.row);
  wxWindow* panel = GetParent();
  wxWindow* sourcePanel = source->GetParent();
  DropEvent drop(panel ? drop_handler_->GetControlName(panel->GetId()) : wxString());
  // This is wxNOT_FOUND when the drop lands below the last row, so the handler has to expect a
  // drop without a target row.
  drop.row = VirtualHitTest(at.y);
  drop.source_name = sourcePanel ? drop_handler_->GetControlName(sourcePanel->GetId()) : wxString();
  drop.source_data = sourceData;
  drop.source_row = data.row;
  return drop_handler_->OnDrop(drop);
}

}  // namespace gui
