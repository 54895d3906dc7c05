// The in-cell text editor, its money form and the in-cell check box.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/draw/wrapped_text.h"
#include "gui/list/thin_control.h"
#include "util/timer.h"

class wxMenu;

namespace gui {

class ThinControlText;

// Runs the spell-check dialog over the text, which it may correct in place; the dialog's result.
// Tests install their own; an empty function brings the dialog back.
using SpellCheckRunner = std::function<int(wxWindow* parent, std::wstring& text)>;
void SetSpellCheckRunner(SpellCheckRunner runner);
int RunSpellCheck(wxWindow* parent, std::wstring& text);

// Blinks the caret of its control.
class ThinControlTextTimer : public util::Timer {
 public:
  explicit ThinControlTextTimer(ThinControlText* owner) : text_owner(owner) {}
  void Notify() override;

  ThinControlText* text_owner;
};

class ThinControlText : public ThinControl {
 public:
  ThinControlText();
  ~ThinControlText() override;

  wxString GetText() const override { return state.text; }
  void Draw(wxDC& dc) override;
  void OnChanged(int kind) override;
  void OnFocus(bool again) override;
  void OnFocusLost(bool quiet) override;
  void OnMouseEvent(wxMouseEvent& event) override;
  void OnKeyEvent(wxKeyEvent& event) override;
  void OnMenuCommand(ClickEvent& event) override;
  void AttachContainer(ThinContainer* container) override;

  // One edit command on the draw state; nothing here repaints.
  virtual void DoCommand(const ThinTextCommand& command);
  // The edit text from the value: the formatter's text, a string's own text, else 2 places.
  virtual void TextFromValue();
  // The value from the edit text; a text beginning with "=" or "+" is a formula when there is a
  // formatter. The flags tell a deletion and a typed key; this class does not use them.
  virtual void ValueFromText(bool deleted, bool typed);

  // Flips the caret and repaints the row: what the caret timer does.
  void BlinkCaret();

  ThinControlTextTimer caret_timer;
  TextDrawState state;
  std::unique_ptr<wxMenu> edit_menu;
  std::unique_ptr<wxMenu> read_only_menu;
};

// The text editor for money: an edited value is a currency in the currency of the value it
// replaces.
class ThinControlTextCurrency : public ThinControlText {
 public:
  void ValueFromText(bool deleted, bool typed) override;
};

// The text a formatter parses for an edit text: for a formula ("=" or "+" first) the display
// text of its result, or the text after its first character when that is empty.
wxString FormulaParseText(const wxString& text);

// A 13 x 13 box that shows the value as a bool; Space and a click toggle it.
class ThinControlCheck : public ThinControl {
 public:
  void Draw(wxDC& dc) override;
  void OnChanged(int) override {}
  void OnMouseEvent(wxMouseEvent& event) override;
  void OnKeyEvent(wxKeyEvent& event) override;
  // The point is relative to the cell.
  bool HitBox(const wxPoint& point) const;
  // Negates the value and writes it to the cell; a refused write toggles it back.
  void Toggle();
};

// The box's place inside a cell of the size, by alignment (wxALIGN_RIGHT, wxALIGN_CENTRE, else left).
wxRect CheckBoxRect(const wxSize& cell, int alignment);

}  // namespace gui
