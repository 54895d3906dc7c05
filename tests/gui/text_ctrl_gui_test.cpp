// The text box in a shown frame between two neighbours: its key table, clipboard, read-only
// look, focus highlight, reformatting and currency; and the numeric validator.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "control_fixture.h"
#include "gui/controls/text_ctrl.h"
#include "test_support.h"
#include "util/currency.h"
#include "util/formatter.h"

namespace {

using namespace gui;

// The background expected while an editable box has the focus.
const wxColour kHighlight(170, 223, 255);

// Keeps one frame at a time. A test calls Box() before it touches the window pointers, and calling
// it again replaces the frame, which makes pointers saved from the earlier one stale.
class TextBoxTest : public ::testing::Test {
 protected:
  ~TextBoxTest() override {
    // Destroy() on a top-level window only queues the deletion for idle time, so Flush() follows
    // to let it happen before the next test builds its own frame.
    if (frame_) frame_->Destroy();
    Flush();
  }

  template <class T>
  T* Add(T* window) {
    // The order of the Add() calls is the order from top to bottom, and the creation order of the
    // children is their tab order. Both put the box between its neighbours.
    sizer_->Add(window, 0, wxEXPAND);
    return watch_.Watch(window);
  }
  // A new panel holding a neighbour, the box under test and another neighbour.
  TextCtrl* Box(long style = 0, int format = 0, const wxString& value = wxString()) {
    // The old frame goes completely before the new one is made, and the watch forgets its windows,
    // as it would otherwise refer to deleted ones.
    if (frame_) {
      frame_->Destroy();
      Flush();
      watch_.Forget();
    }
    frame_ = new wxFrame(nullptr, wxID_ANY, "text", wxPoint(50, 50), wxSize(400, 300));
    panel_ = new wxPanel(frame_);
    sizer_ = new wxBoxSizer(wxVERTICAL);
    panel_->SetSizer(sizer_);
    before_ = Add(new wxTextCtrl(panel_, wxID_ANY, "before"));
    box_ = Add(new TextCtrl(panel_, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, style, format, "box"));
    after_ = Add(new wxTextCtrl(panel_, wxID_ANY, "after"));
    // A hidden window can't take the focus, so the frame is shown before a test asks for it.
    frame_->Show();
    frame_->Layout();
    return box_;
  }
  void Focus(wxWindow* window) { watch_.Focus(window); }
  // Sends a character event to the box; true when it went on to the native control.
  bool Char(int code, int modifiers = wxMOD_NONE) { return SendKey(box_, wxEVT_CHAR, code, modifiers); }
  // Gives an empty string when the clipboard can't be opened or holds no Unicode text, so a
  // comparison with expected text then fails.
  wxString Clipboard() {
    wxString text;
    if (wxTheClipboard->Open()) {
      wxTextDataObject data;
      if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) text = data.GetText();
      wxTheClipboard->Close();
    }
    return text;
  }
  void PutOnClipboard(const wxString& text) {
    // A failed ASSERT here leaves just this helper, not the calling test.
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
  }
  wxWindow* Focused() { return watch_.Focused(); }

  wxFrame* frame_ = nullptr;
  wxPanel* panel_ = nullptr;
  wxBoxSizer* sizer_ = nullptr;
  wxTextCtrl* before_ = nullptr;
  TextCtrl* box_ = nullptr;
  wxTextCtrl* after_ = nullptr;
  FocusWatch watch_;
};

