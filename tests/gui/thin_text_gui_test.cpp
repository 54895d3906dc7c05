// The in-cell text editor's commands, keys, menu commands and clipboard, its money form, and the
// check box's input, on bare controls and in a list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/clntdata.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "comp/data_source_manual.h"
#include "control_fixture.h"
#include "gui/base/form_events.h"
#include "gui/list/list_cells.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_text.h"
#include "util/currency.h"
#include "util/formatter.h"

namespace {

using gui::ThinControlText;
using gui::ThinTextCommand;
using util::Variant;

// Sets only the edit state. The control's value is left alone, so a control built in a test keeps
// an empty value until a key or command edits the text. That is why the Ctrl+Z row of the key
// table expects "" rather than "abc".
void Place(ThinControlText& text, const wxString& content, int anchor, int caret, bool overwrite = false) {
  text.state.text = content;
  text.state.anchor = anchor;
  text.state.caret = caret;
  text.state.overwrite = overwrite;
}

// Only the insert rows pass a text. The other kinds leave it empty, and extend matters only to the
// moves, where it keeps the anchor in place.
ThinTextCommand Command(int kind, bool extend = false, const wxString& insert = wxString()) {
  ThinTextCommand command;
  command.kind = kind;
  command.extend = extend;
  command.text = insert;
  return command;
}

// The anchor is the end of the selection that stays and the caret the end that moves, so the caret
// may be the smaller: extending left from 3 gives anchor 3, caret 2. Equal numbers mean that
// nothing is selected.
struct After {
  const char* text;
  int anchor, caret;
};

// Uses EXPECT and not ASSERT, so a wrong text still reports the anchor and caret of the same case.
// The name is needed because the rows of a table all fail on these same lines.
void ExpectState(const ThinControlText& text, const After& after, const std::string& name) {
  EXPECT_EQ(text.state.text, after.text) << name;
  EXPECT_EQ(text.state.anchor, after.anchor) << name;
  EXPECT_EQ(text.state.caret, after.caret) << name;
}

// Without extend, Left or Right over a selection goes to its edge and does not step from the
// caret: 1 to 4 in "hello" gives 1 for Left. Select all has a second role, as it drops the
// selection when the whole text is already selected.
TEST(ThinTextCommands, EachKindOnTheTextAndSelection) {
  using C = ThinTextCommand;
  const struct {
    const char* name;
    const char* text;
    // Offsets lie between characters, from 0 to the length, so in "hello" 5 is the end. Inserting
    // "X" over 1 to 3 removes "el", leaves "hlo", puts the X at 1 and ends with both offsets at 2.
    int anchor, caret;
    bool overwrite;
    ThinTextCommand command;
    After after;
  } cases[] = {
      {"insert over a selection", "hello", 1, 3, false, Command(C::kInsert, false, "X"), {"hXlo", 2, 2}},
      {"insert overwrites the next", "hello", 1, 1, true, Command(C::kInsert, false, "X"), {"hXllo", 2, 2}},
      {"insert overwrite at the end appends", "ab", 2, 2, true, Command(C::kInsert, false, "X"), {"abX", 3, 3}},
      {"backspace", "hello", 3, 3, false, Command(C::kDeleteBack), {"helo", 2, 2}},
      {"backspace at the start", "hello", 0, 0, false, Command(C::kDeleteBack), {"hello", 0, 0}},
      {"delete", "hello", 1, 1, false, Command(C::kDeleteForward), {"hllo", 1, 1}},
      {"delete at the end", "hello", 5, 5, false, Command(C::kDeleteForward), {"hello", 5, 5}},
      {"left extends", "hello", 3, 3, false, Command(C::kLeft, true), {"hello", 3, 2}},
      {"left collapses a selection", "hello", 1, 4, false, Command(C::kLeft), {"hello", 1, 1}},
      {"left moves", "hello", 3, 3, false, Command(C::kLeft), {"hello", 2, 2}},
      {"right clears the whole selection", "hello", 0, 5, false, Command(C::kRight), {"hello", 5, 5}},
      {"shift right stays at the end", "hello", 0, 5, false, Command(C::kRight, true), {"hello", 0, 5}},
      {"right collapses to the right", "hello", 1, 3, false, Command(C::kRight), {"hello", 3, 3}},
      {"right moves", "hello", 1, 1, false, Command(C::kRight), {"hello", 2, 2}},
      {"word left", "one two three", 13, 13, false, Command(C::kWordLeft), {"one two three", 8, 8}},
      {"word left over spaces", "one two  ", 9, 9, false, Command(C::kWordLeft), {"one two  ", 4, 4}},
      {"word left with only spaces before", "   x", 2, 2, false, Command(C::kWordLeft), {"   x", 0, 0}},
      {"word left extends", "one two", 7, 7, false, Command(C::kWordLeft, true), {"one two", 7, 4}},
      {"word right", "one two three", 0, 0, false, Command(C::kWordRight), {"one two three", 4, 4}},
      {"word right in the last word", "one two", 5, 5, false, Command(C::kWordRight), {"one two", 7, 7}},
      {"word right before trailing spaces", "one   ", 0, 0, false, Command(C::kWordRight), {"one   ", 6, 6}},
      {"home", "hello", 2, 4, false, Command(C::kStart), {"hello", 0, 0}},
      {"home extends", "hello", 2, 4, false, Command(C::kStart, true), {"hello", 2, 0}},
      {"end", "hello", 1, 1, false, Command(C::kEnd), {"hello", 5, 5}},
      {"end extends", "hello", 1, 1, false, Command(C::kEnd, true), {"hello", 1, 5}},
      {"select all", "hello", 2, 2, false, Command(C::kSelectAll), {"hello", 0, 5}},
      {"select all clears a selection", "hello", 0, 5, false, Command(C::kSelectAll), {"hello", 5, 5}},
      {"an unknown kind", "hello", 1, 2, false, Command(99), {"hello", 1, 2}},
  };
  for (const auto& c : cases) {
    // A new control for each row keeps the overwrite flag and the value of one case out of the
    // next.
    ThinControlText text;
    Place(text, c.text, c.anchor, c.caret, c.overwrite);
    text.DoCommand(c.command);
    ExpectState(text, c.after, c.name);
  }
  // The overwrite toggle is checked apart from the table because After holds no flag for it. Two
  // commands on the same control show that it goes on and then off again.
  ThinControlText text;
  text.DoCommand(Command(C::kOverwrite));
  EXPECT_TRUE(text.state.overwrite);
  text.DoCommand(Command(C::kOverwrite));
  EXPECT_FALSE(text.state.overwrite);
}

// Hands the event straight to the control, with no window or toolkit in between. The result is
// true when the handler did not skip the event. Only Control and Shift are carried over from the
// modifiers.
bool SendTo(ThinControlText& text, wxEventType type, int code, int modifiers = wxMOD_NONE) {
  wxKeyEvent event(type);
  event.m_keyCode = code;
  event.SetControlDown(modifiers & wxMOD_CONTROL);
  event.SetShiftDown(modifiers & wxMOD_SHIFT);
  text.OnKeyEvent(event);
  return !event.GetSkipped();
}

// Consumed and acted on are different things here. Typed characters, Back, Delete, Left and Right
// do their work and still skip the event, while Home, End, Insert and the Ctrl+A, Ctrl+Z and
// Ctrl+. rows keep it. A change to either half shows up in its own column.
TEST(ThinTextKeys, TheKeyTable) {
  const struct {
    const char* name;
    const char* text;
    int anchor, caret;
    int code, modifiers;
    After after;
    bool consumed;
    // The state expected after the key. It is true only in the Insert row, since Place starts each
    // case with overwrite off.
    bool overwrite;
  } cases[] = {
      {"a letter replaces the selection", "abc", 0, 3, 'q', wxMOD_NONE, {"q", 1, 1}, false, false},
      {"a space is typed", "abc", 3, 3, ' ', wxMOD_NONE, {"abc ", 4, 4}, false, false},
      {"Ctrl+A selects all", "abc", 1, 1, 'A', wxMOD_CONTROL, {"abc", 0, 3}, true, false},
      {"F2 selects all", "abc", 1, 1, WXK_F2, wxMOD_NONE, {"abc", 0, 3}, true, false},
      {"Back", "abc", 2, 2, WXK_BACK, wxMOD_NONE, {"ac", 1, 1}, false, false},
      {"Back over a selection", "abc", 0, 2, WXK_BACK, wxMOD_NONE, {"c", 0, 0}, false, false},
      {"Delete", "abc", 0, 0, WXK_DELETE, wxMOD_NONE, {"bc", 0, 0}, false, false},
      {"keypad Delete", "abc", 1, 1, WXK_NUMPAD_DELETE, wxMOD_NONE, {"ac", 1, 1}, false, false},
      {"Delete over a selection", "abc", 1, 3, WXK_DELETE, wxMOD_NONE, {"a", 1, 1}, false, false},
      {"Ctrl+Delete cuts", "abc", 1, 3, WXK_DELETE, wxMOD_CONTROL, {"a", 1, 1}, false, false},
      {"End", "abc", 1, 1, WXK_END, wxMOD_NONE, {"abc", 3, 3}, true, false},
      {"Shift+End", "abc", 1, 1, WXK_END, wxMOD_SHIFT, {"abc", 1, 3}, true, false},
      {"Ctrl+End is no move", "abc", 1, 1, WXK_END, wxMOD_CONTROL, {"abc", 1, 1}, false, false},
      {"keypad Home", "abc", 2, 2, WXK_NUMPAD_HOME, wxMOD_NONE, {"abc", 0, 0}, true, false},
      {"Shift+Home", "abc", 2, 2, WXK_HOME, wxMOD_SHIFT, {"abc", 2, 0}, true, false},
      {"Left", "abc", 2, 2, WXK_LEFT, wxMOD_NONE, {"abc", 1, 1}, false, false},
      {"Ctrl+Left", "one two", 7, 7, WXK_LEFT, wxMOD_CONTROL, {"one two", 4, 4}, false, false},
      {"Right", "abc", 1, 1, WXK_RIGHT, wxMOD_NONE, {"abc", 2, 2}, false, false},
      {"Ctrl+Shift+Right", "one two", 0, 0, WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT, {"one two", 0, 4}, false, false},
      {"Insert toggles overwrite", "abc", 1, 1, WXK_INSERT, wxMOD_NONE, {"abc", 1, 1}, true, true},
      {"Ctrl+. does nothing", "abc", 1, 1, '.', wxMOD_CONTROL, {"abc", 1, 1}, true, false},
      {"Ctrl+Z undoes", "abc", 1, 1, 'z', wxMOD_CONTROL, {"", 0, 0}, true, false},
      {"other keys pass", "abc", 1, 1, WXK_F5, wxMOD_NONE, {"abc", 1, 1}, false, false},
      {"Ctrl+letter is not typed", "abc", 1, 1, 'q', wxMOD_CONTROL, {"abc", 1, 1}, false, false},
  };
  for (const auto& c : cases) {
    ThinControlText text;
    Place(text, c.text, c.anchor, c.caret);
    EXPECT_EQ(SendTo(text, wxEVT_CHAR, c.code, c.modifiers), c.consumed) << c.name;
    ExpectState(text, c.after, c.name);
    EXPECT_EQ(text.state.overwrite, c.overwrite) << c.name;
    EXPECT_TRUE(text.state.caret_visible) << c.name << ": the caret shows after every key";
    // The value follows the edit text (without a formatter, as a string).
    if (wxString(c.text) != c.after.text) {
      // Checked only when the text changed, because Place writes no value and a row that merely
      // moves the caret has nothing to compare. Both sides are made wxString so that contents are
      // compared and not pointers.
      EXPECT_EQ(wxString(text.value.ToString(0, 2)), c.after.text) << c.name;
    }
  }
}

// Escape swaps between two versions. The stored value comes back first, and a second press brings
// back the edit, so neither is lost: "stored", then "x", then "stored", then "x" again.
TEST(ThinTextKeys, EscapeRestoresTheStoredValueAndASecondEscapeTheEdit) {
  ThinControlText text;
  text.SetValue(Variant(L"stored"));
  // The test sets the flag by hand before it calls OnFocus, as the control has no container here.
  text.focused = true;
  text.OnFocus(false);
  EXPECT_EQ(text.state.anchor, 0);
  EXPECT_EQ(text.state.caret, 6) << "focusing selects the whole text";
  // The focus has selected all six characters, so the typed letter replaces the whole text and
  // does not add to it.
  SendTo(text, wxEVT_CHAR, 'x');
  EXPECT_EQ(text.state.text, "x");
  EXPECT_TRUE(SendTo(text, wxEVT_KEY_DOWN, WXK_ESCAPE));
  EXPECT_EQ(text.value.ToString(0, 2), L"stored");
  EXPECT_EQ(text.state.text, "stored");
  EXPECT_EQ(text.state.caret, 6);
  SendTo(text, wxEVT_KEY_DOWN, WXK_ESCAPE);
  EXPECT_EQ(text.value.ToString(0, 2), L"x");
  EXPECT_EQ(text.state.text, "x");
  text.focused = false;
  text.OnFocusLost(true);
}

// From caret 1 in "abcd", X replaces b and Y replaces c, which leaves the caret at 3. Z then
// replaces d, and W finds no character to replace and is appended.
TEST(ThinTextKeys, OverwriteReplacesTheNextCharacter) {
  ThinControlText text;
  Place(text, "abcd", 1, 1);
  // Sent as a key down, while the key table sends Insert as a character event. The toggle has to
  // work from both.
  SendTo(text, wxEVT_KEY_DOWN, WXK_INSERT);
  SendTo(text, wxEVT_CHAR, 'X');
  SendTo(text, wxEVT_CHAR, 'Y');
  EXPECT_EQ(text.state.text, "aXYd");
  SendTo(text, wxEVT_CHAR, 'Z');
  SendTo(text, wxEVT_CHAR, 'W');
  EXPECT_EQ(text.state.text, "aXYZW") << "at the end it appends";
}

TEST(ThinTextValues, FormulasWithAFormatterStoreTheParsedResult) {
  const struct {
    const char* typed;
    double expected;
  } cases[] = {{"=2*3", 6}, {"+7", 7}, {"12.5", 12.5}};
  for (const auto& c : cases) {
    ThinControlText text;
    text.SetFormatter(new util::FormatterNumber(2, false, false, false));
    text.state.text = c.typed;
    // Writing state.text does not touch the value, so the conversion that follows an edit is
    // called directly.
    text.ValueFromText(false, true);
    EXPECT_DOUBLE_EQ(text.value.ToDouble(), c.expected) << c.typed;
    // The value and the edit text may differ on purpose: after "=2*3" the value is 6 while the
    // user still sees the formula.
    EXPECT_EQ(text.state.text, c.typed) << "the edit text stays as typed";
  }
  ThinControlText plain;
  plain.state.text = "=2*3";
  plain.ValueFromText(false, true);
  EXPECT_EQ(plain.value.GetType(), util::VariantString) << "without a formatter the text is kept";
  EXPECT_EQ(plain.value.ToString(0, 2), L"=2*3");
  EXPECT_EQ(gui::FormulaParseText("=[missing]"), "[missing]") << "an empty result parses the text after the sign";
}

// The typed text carries no currency, so the id has to come from the value being replaced. With 10
// in currency 3 stored, "12.5" becomes 12.50 in currency 3.
TEST(ThinTextValues, MoneyKeepsTheCurrencyOfTheValueItReplaces) {
  gui::ThinControlTextCurrency money;
  money.SetFormatter(new util::FormatterNumber(2, false, false, false));
  money.SetValue(Variant(util::Currency(L"10", 3)));
  const struct {
    const char* typed;
    const wchar_t* amount;
  } cases[] = {{"12.5", L"12.50"}, {"=2*4", L"8.00"}};
  // The control is shared by both rows, so the second takes its currency from the value the first
  // one stored. This shows that the id survives repeated edits.
  for (const auto& c : cases) {
    money.state.text = c.typed;
    money.ValueFromText(false, true);
    // Stops the test on a wrong type, since the lines below read the value as a currency.
    ASSERT_EQ(money.value.GetType(), util::VariantCurrency) << c.typed;
    EXPECT_EQ(money.value.ToCurrency().GetCurrencyId(), 3) << c.typed;
    EXPECT_EQ(money.value.ToString(0, 2), c.amount) << c.typed;
  }
  gui::ThinControlTextCurrency fresh;
  fresh.SetFormatter(new util::FormatterNumber(2, false, false, false));
  fresh.state.text = "4";
  fresh.ValueFromText(false, true);
  EXPECT_EQ(fresh.value.ToCurrency().GetCurrencyId(), -1) << "no value: the reporting currency";
  // The money form needs a formatter to parse. Without one it stores the typed text as a string,
  // like the plain control.
  gui::ThinControlTextCurrency plain;
  plain.state.text = "4";
  plain.ValueFromText(false, true);
  EXPECT_EQ(plain.value.GetType(), util::VariantString);
  // The factory returns the base type, so the cast below is what tells which class was made. The
  // unique_ptr deletes the control at the end.
  std::unique_ptr<gui::ThinControl> made(gui::CreateThinControl(gui::kThinTextCurrency, nullptr, "0000", false,
                                                                nullptr, 0, 0));
  EXPECT_NE(dynamic_cast<gui::ThinControlTextCurrency*>(made.get()), nullptr) << "the factory makes kind 7";
}

// ---- Clipboard and menu commands (a display) -------------------------------------------------

TEST(ThinTextClipboard, CopyThenPasteAndAReadOnlyCopyTakesTheWholeText) {
  // The two controls share nothing but the clipboard. Offsets 1 to 4 of "hello" are "ell", which
  // is added after "xy".
  ThinControlText from, to;
  Place(from, "hello", 1, 4);
  from.DoCommand(Command(ThinTextCommand::kCopy));
  Place(to, "xy", 2, 2);
  to.DoCommand(Command(ThinTextCommand::kPaste));
  EXPECT_EQ(to.state.text, "xyell");

  // Nothing is selected in the next step, so the copied text can only come from the read-only
  // rule. The target stays editable, as it has to take the paste.
  from.read_only = true;
  Place(from, "whole", 2, 2);
  from.DoCommand(Command(ThinTextCommand::kCopy));
  Place(to, "", 0, 0);
  to.DoCommand(Command(ThinTextCommand::kPaste));
  EXPECT_EQ(to.state.text, "whole");

  // An editable control with nothing selected copies nothing.
  ThinControlText empty;
  // The clipboard still holds "whole" from the step before. Had this copy written anything, the
  // paste would show "other" or an empty text.
  Place(empty, "other", 2, 2);
  empty.DoCommand(Command(ThinTextCommand::kCopy));
  Place(to, "", 0, 0);
  to.DoCommand(Command(ThinTextCommand::kPaste));
  EXPECT_EQ(to.state.text, "whole");
}

// The rows depend on their order because they share the clipboard. The cut leaves "bc", which the
// first paste puts over "xy", and the copy leaves "a", which the second paste adds after "xy".
// Moving or adding a clipboard row changes what the later ones expect.
TEST(ThinTextClipboard, MenuCommandsByName) {
  const struct {
    const char* name;
    const char* text;
    int anchor, caret;
    After after;
  } cases[] = {
      {"MNU_SELECT_ALL", "abc", 1, 1, {"abc", 0, 3}},
      {"MNU_CUT", "abcd", 1, 3, {"ad", 1, 1}},
      {"MNU_PASTE", "xy", 0, 2, {"bc", 2, 2}},  // what the cut above left on the clipboard
      {"MNU_COPY", "abc", 0, 1, {"abc", 0, 1}},
      {"MNU_PASTE", "xy", 2, 2, {"xya", 3, 3}},
      {"MNU_NOTHING", "abc", 1, 2, {"abc", 1, 2}},
  };
  for (const auto& c : cases) {
    ThinControlText text;
    Place(text, c.text, c.anchor, c.caret);
    // The command is picked by the name in the event, and a name the control does not know leaves
    // text and selection as they were.
    gui::ClickEvent click(c.name, wxString());
    text.OnMenuCommand(click);
    ExpectState(text, c.after, c.name);
    if (wxString(c.text) != c.after.text) {
      EXPECT_EQ(wxString(text.value.ToString(0, 2)), c.after.text) << c.name;
    }
  }
  ThinControlText undo;
  undo.SetValue(Variant(L"kept"));
  Place(undo, "edited", 0, 0);
  // Assigned to the member and not through SetValue, so the value that undo returns to stays
  // "kept".
  undo.value = Variant(L"edited");
  gui::ClickEvent click("MNU_UNDO", wxString());
  undo.OnMenuCommand(click);
  EXPECT_EQ(undo.value.ToString(0, 2), L"kept");
  EXPECT_EQ(undo.state.text, "kept");
}

TEST(ThinTextMenus, LabelsAndHelpTexts) {
  ThinControlText text;
  const struct {
    int id;
    const char* label;
    const char* help;
  } items[] = {{7110, "&Undo", "Undo changes"},
               {7111, "Cu&t", "Move this selection to the clipboard"},
               {7112, "&Copy", "Copy this selection to the clipboard"},
               {7113, "&Paste", "Paste the content of the clipboard here"},
               {7114, "&Select &All", "Select all text"},
               {7115, "&Spell Check", "Perform a spell check"}};
  for (const auto& item : items) {
    const wxMenuItem* entry = text.edit_menu->FindItem(item.id);
    // A missing item ends the test here, before the pointer is used.
    ASSERT_NE(entry, nullptr) << item.id;
    EXPECT_EQ(entry->GetItemLabel(), " " + wxString(item.label)) << item.id << ": menu labels start with a space";
    EXPECT_EQ(entry->GetHelp(), item.help) << item.id;
  }
  // The count includes separators: six entries and two separators make 8.
  EXPECT_EQ(text.edit_menu->GetMenuItemCount(), 8u) << "with two separators";
  // Copy is the one entry here, under the same id 7112 as in the edit menu, so one handler can
  // serve both menus.
  ASSERT_EQ(text.read_only_menu->GetMenuItemCount(), 1u);
  EXPECT_NE(text.read_only_menu->FindItem(7112), nullptr);
}

// ---- In a list -------------------------------------------------------------------------------

util::DataSourceManual* Checks() {
  // The order of the fields gives the column numbers used below: id is 0, name is 1 and checked is
  // 2. Calls on the source take the column first and then the row, as in GetBool(2, 0).
  auto* source = new util::DataSourceManual(std::vector<util::DataSourceField>{
      {L"id", util::VariantInt}, {L"name", util::VariantString}, {L"checked", util::VariantBool}});
  source->AddRow({Variant(1), Variant(L"first"), Variant(false)});
  source->AddRow({Variant(2), Variant(L"second"), Variant(true)});
  return source;
}

// Builds a real window with a two-column list for each test and records the writes the list
// reports. Tests send mouse and key events to body_, then compare the source, the recorded writes
// and the cell controls.
class ThinCellsTest : public ::testing::Test {
 protected:
  ThinCellsTest() : frame_(new wxFrame(nullptr, wxID_ANY, "cells", wxDefaultPosition, wxSize(500, 300))) {
    host_ = new wxPanel(frame_);
    list_ = new gui::SuperList(host_, wxID_ANY, wxPoint(0, 0), wxSize(400, 150));
    source_ = Checks();
    list_->SetDataSource(source_, "id", true);
    // The list's columns are not in the source's order. The first shows source column 2 as a check
    // box under the key "0000", the second shows source column 1 as text under "0001".
    list_->SetColumns({gui::SuperListColumn("", gui::SuperListField(source_, L"checked", 0, L"", gui::kThinCheck, true, 0), 0, 40),
                       gui::SuperListColumn("Name", gui::SuperListField(source_, L"name", 0, L"", gui::kThinText, true, 0), 0, 1.0)});
    body_ = list_->GetListBox();
    frame_->Show();
    // Command events travel up to the parents, so binding on the frame catches what the list
    // sends. The old text comes as the client object and is recorded as "" when there is none.
    frame_->Bind(wxEVT_COMMAND_ENTER, [this](wxCommandEvent& event) {
      auto* old = dynamic_cast<wxStringClientData*>(event.GetClientObject());
      writes_.push_back({event.GetInt(), event.GetExtraLong(), event.GetString(), old ? old->GetData() : ""});
      // Plays a program that rejects the change by writing the old value back while the event is
      // still being handled. The old value arrives as text, so it is compared with the text of
      // true to get a bool again.
      if (refuse_) source_->SetValue(2, event.GetInt(), Variant(old && old->GetData() == Variant(true).ToString(0, 2)));
      event.Skip();
    });
  }
  void Watch() {
    // Once set, the flag stays set, so later events of another kind cannot hide the one that was
    // looked for.
    frame_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { reported_ = reported_ || event.GetExtraLong() == 16; });
  }
  ~ThinCellsTest() override {
    // Destroying a top-level window only schedules its deletion. The idle call carries it out now,
    // so the frame and its handlers, which hold this fixture's pointer, do not outlive the
    // fixture.
    frame_->Destroy();
    wxTheApp->ProcessIdle();
  }

