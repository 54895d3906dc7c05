/*
 * Lets a grid cell be edited as text or picked from a selector's widget in a popup, with a second
 * button in the derived form. Typed text becomes the value through ValueFromText, and a value
 * becomes display text through TextFromValue, both by way of the selector. A pick in the popup
 * comes back through the glue, and closing the popup or leaving the cell stores the value in the
 * container. Opening and closing move the focus themselves, so both hold busy meanwhile to keep
 * the focus handlers from coming back in.
 */
#include "gui/list/thin_combo.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include "gui/controls/popup_placement.h"
#include "gui/draw/owner_draw.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_container.h"
#include "util/debug_output.h"

namespace gui {

namespace {

// Keys the open popup's widget handles in place of the text.
bool IsWidgetKey(const wxKeyEvent& event) {
  // Home and End count with exactly Ctrl held; alone or with Shift added they stay caret keys of
  // the text.
  const int code = event.GetKeyCode();
  if (code == WXK_DOWN || code == WXK_UP || code == WXK_PAGEUP || code == WXK_PAGEDOWN) return true;
  return (code == WXK_HOME || code == WXK_END) && event.GetModifiers() == wxMOD_CONTROL;
}

// Keys the widget sees first, then the text.
bool IsSharedKey(int code) {
  static const int kShared[] = {WXK_BACK, WXK_TAB, WXK_RETURN, WXK_DELETE, WXK_LEFT, WXK_RIGHT,
                                WXK_NUMPAD_ENTER, WXK_NUMPAD_LEFT, WXK_NUMPAD_RIGHT};
  return std::find(std::begin(kShared), std::end(kShared), code) != std::end(kShared);
}

}  // namespace

// ---- Glue ------------------------------------------------------------------------------------

void ThinControlComboSelectorGlue::SetValue(const wxString& text, bool close, int) {
  if (!combo) return;
  combo->SetValue(util::Variant(text.ToStdWstring()));
  // ClosePopup reads the value back out of the edit text before storing it, so what reaches the
  // list is what the selector makes of that text.
  if (close) {
    combo->ClosePopup();
    return;
  }
  combo->TextFromValue();
  combo->DoCommand(MakeTextCommand(ThinTextCommand::kStart, false));
  combo->DoCommand(MakeTextCommand(ThinTextCommand::kEnd, true));
  combo->state.caret_visible = !combo->state.caret_visible;
  if (combo->container) combo->container->RefreshControl(combo->key, combo->row);
}

// The list may take the focus while the popup is open because typing goes on in the cell;
// OpenPopup itself hands it the focus. Any other window, or none, closes the popup when there is a
// host.
void ThinControlComboSelectorGlue::OnKillFocus(wxWindow* window) {
  if (combo && window != GetHostWindow()) combo->ClosePopup();
}

void ThinControlComboSelectorGlue::ClosePopup() {
  if (combo) combo->ClosePopup();
}

wxWindow* ThinControlComboSelectorGlue::GetHostWindow() {
  return combo && combo->container ? combo->container->GetWindow() : nullptr;
}

wxString ThinControlComboSelectorGlue::GetValue() { return combo ? combo->value.ToString(0, 2) : wxString(); }

// ---- Combo -----------------------------------------------------------------------------------

ThinControlCombo::ThinControlCombo() = default;

ThinControlCombo::~ThinControlCombo() {
  if (!popup) return;
  // The widget may still use the selector: the popup takes it along, without a glue to this cell.
  if (selector) selector->SetGlue(nullptr);
  popup->DestroyPopup(true);
  // Without the release the unique_ptr would delete the selector along with this object while the
  // widget may still call it.
  selector.release();
  popup = nullptr;
  widget = nullptr;
}

// Filter mode rules out editable text: while the cell has the focus, typed characters then narrow
// the popup's list instead of being parsed as a value. Without a selector the cell is a plain text
// editor.
void ThinControlCombo::SetSelector(ComboSelector* newSelector, bool showRawValue) {
  selector.reset(newSelector);
  show_raw_value = showRawValue;
  if (!selector) {
    filter = false;
    text_editable = true;
    return;
  }
  selector->SetGlue(new ThinControlComboSelectorGlue(this));
  filter = selector->CanFilter();
  text_editable = filter ? false : selector->IsTextEditable();
}

// In the host window's coordinates, unlike the cell-relative ones of OnMouseEvent. A cell at x 100
// with width 80 has its button from 164 to 179.
wxRect ThinControlCombo::GetButtonRect() const {
  return wxRect(rect.x + rect.width - kButtonWidth, rect.y, kButtonWidth, rect.height);
}

bool ThinControlCombo::ButtonsShow() const { return IsInFocusRow() && !read_only; }

// A held button looks pressed while the pointer is over it and pops up when dragged off. The over
// bit goes on unchanged as a draw flag, so its value must mean the same to DrawFlatButton.
void ThinControlCombo::DrawButton(wxDC& dc, const wxRect& box, const ButtonBitmaps& images, int bits) {
  int flags = bits & kComboOver;
  if ((bits & kComboOver) && (bits & (kComboLeftPressed | kComboRightPressed))) flags |= kButtonPressed;
  DrawFlatButton(dc, box, images, flags, wxString(), wxNullFont);
}

void ThinControlCombo::Draw(wxDC& dc) {
  if (!images_loaded_) {
    drop_images_.LoadImage("down");
    images_loaded_ = true;
  }
  const bool shows = ButtonsShow();
  // The text draws into whatever rect says, so the width shrinks for that call and must be back
  // before GetButtonRect measures from the right edge.
  if (shows) rect.width -= kButtonWidth;
  ThinControlText::Draw(dc);
  if (!shows) return;
  rect.width += kButtonWidth;
  DrawButton(dc, GetButtonRect(), drop_images_, button_state);
}

void ThinControlCombo::OnChanged(int kind) {
  ThinControlText::OnChanged(kind);
  if (kind == kThinChangedValue) TextFromValue();
}

// The first source that yields text wins: the selector's display text, then the raw value if it
// may show, then, in a focused cell, the text already there. Half-typed input the selector doesn't
// know thus survives; an unfocused cell goes empty instead.
void ThinControlCombo::TextFromValue() {
  const wxString old = state.text;
  state.text.clear();
  const wxString own = value.ToString(0, 2);
  if (selector) state.text = selector->GetDisplayText(own);
  if (!state.text.empty()) return;
  if (show_raw_value) {
    state.text = own;
  } else if (focused) {
    state.text = old;
  }
}

// The raw text is the value until the selector parses something better, so a failed parse, or an
// empty one where raw values may show, leaves the text as typed.
void ThinControlCombo::ValueFromText(bool deleted, bool typed) {
  value = util::Variant(state.text.ToStdWstring());
  if (!selector) return;
  if (text_editable || !focused) {
    wxString parsed;
    int caret = 0;
    if (!selector->ParseText(state.text, parsed, &caret)) return;
    if (parsed.empty() && show_raw_value) return;
    value = util::Variant(parsed.ToStdWstring());
    // Anchor and caret select the part the selector completed. If it reports caret 2 and the
    // display text is "abcd", characters 2 to 4 are selected. After a deletion the text is left
    // alone, or the completion would put back what was just deleted.
    state.anchor = caret;
    if (popup && widget) selector->ShowValue(widget, parsed);
    if (!deleted) {
      TextFromValue();
      state.caret = static_cast<int>(state.text.length());
    }
    return;
  }
  if (!filter) return;
  // The popup opens before the filter is applied, so the new widget is narrowed to the text typed
  // so far.
  if (!popup && typed) OpenPopup();
  if (auto* filter = dynamic_cast<TextFilter*>(selector.get())) filter->FilterByText(state.text.ToStdWstring());
}

void ThinControlCombo::OpenPopup() {
  if (popup) {
    ClosePopup();
    return;
  }
  if (busy || !selector || !container || !container->GetWindow()) return;
  // Showing the popup, yielding and moving the focus can all deliver focus events; while busy is
  // set, ClosePopup ignores them instead of tearing down a half-built popup.
  busy = true;
  wxWindow* host = container->GetWindow();
  // Opened from the keyboard the control may not have been placed on its cell yet.
  wxRect cell;
  container->GetControlRect(cell, this, row, index, nullptr);
  if (!cell.IsEmpty()) SetRect(cell);
  // As a child of the host's parent the popup counts as inside the list for
  // ThinContainer::LoseFocusTo, so a focus going there doesn't end the cell's editing.
  popup = new ComboSelWindow(host->GetParent() ? host->GetParent() : host, selector.get());
  const wxPoint corner = host->ClientToScreen(rect.GetTopLeft());
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  popup->SetSizer(sizer);
  widget = selector->CreateWidget(popup, WidgetParams{{L"row", util::Variant(row)}});
  if (widget) sizer->Add(widget, 1, wxEXPAND, 0);
  popup->Layout();
  popup->Fit();
  const wxSize fitted = popup->GetSize();
  // The placement decides position and width; the height stays the one the widget was fitted to.
  const wxRect place = PlacePopup(wxRect(corner, rect.GetSize()), PopupWorkArea(host), fitted);
  // -1 is a place on screen here, not "unchanged".
  popup->SetSize(place.x, place.y, place.width, fitted.y, wxSIZE_ALLOW_MINUS_ONE);
  popup->ShowWithoutActivating();
  if (widget) selector->ShowValue(widget, value.ToString(0, 2));
  util::SafeYield();
  // Typing goes on in the cell.
  if (container) container->FocusWindow();
  busy = false;
}

// Forcing text_editable makes ValueFromText parse even in filter mode; otherwise a focused filter
// cell would store the filter text itself. Passing deleted as true keeps the edit text from being
// rewritten.
void ThinControlCombo::StoreText() {
  const bool editable = text_editable;
  text_editable = true;
  ValueFromText(true, false);
  text_editable = editable;
  if (container) container->StoreControlValue(key);
}

// The text is stored before busy is set and while the popup still stands; the focus change and the
// destruction then run guarded. Without an open popup it still stores and focuses the list. The
// filter is emptied at the end so that the next opening starts with the full list.
void ThinControlCombo::ClosePopup() {
  if (busy) return;
  StoreText();
  busy = true;
  if (container) container->FocusWindow();
  if (popup) popup->DestroyPopup(false);
  popup = nullptr;
  widget = nullptr;
  if (filter) {
    if (auto* filter = dynamic_cast<TextFilter*>(selector.get())) filter->FilterByText(std::wstring());
  }
  busy = false;
}

void ThinControlCombo::OnFocusLost(bool quiet) {
  ThinControlText::OnFocusLost(quiet);
  // While busy the focus is moving because the popup opens or closes, so nothing is stored and
  // ClosePopup returns at once.
  if (!busy) StoreText();
  if (popup) ClosePopup();
}

bool ThinControlCombo::ButtonMouse(wxMouseEvent& event, const wxRect& box, int& bits) {
  const wxEventType type = event.GetEventType();
  // The top and bottom pixel rows don't count as over: in a box 20 high, y runs from 1 to 18.
  const bool over = wxRect(box).Deflate(0, 1).Contains(event.GetPosition());
  bool clicked = false;
  // The mouse is captured on a press so that the release comes back even from outside the cell.
  // While one mouse button is held, a press of the other is ignored, so the two never share a
  // capture.
  if (type == wxEVT_LEFT_DOWN) {
    if (!(bits & kComboRightPressed) && container) {
      container->SetCapture(key, row, index, true, true);
      bits |= kComboLeftPressed;
    }
  } else if (type == wxEVT_LEFT_UP) {
    if (bits & kComboLeftPressed) {
      if (container) container->SetCapture(key, row, index, false, true);
      bits &= ~kComboLeftPressed;
      clicked = over;
    }
  } else if (type == wxEVT_RIGHT_DOWN) {
    if (!(bits & kComboLeftPressed) && container) {
      container->SetCapture(key, row, index, true, true);
      bits |= kComboRightPressed;
    }
  } else if (type == wxEVT_RIGHT_UP) {
    if (bits & kComboRightPressed) {
      if (container) container->SetCapture(key, row, index, false, true);
      bits &= ~kComboRightPressed;
    }
  }
  bits = over ? (bits | kComboOver) : (bits & ~kComboOver);
  return clicked;
}

void ThinControlCombo::OnMouseEvent(wxMouseEvent& event) {
  if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
    // With a list open in the popup the wheel scrolls that list, though the pointer is over the
    // cell. The copy names the list box as its source, since the handlers there see it as their
    // own event.
    if (auto* list = dynamic_cast<SuperList*>(widget); list && list->GetListBox()) {
      wxMouseEvent copy(event);
      copy.SetEventObject(list->GetListBox());
      copy.SetId(list->GetListBox()->GetId());
      list->GetListBox()->GetEventHandler()->ProcessEvent(copy);
      return;
    }
  }
  const int before = button_state;
  if (event.GetPosition().x < rect.width - kButtonWidth) {
    ThinControlText::OnMouseEvent(event);
    button_state &= ~kComboOver;
  } else if (ButtonsShow()) {
    if (ButtonMouse(event, wxRect(rect.width - kButtonWidth, 0, kButtonWidth, rect.height), button_state)) OpenPopup();
  }
  if (button_state != before && container) container->RefreshControl(key, row);
}

