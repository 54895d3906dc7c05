/*
 * Holds the state of one cell editor and reports changes to it through a single virtual hook,
 * OnChanged, whose bits tell a subclass what to recompute. The factory at the end picks a class by
 * kind and configures the new control, container first. After that the container drives it:
 * position, value and rectangle come in through the setters, and focus and keys through SetFocus
 * and ProcessKey, which apply the read-only rule before a subclass hook runs. The base hooks do
 * nothing, so a subclass overrides just those it needs.
 */
#include "gui/list/thin_control.h"

#include <wx/event.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "gui/base/form_events.h"
#include "gui/list/thin_container.h"
#include "gui/list/thin_combo.h"
#include "gui/list/thin_image_button.h"
#include "gui/list/thin_rich_text.h"
#include "gui/list/thin_text.h"

namespace gui {

ThinControl::ThinControl() : font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)) {}

ThinControl::~ThinControl() = default;

wxString ThinControl::GetText() const { return value.ToString(0, 2); }

void ThinControl::OnChanged(int) {}
void ThinControl::OnFocus(bool) {}
void ThinControl::OnFocusLost(bool) {}
void ThinControl::OnMouseEvent(wxMouseEvent&) {}
void ThinControl::OnKeyEvent(wxKeyEvent&) {}
void ThinControl::OnMenuCommand(ClickEvent&) {}
void ThinControl::AttachContainer(ThinContainer*) {}

// Setting the same container again is a no-op, so AttachContainer runs once per change; a null
// container detaches without a call.
void ThinControl::SetContainer(ThinContainer* newContainer) {
  if (newContainer == container) return;
  container = newContainer;
  if (container) AttachContainer(container);
}

void ThinControl::SetPosition(int newRow, int newIndex) {
  row = newRow;
  index = newIndex;
  OnChanged(kThinChangedPosition);
}

void ThinControl::SetValue(const util::Variant& newValue) {
  value = newValue;
  undo_value = newValue;
  OnChanged(kThinChangedValue);
}

// Swapping keeps both values, so a second Undo redoes: with value 7 and undo value 5, the first
// call gives 5 and the next gives 7 again.
void ThinControl::Undo() {
  value.Swap(undo_value);
  OnChanged(kThinChangedValue);
}

void ThinControl::SetRect(const wxRect& newRect) {
  rect = newRect;
  OnChanged(kThinChangedRect);
}

void ThinControl::SetFont(const wxFont& newFont) {
  font = newFont;
  OnChanged(kThinChangedAppearance);
}

void ThinControl::SetBackgroundColour(const wxColour& colour) {
  background_colour = colour;
  OnChanged(kThinChangedAppearance);
}

void ThinControl::SetTextColour(const wxColour& colour) {
  text_colour = colour;
  OnChanged(kThinChangedAppearance);
}

void ThinControl::SetTextFlags(int flags) {
  text_flags = flags;
  OnChanged(kThinChangedAppearance);
}

wxFont ThinControl::GetFont() const {
  wxFont copy = font;
  // Underlines the copy, so the stored font stays plain when underline is switched off later.
  if (underline && copy.IsOk()) copy.SetUnderlined(true);
  return copy;
}

wxWindow* ThinControl::GetWindow() const { return container ? container->GetWindow() : nullptr; }

bool ThinControl::IsInFocusRow() const { return container && row == container->GetFocusRow(); }

bool ThinControl::SetFocus(bool focus, bool flag) {
  // Refused before either hook runs, even when the focus is being taken away.
  if (read_only && !flag) {
    focused = false;
    return false;
  }
  focused = focus;
  if (focus) {
    OnFocus(flag);
  } else {
    OnFocusLost(flag);
  }
  return !read_only;
}

void ThinControl::ProcessKey(wxKeyEvent& event) {
  if (!read_only) {
    OnKeyEvent(event);
    return;
  }
  if (container) {
    const int code = event.GetKeyCode();
    if (code == WXK_LEFT || code == WXK_RIGHT) {
      container->MoveFocus(code == WXK_RIGHT);
      // Repaints this control's own cell, the one the focus moves from.
      container->RefreshControl(key, row);
    }
  }
  event.Skip();
}

void ThinControl::ConnectMenuCommand(int id, const wxString& name) {
  if (!container) return;
  // The event table owns the StringObject and deletes it with the binding.
  container->Bind(wxEVT_MENU, &ThinContainer::OnMenuCommand, container, id, id, new StringObject(name));
}

namespace {

using ThinControlMaker = ThinControl* (*)();

// Each kind's class joins this table when it is written; a kind without one makes nothing.
ThinControlMaker MakerOf(int kind) {
  // The order must match ThinControlKind, since the kind is the index: 3, kThinComboEdit, makes a
  // ThinControlComboEdit.
  static const ThinControlMaker makers[] = {
      [] { return static_cast<ThinControl*>(new ThinControlText); },
      [] { return static_cast<ThinControl*>(new ThinControlRichText); },
      [] { return static_cast<ThinControl*>(new ThinControlCombo); },
      [] { return static_cast<ThinControl*>(new ThinControlComboEdit); },
      [] { return static_cast<ThinControl*>(new ThinControlCheck); },
      [] { return static_cast<ThinControl*>(new ThinControlImage); },
      [] { return static_cast<ThinControl*>(new ThinControlButton); },
      [] { return static_cast<ThinControl*>(new ThinControlTextCurrency); },
  };
  if (kind < 0 || kind >= static_cast<int>(sizeof makers / sizeof makers[0])) return nullptr;
  return makers[kind];
}

}  // namespace

ThinControl* SetUpThinControl(ThinControl* control, ThinContainer* container, const wxString& key, bool readOnly,
                              util::Formatter* formatter, int alignment, int textFlags) {
  // AttachContainer runs in here, so an override still sees an empty key and the default flags.
  // The fields below are set directly to give one OnChanged at the end.
  control->SetContainer(container);
  control->key = key;
  control->read_only = readOnly;
  control->formatter.reset(formatter);
  control->text_flags = textFlags;
  control->alignment = alignment;
  control->OnChanged(kThinChangedAppearance);
  return control;
}

ThinControl* CreateThinControl(int kind, ThinContainer* container, const wxString& key, bool readOnly,
                               util::Formatter* formatter, int alignment, int textFlags) {
  const ThinControlMaker make = MakerOf(kind);
  if (!make) {
    // The formatter is owned from the call on, even when nothing is made.
    delete formatter;
    return nullptr;
  }
  return SetUpThinControl(make(), container, key, readOnly, formatter, alignment, textFlags);
}

}  // namespace gui