  // CheckBoxRect knows only the cell's size, so its result is relative to the cell and the cell's
  // own corner is added. The last offset moves the point 6 pixels in from the box's corner. The
  // control has to be prepared for the row first, as its rect is read here.
  wxPoint BoxCentre(int row) {
    gui::ThinControl* check = body_->GetCellContainer()->PrepareControl("0000", row, 0, nullptr);
    const wxRect box = gui::CheckBoxRect(check->rect.GetSize(), check->alignment);
    return check->rect.GetTopLeft() + box.GetTopLeft() + wxPoint(6, 6);
  }
  void Mouse(wxEventType type, const wxPoint& at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(body_);
    // The button counts as held during the press only, so a release arrives with it up.
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    body_->GetEventHandler()->ProcessEvent(event);
  }

  // The order of the members must match the braces in the frame's handler.
  struct Write {
    int row;
    long column;
    wxString text, old;
  };
  wxFrame* frame_;
  wxPanel* host_;
  gui::SuperList* list_;
  // The inner box of the list, which takes the mouse and keys. The list itself is only used to set
  // things up.
  gui::SuperListBox* body_;
  util::DataSourceManual* source_;
  std::vector<Write> writes_;
  bool refuse_ = false;
  bool reported_ = false;
};

TEST_F(ThinCellsTest, AClickOnTheBoxTogglesAndWritesBackWithItsEvent) {
  Watch();
  // Worked out once before the press, so that press and release land on the same point.
  const wxPoint centre = BoxCentre(0);
  Mouse(wxEVT_LEFT_DOWN, centre);
  EXPECT_TRUE(body_->HasCapture()) << "the box holds the mouse while pressed";
  Mouse(wxEVT_LEFT_UP, centre);
  EXPECT_FALSE(body_->HasCapture());
  EXPECT_TRUE(source_->GetBool(2, 0));
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0].row, 0);
  // This is the source's column number, not the position in the list, where the box is in column
  // 0.
  EXPECT_EQ(writes_[0].column, 2);
  EXPECT_EQ(writes_[0].text, Variant(true).ToString(0, 2));
  EXPECT_EQ(writes_[0].old, Variant(false).ToString(0, 2));
  EXPECT_EQ(body_->GetSelection(), 0);
  EXPECT_TRUE(reported_) << "the release reports the row as any click does";
}

