/*
 * Edits text cells without a native text window, and toggles check boxes. The text control keeps
 * its text, caret, selection and look in one state record: OnFocus loads it from the value, and
 * keys and menu commands change it through DoCommand. When the text differs afterwards,
 * ValueFromText writes it back to the value and the container is told. Draw reloads the text from
 * the value only while the cell is not focused, so an edit in progress survives repaints. The
 * caret timer is started by OnFocus and by keys, and stopped by OnFocusLost and the destructor.
 */
#include "gui/list/thin_text.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "comp/expression.h"
#include "gui/draw/owner_draw.h"
#include "gui/forms/form.h"
#include "gui/list/spell_checker.h"
#include "gui/base/form_events.h"
#include "gui/list/thin_container.h"
#include "gui/loader/gui_item.h"
#include "util/currency.h"

namespace gui {

namespace {

// Each tick flips the caret, so a full blink takes two ticks, 1000 ms.
constexpr int kCaretBlinkMs = 500;

// A row with a null label stands for a separator; its other fields are not used.
struct MenuRow {
  int id;
  const wchar_t* label;
  const wchar_t* help;
  const wchar_t* image;
  const wchar_t* name;  // the command name the container routes by
};

// The order matters: the constructor takes row 3, Copy, as the whole read-only menu. The names
// must match the ones OnMenuCommand compares with.
const MenuRow kEditMenu[] = {
    {7110, L"&Undo", L"Undo changes", L"undo", L"MNU_UNDO"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {7111, L"Cu&t", L"Move this selection to the clipboard", L"cut", L"MNU_CUT"},
    {7112, L"&Copy", L"Copy this selection to the clipboard", L"copy", L"MNU_COPY"},
    {7113, L"&Paste", L"Paste the content of the clipboard here", L"paste", L"MNU_PASTE"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {7114, L"&Select &All", L"Select all text", L"", L"MNU_SELECT_ALL"},
    {7115, L"&Spell Check", L"Perform a spell check", L"spellcheck", L"MNU_SPELL_CHECK"},
};

void FillMenu(wxMenu* menu, const MenuRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!rows[i].label) {
      menu->AppendSeparator();
    } else {
      InsertMenuItem(menu, menu->GetMenuItemCount(), rows[i].id, rows[i].label, rows[i].help, rows[i].image);
    }
  }
}

}  // namespace

namespace {

// Made on first use and never destroyed, so it can be reached at any point of startup or exit.
SpellCheckRunner& Runner() {
  static SpellCheckRunner* const runner = new SpellCheckRunner;
  return *runner;
}

}  // namespace

void SetSpellCheckRunner(SpellCheckRunner runner) { Runner() = std::move(runner); }

// Uses the installed runner if there is one, otherwise the built-in dialog. The caller in
// DoCommand takes over the text only when the result is not 0.
int RunSpellCheck(wxWindow* parent, std::wstring& text) {
  if (const SpellCheckRunner& runner = Runner()) return runner(parent, text);
  // The dialog deletes itself.
  return (new SpellChecker(parent, &text))->ShowModal();
}

void ThinControlTextTimer::Notify() {
  if (text_owner) text_owner->BlinkCaret();
}

void ThinControlText::BlinkCaret() {
  state.caret_visible = !state.caret_visible;
  if (container) container->RefreshControl(key, row);
}

ThinControlText::ThinControlText() : caret_timer(this), edit_menu(new wxMenu), read_only_menu(new wxMenu) {
  FillMenu(edit_menu.get(), kEditMenu, sizeof kEditMenu / sizeof kEditMenu[0]);
  // Row 3 with a count of 1 gives a menu holding Copy alone. A row inserted above Copy would shift
  // this index.
  FillMenu(read_only_menu.get(), &kEditMenu[3], 1);
}

// Stopped first, so that no tick reaches a control that is being torn down.
ThinControlText::~ThinControlText() { caret_timer.Stop(); }

void ThinControlText::OnChanged(int) { state.alignment = alignment; }

void ThinControlText::TextFromValue() {
  if (formatter) {
    state.text = formatter->Format(value, nullptr);
  } else {
    state.text = value.ToString(0, 2);
  }
}

void ThinControlText::Draw(wxDC& dc) {
  state.editing = focused;
  if (focused) {
    AssignHighlightColour(state.background);
    state.foreground = *wxBLACK;
  } else {
    state.background = background_colour;
    state.foreground = text_colour;
  }
  state.font = GetFont();
  state.wrap = (text_flags & kThinWrapWords) != 0;
  state.multi_line = (text_flags & kThinKeepLineBreaks) != 0;
  // The drawing code reports back through state.clipped. The result is copied below only when
  // measuring was asked for, so text_clipped otherwise keeps its last answer.
  state.measure_clipped = measure_clipping;
  if (!focused) TextFromValue();
  DrawWrappedText(dc, rect, state);
  if (measure_clipping) text_clipped = state.clipped;
}

void ThinControlText::OnFocus(bool again) {
  TextFromValue();
  // With the caret at the end and the anchor at 0 the whole text is selected, so the first typed
  // character replaces it: "abc" becomes "x" after typing x.
  state.caret = static_cast<int>(state.text.length());
  state.anchor = 0;
  state.first_visible = 0;
  state.overwrite = false;
  state.selecting = false;
  state.click_pending = false;
  // A read-only cell gets the text and selection but neither caret nor timer, unless the call is a
  // repeated one.
  if (read_only && !again) {
    state.editing = false;
    state.caret_visible = false;
    return;
  }
  state.editing = true;
  state.caret_visible = true;
  caret_timer.Start(kCaretBlinkMs);
}

// Ends the editing look but leaves the text and value alone, as the value was already updated with
// each change. A quiet call leaves out the repaint.
void ThinControlText::OnFocusLost(bool quiet) {
  caret_timer.Stop();
  state.editing = false;
  state.caret_visible = false;
  if (!quiet && container) container->RefreshControl(key, row);
}

// The menu ids are the same for all text cells, so they are connected once per container; the
// container's flag keeps a second control from connecting them again.
void ThinControlText::AttachContainer(ThinContainer* newContainer) {
  if (newContainer->IsMenuConnected()) return;
  for (const MenuRow& entry : kEditMenu) {
    if (entry.label) ConnectMenuCommand(entry.id, entry.name);
  }
  newContainer->SetMenuConnected(true);
}

// ---- Editing ---------------------------------------------------------------------------------

void ThinControlText::DoCommand(const ThinTextCommand& command) {
  wxString& text = state.text;
  const int length = static_cast<int>(text.length());
  // The selection in text order, whichever way it was made, held within the text: anchor 5 and
  // caret 2 in a text of length 4 give start 2 and end 4.
  const int start = std::clamp(std::min(state.anchor, state.caret), 0, length);
  int end = std::clamp(std::max(state.anchor, state.caret), 0, length);
  switch (command.kind) {
    case ThinTextCommand::kInsert:
      // Overwrite swallows the next character only when nothing is selected and one exists: X
      // typed at 1 in "abcd" gives "aXcd" and caret 2. With a selection, an insert of empty text
      // simply deletes it, which is how cut, Backspace and Delete use this command.
      if (start == end && state.overwrite && end < length) ++end;
      text = text.Left(start) + command.text + text.Mid(end);
      state.anchor = state.caret = start + static_cast<int>(command.text.length());
      break;
    case ThinTextCommand::kCopy: {
      // A read-only cell copies its whole text, so it needs no selection.
      if (state.anchor == state.caret && !read_only) break;
      if (!wxTheClipboard->Open()) break;
      // The clipboard takes ownership of the data object, so it is not deleted here. Flush keeps
      // the data available after the program ends.
      wxTheClipboard->SetData(new wxTextDataObject(read_only ? text : text.Mid(start, end - start)));
      wxTheClipboard->Flush();
      wxTheClipboard->Close();
      break;
    }
    case ThinTextCommand::kPaste: {
      if (!wxTheClipboard->Open()) break;
      wxTextDataObject data;
      if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) {
        // Goes through kInsert so that a paste replaces the selection as typing does; the nested
        // call works out its own start and end.
        DoCommand(MakeTextCommand(ThinTextCommand::kInsert, false, data.GetText()));
      }
      wxTheClipboard->Flush();
      wxTheClipboard->Close();
      break;
    }
    case ThinTextCommand::kDeleteBack:
      // Works from the anchor, which equals the caret here because OnKeyEvent chooses this command
      // only without a selection. In "abc" with both at 2, the b goes and both become 1.
      if (state.anchor > 0 && state.anchor <= length) {
        text.Remove(state.anchor - 1, 1);
        state.caret = --state.anchor;
      }
      break;
    case ThinTextCommand::kDeleteForward:
      if (state.caret >= 0 && state.caret < length) text.Remove(state.caret, 1);
      break;
    case ThinTextCommand::kLeft:
      // At the start of the text, Left ends the editing and moves the focus to the previous stop.
      if (state.caret <= 0) {
        OnFocusLost(false);
        if (container) container->MoveFocus(false);
      } else if (command.extend) {
        --state.caret;
      } else if (start != end) {
        // Without extending, a selection first collapses to its left edge: 1 to 3 becomes 1, not
        // 2.
        state.anchor = state.caret = start;
      } else {
        state.anchor = state.caret = state.caret - 1;
      }
      break;
    case ThinTextCommand::kRight:
      // Right at the end leaves the cell, except when the selection runs from 0 to the end, as it
      // does after OnFocus. For "abc" the first Right then collapses the selection to 3 and the
      // second one leaves. An empty text has anchor and caret both at 0, so it is left at once.
      if (state.caret >= length && (state.anchor == state.caret || state.anchor != 0)) {
        OnFocusLost(false);
        if (container) container->MoveFocus(true);
      } else if (command.extend) {
        state.caret = std::min(state.caret + 1, length);
      } else if (start != end) {
        state.anchor = state.caret = end;
      } else {
        state.anchor = state.caret = std::min(state.caret + 1, length);
      }
      break;
    case ThinTextCommand::kWordLeft: {
      if (state.caret <= 0) break;
      // Steps over spaces before the caret, then back to the start of the word: in "ab cd" a caret
      // at 5 goes to 3, and from 3 it goes to 0.
      int at = std::min(state.caret, length) - 1;
      while (at >= 0 && text[at] == ' ') --at;
      // Only spaces before the caret: the start of the text.
      int position = 0;
      for (int i = at; i >= 0; --i) {
        if (text[i] == ' ') {
          position = i + 1;
          break;
        }
      }
      state.caret = position;
      if (!command.extend) state.anchor = position;
      break;
    }
    case ThinTextCommand::kWordRight: {
      if (state.caret >= length) break;
      const size_t space = text.find(' ', std::max(state.caret, 0));
      // Finds the next space and then the first character after the run of spaces: in "ab  cd" a
      // caret at 0 goes to 4. If no word follows, the caret goes to the end.
      const size_t word = space == wxString::npos ? wxString::npos : text.find_first_not_of(' ', space);
      const int position = word == wxString::npos ? length : static_cast<int>(word);
      state.caret = position;
      if (!command.extend) state.anchor = position;
      break;
    }
    case ThinTextCommand::kStart:
      state.caret = 0;
      if (!command.extend) state.anchor = 0;
      break;
    case ThinTextCommand::kEnd:
      state.caret = length;
      if (!command.extend) state.anchor = length;
      break;
    case ThinTextCommand::kOverwrite:
      state.overwrite = !state.overwrite;
      break;
    case ThinTextCommand::kSpellCheck: {
      std::wstring checked = value.ToString(0, 2);
      if (RunSpellCheck(GetWindow(), checked) != 0) {
        SetValue(util::Variant(checked));
        // Set here as well so that the caller, which compares the text with its earlier copy, sees
        // the change and tells the container.
        state.text = checked;
      }
      break;
    }
    case ThinTextCommand::kSelectAll:
      // Acts as a switch: with nothing selected it selects the whole text, otherwise it drops the
      // selection and leaves the caret where it is.
      if (state.anchor == state.caret) {
        state.anchor = 0;
        state.caret = length;
      } else {
        state.anchor = state.caret;
      }
      break;
    default:
      break;
  }
}

