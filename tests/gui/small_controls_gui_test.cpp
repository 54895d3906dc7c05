// The small controls: the colour swatch, the popup window and the twin check box and radio
// button. Focus and keys arrive as synthetic events: there is no window manager under Xvfb.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "gui/controls/check_box.h"
#include "gui/controls/colour_select.h"
#include "gui/controls/popup_window.h"
#include "test_support.h"

namespace {

class SmallControls : public ::testing::Test {
 protected:
  SmallControls() : frame_(new wxFrame(nullptr, wxID_ANY, "small", wxPoint(40, 30), wxSize(400, 300))) {
    panel_ = new wxPanel(frame_, wxID_ANY);
    frame_->Show();
  }
  ~SmallControls() override { delete frame_; }

  static bool Process(wxWindow* window, wxEvent& event) {
    event.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(event);
  }
  // True when the event was passed on.
  static bool Mouse(wxWindow* window, wxEventType type, wxPoint at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
    Process(window, event);
    return event.GetSkipped();
  }
  static void Focus(wxWindow* window, wxEventType type, wxWindow* other) {
    wxFocusEvent event(type, window->GetId());
    event.SetWindow(other);
    Process(window, event);
  }

  wxFrame* frame_;
  wxPanel* panel_;
};

// ---- Colour swatch ----------------------------------------------------------------------------

// Answers the chooser with a fixed colour (invalid: cancelled) and counts the calls.
class ChooserAnswer {
 public:
  explicit ChooserAnswer(const wxColour& answer)
      : previous_(gui::SetColourChooser([this, answer](wxWindow*, const wxColour& initial) {
          ++calls;
          initial_ = initial;
          return answer;
        })) {}
  ~ChooserAnswer() { gui::SetColourChooser(previous_); }
  int calls = 0;
  wxColour initial_;

 private:
  gui::ColourChooser previous_;
};

TEST(ColourSelectParse, TextsReadBackAsLowerCaseHexPairs) {
  struct Case {
    const char* text;
    bool valid;
    const char* value;  // read back through a swatch
  } const cases[] = {
      {"0x1a2b3c", true, "0x1a2b3c"},  {"0X1A2B3C", true, "0x1a2b3c"}, {"#1A2B3C", true, "0x1a2b3c"},
      {"RED", true, "0xff0000"},       {"", false, "0x000000"},        {"0xzz2b3c", true, "0x002b3c"},
      {"0x1z2b3c", true, "0x012b3c"},  {"0-102030", true, "0x102030"}, {"0rangeXY", true, "0x0a0000"},
      {"no colour", false, "0x000000"},
  };
  wxFrame frame(nullptr, wxID_ANY, "parse");
  gui::ColourSelect swatch(&frame, wxID_ANY);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(gui::ColourSelect::ParseColour(c.text).IsOk(), c.valid);
    swatch.SetValue(c.text);
    EXPECT_EQ(swatch.GetValue(), c.value);
  }
}