void ThinControlCombo::OnKeyEvent(wxKeyEvent& event) {
  const bool keyDown = event.GetEventType() == wxEVT_KEY_DOWN;
  if (event.GetKeyCode() == WXK_F9) {
    OpenPopup();
    if (keyDown && container) container->NoteKeyDownActed();
    return;
  }
  if (IsWidgetKey(event) && widget) {
    wxKeyEvent copy(event);
    // The widget gets the key as a CHAR event whichever kind came in. Noting the KEY_DOWN as acted
    // on makes the container pass over the CHAR of the same press, which would otherwise move the
    // selection twice.
    copy.SetEventType(wxEVT_CHAR);
    copy.SetEventObject(widget);
    copy.SetId(widget->GetId());
    widget->GetEventHandler()->ProcessEvent(copy);
    if (keyDown && container) container->NoteKeyDownActed();
    return;
  }
  // The widget gets a copy and the text still handles the original, whatever the widget did with
  // its own.
  if (IsSharedKey(event.GetKeyCode()) && widget) {
    wxKeyEvent copy(event);
    widget->GetEventHandler()->ProcessEvent(copy);
  }
  ThinControlText::OnKeyEvent(event);
}

// ---- Combo with a second button ----------------------------------------------------------------

wxRect ThinControlComboEdit::GetSecondButtonRect() const {
  return wxRect(rect.x + rect.width - 2 * kButtonWidth, rect.y, kButtonWidth, rect.height);
}

