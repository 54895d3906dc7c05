// Windowless editors that live in the cells of an owner-drawn host window. The container
// (thin_container.h) tells a control which cell it stands for, gives it the cell's rectangle,
// value and colours, asks it to paint, and forwards key, mouse, focus and menu events to it.
#pragma once

#include <memory>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "util/formatter.h"
#include "util/variant.h"

class wxDC;
class wxKeyEvent;
class wxMouseEvent;
class wxWindow;

namespace gui {

class ClickEvent;
class ThinContainer;

// What OnChanged reports as set.
enum ThinChange {
  kThinChangedPosition = 0,    // row and index
  kThinChangedValue = 1,       // value (and undo value)
  kThinChangedRect = 2,        // rectangle
  kThinChangedAppearance = 4,  // font, colours, text flags; also a control just made
};

// Text flag bits.
enum ThinTextFlag { kThinWrapWords = 1, kThinKeepLineBreaks = 2 };

// Editor kinds of the factory.
enum ThinControlKind {
  kThinText = 0,
  kThinRichText = 1,
  kThinCombo = 2,
  kThinComboEdit = 3,
  kThinCheck = 4,
  kThinImage = 5,
  kThinButton = 6,
  kThinTextCurrency = 7,
};

// An edit command of the text editors.
struct ThinTextCommand {
  enum Kind {
    kInsert = 0,
    kCopy = 1,
    kPaste = 2,
    kDeleteBack = 3,
    kDeleteForward = 4,
    kLeft = 5,
    kRight = 6,
    kWordLeft = 7,
    kWordRight = 8,
    kStart = 9,
    kEnd = 10,
    kOverwrite = 11,
    kSpellCheck = 12,
    kSelectAll = 13,
  };
  int kind = kInsert;
  bool extend = false;  // Shift was held: a caret move extends the selection
  wxString text;        // what kInsert inserts
};

inline ThinTextCommand MakeTextCommand(int kind, bool extend = false, const wxString& text = wxString()) {
  ThinTextCommand command;
  command.kind = kind;
  command.extend = extend;
  command.text = text;
  return command;
}

class ThinControl {
 public:
  ThinControl();
  virtual ~ThinControl();
  ThinControl(const ThinControl&) = delete;
  ThinControl& operator=(const ThinControl&) = delete;

  // The text a reader of the cell sees: the value with 2 decimal places.
  virtual wxString GetText() const;
  virtual bool IsTextClipped() const { return text_clipped; }
  virtual void Draw(wxDC& dc) = 0;
  virtual void OnChanged(int kind);
  // again: the focus came back to the same key, or was forced.
  virtual void OnFocus(bool again);
  // Unless quiet, asks the container to repaint the cell.
  virtual void OnFocusLost(bool quiet);
  // Positions are relative to the control's rectangle.
  virtual void OnMouseEvent(wxMouseEvent& event);
  // KEY_DOWN and CHAR while focused and editable.
  virtual void OnKeyEvent(wxKeyEvent& event);
  // A command of the edit menu, named by the event's control name.
  virtual void OnMenuCommand(ClickEvent& event);
  // Called when the control is given a container.
  virtual void AttachContainer(ThinContainer* container);

  void SetContainer(ThinContainer* container);
  void SetKey(const wxString& text) { key = text; }
  void SetText(const wxString& label) { text = label; }
  void SetPosition(int row, int index);
  // Value and undo value alike.
  void SetValue(const util::Variant& value);
  void Undo();
  void SetRect(const wxRect& rect);
  void SetFont(const wxFont& font);
  void SetBackgroundColour(const wxColour& colour);
  void SetTextColour(const wxColour& colour);
  void SetTextFlags(int flags);
  void SetAlignment(int alignment) { this->alignment = alignment; }
  void SetReadOnly(bool readOnly) { read_only = readOnly; }
  void SetHidden(bool hidden) { this->hidden = hidden; }
  bool SetUnderline(bool underline) {
    this->underline = underline;
    return true;
  }
  // Takes the formatter; the old one is deleted.
  void SetFormatter(util::Formatter* formatter) { this->formatter.reset(formatter); }

  // The font, underlined for a link.
  wxFont GetFont() const;
  wxWindow* GetWindow() const;
  bool IsInFocusRow() const;
  // A read-only control takes the focus only when forced (flag); true when it now edits.
  bool SetFocus(bool focus, bool flag);
  // A read-only control consumes no key: Left and Right move the container's focus.
  void ProcessKey(wxKeyEvent& event);
  // Routes the menu command with the id to the container, which hands it to the hovered cell.
  void ConnectMenuCommand(int id, const wxString& name);

  // Written by the container and the factory.
  ThinContainer* container = nullptr;
  wxString key;
  wxString text;  // the image name and fallback label of a button
  bool pressed = false;
  bool focused = false;
  bool underline = false;  // drawn and behaving as a link
  bool hidden = false;
  int row = -1;
  int index = 0;  // the line inside the row
  util::Variant value;
  util::Variant undo_value;
  wxRect rect;
  wxColour background_colour;
  wxColour text_colour;
  wxFont font;
  bool read_only = false;
  int alignment = 0;  // 0 left, wxALIGN_RIGHT, wxALIGN_CENTRE
  bool text_clipped = false;
  // Off while the body paints its rows: measuring whether the text fits doubles a cell's cost,
  // and only the tooltip asks, after drawing the cell itself; text_clipped then keeps its value.
  bool measure_clipping = true;
  std::unique_ptr<util::Formatter> formatter;
  int text_flags = 0;
};

// A new control of the kind, or null (for an unknown kind, or a kind whose class is not there):
// the formatter then is deleted. The caller owns the control.
ThinControl* CreateThinControl(int kind, ThinContainer* container, const wxString& key, bool readOnly,
                               util::Formatter* formatter, int alignment, int textFlags);

// The factory's common steps for a control just made: container, key, read-only, formatter,
// text flags, alignment, then OnChanged(kThinChangedAppearance).
ThinControl* SetUpThinControl(ThinControl* control, ThinContainer* container, const wxString& key, bool readOnly,
                              util::Formatter* formatter, int alignment, int textFlags);

}  // namespace gui