TEST_F(TextBoxTest, KeysMoveTheFocusBetweenNeighbours) {
  struct Case {
    const char* what;
    long style;
    const char* text;
    // Positions count the line breaks. In "ab\ncd\nef" 1 is on the first line, 4 lies between c
    // and d on the second, and 7 between e and f on the third.
    long from, to;  // the selection; equal for a caret
    int key;
    const char* focus;  // "before", "box" or "after"
    // What Char() returns. A key that moves the focus is used up, so it's false in the rows that
    // end in "before" or "after" and true in those that stay in the box.
    bool passed;
    int modifiers = wxMOD_NONE;
  };
  const Case cases[] = {
      {"Enter moves on", 0, "abc", 1, 1, WXK_RETURN, "after", false},
      {"numpad Enter moves on", 0, "abc", 1, 1, WXK_NUMPAD_ENTER, "after", false},
      {"Enter in a multi-line box stays", wxTE_MULTILINE, "abc", 1, 1, WXK_RETURN, "box", true},
      {"Left at the start", 0, "abc", 0, 0, WXK_LEFT, "before", false},
      {"Left inside", 0, "abc", 2, 2, WXK_LEFT, "box", true},
      {"Left at the start with a selection", 0, "abc", 0, 2, WXK_LEFT, "box", true},
      {"Right at the end", 0, "abc", 3, 3, WXK_RIGHT, "after", false},
      {"Right at the end with a selection", 0, "abc", 1, 3, WXK_RIGHT, "box", true},
      {"Up single-line", 0, "abc", 1, 1, WXK_UP, "before", false},
      {"Down single-line", 0, "abc", 1, 1, WXK_DOWN, "after", false},
      {"Up on the first line", wxTE_MULTILINE, "ab\ncd\nef", 1, 1, WXK_UP, "before", false},
      {"Up on a later line", wxTE_MULTILINE, "ab\ncd\nef", 4, 4, WXK_UP, "box", true},
      {"Down on the last line", wxTE_MULTILINE, "ab\ncd\nef", 7, 7, WXK_DOWN, "after", false},
      {"Down on an earlier line", wxTE_MULTILINE, "ab\ncd\nef", 4, 4, WXK_DOWN, "box", true},
      {"Shift+Enter does nothing", 0, "abc", 1, 1, WXK_RETURN, "box", true, wxMOD_SHIFT},
      {"Ctrl+Left is the native word move", 0, "abc", 0, 0, WXK_LEFT, "box", true, wxMOD_CONTROL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new frame for each case, because the style differs and the previous case may have left the
    // focus on a neighbour.
    Box(c.style, 0, c.text);
    Focus(box_);
    // Comes after Focus(), since gaining the focus selects the text and would overwrite the caret
    // or selection of the case.
    box_->SetSelection(c.from, c.to);
    EXPECT_EQ(Char(c.key, c.modifiers), c.passed);
    const wxWindow* expected = std::string(c.focus) == "before" ? before_ : std::string(c.focus) == "box"
                                                                               ? static_cast<wxWindow*>(box_)
                                                                               : after_;
    EXPECT_EQ(Focused(), expected);
  }
}

TEST_F(TextBoxTest, EnterPassesToTheNativeControlWhenAsked) {
  Box(0, 0, "abc");
  int entered = 0;
  box_->Bind(wxEVT_TEXT_ENTER, [&](wxCommandEvent& event) {
    ++entered;
    // Skipping lets the event travel on, so counting it doesn't change what the box does with
    // Enter.
    event.Skip();
  });
  box_->SetEnterPasses(true);
  Focus(box_);
  EXPECT_TRUE(Char(WXK_RETURN));
  EXPECT_EQ(entered, 1) << "the native control saw Enter";
  EXPECT_EQ(Focused(), box_);
  // Switching back restores the usual move to the next control. The count stays at 1 because the
  // native control is not given this Enter.
  box_->SetEnterPasses(false);
  EXPECT_FALSE(Char(WXK_RETURN));
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(Focused(), after_);
}

TEST_F(TextBoxTest, EditingKeys) {
  Box(0, 0, "hello");
  Focus(box_);
  // Starts inside the text, so that neither "all selected" nor "caret at the end" is true before
  // F2 is pressed.
  box_->SetInsertionPoint(2);
  // F2 twice: everything, then the caret at the end.
  EXPECT_TRUE(Char(WXK_F2));
  long from = 0, to = 0;
  box_->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 5);
  EXPECT_TRUE(Char(WXK_F2));
  box_->GetSelection(&from, &to);
  EXPECT_EQ(from, to);
  EXPECT_EQ(box_->GetInsertionPoint(), 5);
  // Ctrl+A, with Shift too, but not with Alt.
  box_->SetInsertionPoint(1);
  // A character event carries Ctrl+A as control code 1, not as the letter.
  Char(1, wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_EQ(box_->GetStringSelection(), "hello");
  // Moving the caret drops the selection made above. Without this the check after Ctrl+Alt would
  // find the old one.
  box_->SetInsertionPoint(1);
  Char(1, wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_FALSE(box_->HasSelection());
}

TEST_F(TextBoxTest, CtrlCCopiesTheSelectionOrTheWholeTextButNeverNothing) {
  Box(0, 0, "hello world");
  Focus(box_);
  // Characters 6 to 11 of "hello world" are "world". The later copy from a bare caret at 2 takes
  // the whole text.
  box_->SetSelection(6, 11);
  Char(3, wxMOD_CONTROL);
  EXPECT_EQ(Clipboard(), "world");
  box_->SetInsertionPoint(2);
  Char(3, wxMOD_CONTROL);
  EXPECT_EQ(Clipboard(), "hello world");
  box_->ChangeValue(wxString());
  // Puts known text on the clipboard first. With the box empty, a copy that went ahead would
  // replace "kept" with nothing.
  PutOnClipboard("kept");
  Char(3, wxMOD_CONTROL);
  EXPECT_EQ(Clipboard(), "kept");
}

TEST_F(TextBoxTest, ReadOnlyLookSwallowsCharactersWhileItsKeysAct) {
  // A read-only box refuses the focus by default. kTextFocusIfReadOnly lets it in, which the key
  // checks below depend on.
  Box(wxTE_READONLY | kTextFocusIfReadOnly, 0, "fixed");
  EXPECT_EQ(Rgb(box_->GetBackgroundColour()), Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT)));
  Focus(box_);
  EXPECT_EQ(Rgb(box_->GetBackgroundColour()), Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT)))
      << "no focus highlight";
  // False means the character was swallowed before the native control saw it, for a letter as well
  // as for Backspace.
  EXPECT_FALSE(Char('x'));
  EXPECT_FALSE(Char(WXK_BACK));
  EXPECT_EQ(box_->GetValue(), "fixed");
  box_->SetSelection(0, 3);
  // Copying still works in the read-only look: positions 0 to 3 of "fixed" give "fix". Enter
  // likewise still moves on.
  Char(3, wxMOD_CONTROL);
  EXPECT_EQ(Clipboard(), "fix");
  EXPECT_FALSE(Char(WXK_RETURN));
  EXPECT_EQ(Focused(), after_);
}