void ThinControlComboEdit::Draw(wxDC& dc) {
  if (!ButtonsShow()) {
    ThinControlCombo::Draw(dc);
    return;
  }
  if (!second_images_.normal.IsOk()) second_images_.LoadImage("ellipses");
  // The base draws its drop button at the right edge of the narrowed rect, which is the second
  // button's place, and the second button is then painted over it. At x 100 and width 80, both
  // land on 148, and the real drop button follows at 164 once the width is back.
  rect.width -= kButtonWidth;
  ThinControlCombo::Draw(dc);
  DrawButton(dc, GetButtonRect(), second_images_, second_state);
  rect.width += kButtonWidth;
  DrawButton(dc, GetButtonRect(), drop_images_, button_state);
}

void ThinControlComboEdit::OnMouseEvent(wxMouseEvent& event) {
  const int x = event.GetPosition().x;
  const bool onSecond = x >= rect.width - 2 * kButtonWidth && x < rect.width - kButtonWidth;
  const int before = second_state;
  // A button that is held keeps the events: a press on the second button stays with it when the
  // pointer leaves, and a press on the drop button goes on to the base even over the second one.
  // At width 80 the second button covers x 48 to 63.
  if ((!onSecond && !(second_state & kComboLeftPressed)) || (onSecond && (button_state & kComboLeftPressed))) {
    ThinControlCombo::OnMouseEvent(event);
    if (!onSecond) second_state &= ~kComboOver;
  } else if (ButtonsShow()) {
    button_state &= ~kComboOver;
    const wxRect box(rect.width - 2 * kButtonWidth, 0, kButtonWidth, rect.height);
    if (ButtonMouse(event, box, second_state)) {
      // The bits are cleared before the owner is told, so a repaint during its handler no longer
      // shows the button as hovered or held.
      second_state &= ~(kComboOver | kComboLeftPressed);
      if (container) container->SendControlEvent(key);
    }
  }
  if (second_state != before && container) container->RefreshControl(key, row);
}

}  // namespace gui
