/*
 * Runs the cells of a list with two controls for each key: an edit control for the focus row and a
 * paint control that is moved to whichever other cell is needed. Three cursors, for focus, hover
 * and capture, point into the records and decide which control gets an event. Keys, mouse and
 * window focus changes enter through OnKey, OnMouse and OnWindowFocus. Moving the focus first
 * writes the edited value back and then loads the new cell, so that order matters throughout.
 * Rebuild has to fill the records before any cell can be found.
 */
#include "gui/list/thin_container.h"

#include <iterator>

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "gui/base/form_events.h"
#include "gui/list/thin_control.h"
#include "util/c_number.h"

namespace gui {

namespace {

// One link click at a time in the whole process.
bool& LinkClickRunning() {
  static bool running = false;
  return running;
}

bool IsBusy() { return wxIsBusy(); }

}  // namespace

// ---- Records ---------------------------------------------------------------------------------

ThinControlRecord::ThinControlRecord(ThinContainer* container, const wxString& key) : key(key) {
  // Two instances let typing state live in the edit control while the paint control is loaded with
  // other rows' values.
  edit = container->CreateControl(key);
  paint = container->CreateControl(key);
  // A key whose kind gives no control has no cell.
  if (!edit || !paint) {
    delete edit;
    delete paint;
    edit = paint = nullptr;
    return;
  }
  // A control created read-only stays so for good: SetReadOnly(false) later still gives true for
  // it.
  editable_at_creation = !edit->read_only;
}

ThinControlRecord::~ThinControlRecord() {
  delete edit;
  delete paint;
}

bool ThinControlRecord::SetReadOnly(bool flag) {
  const bool readOnly = flag || !editable_at_creation;
  if (edit) edit->read_only = readOnly;
  if (paint) paint->read_only = readOnly;
  return readOnly;
}

// ---- Container -------------------------------------------------------------------------------

ThinContainer::ThinContainer() {
  // One key press can arrive as KEY_DOWN and then as CHAR. Both go to OnKey, which picks the one
  // that acts.
  Bind(wxEVT_KEY_DOWN, &ThinContainer::OnKey, this);
  Bind(wxEVT_CHAR, &ThinContainer::OnKey, this);
}

ThinContainer::~ThinContainer() = default;

bool ThinContainer::IsChildControl(const wxString&) { return false; }
void* ThinContainer::ReservedHook(ThinControl*, int, int) { return nullptr; }
// A cookie carries per-cell data from one step of PrepareControl to the next; null is a valid one,
// so the hooks that receive it must cope with that.
ThinContainerCookie* ThinContainer::CreateCookie(ThinControl*, int, int) { return nullptr; }
void ThinContainer::ApplyCellStyle(ThinControl*, int, int, ThinContainerCookie*) {}

void ThinContainer::FocusWindow() {
  wxWindow* window = GetWindow();
  if (!window || wxWindow::FindFocus() == window) return;
  // The flag is up while SetFocus runs, so handlers reached from inside it can tell this focus
  // change from others. A window that already has the focus is left alone.
  focusing_window_ = true;
  window->SetFocus();
  focusing_window_ = false;
}

bool ThinContainer::TabLeaves(bool) { return false; }

// Chooses no cell by itself; it reports whether there is a focus row. A host that can pick one
// overrides it.
bool ThinContainer::RestoreFocusCell() { return focus_.row >= 0; }

void ThinContainer::LeaveByTab(bool forward) {
  if (wxWindow* window = GetWindow())
    window->Navigate(forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward);
}

// The wrap result of NextKey is dropped, so from the last key the move goes on at the first.
wxString ThinContainer::FocusNext(const wxString& key) {
  wxString out;
  NextKey(key, out);
  return out;
}

wxString ThinContainer::FocusPrevious(const wxString& key) {
  wxString out;
  PreviousKey(key, out);
  return out;
}

ThinControlRecord* ThinContainer::GetRecord(const wxString& key) const {
  auto found = records_.find(key);
  return found == records_.end() ? nullptr : found->second.get();
}

bool ThinContainer::Rebuild() {
  keys_.clear();
  const bool rebuilt = GetControlKeys(keys_);
  if (rebuilt) {
    // The cursors point into the records, so they are reset before the records are destroyed.
    focus_ = hover_ = capture_ = Cursor();
    records_.clear();
    for (const wxString& key : keys_) {
      auto record = std::make_unique<ThinControlRecord>(this, key);
      // A record whose controls could not be made is dropped here, so every stored record has
      // both, and the code below uses them without a check.
      if (record->edit) records_[key] = std::move(record);
    }
  }
  // The focus starts on the first key that can be edited, in the order of records_. This happens
  // even when the keys did not change, and it sets the record but no row.
  for (auto& entry : records_) {
    if (!entry.second->paint->read_only) {
      focus_.record = entry.second.get();
      break;
    }
  }
  return rebuilt;
}

// The row and index decide the control, not the key: with the focus on row 3, index 0, every key
// gets its edit control there and its paint control on row 4. The paint control is shared, so a
// returned pointer stands for its cell until the next lookup of that key moves it. Row and index
// both negative mean no cell.
ThinControl* ThinContainer::GetControl(const wxString& key, int row, int index) {
  if (row < 0 && index < 0) return nullptr;
  ThinControlRecord* record = GetRecord(key);
  if (!record) return nullptr;
  ThinControl* control = row == focus_.row && index == focus_.index ? record->edit : record->paint;
  control->SetPosition(row, index);
  return control;
}

void ThinContainer::RereadRect(ThinControl* control, int row, int index) {
  wxRect rect;
  GetControlRect(rect, control, row, index, nullptr);
  control->SetRect(rect);
}

// Readies a control for one cell in a fixed order: position, cookie, rectangle, value, style. The
// later steps may use what the earlier ones set.
ThinControl* ThinContainer::PrepareControl(const wxString& key, int row, int index, ThinContainerCookie** cookieOut) {
  ThinControl* control = GetControl(key, row, index);
  if (!control) return nullptr;
  control->SetPosition(row, index);
  ThinContainerCookie* cookie = CreateCookie(control, row, index);
  wxRect rect;
  GetControlRect(rect, control, row, index, cookie);
  control->SetRect(rect);
  // A focused control holds typing that isn't stored yet; loading the cell's value would wipe it.
  if (!control->focused) {
    util::Variant value;
    GetControlValue(value, control, row, index, cookie);
    control->SetValue(value);
  }
  ApplyCellStyle(control, row, index, cookie);
  // A control that turns out read-only once the style is applied can't go on being edited, so it
  // loses the focus quietly and any capture ends.
  if (control->focused && control->read_only) {
    control->focused = false;
    control->OnFocusLost(true);
    capture_ = Cursor();
  }
  // A caller that asks for the cookie owns it and must delete it; otherwise it ends here. When
  // there is no control, cookieOut is left untouched.
  if (cookieOut) {
    *cookieOut = cookie;
  } else {
    delete cookie;
  }
  return control;
}

ThinControl* ThinContainer::GetFocusedControl() {
  return focus_.record ? GetControl(focus_.record->key, focus_.row, focus_.index) : nullptr;
}

ThinControl* ThinContainer::GetCaptureControl() {
  return capture_.record ? GetControl(capture_.record->key, capture_.row, capture_.index) : nullptr;
}

void ThinContainer::SetFocusCell(int row, int index, bool commit) {
  // Index -1 keeps the index within the focus row and means 0 in another. From row 2, index 3, a
  // call with (2, -1) changes nothing and one with (5, -1) goes to (5, 0).
  if (index == -1) index = row == focus_.row ? focus_.index : 0;
  if (row == focus_.row && index == focus_.index) return;
  // The old cell is finished while focus_ still names it: StoreControlValue writes to the focus
  // row, so moving first would put the old text into the new row. The focused flag drops before
  // OnFocusLost, because a control may parse its text differently without the focus, as the combo
  // does.
  if (ThinControlRecord* record = focus_.record) {
    record->has_focus = false;
    record->focus_index = -1;
    record->edit->focused = false;
    if (!record->edit->read_only) record->edit->OnFocusLost(false);
    if (commit) CommitControl(record->key);
  }
  focus_.row = row;
  focus_.index = index;
  // All edit controls are loaded, not just the focused one, since GetControl hands them out for
  // every key of the focus row.
  for (auto& entry : records_) {
    ThinControl* edit = entry.second->edit;
    util::Variant value;
    GetControlValue(value, edit, row, index, nullptr);
    edit->SetValue(value);
  }
  if (ThinControlRecord* record = focus_.record) {
    // The style comes before the read-only test because it may differ from row to row.
    ApplyCellStyle(record->edit, row, index, nullptr);
    record->has_focus = true;
    record->focus_index = index;
    if (record->edit->read_only) {
      record->edit->focused = false;
    } else {
      record->edit->focused = true;
      record->edit->OnFocus(false);
    }
  }
}

// An empty key clears the focused record; an unknown one changes nothing and gives false. The
// value isn't committed here, so callers do that first. The row stays, so a control that stores
// itself in OnFocusLost still reaches its old cell.
bool ThinContainer::SetFocusKey(const wxString& key) {
  ThinControlRecord* record = GetRecord(key);
  if (!key.empty() && !record) return false;
  ThinControlRecord* old = focus_.record;
  focus_.record = record;
  if (old) {
    // The same key again is a quiet refresh: the paint control gives up any focus it had and the
    // edit control takes it.
    if (old == record) {
      old->paint->focused = false;
      old->paint->OnFocusLost(true);
      old->edit->focused = true;
      old->edit->OnFocus(true);
      return true;
    }
    old->edit->focused = false;
    if (!old->edit->read_only) old->edit->OnFocusLost(false);
    if (focus_.row != -1 && record) {
      util::Variant value;
      GetControlValue(value, record->edit, focus_.row, focus_.index, nullptr);
      record->edit->SetValue(value);
    }
  }
  if (!record) return true;
  // A read-only cell can't take the focus, so no record has it afterwards, yet the call still
  // returns true.
  if (record->edit->read_only) {
    record->edit->focused = false;
    focus_.record = nullptr;
  } else {
    record->edit->focused = true;
    record->edit->OnFocus(false);
  }
  return true;
}

// With no focused record the move starts from the first one and so lands on the key after it. The
// old value is committed before the focus changes, while the lookup still gives its edit control.
bool ThinContainer::MoveFocus(bool forward) {
  if (!focus_.record) {
    if (records_.empty()) return false;
    focus_.record = records_.begin()->second.get();
  }
  const wxString name = focus_.record->key;
  if (name.empty()) return false;
  const wxString next = forward ? FocusNext(name) : FocusPrevious(name);
  if (next.empty()) return false;
  CommitControl(name);
  SetFocusKey(next);
  RefreshControl(next, focus_.row);
  return true;
}

// A width of 0 marks a cell that isn't shown; stopping there would put the focus where nobody can
// see it.
bool ThinContainer::Qualifies(const ThinControlRecord& record) const {
  return !record.edit->read_only && record.edit->rect.width != 0;
}

// Returns whether the search ran past the end. With a, b and c all editable, a gives b and false,
// while c gives a and true. If nothing else qualifies, the key itself comes back; an unknown key
// also comes back, with true.
bool ThinContainer::NextKey(const wxString& key, wxString& out) {
  auto start = records_.find(key);
  if (start == records_.end()) {
    out = key;
    return true;
  }
  bool wrapped = false;
  for (auto it = std::next(start);; ++it) {
    if (it == records_.end()) {
      it = records_.begin();
      wrapped = true;
    }
    if (it == start) {
      out = key;
      // Back at the start, a key that isn't the last one reports a wrap only if it can take the
      // focus itself.
      if (std::next(start) != records_.end()) wrapped = wrapped && Qualifies(*start->second);
      return wrapped;
    }
    if (Qualifies(*it->second)) {
      out = it->first;
      return wrapped;
    }
  }
}

bool ThinContainer::PreviousKey(const wxString& key, wxString& out) {
  auto start = records_.find(key);
  if (start == records_.end()) {
    out = key;
    return true;
  }
  bool wrapped = false;
  auto it = start;
  for (;;) {
    // Stepping from the first record jumps to the end, and the decrement below then lands on the
    // last one: with a, b and c editable, a gives c and true.
    if (it == records_.begin()) {
      it = records_.end();
      wrapped = true;
    }
    --it;
    if (it == start) {
      out = key;
      return wrapped;
    }
    if (Qualifies(*it->second)) {
      out = it->first;
      return wrapped;
    }
  }
}

// The notice goes out even when nothing was stored, for example from a read-only cell.
void ThinContainer::CommitControl(const wxString& key) {
  StoreControlValue(key);
  OnControlCommitted(key);
}

// Writes to the focus cell whatever key is given, because the lookup uses the focus row and so
// yields that key's edit control.
bool ThinContainer::StoreControlValue(const wxString& key) {
  ThinControl* control = GetControl(key, focus_.row, focus_.index);
  if (!control || control->read_only || focus_.row == -1) return false;
  return SetControlValue(key, focus_.row, focus_.index, control->value, nullptr);
}

bool ThinContainer::SetCapture(const wxString& key, int row, int index, bool capture, bool captureMouse) {
  ThinControlRecord* record = GetRecord(key);
  if (!record) return false;
  if (capture) {
    // One capture at a time: a second request fails, even from the same control, until the first
    // is released.
    if (capture_.record) return false;
    // The capture is recorded after the focus has moved, so the focus handlers run while no
    // capture is set.
    SetFocusCell(row, index);
    SetFocusKey(key);
    if (captureMouse) CaptureMouse(true);
    capture_ = Cursor{record, row, index};
    return true;
  }
  if (capture_.record != record) return false;
  // The release must name the key that took the capture; another control can't end it through
  // here.
  if (captureMouse) CaptureMouse(false);
  capture_ = Cursor();
  return true;
}

// The HasCapture tests keep the calls balanced, as wxWidgets asserts when a window releases a
// capture it doesn't hold.
void ThinContainer::CaptureMouse(bool capture) {
  wxWindow* window = GetWindow();
  if (!window) return;
  if (capture && !window->HasCapture()) window->CaptureMouse();
  if (!capture && window->HasCapture()) window->ReleaseMouse();
}

void ThinContainer::SetReadOnly(bool flag) {
  read_only_ = flag;
  for (auto& entry : records_) entry.second->SetReadOnly(flag);
}

// ---- Keys ------------------------------------------------------------------------------------

bool ThinContainer::HasFocusedCell() {
  if (!focus_.record || (focus_.row < 0 && focus_.index < 0)) return false;
  ThinControl* control = GetControl(focus_.record->key, focus_.row, focus_.index);
  return control && control->focused && !control->read_only;
}

void ThinContainer::Dispatch(wxKeyEvent& event, bool passOnWithoutFocus) {
  // Without a focused record the caller chooses whether the key goes on to other handlers or ends
  // here.
  if (!focus_.record) {
    if (passOnWithoutFocus) event.Skip();
    return;
  }
  ThinControl* control = GetControl(focus_.record->key, focus_.row, focus_.index);
  if (!control) return;
  if (control->read_only) {
    const int code = event.GetKeyCode();
    // A read-only control does nothing with the arrows, so Left and Right move among the cells
    // instead. Key and row are copied first because the cell being left must be repainted after
    // the move.
    if (code == WXK_LEFT || code == WXK_RIGHT) {
      const wxString key = control->key;
      const int row = control->row;
      MoveFocus(code == WXK_RIGHT);
      RefreshControl(key, row);
    }
    event.Skip();
    return;
  }
  control->OnKeyEvent(event);
}

void ThinContainer::OnKey(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  // The keys that move among the cells start from a cell: without one (the host was entered or
  // its rows made again) the host chooses one first.
  if ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER || code == WXK_TAB) && focus_.row < 0) RestoreFocusCell();
  if (event.GetEventType() == wxEVT_CHAR) {
    // The KEY_DOWN of this press already acted; acting on its CHAR as well would handle one press
    // twice.
    if (key_down_acted_) {
      key_down_acted_ = false;
      event.Skip();
      return;
    }
    // Return that moves among the cells is the list's own key: it goes no further, so it never
    // presses the window's default button as well.
    const bool moved = (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && focus_.row >= 0 && MoveFocus(true);
    Dispatch(event, true);
    if (moved) event.Skip(false);
    return;
  }
  // Not every KEY_DOWN is followed by a CHAR, so a flag left by an earlier key is cleared here, or
  // it would swallow the next character.
  key_down_acted_ = false;
  // Printable keys arrive again as CHAR events; so do the keypad operators here.
  const bool control = event.ControlDown();
  // Codes 33 to 126 are the visible ASCII characters, so "A" waits for its CHAR while Ctrl+A goes
  // on to the control below. Space, code 32, is outside the range and goes on as well.
  if ((!control && code >= 33 && code <= 126) ||
      (!control && code >= WXK_NUMPAD_MULTIPLY && code <= WXK_NUMPAD_DIVIDE)) {
    event.Skip();
    return;
  }
  switch (code) {
    // These are skipped here so that they act once, on the CHAR where one follows.
    case WXK_BACK:
    case WXK_DELETE:
    case WXK_SHIFT:
    case WXK_CONTROL:
    case WXK_MENU:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
      event.Skip();
      return;
    case WXK_TAB:
      // Tab moves from cell to cell inside the list; without a focused cell, and past the last or
      // before the first cell, it leaves the list: a focus that can never leave is a trap.
      if (HasFocusedCell()) {
        const bool forward = !event.ShiftDown();
        // Asked before the move, while the focus is still on the cell where Tab was pressed.
        const bool leaves = TabLeaves(forward);
        // Forward the move still reports the end of the list, as Return does. Leaving commits
        // through the loss of the focus.
        if (forward || !leaves) MoveFocus(forward);
        key_down_acted_ = true;
        if (leaves) LeaveByTab(forward);
      } else {
        event.Skip();
      }
      return;
    // These go to the control as KEY_DOWN. A control that acts on one calls NoteKeyDownActed, as
    // the combo does, and the CHAR is then passed over.
    case WXK_RETURN:
    case WXK_END:
    case WXK_HOME:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_F10:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_ENTER:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
      Dispatch(event, true);
      return;
    default:
      break;
  }
  // The operator keys reach the control as their characters ("/" and so on); 336 stays.
  static const struct {
    int from, to;
  } operators[] = {{334, '*'}, {335, '+'}, {337, '-'}, {338, '.'}, {339, '/'}};
  // Without Ctrl these keys were already skipped above, so the rewrite serves Ctrl with an
  // operator key. It changes the event itself, which is the one Dispatch hands on.
  for (const auto& rewrite : operators) {
    if (code == rewrite.from) event.m_keyCode = rewrite.to;
  }
  Dispatch(event, false);
}