// Evaluates the text with its leading sign and no parameters. If the result is empty, the text
// without its first character is returned, so "=abc" would give "abc".
wxString FormulaParseText(const wxString& text) {
  const comp::Expression expression(text.ToStdWstring());
  const comp::ParameterData none;
  const wxString shown = expression.Evaluate(&none, -1).ToString(0, 2);
  return shown.empty() ? text.Mid(1) : shown;
}

namespace {

// A leading minus does not count, so "-5" goes to the formatter as it was typed.
bool IsFormula(const wxString& text) { return !text.empty() && (text[0] == '=' || text[0] == '+'); }

}  // namespace

// Without a formatter the text is stored as it stands, even when it begins with "="; formulas are
// worked out only for formatted cells.
void ThinControlText::ValueFromText(bool, bool) {
  if (!formatter) {
    value = util::Variant(state.text.ToStdWstring());
    return;
  }
  const wxString parsed = IsFormula(state.text) ? FormulaParseText(state.text) : state.text;
  value = formatter->Parse(parsed.ToStdWstring(), nullptr);
}

void ThinControlTextCurrency::ValueFromText(bool deleted, bool typed) {
  if (!formatter) {
    ThinControlText::ValueFromText(deleted, typed);
    return;
  }
  const wxString parsed = IsFormula(state.text) ? FormulaParseText(state.text) : state.text;
  util::Currency amount = formatter->Parse(parsed.ToStdWstring(), nullptr).ToCurrency();
  // The amount keeps the currency of the value it replaces; no value means the reporting one.
  amount.SetCurrencyId(value.GetType() == util::VariantNone ? -1 : value.ToCurrency().GetCurrencyId());
  // The value is replaced last, because the currency id is still read from the old one just above.
  value = util::Variant(amount);
}