TEST_F(TextBoxTest, RealKeyPressesMoveTheFocusOnceAndReadOnlyTextStays) {
  // The cases below hold the neighbours' pointers, so the box is built before them and stays the
  // same through the loop.
  Box(0, 0, "abc");
  RealKeys keys(frame_);
  const struct {
    const char* what;
    int key;
    long caret;
    wxWindow* focus;
  } cases[] = {{"Down", WXK_DOWN, 1, after_}, {"Left at the start", WXK_LEFT, 0, before_}, {"Return", WXK_RETURN, 1, after_}};
  for (const auto& c : cases) {
    const auto prepare = [&] {
      // Reports whether the box really got the focus. The keys go to whichever window has it, so
      // pressing them without it would prove nothing.
      if (!watch_.TryFocus(box_)) return false;
      box_->SetInsertionPoint(c.caret);
      return true;
    };
    // The last function tells when the press has taken effect, here when the focus has left the
    // box. Where it went is checked separately below.
    EXPECT_TRUE(keys.Press(prepare, [&](wxUIActionSimulator& sim) { sim.Char(c.key); },
                           [&] { return Focused() != box_; }))
        << c.what;
    EXPECT_EQ(Focused(), c.focus) << c.what << ": GTK's own binding must not move it again";
  }

  // The box becomes read-only at run time, so the flag that still lets it take the focus is added
  // by hand.
  box_->SetReadOnly(true);
  box_->SetWindowStyleFlag(box_->GetWindowStyleFlag() | kTextFocusIfReadOnly);
  int typed = 0;
  // The text must not change and so can't show that the keys arrived. Key releases are counted
  // instead: x, y and Backspace make three.
  box_->Bind(wxEVT_KEY_UP, [&](wxKeyEvent& event) {
    ++typed;
    event.Skip();
  });
  const auto prepare = [&] {
    // Starts the count again with every preparation, so releases from an earlier attempt don't add
    // up to three.
    typed = 0;
    box_->SetInsertionPointEnd();
    return watch_.TryFocus(box_);
  };
  EXPECT_TRUE(keys.Press(prepare, [](wxUIActionSimulator& sim) {
    sim.Text("xy");
    sim.Char(WXK_BACK);
  }, [&] { return typed >= 3; }));
  EXPECT_EQ(box_->GetValue(), "abc");
}