TEST_F(SmallControls, AnUnsetColourReadsAsZerosAndPaintsOnlyItsFrame) {
  auto* swatch = new gui::ColourSelect(panel_, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
  EXPECT_FALSE(swatch->GetColour().IsOk());
  EXPECT_EQ(swatch->GetValue(), "0x000000");
  EXPECT_EQ(swatch->GetSize(), wxSize(30, 30));
  EXPECT_EQ((new gui::ColourSelect(panel_, wxID_ANY))->GetBestSize(), wxSize(20, 20));
  EXPECT_EQ(swatch->GetName(), "panel");
  EXPECT_TRUE(swatch->HasFlag(wxWANTS_CHARS));
  // A paint with the unset colour must not reach its channels (the test fails on an assertion).
  swatch->Refresh();
  swatch->Update();
  swatch->Enable(false);
  swatch->Update();
}

TEST_F(SmallControls, ThePressedSwatchOpensTheChooserOnceOnRelease) {
  auto* swatch = new gui::ColourSelect(panel_, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
  swatch->SetValue("0x102030");
  {
    ChooserAnswer chosen(wxColour(0xab, 0xcd, 0xef));
    Mouse(swatch, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    Mouse(swatch, wxEVT_MOTION, wxPoint(200, 200));
    Mouse(swatch, wxEVT_LEFT_UP, wxPoint(200, 200));
    EXPECT_EQ(chosen.calls, 1);
    EXPECT_EQ(chosen.initial_, wxColour(0x10, 0x20, 0x30));
    EXPECT_EQ(swatch->GetValue(), "0xabcdef");
    EXPECT_FALSE(swatch->HasCapture());
    // A release without a press opens nothing.
    Mouse(swatch, wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_EQ(chosen.calls, 1);
  }
  ChooserAnswer cancelled(wxNullColour);
  Mouse(swatch, wxEVT_LEFT_DOWN, wxPoint(5, 5));
  Mouse(swatch, wxEVT_LEFT_UP, wxPoint(5, 5));
  EXPECT_EQ(cancelled.calls, 1);
  EXPECT_EQ(swatch->GetValue(), "0xabcdef");
}

TEST_F(SmallControls, EveryMouseEventIsPassedOn) {
  auto* swatch = new gui::ColourSelect(panel_, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
  ChooserAnswer chosen(wxNullColour);
  for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_MOTION, wxEVT_LEFT_UP, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN,
                           wxEVT_LEFT_DCLICK, wxEVT_ENTER_WINDOW, wxEVT_MOUSEWHEEL}) {
    EXPECT_TRUE(Mouse(swatch, type, wxPoint(5, 5))) << type;
  }
  EXPECT_EQ(chosen.calls, 1);
}

TEST_F(SmallControls, TheToolkitChooserIsAnsweredByTheDialogHook) {
  auto* swatch = new gui::ColourSelect(panel_, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
  swatch->SetValue("0x102030");
  testsupport::TakeShownDialogs();
  testsupport::SetDialogAnswer(wxID_CANCEL);
  Mouse(swatch, wxEVT_LEFT_DOWN, wxPoint(5, 5));
  Mouse(swatch, wxEVT_LEFT_UP, wxPoint(5, 5));
  testsupport::SetDialogAnswer(wxID_OK);
  EXPECT_EQ(testsupport::TakeShownDialogs().size(), 1u);
  EXPECT_EQ(swatch->GetValue(), "0x102030");
}

TEST_F(SmallControls, TabNeverStopsOnTheSwatch) {
  auto* swatch = new gui::ColourSelect(panel_, wxID_ANY);
  EXPECT_FALSE(swatch->AcceptsFocus());
  EXPECT_FALSE(swatch->CanAcceptFocusFromKeyboard());
}

// ---- Check box and radio button ---------------------------------------------------------------

// The flags of each navigation that reaches the parent; the event stops there.
class NavigationRecorder {
 public:
  explicit NavigationRecorder(wxWindow* parent) {
    parent->Bind(wxEVT_NAVIGATION_KEY, [this](wxNavigationKeyEvent& event) {
      flags.push_back((event.GetDirection() ? wxNavigationKeyEvent::IsForward : 0) |
                      (event.IsWindowChange() ? wxNavigationKeyEvent::WinChange : 0) |
                      (event.IsFromTab() ? wxNavigationKeyEvent::FromTab : 0));
    });
  }
  std::vector<int> flags;
};

enum Twin { kCheck, kRadio };

wxControl* MakeTwin(Twin twin, wxWindow* parent, long style = 0) {
  if (twin == kCheck) return new gui::CheckBox(parent, wxID_ANY, "Box", wxDefaultPosition, wxDefaultSize, style);
  return new gui::RadioButton(parent, wxID_ANY, "Radio", wxDefaultPosition, wxDefaultSize, style);
}

TEST_F(SmallControls, TwinsHighlightWhileFocusedAndGoBackAfterwards) {
  for (Twin twin : {kCheck, kRadio}) {
    SCOPED_TRACE(twin == kCheck ? "check box" : "radio button");
    wxControl* plain = MakeTwin(twin, panel_);
    wxControl* coloured = MakeTwin(twin, panel_);
    const wxColour own(10, 120, 30);
    coloured->SetBackgroundColour(own);
    EXPECT_EQ(plain->GetName(), twin == kCheck ? "check" : "radioButton");
    EXPECT_TRUE(plain->HasFlag(wxWANTS_CHARS));
    for (wxControl* control : {plain, coloured}) {
      const bool hadOwn = control->UseBgCol();
      Focus(control, wxEVT_SET_FOCUS, nullptr);
      EXPECT_EQ(control->GetBackgroundColour(), wxColour(170, 223, 255));
      // A second set-focus must not take the highlight for the colour to go back to.
      Focus(control, wxEVT_SET_FOCUS, nullptr);
      Focus(control, wxEVT_KILL_FOCUS, nullptr);
      EXPECT_EQ(control->UseBgCol(), hadOwn);
      if (hadOwn) {
        EXPECT_EQ(control->GetBackgroundColour(), own);
      }
      EXPECT_NE(control->GetBackgroundColour(), wxColour(170, 223, 255));
    }
  }
}

TEST_F(SmallControls, EnterAndArrowsNavigateOnceWithoutModifiersTabAlways) {
  struct Case {
    int key;
    int modifiers;
    int check, radio;  // flags at the parent; -1: no navigation
  } const cases[] = {
      {WXK_RETURN, 0, 1, 1},
      {WXK_NUMPAD_ENTER, 0, 1, 1},
      {WXK_RIGHT, 0, 1, 1},
      {WXK_DOWN, 0, 1, 1},
      {WXK_LEFT, 0, 0, 0},
      {WXK_UP, 0, 0, 0},
      {WXK_RIGHT, wxMOD_CONTROL, -1, -1},
      {WXK_DOWN, wxMOD_SHIFT, -1, -1},
      {WXK_RETURN, wxMOD_ALT, -1, -1},
      {WXK_LEFT, wxMOD_CONTROL, -1, -1},
      {'a', 0, -1, -1},
      {WXK_SPACE, 0, -1, -1},
      {WXK_TAB, 0, 1, 5},
      {WXK_TAB, wxMOD_SHIFT, 0, 4},
      {WXK_TAB, wxMOD_CONTROL, 1, 5},
  };
  NavigationRecorder recorder(panel_);
  // The radio button stands in a group, where the toolkit moves between the buttons itself.
  wxControl* check = MakeTwin(kCheck, panel_);
  wxControl* radio = MakeTwin(kRadio, panel_, wxRB_GROUP);
  MakeTwin(kRadio, panel_);
  for (const Case& c : cases) {
    for (Twin twin : {kCheck, kRadio}) {
      SCOPED_TRACE(testing::Message() << "key " << c.key << " modifiers " << c.modifiers
                                      << (twin == kCheck ? " check box" : " radio button"));
      recorder.flags.clear();
      wxKeyEvent event(wxEVT_CHAR);
      event.m_keyCode = c.key;
      event.m_controlDown = (c.modifiers & wxMOD_CONTROL) != 0;
      event.m_shiftDown = (c.modifiers & wxMOD_SHIFT) != 0;
      event.m_altDown = (c.modifiers & wxMOD_ALT) != 0;
      Process(twin == kCheck ? check : radio, event);
      const int expected = twin == kCheck ? c.check : c.radio;
      if (expected < 0) {
        EXPECT_TRUE(recorder.flags.empty());
        EXPECT_TRUE(event.GetSkipped());
      } else {
        EXPECT_EQ(recorder.flags, std::vector<int>{expected});
        // Passed on, the key would move the focus a second time.
        EXPECT_FALSE(event.GetSkipped());
      }
    }
  }
}

TEST_F(SmallControls, UnkeptNavigationMovesTheFocusPastNoFocusSiblings) {
  auto* group = new wxPanel(panel_, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
  wxControl* first = MakeTwin(kCheck, group);
  MakeTwin(kCheck, group, gui::kStyleNoFocus);
  wxControl* last = MakeTwin(kRadio, group, wxRB_GROUP);
  struct Case {
    wxControl* from;
    int key;
    wxControl* to;
  } const cases[] = {{first, WXK_RETURN, last}, {last, WXK_UP, first}, {first, WXK_LEFT, last},
                     {last, WXK_TAB, first}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    c.from->SetFocus();
    ASSERT_EQ(wxWindow::FindFocus(), c.from);
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = c.key;
    Process(c.from, event);
    EXPECT_EQ(wxWindow::FindFocus(), c.to);
  }
}

TEST_F(SmallControls, TheNoFocusBitKeepsTwinsOutOfTheFocusOrder) {
  for (Twin twin : {kCheck, kRadio}) {
    SCOPED_TRACE(twin == kCheck ? "check box" : "radio button");
    wxControl* open = MakeTwin(twin, panel_);
    wxControl* closed = MakeTwin(twin, panel_, gui::kStyleNoFocus);
    EXPECT_TRUE(open->AcceptsFocus());
    EXPECT_TRUE(open->CanAcceptFocusFromKeyboard());
    EXPECT_FALSE(closed->AcceptsFocus());
    EXPECT_FALSE(closed->CanAcceptFocusFromKeyboard());
    open->Enable(false);
    EXPECT_FALSE(open->AcceptsFocus());
    open->Enable(true);
    open->Hide();
    EXPECT_FALSE(open->AcceptsFocus());
  }
}

// ---- Popup window -----------------------------------------------------------------------------

class Popups : public SmallControls {
 protected:
  gui::PopupWindow* MakePopup() {
    auto* popup = new gui::PopupWindow(frame_, wxID_ANY, "", wxDefaultPosition, wxSize(100, 80), wxBORDER_NONE);
    first_ = new wxButton(popup, wxID_ANY, "one");
    second_ = new wxButton(popup, wxID_ANY, "two", wxPoint(0, 40));
    return popup;
  }
  static bool Destroyed(wxWindow* popup) { return wxTheApp->IsScheduledForDestruction(popup); }
  // Deletes what was destroyed; the rest is deleted with the frame.
  ~Popups() override { wxTheApp->ProcessIdle(); }

  wxButton* first_ = nullptr;
  wxButton* second_ = nullptr;
};

TEST_F(Popups, TabTraversalOnceAFocusableChildIsAdded) {
  auto* popup = new gui::PopupWindow(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  // wxGTK dialogs start with the style: take it away to see it come back.
  popup->SetWindowStyleFlag(popup->GetWindowStyleFlag() & ~wxTAB_TRAVERSAL);
  new wxStaticText(popup, wxID_ANY, "label");
  EXPECT_FALSE(popup->HasFlag(wxTAB_TRAVERSAL));
  new wxButton(popup, wxID_ANY, "button");
  EXPECT_TRUE(popup->HasFlag(wxTAB_TRAVERSAL));
}

TEST_F(Popups, FocusInsideKeepsItFocusOutsideOrNowhereDestroysIt) {
  struct Case {
    const char* what;
    int from;  // 0 the popup, 1 the first child
    int to;    // 0 the popup, 1 the first child, 2 the second child, 3 the frame's panel, 4 no window
    bool destroyed;
  } const cases[] = {
      {"child to child", 1, 2, false}, {"popup to child", 0, 1, false}, {"child to popup", 1, 0, false},
      {"child to outside", 1, 3, true}, {"popup to outside", 0, 3, true}, {"child to nowhere", 1, 4, true},
      {"popup to nowhere", 0, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gui::PopupWindow* popup = MakePopup();
    wxWindow* windows[] = {popup, first_, second_, panel_, nullptr};
    Focus(windows[c.from], wxEVT_KILL_FOCUS, windows[c.to]);
    EXPECT_EQ(Destroyed(popup), c.destroyed);
    if (!c.destroyed) popup->Destroy();
  }
}

TEST_F(Popups, TabDestroysItAndOtherKeysPassOn) {
  gui::PopupWindow* popup = MakePopup();
  for (int key : {int('a'), int(WXK_RETURN), int(WXK_ESCAPE)}) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    Process(popup, event);
    EXPECT_TRUE(event.GetSkipped()) << key;
    EXPECT_FALSE(Destroyed(popup)) << key;
  }
  wxKeyEvent tab(wxEVT_KEY_DOWN);
  tab.m_keyCode = WXK_TAB;
  Process(popup, tab);
  EXPECT_TRUE(Destroyed(popup));
}

}  // namespace