namespace {

enum class KeyAction {
  kBack, kUndo, kNothing, kSelectAll, kCopy, kPaste, kCut, kDelete, kEnd, kHome, kLeft, kRight, kOverwrite,
  kSpellCheck
};
// kNoControl and kControl ignore Shift, while kShiftOnly rules out Control. Insert with both keys
// down therefore matches the kControl row and copies.
enum class KeyNeed { kAny, kNoControl, kControl, kShiftOnly, kNeither };

// Up to four key codes share a row, and unused slots are 0. A consumed key is not skipped, so it
// goes no further than this control.
struct KeyRow {
  int codes[4];
  KeyNeed need;
  KeyAction action;
  bool consumed;
};

// Tried in order after the typed characters; the first row that matches applies.
const KeyRow kKeyRows[] = {
    {{WXK_BACK}, KeyNeed::kAny, KeyAction::kBack, false},
    {{WXK_ESCAPE, 'Z', 'z'}, KeyNeed::kAny, KeyAction::kUndo, true},
    {{'*', '-', '.', '/'}, KeyNeed::kAny, KeyAction::kNothing, true},
    {{'A', 'a', WXK_F2}, KeyNeed::kAny, KeyAction::kSelectAll, true},
    {{'C', 'c'}, KeyNeed::kAny, KeyAction::kCopy, false},
    {{'V', 'v'}, KeyNeed::kAny, KeyAction::kPaste, false},
    {{'X', 'x'}, KeyNeed::kAny, KeyAction::kCut, false},
    {{WXK_DELETE, WXK_NUMPAD_DELETE}, KeyNeed::kNoControl, KeyAction::kDelete, false},
    {{WXK_DELETE, WXK_NUMPAD_DELETE}, KeyNeed::kControl, KeyAction::kCut, false},
    {{WXK_END, WXK_NUMPAD_END}, KeyNeed::kNoControl, KeyAction::kEnd, true},
    {{WXK_HOME, WXK_NUMPAD_HOME}, KeyNeed::kNoControl, KeyAction::kHome, true},
    {{WXK_LEFT}, KeyNeed::kAny, KeyAction::kLeft, false},
    {{WXK_RIGHT}, KeyNeed::kAny, KeyAction::kRight, false},
    {{WXK_INSERT, WXK_NUMPAD_INSERT}, KeyNeed::kControl, KeyAction::kCopy, true},
    {{WXK_INSERT, WXK_NUMPAD_INSERT}, KeyNeed::kShiftOnly, KeyAction::kPaste, true},
    {{WXK_INSERT, WXK_NUMPAD_INSERT}, KeyNeed::kNeither, KeyAction::kOverwrite, true},
    {{WXK_F7}, KeyNeed::kAny, KeyAction::kSpellCheck, true},
};

bool Needs(KeyNeed need, bool control, bool shift) {
  switch (need) {
    case KeyNeed::kAny:
      return true;
    case KeyNeed::kNoControl:
      return !control;
    case KeyNeed::kControl:
      return control;
    case KeyNeed::kShiftOnly:
      return shift && !control;
    case KeyNeed::kNeither:
      return !shift && !control;
  }
  return false;
}

const KeyRow* FindKeyRow(int code, bool control, bool shift) {
  if (code <= 0) return nullptr;  // the rows' unused code slots hold 0
  for (const KeyRow& row : kKeyRows) {
    if (std::find(std::begin(row.codes), std::end(row.codes), code) != std::end(row.codes) &&
        Needs(row.need, control, shift)) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

void ThinControlText::OnKeyEvent(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  const bool control = event.ControlDown();
  const bool shift = event.ShiftDown();
  // Compared with the text after the action, so that one place handles the change whichever
  // command made it.
  const wxString before = state.text;
  bool consumed = false;
  bool acted = true;
  // Codes 32 to 126 without Control are text, so the letter and sign rows of the key table are
  // reached only with Control held: C alone is typed, Control and C copies.
  const bool typed = code >= 32 && code <= 126 && !control;
  const bool selection = state.anchor != state.caret;
  const auto cut = [&] {
    DoCommand(MakeTextCommand(ThinTextCommand::kCopy));
    // The test matters in overwrite mode, where an insert without a selection swallows the next
    // character even if it inserts nothing.
    if (state.anchor != state.caret) DoCommand(MakeTextCommand(ThinTextCommand::kInsert));
  };
  if (typed) {
    DoCommand(MakeTextCommand(ThinTextCommand::kInsert, false, wxString(static_cast<wxChar>(code))));
  } else if (const KeyRow* row = FindKeyRow(code, control, shift)) {
    consumed = row->consumed;
    switch (row->action) {
      case KeyAction::kBack:
        DoCommand(MakeTextCommand(selection ? ThinTextCommand::kInsert : ThinTextCommand::kDeleteBack));
        break;
      case KeyAction::kUndo:
        Undo();
        // Loads the text from the value again and selects all of it, since Undo acts on the value
        // and not on state.text.
        OnFocus(false);
        break;
      case KeyAction::kNothing:
        break;
      case KeyAction::kSelectAll:
        DoCommand(MakeTextCommand(ThinTextCommand::kSelectAll));
        break;
      case KeyAction::kCopy:
        DoCommand(MakeTextCommand(ThinTextCommand::kCopy));
        break;
      case KeyAction::kPaste:
        DoCommand(MakeTextCommand(ThinTextCommand::kPaste));
        break;
      case KeyAction::kCut:
        cut();
        break;
      case KeyAction::kDelete:
        DoCommand(MakeTextCommand(selection ? ThinTextCommand::kInsert : ThinTextCommand::kDeleteForward));
        break;
      case KeyAction::kEnd:
        DoCommand(MakeTextCommand(ThinTextCommand::kEnd, shift));
        break;
      case KeyAction::kHome:
        DoCommand(MakeTextCommand(ThinTextCommand::kStart, shift));
        break;
      case KeyAction::kLeft:
        DoCommand(MakeTextCommand(control ? ThinTextCommand::kWordLeft : ThinTextCommand::kLeft, shift));
        break;
      case KeyAction::kRight:
        DoCommand(MakeTextCommand(control ? ThinTextCommand::kWordRight : ThinTextCommand::kRight, shift));
        break;
      case KeyAction::kOverwrite:
        DoCommand(MakeTextCommand(ThinTextCommand::kOverwrite));
        break;
      case KeyAction::kSpellCheck:
        DoCommand(MakeTextCommand(ThinTextCommand::kSpellCheck));
        break;
    }
  } else {
    acted = false;
  }
  if (state.text != before) {
    // Delete with Control is a cut and does not count as a deletion. The versions of ValueFromText
    // in this file do not act on either flag.
    const bool deleted = code == WXK_BACK || ((code == WXK_DELETE || code == WXK_NUMPAD_DELETE) && !control);
    ValueFromText(deleted, typed || code == WXK_F7);
    if (container) container->OnControlTextChanged(key);
  }
  state.caret_visible = true;
  // Restarting the timer keeps the caret lit for a full interval after a key. The test keeps a
  // cell that has lost the focus from blinking again.
  if (focused) caret_timer.Start(kCaretBlinkMs);
  // The character that may follow a key acted on here must not act again.
  if (acted && container && event.GetEventType() == wxEVT_KEY_DOWN) container->NoteKeyDownActed();
  if (container) container->RefreshControl(key, row);
  if (!consumed) event.Skip();
}

void ThinControlText::OnMenuCommand(ClickEvent& event) {
  // As in OnKeyEvent, the old text shows whether the command changed anything. A command name not
  // listed below returns without a repaint.
  const wxString before = state.text;
  const wxString& name = event.name;
  if (name == "MNU_UNDO") {
    Undo();
    OnFocus(false);
  } else if (name == "MNU_CUT") {
    DoCommand(MakeTextCommand(ThinTextCommand::kCopy));
    DoCommand(MakeTextCommand(ThinTextCommand::kInsert));
  } else if (name == "MNU_COPY") {
    DoCommand(MakeTextCommand(ThinTextCommand::kCopy));
  } else if (name == "MNU_PASTE") {
    DoCommand(MakeTextCommand(ThinTextCommand::kPaste));
  } else if (name == "MNU_SELECT_ALL") {
    DoCommand(MakeTextCommand(ThinTextCommand::kSelectAll));
  } else if (name == "MNU_SPELL_CHECK") {
    DoCommand(MakeTextCommand(ThinTextCommand::kSpellCheck));
  } else {
    return;
  }
  if (state.text != before) {
    ValueFromText(false, false);
    if (container) container->OnControlTextChanged(key);
  }
  if (container) container->RefreshControl(key, row);
}

void ThinControlText::OnMouseEvent(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  const auto press = [&](const wxPoint& at) {
    pressed = true;
    // No caret position is worked out here. The point and the pending flag stay in state, which
    // Draw passes to DrawWrappedText, so a repaint must follow.
    state.click_pending = true;
    state.click_x = at.x;
    state.click_y = at.y;
    state.anchor = state.caret = 0;
    if (container) container->SetCapture(key, row, index, true, false);
  };
  if (type == wxEVT_MOTION) {
    state.click_x = event.GetX();
    state.click_y = event.GetY();
    // Motion repaints only during a drag in the focused cell; otherwise just the point is noted.
    if (pressed && focused && container) container->RefreshControl(key, row);
  } else if (type == wxEVT_LEFT_DOWN) {
    press(event.GetPosition());
    if (container) container->RefreshControl(key, row);
  } else if (type == wxEVT_LEFT_UP) {
    if (!pressed) return;
    pressed = false;
    state.click_pending = false;
    if (container) {
      container->SetCapture(key, row, index, false, false);
      container->RefreshControl(key, row);
    }
  } else if (type == wxEVT_RIGHT_DOWN) {
    press(wxPoint(0, 0));
    if (container) container->RefreshControl(key, row);
    if (wxWindow* window = GetWindow()) {
      // Mouse positions are relative to the cell, so the cell's corner is added to place the menu
      // in the window.
      window->PopupMenu(read_only ? read_only_menu.get() : edit_menu.get(), rect.GetPosition() + event.GetPosition());
    }
  } else if (type == wxEVT_LEFT_DCLICK) {
    // Double click selects the whole text, but only in a cell that is being edited.
    if (!state.editing) return;
    state.anchor = 0;
    state.caret = static_cast<int>(state.text.length());
    if (container) container->RefreshControl(key, row);
  }
}

// ---- Check box -------------------------------------------------------------------------------

wxRect CheckBoxRect(const wxSize& cell, int alignment) {
  // In a cell 60 by 21 the box starts at x 2, at 45 when right-aligned, which leaves 2 pixels
  // beside it, or at 23 when centred; y is (21 - 13) / 2 = 4.
  constexpr int kBox = 13;
  int left = 2;
  if (alignment == wxALIGN_RIGHT) {
    left = cell.x - 15;
  } else if (alignment == wxALIGN_CENTRE) {
    left = (cell.x - kBox) / 2;
  }
  return wxRect(left, (cell.y - kBox) / 2, kBox, kBox);
}

// The point is relative to the cell, so only the cell's size matters, not its place. Read-only and
// hidden boxes are never hit.
bool ThinControlCheck::HitBox(const wxPoint& point) const {
  if (read_only || hidden) return false;
  return CheckBoxRect(rect.GetSize(), alignment).Contains(point);
}

void ThinControlCheck::Draw(wxDC& dc) {
  if (hidden) return;
  DrawCheckBox(dc, rect, value.ToBool(), focused, pressed, alignment);
}

// The value is flipped before the container is told and asked to store it; if storing fails, it is
// flipped back. Without a container the flip stands.
void ThinControlCheck::Toggle() {
  value = util::Variant(!value.ToBool());
  if (!container) return;
  container->OnControlTextChanged(key);
  if (!container->StoreControlValue(key)) value = util::Variant(!value.ToBool());
}

void ThinControlCheck::OnKeyEvent(wxKeyEvent& event) {
  event.Skip();
  const int code = event.GetKeyCode();
  if (code != WXK_SPACE && code != WXK_LEFT && code != WXK_RIGHT) return;
  if (code == WXK_SPACE && !read_only) {
    Toggle();
    // Keeps the character event that follows the key press from toggling the box back.
    if (container && event.GetEventType() == wxEVT_KEY_DOWN) container->NoteKeyDownActed();
  } else if (code != WXK_SPACE && container) {
    container->MoveFocus(code == WXK_RIGHT);
  }
  if (container) container->RefreshControl(key, row);
}

void ThinControlCheck::OnMouseEvent(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN) {
    if (HitBox(event.GetPosition())) {
      pressed = true;
      if (container) container->SetCapture(key, row, index, true, true);
    }
  } else if (type == wxEVT_LEFT_UP && pressed) {
    // Only a press that began in the box counts, and the release must fall in it too; letting go
    // elsewhere cancels the click.
    pressed = false;
    if (container) container->SetCapture(key, row, index, false, true);
    if (HitBox(event.GetPosition())) Toggle();
  } else {
    return;
  }
  if (container) container->RefreshControl(key, row);
}

}  // namespace gui