TEST_F(TextBoxTest, EscapeGivesBackTheTextBeforeTheLastEdit) {
  Box(0, 0, "start");
  RealKeys keys(frame_);
  const auto focusAtEnd = [&] {
    // Resets the text as part of the preparation. A repeated attempt would otherwise type after
    // the first "12" and end in "start1212".
    box_->ChangeValue("start");
    if (!watch_.TryFocus(box_)) return false;
    box_->SetInsertionPointEnd();
    return true;
  };
  // An ASSERT, because both Escape steps need "start12" as the last edit.
  ASSERT_TRUE(keys.Press(focusAtEnd, [](wxUIActionSimulator& sim) { sim.Text("12"); },
                         [&] { return box_->GetValue() == "start12"; }))
      << box_->GetValue();
  // Leaves the text alone, unlike the preparation above: setting it again would destroy the state
  // that Escape is to undo.
  const auto focused = [&] { return watch_.TryFocus(box_); };
  EXPECT_TRUE(keys.Press(focused, [](wxUIActionSimulator& sim) { sim.Char(WXK_ESCAPE); },
                         [&] { return box_->GetValue() == "start"; }))
      << box_->GetValue();
  // A second Escape redoes, as a one-level undo does.
  EXPECT_TRUE(keys.Press(focused, [](wxUIActionSimulator& sim) { sim.Char(WXK_ESCAPE); },
                         [&] { return box_->GetValue() == "start12"; }))
      << box_->GetValue();
}

TEST_F(TextBoxTest, FocusHighlightAndBackgroundGivenWhileFocused) {
  Box(0, 0, "x");
  const wxColour yellow(255, 255, 0);
  EXPECT_TRUE(box_->SetBackgroundColour(yellow));
  EXPECT_EQ(Rgb(box_->GetBackgroundColour()), Rgb(yellow));
  Focus(box_);
  EXPECT_EQ(Rgb(box_->GetBackgroundColour()), Rgb(kHighlight));
  const wxColour green(0, 200, 0);
  // The call succeeds although the visible colour doesn't change. Green is remembered and appears
  // when the focus leaves, in place of the earlier yellow.
  EXPECT_TRUE(box_->SetBackgroundColour(green));
  EXPECT_EQ(Rgb(box_->GetBackgroundColour()), Rgb(kHighlight)) << "the highlight stays";
  Focus(after_);
  EXPECT_EQ(Rgb(box_->GetBackgroundColour()), Rgb(green));
}

TEST_F(TextBoxTest, FocusSelectsTheTextAndLeavingReformatsIt) {
  Box(0, kFormatFixed, "3");
  Focus(box_);
  EXPECT_EQ(box_->GetStringSelection(), "3");
  // ChangeValue sends no text event, so the single one counted later comes from the reformatting
  // on leaving, 3.14159 to two places.
  box_->ChangeValue("3.14159");
  int changes = 0;
  box_->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });
  Focus(after_);
  EXPECT_EQ(box_->GetValue(), "3.14");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(box_->GetInsertionPoint(), 0);
  // Leaving a second time formats 3.14 to 3.14. As the text is equal it isn't set, and no event
  // follows.
  Focus(box_);
  Focus(after_);
  EXPECT_EQ(changes, 1) << "the same text is not set again";
}

TEST_F(TextBoxTest, AcceptsFocusByStyleStateAndVisibility) {
  struct Case {
    const char* what;
    long style;
    bool hide, disable;
    bool accepts;
  };
  const Case cases[] = {
      {"plain", 0, false, false, true},
      {"NO_FOCUS", kTextNoFocus, false, false, false},
      {"read-only look", wxTE_READONLY, false, false, false},
      {"read-only look that takes the focus", wxTE_READONLY | kTextFocusIfReadOnly, false, false, true},
      {"hidden", 0, true, false, false},
      {"disabled", 0, false, true, false},
  };
  // Needed for panel_, the parent of the boxes made in the loop.
  Box();
  for (const auto& c : cases) {
    // Made on the stack, so it removes itself from the panel at the end of each pass, before the
    // frame goes.
    TextCtrl box(panel_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, c.style, 0, "t");
    if (c.hide) box.Hide();
    if (c.disable) box.Disable();
    EXPECT_EQ(box.AcceptsFocus(), c.accepts) << c.what;
    EXPECT_EQ(box.AcceptsFocusFromKeyboard(), c.accepts) << c.what;
  }
}

