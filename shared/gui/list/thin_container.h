// Hosts the windowless controls of one owner-drawn window: one record (an edit control for the
// focused cell, a paint control moved from cell to cell) per key, the focus, hover and capture
// cursors, and the routing of keys, mouse, focus and menu commands. The host pushes the container
// in front of itself as an event handler and hands it its mouse and focus events.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "util/variant.h"

class wxWindow;

namespace gui {

class ThinContainer;
class ThinControl;

class ThinControlRecord {
 public:
  // Asks the container for the edit control, then the paint control.
  ThinControlRecord(ThinContainer* container, const wxString& key);
  virtual ~ThinControlRecord();
  ThinControlRecord(const ThinControlRecord&) = delete;
  ThinControlRecord& operator=(const ThinControlRecord&) = delete;

  // Both controls: read-only with the flag, else as editable as the edit control was when made.
  bool SetReadOnly(bool flag);

  wxString key;
  ThinControl* edit = nullptr;
  ThinControl* paint = nullptr;
  bool has_focus = false;
  int focus_index = -1;
  bool editable_at_creation = false;
};

// Per-cell data that CreateCookie makes for the style, value and rectangle operations.
class ThinContainerCookie {
 public:
  virtual ~ThinContainerCookie() = default;
};

class ThinContainer : public wxEvtHandler {
 public:
  ThinContainer();
  ~ThinContainer() override;

  // ---- Supplied by the host's implementation ----
  // Appends every key that needs a control; false leaves the records as they are.
  virtual bool GetControlKeys(std::vector<wxString>& keys) = 0;
  virtual ThinControl* CreateControl(const wxString& key) = 0;
  virtual bool IsChildControl(const wxString& key);
  virtual void* ReservedHook(ThinControl* control, int row, int index);
  virtual ThinContainerCookie* CreateCookie(ThinControl* control, int row, int index);
  virtual void ApplyCellStyle(ThinControl* control, int row, int index, ThinContainerCookie* cookie);
  virtual bool HitTest(const wxPoint& point, wxString& key, int& row, int& index, int reserved) = 0;
  virtual void GetControlValue(util::Variant& value, ThinControl* control, int row, int index,
                               ThinContainerCookie* cookie) = 0;
  virtual bool SetControlValue(const wxString& key, int row, int index, const util::Variant& value,
                               ThinContainerCookie* cookie) = 0;
  virtual void GetControlRect(wxRect& rect, ThinControl* control, int row, int index,
                              ThinContainerCookie* cookie) = 0;
  virtual wxWindow* GetWindow() = 0;
  virtual void FocusWindow();
  // The keys that Return and Right, and Left, move to.
  virtual wxString FocusNext(const wxString& key);
  virtual wxString FocusPrevious(const wxString& key);
  virtual void RefreshControl(const wxString& key, int row) = 0;
  // A click on a link, button or second combo button.
  virtual void SendControlEvent(const wxString& key) = 0;
  virtual void OnControlTextChanged(const wxString& key) = 0;
  virtual void OnControlCommitted(const wxString& key) = 0;
  // Whether Tab (forward) or Shift+Tab from the focused cell leaves the host, and the move of the
  // keyboard focus to the window before or after it then. By default Tab stays among the cells.
  virtual bool TabLeaves(bool forward);
  virtual void LeaveByTab(bool forward);
  // Gives the keys a focused cell again when the host has none (the focus came back to it, or its
  // rows were made again); whether a cell has the focus now. By default none is chosen.
  virtual bool RestoreFocusCell();