// ---- Mouse -----------------------------------------------------------------------------------

void ThinContainer::Deliver(ThinControl* control, const wxMouseEvent& event, wxEventType type) {
  if (!control) return;
  // The control may stand for another cell than when it last learnt its rectangle.
  RereadRect(control, control->row, control->index);
  wxMouseEvent copy(event);
  if (type != wxEVT_NULL) copy.SetEventType(type);
  copy.m_x = event.m_x - control->rect.x;
  copy.m_y = event.m_y - control->rect.y;
  control->OnMouseEvent(copy);
}

void ThinContainer::OnMouse(wxMouseEvent& event) {
  wxString hitKey;
  int hitRow = -1, hitIndex = -1;
  // A hit on a key without a record counts as a miss, since no control could take the event.
  const bool hit = HitTest(event.GetPosition(), hitKey, hitRow, hitIndex, 0) && GetRecord(hitKey);
  if (!hit) {
    hitKey.clear();
    hitRow = hitIndex = -1;
  }
  const wxEventType type = event.GetEventType();
  // The wheel goes to the focused control wherever the pointer is, which lets an open combo list
  // scroll.
  if (type == wxEVT_MOUSEWHEEL) {
    event.Skip();
    if (focus_.record) Deliver(GetControl(focus_.record->key, focus_.row, focus_.index), event);
    return;
  }
  bool overCapture = false;
  // On each event the captured control learns whether the pointer is over it, so a held button can
  // show as pressed or released while being dragged. overCapture is worked out beforehand and
  // stays valid below even if this delivery ends the capture.
  if (capture_.record) {
    const bool onCapture = hit && hitKey == capture_.record->key && hitRow == focus_.row && hitIndex == focus_.index;
    overCapture = hit && hitKey == capture_.record->key && hitRow == capture_.row && hitIndex == capture_.index;
    // Leaving may end the capture (a button cancels its press).
    Deliver(GetControl(capture_.record->key, focus_.row, focus_.index), event,
            onCapture ? wxEVT_ENTER_WINDOW : wxEVT_LEAVE_WINDOW);
  }
  wxWindow* window = GetWindow();
  const wxString hoverKey = GetHoverKey();
  if (type == wxEVT_MOTION && (hitKey != hoverKey || hitRow != hover_.row)) {
    // The old cell hears the leave before the new one is looked up: two rows of one key can share
    // a single paint control, and the second lookup moves it to the new row.
    if (hover_.record) Deliver(GetControl(hoverKey, hover_.row, hover_.index), event, wxEVT_LEAVE_WINDOW);
    if (hit && (hitRow >= 0 || hitIndex >= 0)) {
      ThinControl* entered = GetControl(hitKey, hitRow, hitIndex);
      Deliver(entered, event, wxEVT_ENTER_WINDOW);
      if (window && entered && entered->underline && !LinkClickRunning() && !IsBusy()) {
        window->SetCursor(wxCursor(wxCURSOR_HAND));
      }
    }
  }
  if (type == wxEVT_LEAVE_WINDOW && hover_.record) {
    Deliver(GetControl(hoverKey, hover_.row, hover_.index), event, wxEVT_LEAVE_WINDOW);
  }
  if (type == wxEVT_MOTION || type == wxEVT_LEAVE_WINDOW) {
    // The hover changes after the leave and enter events are out, because they still need the old
    // cell.
    hover_ = hit ? Cursor{GetRecord(hitKey), hitRow, hitIndex} : Cursor();
  }
  if (!hit) {
    event.Skip();
    return;
  }
  ThinControl* control = GetControl(hitKey, hitRow, hitIndex);
  if (!overCapture && focus_.record && type == wxEVT_LEFT_UP) {
    ThinControl* focused = GetControl(focus_.record->key, focus_.row, focus_.index);
    // A release outside the capture still ends what the focused control was doing.
    const bool same = IsFocusedKey(hitKey) && hitRow == focus_.row && hitIndex == focus_.index;
    if (focused && !same && focused->focused) Deliver(focused, event);
    // The lookup and delivery for the focused cell may have changed what stands for the hit cell,
    // so it is fetched again.
    control = GetControl(hitKey, hitRow, hitIndex);
  }
  if (!control) {
    event.Skip();
    return;
  }
  RereadRect(control, hitRow, hitIndex);
  // Clicks move the focus first; the control that then stands for the cell gets the event.
  auto moveFocus = [&]() {
    // This commits and moves nothing; the focus calls come after it. A click within the focused
    // cell doesn't commit, so its typing goes on.
    if (focus_.record && (hitRow != focus_.row || hitKey != focus_.record->key)) CommitControl(focus_.record->key);
  };
  if (type == wxEVT_MOTION) {
    if (window && !IsBusy()) {
      window->SetCursor(control->underline && !LinkClickRunning() ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    }
    Deliver(control, event);
  } else if (type == wxEVT_LEFT_DOWN) {
    moveFocus();
    SetFocusKey(hitKey);
    SetFocusCell(hitRow, hitIndex);
    // The move can make the edit control stand for this cell in place of the paint one, so the
    // pointer from before may be the wrong control.
    control = GetControl(hitKey, hitRow, hitIndex);
    Deliver(control, event);
  } else if (type == wxEVT_LEFT_UP) {
    if (overCapture || control->focused) Deliver(control, event);
    // The flag is up while the owner handles the click, so if its handler runs an event loop,
    // mouse moves arriving there don't bring back the hand cursor.
    LinkClickRunning() = true;
    if (window && !IsBusy()) window->SetCursor(wxNullCursor);
    // A link click needs the press and the release on the same cell, which must still be the focus
    // cell; a press dragged in from elsewhere doesn't count.
    if (control->underline && overCapture && hitRow == focus_.row && hitIndex == focus_.index) SendControlEvent(hitKey);
    LinkClickRunning() = false;
    // Every release ends the capture; a mouse grab left behind would hold the pointer.
    if (capture_.record) CaptureMouse(false);
    capture_ = Cursor();
  } else if (type == wxEVT_LEFT_DCLICK) {
    if (IsFocusedKey(hitKey)) Deliver(control, event);
  } else if (type == wxEVT_RIGHT_DOWN) {
    moveFocus();
    focus_.index = hitIndex;
    Deliver(control, event);
  } else if (type == wxEVT_RIGHT_UP || type == wxEVT_RIGHT_DCLICK) {
    Deliver(control, event);
  }
  event.Skip();
}

// ---- Focus and menu commands -----------------------------------------------------------------

void ThinContainer::OnWindowFocus(wxFocusEvent& event) {
  event.Skip();
  if (event.GetEventType() == wxEVT_SET_FOCUS) {
    // Coming back without a focused record starts at the first key. With no row or index yet there
    // is no cell to focus, and OnKey asks the host for one when Return or Tab arrives.
    if (!focus_.record) {
      if (records_.empty()) return;
      focus_.record = records_.begin()->second.get();
    }
    if (focus_.row == -1 && focus_.index == -1) return;
    ThinControl* control = GetControl(focus_.record->key, focus_.row, focus_.index);
    if (!control) return;
    if (control->read_only) {
      control->focused = false;
    } else {
      control->focused = true;
      control->OnFocus(false);
    }
    RefreshControl(focus_.record->key, focus_.row);
    return;
  }
  if (focus_.row < 0 && !focus_.record) return;
  wxWindow* gaining = event.GetWindow();
  if (!gaining) {
    // GTK moves the focus itself on a real key or click, and the event then names no window:
    // the window that holds the focus once the move is done decides.
    if (!focus_check_pending_) {
      focus_check_pending_ = true;
      CallAfter(&ThinContainer::CheckFocusLeft);
    }
    return;
  }
  LoseFocusTo(gaining);
}

void ThinContainer::CheckFocusLeft() {
  // Cleared first, so a focus loss caused by the check itself can queue a new one.
  focus_check_pending_ = false;
  wxWindow* now = wxWindow::FindFocus();
  // No focus in this application: it was deactivated, and the cell waits for its return.
  if (!now || now == GetWindow()) return;
  LoseFocusTo(now);
}

void ThinContainer::LoseFocusTo(wxWindow* gaining) {
  if (focus_.row < 0 && !focus_.record) return;
  // The focus staying inside the host's parent (the list panel, a combo's popup) keeps the cell.
  wxWindow* host = GetWindow();
  wxWindow* hostParent = host ? host->GetParent() : nullptr;
  for (wxWindow* w = gaining; w; w = w->GetParent()) {
    if (hostParent && w == hostParent) return;
  }
  if (focus_.record) {
    const wxString key = focus_.record->key;
    ThinControl* control = GetControl(key, focus_.row, focus_.index);
    // The value is written while focus_ still names the cell. OnFocusLost may store once more, as
    // the combo does, so the record and row are cleared after both.
    CommitControl(key);
    if (control) {
      control->focused = false;
      if (!control->read_only) control->OnFocusLost(false);
    }
  }
  focus_.record = nullptr;
  // The old row is repainted with no focused record, so it draws without the focus; the row itself
  // is given up last.
  const int oldRow = focus_.row;
  RefreshControl(wxString(), oldRow);
  focus_.row = -1;
}

void ThinContainer::OnMenuCommand(wxCommandEvent& event) {
  event.Skip();
  const auto* name = dynamic_cast<StringObject*>(event.GetEventUserData());
  wxPoint position = wxDefaultPosition;
  const wxString text = event.GetString();
  // A string such as "120,45" gives the position (120, 45); without a comma the position stays the
  // default one. The whole string goes along in the click either way.
  const int comma = text.Find(',');
  if (!text.empty() && comma != wxNOT_FOUND) {
    position.x = util::CToInt(text.Left(comma).ToStdWstring());
    position.y = util::CToInt(text.Mid(comma + 1).ToStdWstring());
  }
  ClickEvent click(name ? name->GetText() : wxString(), event.GetInt(), event.GetExtraLong(), position, text);
  click.row = -1;
  // The command goes to the cell the pointer was last over, not to the focused one, and does
  // nothing if there was none.
  if (event.GetEventType() == wxEVT_MENU && hover_.record) {
    ThinControl* control = GetControl(hover_.record->key, hover_.row, hover_.index);
    if (control) control->OnMenuCommand(click);
  }
}

// Accepts the null that PrepareControl gives for a cell without a control.
void ThinContainer::DrawControl(wxDC& dc, ThinControl* control) {
  if (control) control->Draw(dc);
}

}  // namespace gui