TEST_F(TextBoxTest, DisablingTheFocusedBoxMovesTheFocusOn) {
  Box(0, 0, "x");
  Focus(box_);
  // A disabled window can't keep the focus, so the box hands it to the control after it.
  box_->Disable();
  EXPECT_EQ(Focused(), after_);
  EXPECT_FALSE(box_->IsEnabled());
}

TEST_F(TextBoxTest, CurrencyChangeShowsTheValueAgainAndRebuildsTheValidator) {
  Box(0, kFormatCurrency, "12.5");
  // Sets the value through the formatter, so that the text compared later already has its currency
  // form.
  box_->SetVariant("12.5");
  // wxWidgets stores a clone of the validator, not this temporary. The stored one has to be read
  // back with GetValidator().
  box_->SetValidator(NumericTextValidator("Amount", 0, 100, true, false, -1));
  const wxString before = box_->GetValue();
  EXPECT_EQ(box_->GetCurrencyId(), -1);
  int changes = 0;
  box_->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });
  box_->SetCurrencyId(7);
  EXPECT_EQ(box_->GetCurrencyId(), 7);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(box_->GetValue(), before) << "every currency shows the same symbol here";
  // Fetched after the change of currency and not before, as the rebuilding may replace the object
  // an earlier pointer refers to.
  auto* validator = dynamic_cast<NumericTextValidator*>(box_->GetValidator());
  ASSERT_NE(validator, nullptr);
  EXPECT_EQ(validator->GetCurrencyId(), 7);
  box_->SetCurrencyId(7);
  EXPECT_EQ(changes, 1) << "the same id changes nothing";

  // Without a currency formatter there is nothing to hold the id, so setting 7 leaves the answer
  // at -1.
  Box(0, kFormatFixed, "1");
  box_->SetCurrencyId(7);
  EXPECT_EQ(box_->GetCurrencyId(), -1) << "not a currency formatter";
}

TEST_F(TextBoxTest, VariantsGoThroughTheFormatter) {
  Box(0, kFormatPercent, "");
  // The value is in percent already: 12.5 shows as 12.50%, not as 1250%, and reads back as 12.5.
  box_->SetVariant("12.5");
  EXPECT_EQ(box_->GetValue(), "12.50%");
  EXPECT_EQ(box_->GetInsertionPoint(), 0);
  EXPECT_DOUBLE_EQ(box_->GetVariant().ToDouble(), 12.5);
  // With no formatter the text passes unchanged in both directions.
  box_->SetFormatter(nullptr);
  box_->SetVariant("plain");
  EXPECT_EQ(box_->GetValue(), "plain");
  EXPECT_EQ(box_->GetVariant().ToString(), L"plain");
}

// ---- Validator -------------------------------------------------------------------------------

class ValidatorTest : public TextBoxTest {
 protected:
  // Validates text with a validator attached to the box.
  bool Validate(const NumericTextValidator& validator, const wxString& text) {
    // Builds the box on first use and keeps it for later calls in the same test, each of which
    // replaces the validator and the text.
    if (!box_) Box();
    box_->SetValidator(validator);
    box_->ChangeValue(text);
    return box_->GetValidator()->Validate(frame_);
  }
};

TEST_F(ValidatorTest, AllowedCharacters) {
  const struct {
    const char* what;
    double minimum;
    bool negative;
    bool minus;
  } cases[] = {{"negative below zero", -5, true, true},
               {"negative with minimum 0", 0, true, false},
               {"no negatives", -5, false, false}};
  for (const auto& c : cases) {
    NumericTextValidator validator("V", c.minimum, 10, false, c.negative, 3);
    const wxString chars = validator.GetCharIncludes();
    // A minus is allowed if negatives are permitted and the minimum is below zero. With a minimum
    // of 0 the permission alone is not enough.
    EXPECT_EQ(chars.Find('-') != wxNOT_FOUND, c.minus) << c.what;
    for (const wchar_t* d = L"0123456789,.%()"; *d; ++d) EXPECT_NE(chars.Find(*d), wxNOT_FOUND) << c.what;
    EXPECT_NE(chars.Find(wxString(util::GetCurrencySymbol(3))), wxNOT_FOUND) << c.what;
    EXPECT_EQ(chars.Find('a'), wxNOT_FOUND) << c.what;
  }
  // Empties the list of recorded dialogs, so the count of one below belongs to this validation
  // alone.
  testsupport::TakeShownDialogs();
  // The minimum is 0, so the minus is not among the allowed characters and "-1" is refused before
  // its value is compared with the range.
  EXPECT_FALSE(Validate(NumericTextValidator("V", 0, 10, false, true, -1), "-1"));
  const auto dialogs = testsupport::TakeShownDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].caption, L"Out of range") << "the base check refuses the character";
}