  // ---- Records and cells ----
  // Makes the records again from GetControlKeys.
  bool Rebuild();
  // The edit control for the focus cell, else the paint control, placed on the cell.
  ThinControl* GetControl(const wxString& key, int row, int index);
  // Places, sizes, fills and styles the control for a cell; the cookie goes to the caller when
  // asked for, else it is deleted.
  ThinControl* PrepareControl(const wxString& key, int row, int index, ThinContainerCookie** cookie);
  ThinControl* GetFocusedControl();
  ThinControl* GetCaptureControl();
  int GetFocusRow() const { return focus_.row; }
  int GetFocusIndex() const { return focus_.index; }
  wxString GetFocusKey() const { return focus_.record ? focus_.record->key : wxString(); }
  wxString GetHoverKey() const { return hover_.record ? hover_.record->key : wxString(); }
  wxString GetCaptureKey() const { return capture_.record ? capture_.record->key : wxString(); }
  bool IsFocusedKey(const wxString& key) const { return focus_.record && focus_.record->key == key; }
  bool IsFocusingWindow() const { return focusing_window_; }
  bool IsReadOnly() const { return read_only_; }
  // Whether the edit-menu commands are bound to this container already.
  bool IsMenuConnected() const { return menu_connected_; }
  void SetMenuConnected(bool connected) { menu_connected_ = connected; }
  const std::vector<wxString>& GetKeys() const { return keys_; }
  ThinControlRecord* GetRecord(const wxString& key) const;

  // ---- Focus ----
  // An index of -1 keeps the index within the focus row, else 0. The focused control's value is
  // committed first unless commit is false.
  void SetFocusCell(int row, int index, bool commit = true);
  // The empty key stands for none; false for a key without record.
  bool SetFocusKey(const wxString& key);
  // Whether it moved: false without a focus key or a key to move to.
  bool MoveFocus(bool forward);
  // The next (previous) editable key with a visible cell, in key order; true when the walk wrapped.
  bool NextKey(const wxString& key, wxString& out);
  bool PreviousKey(const wxString& key, wxString& out);
  // Writes the focused cell's value back, then OnControlCommitted.
  void CommitControl(const wxString& key);
  // The same write without OnControlCommitted; whether anything was written.
  bool StoreControlValue(const wxString& key);
  bool SetCapture(const wxString& key, int row, int index, bool capture, bool captureMouse);
  void CaptureMouse(bool capture);
  void SetReadOnly(bool flag);

  // ---- Events ----
  void OnKey(wxKeyEvent& event);
  // Positions in host-window coordinates.
  void OnMouse(wxMouseEvent& event);
  void OnWindowFocus(wxFocusEvent& event);
  // Bound per command id by ThinControl::ConnectMenuCommand.
  void OnMenuCommand(wxCommandEvent& event);
  // A control acted on the key-down just dispatched: the character event it may bring is not
  // dispatched again, so one keystroke edits once.
  void NoteKeyDownActed() { key_down_acted_ = true; }

  static void DrawControl(wxDC& dc, ThinControl* control);

 protected:
  // Set while FocusWindow gives the host the keyboard focus.
  bool focusing_window_ = false;
  bool menu_connected_ = false;

 private:
  struct Cursor {
    ThinControlRecord* record = nullptr;
    int row = -1;
    int index = -1;
  };

  void Dispatch(wxKeyEvent& event, bool passOnWithoutFocus);
  bool HasFocusedCell();
  // A copy of the event, at a position relative to the control's rectangle, handed to it.
  void Deliver(ThinControl* control, const wxMouseEvent& event, wxEventType type = wxEVT_NULL);
  void RereadRect(ThinControl* control, int row, int index);
  bool Qualifies(const ThinControlRecord& record) const;
  // A loss of the focus that named no window, decided once the focus has moved.
  void CheckFocusLeft();
  // The host lost the focus to the window: outside the host's parent, the focused cell commits
  // and the container keeps no focus cell.
  void LoseFocusTo(wxWindow* gaining);

  std::vector<wxString> keys_;
  std::map<wxString, std::unique_ptr<ThinControlRecord>> records_;
  bool read_only_ = false;
  Cursor focus_;
  Cursor hover_;
  Cursor capture_;
  bool key_down_acted_ = false;
  bool focus_check_pending_ = false;
};

}  // namespace gui