// Row 1 starts checked. The click clears it and reports the write, and the handler sets it to true
// again. The count of one also shows that writing the old value back does not raise a second
// event.
TEST_F(ThinCellsTest, ARefusedWriteTogglesBack) {
  refuse_ = true;
  const wxPoint centre = BoxCentre(1);
  Mouse(wxEVT_LEFT_DOWN, centre);
  Mouse(wxEVT_LEFT_UP, centre);
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_TRUE(source_->GetBool(2, 1)) << "the handler put the old value back";
  gui::ThinControl* check = body_->GetCellContainer()->GetControl("0000", 1, 0);
  EXPECT_TRUE(check->value.ToBool()) << "and the box shows it again";
}

// Row 0 starts unchecked, so a second toggle would bring it back to false. The true value and the
// single write together prove that only one of the two events acted.
TEST_F(ThinCellsTest, SpaceTogglesOnceAndLeftAndRightMoveBetweenCells) {
  gui::ThinContainerListBox* cells = body_->GetCellContainer();
  body_->FocusCell(0, 0);
  // The edit controls learn their cells' widths when painted.
  for (const char* key : {"0000", "0001"}) cells->PrepareControl(key, 0, 0, nullptr);
  EXPECT_TRUE(SendKey(body_, wxEVT_KEY_DOWN, WXK_SPACE) == false) << "the list box takes the key down";
  // A character after it (as a toolkit may send) does not toggle again.
  SendKey(body_, wxEVT_CHAR, WXK_SPACE);
  EXPECT_TRUE(source_->GetBool(2, 0));
  EXPECT_EQ(writes_.size(), 1u);
  SendKey(body_, wxEVT_CHAR, WXK_RIGHT);
  EXPECT_EQ(cells->GetFocusKey(), "0001");
}