TEST_F(ValidatorTest, RangeMessageAndReading) {
  struct Case {
    const char* what;
    double minimum, maximum;
    // Decides how the bounds are written in the message, 1.00 or 1. It doesn't restrict the input:
    // 7.5 passes without it.
    bool twoDecimals;
    int currency;
    // Brackets make an amount negative, so "(45.00)" is -45: inside -50 to 0, but outside 0 to 50.
    // Text that gives no number counts as 0, which fails for 1 to 10 and passes for -1 to 1.
    const char* text;
    const wchar_t* message;  // null: valid
  };
  const Case cases[] = {
      {"two decimals", 1, 10, true, -1, "12", L"Count must be between 1.00 and 10.00."},
      {"no decimals", 1, 10, false, -1, "12", L"Count must be between 1 and 10."},
      {"inside", 1, 10, false, -1, "7.5", nullptr},
      {"bounds count", 1, 10, false, -1, "10", nullptr},
      {"unreadable is 0", 1, 10, false, -1, ".", L"Count must be between 1 and 10."},
      {"unreadable 0 inside", -1, 1, false, -1, "()", nullptr},
      {"money in brackets is negative", -50, 0, true, 2, "(45.00)", nullptr},
      {"money in brackets below", 0, 50, true, 2, "(45.00)", L"Count must be between 0.00 and 50.00."},
      {"money above", 0, 50, true, 2, "1,234.00", L"Count must be between 0.00 and 50.00."},
  };
  for (const auto& c : cases) {
    testsupport::TakeShownDialogs();
    const bool valid = Validate(NumericTextValidator("Count", c.minimum, c.maximum, c.twoDecimals, true, c.currency),
                                c.text);
    EXPECT_EQ(valid, c.message == nullptr) << c.what;
    const auto dialogs = testsupport::TakeShownDialogs();
    if (!c.message) {
      EXPECT_TRUE(dialogs.empty()) << c.what;
      // A valid text shows no dialog, so the checks that read the first one are skipped.
      continue;
    }
    ASSERT_EQ(dialogs.size(), 1u) << c.what;
    EXPECT_EQ(dialogs[0].caption, L"Out of range") << c.what;
    EXPECT_EQ(dialogs[0].message, c.message) << c.what;
  }
}

TEST_F(ValidatorTest, ClonesKeepEverythingAndRebuildTheirCharacters) {
  NumericTextValidator original("Rate", -2, 2, true, true, 4);
  // Gives the original a character set its settings would not produce. The clone works its set out
  // from the settings, so it has the minus and lacks the z.
  original.SetCharIncludes("z");
  // Clone() hands over a new object that the caller must delete.
  std::unique_ptr<wxObject> clone(original.Clone());
  auto* copy = dynamic_cast<NumericTextValidator*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetCurrencyId(), 4);
  EXPECT_NE(copy->GetCharIncludes().Find('-'), wxNOT_FOUND);
  EXPECT_EQ(copy->GetCharIncludes().Find('z'), wxNOT_FOUND);
  // The copy is not attached to a box yet. Both transfers still report success.
  EXPECT_TRUE(copy->TransferFromWindow());
  EXPECT_TRUE(copy->TransferToWindow());
  Box();
  // The box makes its own clone again, so this checks that a clone of a clone keeps the name, the
  // range and the two decimals.
  box_->SetValidator(*copy);
  box_->ChangeValue("3");
  testsupport::TakeShownDialogs();
  EXPECT_FALSE(box_->GetValidator()->Validate(frame_));
  const auto dialogs = testsupport::TakeShownDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].message, L"Rate must be between -2.00 and 2.00.");
}

}  // namespace