// Each press reaches the list as a key down and a character, and the pair may remove one letter
// only. "second" becomes "econd" and then "cond". The second pair also shows that nothing left
// over from the keypad key swallows the next Delete.
TEST_F(ThinCellsTest, KeypadDeleteDeletesOneCharacter) {
  body_->FocusCell(1, 1);
  auto* text = dynamic_cast<ThinControlText*>(body_->GetCellContainer()->GetControl("0001", 1, 0));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->state.text, "second");
  // Moves the caret to the start and drops any selection, since a Delete over a selection would
  // remove all of it.
  SendKey(body_, wxEVT_KEY_DOWN, WXK_HOME);
  SendKey(body_, wxEVT_KEY_DOWN, WXK_NUMPAD_DELETE);
  SendKey(body_, wxEVT_CHAR, WXK_DELETE);  // what the toolkit sends after the keypad key
  EXPECT_EQ(text->state.text, "econd");
  SendKey(body_, wxEVT_KEY_DOWN, WXK_DELETE);
  SendKey(body_, wxEVT_CHAR, WXK_DELETE);
  EXPECT_EQ(text->state.text, "cond") << "the plain Delete acts on its character";
}

TEST(ThinCheck, SpaceOnAReadOnlyBoxDoesNothingAndPassesOn) {
  gui::ThinControlCheck check;
  check.SetValue(Variant(true));
  check.read_only = true;
  wxKeyEvent space(wxEVT_KEY_DOWN);
  space.m_keyCode = WXK_SPACE;
  check.OnKeyEvent(space);
  // Skipping lets the key go on to whatever else handles Space, which a read-only box must not
  // block.
  EXPECT_TRUE(space.GetSkipped());
  EXPECT_TRUE(check.value.ToBool());
  check.read_only = false;
  // A new event is needed because the first one already carries the skipped mark.
  wxKeyEvent again(wxEVT_KEY_DOWN);
  again.m_keyCode = WXK_SPACE;
  check.OnKeyEvent(again);
  EXPECT_FALSE(check.value.ToBool()) << "an editable box without container toggles";
}

// Real keys: one press of Space edits once (the list box takes the key down, so no character
// follows), and one press of keypad Delete deletes one character.
class ListKeyboardTest : public ThinCellsTest {};

TEST_F(ListKeyboardTest, RealSpaceAndKeypadDeleteEditOnce) {
  FocusWatch focus;
  focus.Watch(body_);
  RealKeys keys(frame_);
  gui::ThinContainerListBox* cells = body_->GetCellContainer();
  ThinControlText* text = nullptr;
  // Builds the whole starting state anew, so that it can be run again before another attempt. It
  // returns false when the focus or the control cannot be had, and no key should be sent then.
  const auto prepare = [&](const char* content, bool selectAll) {
    if (!focus.TryFocus(body_)) return false;
    // The cell focus is dropped before the source is written and given again afterwards, so that
    // the editor opens on the new content and not on an earlier edit.
    cells->SetFocusCell(-1, -1);
    source_->SetValue(1, 1, Variant(wxString(content).ToStdWstring()));
    body_->FocusCell(1, 1);
    text = dynamic_cast<ThinControlText*>(cells->GetControl("0001", 1, 0));
    if (!text) return false;
    // Focusing the cell selects its text. For the Delete part both offsets go to 0, so that one
    // press can remove only the "a".
    if (!selectAll) text->state.anchor = text->state.caret = 0;
    return true;
  };
  // The three functions set up the cell, send the key and tell when it has taken effect. The space
  // replaces the selected "abc", so a character typed twice would leave two spaces.
  ASSERT_TRUE(keys.Press([&] { return prepare("abc", true); }, [](wxUIActionSimulator& sim) { sim.Char(' '); },
                         [&] { return text && text->state.text != "abc"; }));
  EXPECT_EQ(text->state.text, " ");
  ASSERT_TRUE(keys.Press([&] { return prepare("abc", false); },
                         [](wxUIActionSimulator& sim) { sim.Char(WXK_NUMPAD_DELETE); },
                         [&] { return text && text->state.text != "abc"; }));
  // The condition above is met at the first change. Handling the events still waiting gives a late
  // character its chance to act, and a second deletion would then show as "c".
  wxTheApp->Yield(true);
  EXPECT_EQ(text->state.text, "bc");
}

}  // namespace
