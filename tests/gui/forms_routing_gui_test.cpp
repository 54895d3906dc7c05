// Which events of a form's window and controls reach which of its operations: injected events
// on plain wx controls of each kind, and real focus changes.
#include <gtest/gtest.h>

#include <string>

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/listctrl.h>
#include <wx/calctrl.h>
#include <wx/checklst.h>
#include <wx/webview.h>

#include "forms_fixture.h"
#include "gui/base/control_types.h"

namespace {

using namespace gui;

// One control of every routed kind that exists now, on a panel form inside the test's frame.
class RoutingTest : public FormTest {
 protected:
  // The final Take empties the log of whatever loading and showing the form recorded, so each
  // test's first Take returns only the calls its own events caused. TXT is the one control given a
  // starting value; the tests look controls up by the names given here.
  RoutingTest() {
    const std::string controls =
        Ctrl("TXT", kKindTextBox, "<value>start</value>") + Ctrl("TXT2", kKindTextBox) +
        Ctrl("STATIC", kKindStaticText) + Ctrl("BITMAP", kKindStaticBitmap) + Ctrl("RICH", kKindRichText) +
        Ctrl("CHK", kKindCheckBox) + Ctrl("RADIO", kKindRadioButton) + Ctrl("TOGGLE", kKindToggleButton) +
        Ctrl("FLATTOGGLE", kKindFlatToggleButton) + Ctrl("BTN", kKindButton) + Ctrl("BMPBTN", kKindBitmapButton) +
        Ctrl("FLAT", kKindFlatButton) + Ctrl("FLATCHOICE", kKindFlatChoice) + Ctrl("RADIOBOX", kKindRadioBox) +
        Ctrl("COMBO", kKindSuperCombo) + Ctrl("LIST", kKindListCtrl) + Ctrl("CHECKLIST", kKindCheckList) +
        Ctrl("RANGE", kKindDateRange) + Ctrl("TREE", kKindTreeCtrl) + Ctrl("CAL", kKindCalendar) +
        Ctrl("LIB", kKindMultiLib) + Ctrl("WEB", kKindWebBrowse) + Ctrl("TAB", kKindNotebookTab) +
        Ctrl("CHOICE", kKindChoice);
    form_ = MakeForm(Root("MAIN", kKindPanel, controls), "MAIN", frame_);
    form_->Show();
    log_.Take();
  }

  // Sends the event from the control as the control would; true when it was handled.
  bool Send(const char* name, wxEvent& event) {
    // The name must be one of the constructor's controls: the check only records a failure and the
    // pointer is used straight after it.
    wxWindow* control = form_->FindWindowByName(name);
    EXPECT_NE(control, nullptr) << name;
    // The form's command bindings go by control id, so an event with the wrong id would match no
    // route or that of another control.
    event.SetId(control->GetId());
    event.SetEventObject(control);
    // Processing starts at GetEventHandler(), the top of the control's handler chain, and not at
    // the control itself. Handlers pushed onto the control would be bypassed if the event were
    // given to the window directly.
    return control->GetEventHandler()->ProcessEvent(event);
  }
  // Returns the operations logged since the last Take, joined by "|" in call order; an empty
  // string means the form was not called. Whether the event was handled is not reported, so tests
  // that need that look at handlers bound further along.
  std::string Command(const char* name, wxEventType type, int index = 0, const wxString& text = "") {
    wxCommandEvent event(type);
    event.SetInt(index);
    event.SetString(text);
    Send(name, event);
    return log_.Take();
  }

  // The form can go before the test ends: one test deletes it directly and another destroys its
  // window. After either, this pointer must not be used again.
  RecordingForm* form_;
};

// Each row injects one event and compares the whole log, so an extra call fails as surely as a
// missing one. Where a change is reported, the order matters too: Validate comes before Changed,
// as in "Validate CHK|Changed CHK".
TEST_F(RoutingTest, EventsReachTheOperationOfTheirKind) {
  struct Case {
    const char* control;
    wxEventType type;
    const char* calls;
  };
  // The same event type can mean different things by kind. wxEVT_BUTTON is a click on BTN and
  // FLATTOGGLE but nothing on TXT, while TOGGLE clicks through wxEVT_TOGGLEBUTTON. A new kind
  // needs rows for the events it routes, and one for an event it must ignore.
  const Case cases[] = {
      // Commands bound on the form for the control's id.
      {"TXT", wxEVT_TEXT, "Text TXT"},
      {"RICH", wxEVT_TEXT, "Text RICH"},
      {"CHK", wxEVT_CHECKBOX, "Validate CHK|Changed CHK"},
      {"RADIO", wxEVT_RADIOBUTTON, "Click RADIO"},
      {"TOGGLE", wxEVT_TOGGLEBUTTON, "Click TOGGLE"},
      {"FLATTOGGLE", wxEVT_BUTTON, "Click FLATTOGGLE"},
      {"BTN", wxEVT_BUTTON, "Click BTN"},
      {"BTN", wxEVT_COMMAND_RIGHT_CLICK, "RightClick BTN"},
      {"BMPBTN", wxEVT_BUTTON, "Click BMPBTN"},
      {"FLAT", wxEVT_COMMAND_RIGHT_CLICK, "RightClick FLAT"},
      {"FLATCHOICE", wxEVT_BUTTON, "Click FLATCHOICE"},
      {"RADIOBOX", wxEVT_RADIOBOX, "Click RADIOBOX"},
      {"COMBO", wxEVT_COMMAND_KILL_FOCUS, "Validate COMBO|Changed COMBO"},
      {"COMBO", wxEVT_TEXT, "Text COMBO"},
      {"COMBO", EVT_SUPERCOMBO(), "Click COMBO"},
      {"LIST", wxEVT_LIST_ITEM_SELECTED, "Click LIST"},
      {"LIST", wxEVT_LIST_ITEM_DESELECTED, "Click LIST"},
      {"LIST", wxEVT_LIST_ITEM_ACTIVATED, "DoubleClick LIST"},
      {"CHECKLIST", wxEVT_CHECKLISTBOX, "Validate CHECKLIST|Changed CHECKLIST"},
      {"RANGE", wxEVT_COMMAND_ENTER, "Validate RANGE|Changed RANGE"},
      {"TREE", wxEVT_COMMAND_RIGHT_CLICK, "RightClick TREE"},
      {"TREE", wxEVT_TEXT, "Text TREE"},
      {"CAL", wxEVT_CALENDAR_SEL_CHANGED, "Click CAL"},
      {"LIB", wxEVT_COMMAND_ENTER, "Validate LIB|Changed LIB"},
      // Not bound for the kind.
      {"TXT", wxEVT_BUTTON, ""},
      {"CHK", wxEVT_TEXT, ""},
      {"STATIC", wxEVT_BUTTON, ""},
      {"CHOICE", wxEVT_CHOICE, ""},
      {"BTN", wxEVT_MENU, ""},
      {"LIB", wxEVT_BUTTON, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    // The index defaults to 0, which for the LIST rows stands for an existing row; the check after
    // the loop passes -1 to get the case without one.
    EXPECT_EQ(Command(c.control, c.type), c.calls) << "event type " << c.type;
  }
  // A list double click with no row under the mouse calls nothing.
  EXPECT_EQ(Command("LIST", wxEVT_LIST_ITEM_ACTIVATED, -1), "");
}

// Two things are checked for each mouse event: which operation the form logs, and that the control
// still receives the event afterwards, whether or not the form has a use for it.
TEST_F(RoutingTest, MouseAndKeysOfTextAndPictureKindsReachTheForm) {
  struct Case {
    const char* control;
    wxEventType type;
    const char* calls;
  };
  // Each pair of control and event type may appear only once. The handler bound in the loop stays
  // on the control and refers to that pass's counter, so a repeated pair would call it after the
  // counter has gone.
  const Case cases[] = {
      {"STATIC", wxEVT_LEFT_UP, "Click STATIC"},
      {"STATIC", wxEVT_LEFT_DCLICK, "DoubleClick STATIC"},
      {"BITMAP", wxEVT_RIGHT_UP, "RightClick BITMAP"},
      {"TXT", wxEVT_LEFT_DCLICK, "DoubleClick TXT"},
      {"RICH", wxEVT_LEFT_UP, "Click RICH"},
      {"STATIC", wxEVT_ENTER_WINDOW, ""},
      {"STATIC", wxEVT_LEAVE_WINDOW, ""},
      // Other kinds keep their mouse.
      {"BTN", wxEVT_LEFT_UP, ""},
      {"CHK", wxEVT_RIGHT_UP, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    wxMouseEvent mouse(c.type);
    int reached = 0;
    wxWindow* control = form_->FindWindowByName(c.control);
    // The event type is known only at run time, so it is wrapped in a wxEventTypeTag to tell Bind
    // which event class the handler takes. Skipping leaves the control's own default handling in
    // place.
    control->Bind(wxEventTypeTag<wxMouseEvent>(c.type), [&reached](wxMouseEvent& e) {
      ++reached;
      e.Skip();
    });
    Send(c.control, mouse);
    EXPECT_EQ(log_.Take(), c.calls);
    EXPECT_EQ(reached, 1) << "the mouse always goes on to the control";
  }
  // The command form of a double click goes the same way.
  wxCommandEvent doubleClick(wxEVT_COMMAND_LEFT_DCLICK);
  // wxEVT_COMMAND_LEFT_DCLICK is a command event with its own type, so it needs a route apart from
  // that of wxEVT_LEFT_DCLICK, which the table above covers.
  Send("STATIC", doubleClick);
  EXPECT_EQ(log_.Take(), "DoubleClick STATIC");
  // A key on a button is not the form's.
  wxKeyEvent key(wxEVT_CHAR);
  key.m_keyCode = 'a';
  Send("BTN", key);
  EXPECT_EQ(log_.Take(), "");
}

// The form's answer to Other decides whether a key travels on. The counter is bound on the text
// box itself, behind the form, so it counts just the keys the form let through.
TEST_F(RoutingTest, AKeyRefusedByTheFormIsSwallowed) {
  int reached = 0;
  form_->FindWindowByName("TXT")->Bind(wxEVT_CHAR, [&reached](wxKeyEvent& e) {
    ++reached;
    e.Skip();
  });
  // The accepted key has to come first. The counter lives outside the loop: it goes from 0 to 1 on
  // the first pass and must still be 1 after the refused key, so one expectation serves both
  // passes.
  for (const bool answer : {true, false}) {
    log_.other = answer;
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = 'q';
    key.m_controlDown = true;
    key.m_shiftDown = true;
    Send("TXT", key);
    EXPECT_EQ(log_.Take(), "Other TXT");
    EXPECT_EQ(reached, 1) << "only the accepted key reaches the text box";
  }
  // Take empties the text of the log but not the recorded events, which is why both passes are
  // still here. The assertion stops the test before an entry that does not exist is read.
  ASSERT_EQ(log_.others.size(), 2u);
  EXPECT_EQ(log_.others[0].kind, kOtherKey);
  EXPECT_EQ(log_.others[0].value.GetType(), util::VariantInt);
  EXPECT_EQ(log_.others[0].value.ToInt(), 'q');
  // The modifiers arrive as a bit set, apart from the key code: with Shift held the value is still
  // 'q', just as it was put into the event.
  EXPECT_EQ(log_.others[0].flags, kModControl | kModShift);
}

// A command's string serves twice: it is passed on whole as the click's text, and it is read as
// "x,y" for the position. Text that does not parse gives wxDefaultPosition and the click is still
// reported.
TEST_F(RoutingTest, ClickDataAndPositionComeFromTheCommand) {
  struct Case {
    const char* text;
    wxPoint position;
  };
  // Blanks before a number and a sign are accepted, so " 5, -6" gives (5, -6), and whatever
  // follows the second number is ignored, so "+7,8xyz" gives (7, 8). A blank between the first
  // number and the comma breaks the parse, as does a part that is missing or not a number.
  const Case cases[] = {
      {"12,34", wxPoint(12, 34)},  {" 5, -6", wxPoint(5, -6)},     {"+7,8xyz", wxPoint(7, 8)},
      {"12,x", wxDefaultPosition}, {"12 ,3", wxDefaultPosition},   {"x,3", wxDefaultPosition},
      {"12", wxDefaultPosition},   {"", wxDefaultPosition},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    wxCommandEvent event(wxEVT_COMMAND_RIGHT_CLICK);
    event.SetInt(3);
    event.SetExtraLong(9);
    event.SetString(c.text);
    Send("BTN", event);
    ASSERT_EQ(log_.clicks.size(), 1u);
    const ClickEvent& click = log_.clicks.back();
    EXPECT_EQ(click.name, "BTN");
    EXPECT_EQ(click.index, 3);
    // The command's int goes to index and its extra long to data; row has no source in a command
    // and stays at -1.
    EXPECT_EQ(click.row, -1);
    EXPECT_EQ(click.data, 9);
    EXPECT_EQ(click.text, c.text);
    EXPECT_EQ(click.position, c.position);
    EXPECT_EQ(click.value.GetType(), util::VariantNone);
    // Emptied on each pass, because the assertion above expects exactly one click per row of the
    // table.
    log_.clicks.clear();
  }
}

// Two counters stand behind the form, one on its window and one on the frame. The window's handler
// skips, as otherwise the command would end there and the frame's counter would say nothing about
// the stop flag.
TEST_F(RoutingTest, TheStopFlagKeepsTheCommandFromHandlersAfterTheForm) {
  int window = 0, frame = 0;
  form_->GetWindow()->Bind(wxEVT_BUTTON, [&window](wxCommandEvent& e) {
    ++window;
    e.Skip();
  });
  frame_->Bind(wxEVT_BUTTON, [&frame](wxCommandEvent&) { ++frame; });
  // The pass without the flag raises both counters to 1; the pass with it must leave them there.
  // The final values therefore prove both that a command normally goes on and that stop holds it
  // back.
  for (const bool stop : {false, true}) {
    log_.stopClicks = stop;
    Command("BTN", wxEVT_BUTTON);
  }
  EXPECT_EQ(window, 1);
  EXPECT_EQ(frame, 1);
}

// Covers the three outcomes of a refused change: the focused control returns to its value at
// focus, an unfocused check box flips back, and an unfocused control of another kind keeps what it
// has. An accepted change at the end shows the event going on again.
TEST_F(RoutingTest, ARefusedChangeRevertsTheFocusedControlAndGoesNoFurther) {
  int window = 0;
  form_->GetWindow()->Bind(wxEVT_CHECKBOX, [&window](wxCommandEvent& e) {
    ++window;
    e.Skip();
  });
  auto* check = Window<wxCheckBox>(form_, "CHK");
  wxFocusEvent focus(wxEVT_SET_FOCUS);
  // The focus event makes the form record the control's present value. The box is unchecked here,
  // which is the "0" that later appears as old_value.
  Send("CHK", focus);
  EXPECT_EQ(log_.Take(), "Focus CHK");
  log_.validate = false;
  // wxCheckBox::SetValue sends no event, so the box is set first and the matching command injected
  // after it, giving the state a user's click would leave.
  check->SetValue(true);
  EXPECT_EQ(Command("CHK", wxEVT_CHECKBOX, 1), "Validate CHK");
  EXPECT_FALSE(check->GetValue()) << "back to the value at focus";
  EXPECT_EQ(window, 0) << "not skipped";
  EXPECT_EQ(log_.updates.back().old_value, "0");

  // Another control's recorded value is never taken: a check box that is not the focused one
  // goes back to the other state, other kinds stay.
  wxFocusEvent other(wxEVT_SET_FOCUS);
  // Moves the recorded value to TXT, whose text is "start". If the refused check box took the
  // recorded value without asking whose it is, it would be given that text.
  Send("TXT", other);
  log_.Take();
  check->SetValue(true);
  EXPECT_EQ(Command("CHK", wxEVT_CHECKBOX, 1), "Validate CHK");
  EXPECT_FALSE(check->GetValue());
  EXPECT_EQ(log_.updates.back().old_value, "0");
  // A combo has no opposite state to return to and no recorded value of its own at this point, so
  // the refused text stays.
  form_->SetValue("COMBO", "typed");
  EXPECT_EQ(Command("COMBO", wxEVT_COMMAND_KILL_FOCUS, 0, "typed"), "Validate COMBO");
  EXPECT_EQ(form_->GetValue("COMBO"), "typed");

  log_.validate = true;
  check->SetValue(true);
  EXPECT_EQ(Command("CHK", wxEVT_CHECKBOX, 1), "Validate CHK|Changed CHK");
  EXPECT_TRUE(check->GetValue());
  // The counter reaches 1 only with this accepted change; both refused check box commands ended at
  // the form.
  EXPECT_EQ(window, 1);
}

// Each field of the command has its place in the update: the int becomes index, the extra long
// data, the string new_value, and the client pointer is handed on as it is. There are two updates
// because Validate and Changed each record one.
TEST_F(RoutingTest, EnterCarriesItsClientData) {
  int payload = 0;
  wxCommandEvent enter(wxEVT_COMMAND_ENTER);
  enter.SetClientData(&payload);
  enter.SetInt(4);
  enter.SetExtraLong(6);
  enter.SetString("range");
  Send("RANGE", enter);
  ASSERT_EQ(log_.updates.size(), 2u);
  const UpdateEvent& update = log_.updates.back();
  EXPECT_EQ(update.client_data, &payload);
  EXPECT_EQ(update.index, 4);
  EXPECT_EQ(update.data, 6);
  EXPECT_EQ(update.new_value, "range");
}

// A tree click is built from the item and not from the event's numbers: the index and value come
// from the item's data (5 and "key5") and the text from its label. An item without such data is
// not reported.
TEST_F(RoutingTest, TreeSelectionsWithItemDataAreClicks) {
  auto* tree = Window<wxTreeCtrl>(form_, "TREE");
  // The tree takes ownership of the item data and deletes it along with the item.
  const wxTreeItemId root = tree->AddRoot("Root", -1, -1, new TreeItemDataText(5, L"key5"));
  const wxTreeItemId bare = tree->AppendItem(root, "bare");
  log_.Take();
  // Take leaves the recorded clicks alone, so they are emptied separately; the size check below
  // must count just the injected selection.
  log_.clicks.clear();
  wxTreeEvent selected(wxEVT_TREE_SEL_CHANGED, tree, root);
  Send("TREE", selected);
  EXPECT_EQ(log_.Take(), "Click TREE");
  ASSERT_EQ(log_.clicks.size(), 1u);
  EXPECT_EQ(log_.clicks[0].index, 5);
  EXPECT_EQ(log_.clicks[0].text, "Root");
  EXPECT_EQ(log_.clicks[0].value.ToString(), L"key5");
  wxTreeEvent without(wxEVT_TREE_SEL_CHANGED, tree, bare);
  Send("TREE", without);
  EXPECT_EQ(log_.Take(), "");
}

// The form's answer becomes the event's: true leaves the navigation allowed and false vetoes it.
// The loaded event is sent while the answer is still false and is reported all the same.
TEST_F(RoutingTest, WebNavigationCanBeVetoed) {
  for (const bool answer : {true, false}) {
    log_.other = answer;
    wxWebViewEvent navigating(wxEVT_WEBVIEW_NAVIGATING, 0, "https://example.invalid/a", "");
    Send("WEB", navigating);
    EXPECT_EQ(navigating.IsAllowed(), answer);
  }
  wxWebViewEvent loaded(wxEVT_WEBVIEW_LOADED, 0, "https://example.invalid/b", "");
  Send("WEB", loaded);
  EXPECT_EQ(log_.Take(), "Other WEB|Other WEB|Other WEB");
  // Entries 0 and 1 are the two navigations and entry 2 is the finished load. The value holds the
  // address from the event.
  ASSERT_EQ(log_.others.size(), 3u);
  EXPECT_EQ(log_.others[0].kind, kOtherWebNavigating);
  EXPECT_EQ(log_.others[0].value.ToString(), L"https://example.invalid/a");
  EXPECT_EQ(log_.others[2].kind, kOtherWebLoaded);
  EXPECT_EQ(log_.others[2].value.ToString(), L"https://example.invalid/b");
}

TEST_F(RoutingTest, EveryControlButANotebookTabReportsFocus) {
  // The tab gets the same event as the others and is last in the list, so the log simply ends
  // before it.
  for (const char* name : {"FLAT", "CHOICE", "STATIC", "TAB"}) {
    wxFocusEvent focus(wxEVT_SET_FOCUS);
    Send(name, focus);
  }
  EXPECT_EQ(log_.Take(), "Focus FLAT|Focus CHOICE|Focus STATIC");
}

// These events are aimed at the form's window and not at a control, so they are built by hand
// instead of through Send.
TEST_F(RoutingTest, TheWindowsOwnEvents) {
  wxWindow* window = form_->GetWindow();
  int sized = 0;
  window->Bind(wxEVT_SIZE, [&sized](wxSizeEvent& e) {
    ++sized;
    e.Skip();
  });
  wxSizeEvent size(wxSize(200, 100), window->GetId());
  size.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(size);
  EXPECT_EQ(log_.Take(), "Size");
  // The form's size handler must skip: without that, the window's other handlers would never learn
  // of the new size.
  EXPECT_EQ(sized, 1);

  // Bound though the system background gets no erase event: injected here.
  for (const bool answer : {true, false}) {
    log_.erase = answer;
    wxClientDC dc(window);
    wxEraseEvent erase(window->GetId(), &dc);
    erase.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(erase);
    // A true answer leaves the event skipped, so the default erase still happens; a false answer
    // means the form has dealt with the background itself.
    EXPECT_EQ(erase.GetSkipped(), answer);
  }
  EXPECT_EQ(log_.Take(), "Erase dc|Erase dc");

  wxNavigationKeyEvent navigation;
  navigation.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(navigation);
  EXPECT_EQ(log_.Take(), "Navigation");
}

// Both commands go straight to the form with ids that are not looked up among its controls. "Busy
// frozen" shows that the window is frozen during the call; the checks after it show that the
// freeze and the busy cursor are undone by the time it returns.
TEST_F(RoutingTest, BusyAndPanelCommands) {
  wxCommandEvent busy(EVT_FORM_BUSY_COMMAND(), 77);
  form_->ProcessEvent(busy);
  EXPECT_EQ(log_.Take(), "Busy frozen");
  EXPECT_FALSE(form_->GetWindow()->IsFrozen());
  EXPECT_FALSE(wxIsBusy());
  wxCommandEvent panel(EVT_FORM_PANEL_COMMAND(), 78);
  form_->ProcessEvent(panel);
  EXPECT_EQ(log_.Take(), "Panel");
}

// The notification is sent to the application object, not to the window, and is matched by window
// id, so the neighbouring id reaches nothing. The form's binding there must end with the form, or
// the application would call a deleted object.
TEST_F(RoutingTest, DataNotifyReachesTheFormUntilItGoes) {
  const int id = form_->GetWindow()->GetId();
  // The id is captured by value because the lambda runs again after the window has been destroyed.
  auto notify = [id] {
    wxCommandEvent event(EVT_FORM_DATA_NOTIFY(), id);
    wxTheApp->ProcessEvent(event);
  };
  notify();
  EXPECT_EQ(log_.Take(), "DataNotify");
  wxCommandEvent other(EVT_FORM_DATA_NOTIFY(), id + 1);
  wxTheApp->ProcessEvent(other);
  EXPECT_EQ(log_.Take(), "");
  // Destroying the window takes the form with it, which the deleted counter confirms before the
  // second notification is sent.
  form_->GetWindow()->Destroy();
  ASSERT_EQ(log_.deleted, 1);
  log_.Take();
  notify();
  EXPECT_EQ(log_.Take(), "");
}

TEST_F(RoutingTest, ControlEventsReachNothingOnceTheFormHasGone) {
  wxWindow* text = form_->FindWindowByName("TXT");
  int reached = 0;
  text->Bind(wxEVT_CHAR, [&reached](wxKeyEvent& e) {
    ++reached;
    e.Skip();
  });
  // Deletes the form alone; its window and controls stay alive and can still receive events. What
  // the form put on the controls must therefore cope with having no form to call.
  delete form_;
  EXPECT_EQ(log_.deleted, 1);
  EXPECT_NE(text->GetEventHandler(), text) << "the control's own handler stays";
  wxKeyEvent key(wxEVT_CHAR);
  key.SetEventObject(text);
  text->GetEventHandler()->ProcessEvent(key);
  wxFocusEvent focus(wxEVT_SET_FOCUS, text->GetId());
  focus.SetEventObject(text);
  text->GetEventHandler()->ProcessEvent(focus);
  EXPECT_EQ(reached, 1) << "the key goes on to the control";
  EXPECT_EQ(log_.Take(), "");
}

// ---- Close before the first show ----------------------------------------------------------------

TEST_F(FormTest, CloseAndQueryCloseAreRefusedBeforeTheFirstShow) {
  // The form is loaded but not shown. In that state a query is refused and Close() returns false,
  // although no answer has been set in the log; once shown, the answers come from the form.
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, Ctrl("TXT", kKindTextBox)), "MAIN", frame_);
  form->Load();
  wxWindow* window = form->GetWindow();
  QueryCloseEvent query(window->GetId());
  window->GetEventHandler()->ProcessEvent(query);
  EXPECT_FALSE(query.IsCloseAllowed());
  EXPECT_FALSE(window->Close());
  EXPECT_EQ(log_.deleted, 0);

  form->Show();
  for (const bool answer : {true, false}) {
    log_.queryClose = answer;
    QueryCloseEvent asked(window->GetId());
    window->GetEventHandler()->ProcessEvent(asked);
    EXPECT_EQ(asked.IsCloseAllowed(), answer);
  }
  log_.close = false;
  EXPECT_FALSE(window->Close());
  log_.close = true;
  // This accepted close deletes the form, so neither the form nor its window may be touched
  // afterwards.
  window->Close();
  EXPECT_EQ(log_.deleted, 1);
}

// ---- Real focus ---------------------------------------------------------------------------------

class FocusTest : public FormTest {
 protected:
  // Real focus needs a visible frame, so unlike the injected tests this one shows and lays out the
  // frame. outside_ belongs to the frame and not to the form, which gives the focus somewhere to
  // go without entering another of the form's controls.
  FocusTest() {
    outside_ = new wxTextCtrl(frame_, wxID_ANY);
    form_ = MakeForm(Root("MAIN", kKindPanel,
                          Ctrl("ONE", kKindTextBox, "<value>one</value>") + Ctrl("TWO", kKindTextBox)),
                     "MAIN", frame_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(outside_);
    frame_->SetSizer(sizer);
    form_->Show();
    sizer->Add(form_->GetWindow(), 1, wxEXPAND);
    frame_->Show();
    frame_->Layout();
    log_.Take();
  }
  // A focus change may take effect only after events have run, so this waits for FindFocus to
  // agree. The assertion ends just this helper on failure, not the test that called it.
  void Focus(wxWindow* window) {
    window->SetFocus();
    ASSERT_TRUE(YieldUntil([window] { return wxWindow::FindFocus() == window; }));
    // The focus events that follow the change.
    wxTheApp->Yield(true);
  }
  wxWindow* W(const char* name) { return form_->FindWindowByName(name); }

  wxTextCtrl* outside_;
  RecordingForm* form_;
};

// Leaving ONE compares its value with the one recorded at focus: "one" against "changed" is a
// change, so Validate and Changed run before FocusLost, and only then does TWO report its focus.
TEST_F(FocusTest, LeavingAChangedControlValidatesIt) {
  Focus(W("ONE"));
  EXPECT_EQ(log_.Take(), "Focus ONE");
  form_->SetValue("ONE", "changed");
  Focus(W("TWO"));
  EXPECT_EQ(log_.Take(), "Validate ONE|Changed ONE|FocusLost ONE|Focus TWO");
  ASSERT_EQ(log_.updates.size(), 2u);
  EXPECT_EQ(log_.updates[0].old_value, "one");
  EXPECT_EQ(log_.updates[0].new_value, "changed");
  // A change found through lost focus has no command behind it, so index and data are both -1.
  EXPECT_EQ(log_.updates[0].index, -1);
  EXPECT_EQ(log_.updates[0].data, -1);
  EXPECT_EQ(log_.focusOthers.back(), W("ONE")) << "the window that lost the focus";

  // A refused change is set back.
  log_.validate = false;
  form_->SetValue("TWO", "typed");
  Focus(W("ONE"));
  // A refusal drops Changed but does not hold the focus: FocusLost and the next Focus still
  // follow. TWO goes back to the empty value it had when it was entered.
  EXPECT_EQ(log_.Take(), "Validate TWO|FocusLost TWO|Focus ONE");
  EXPECT_EQ(form_->GetValue("TWO"), "");
}

// A change is judged by comparing values, not by whether edits took place. Going to outside_ and
// back to ONE reports no second Focus, since no other control of the form had the focus in
// between.
TEST_F(FocusTest, AnUnchangedValueAndTheSameControlAgainCallLittle) {
  Focus(W("ONE"));
  form_->SetValue("ONE", "typed");
  form_->SetValue("ONE", "one");
  Focus(outside_);
  EXPECT_EQ(log_.Take(), "Focus ONE|FocusLost ONE") << "typed and restored: no change";
  Focus(W("ONE"));
  EXPECT_EQ(log_.Take(), "") << "the same control again";
}

TEST_F(FormTest, FocusIsIgnoredOnceACloseWasAccepted) {
  RecordingForm* form = MakeForm(Root("DLG", kKindDialog, Ctrl("TXT", kKindTextBox)), "DLG");
  form->Show();
  wxWindow* text = form->FindWindowByName("TXT");
  auto focus = [text](wxEventType type) {
    wxFocusEvent event(type, text->GetId());
    event.SetEventObject(text);
    text->GetEventHandler()->ProcessEvent(event);
  };
  focus(wxEVT_SET_FOCUS);
  // The log is searched and not compared whole, as showing a dialog can record other calls before
  // this one.
  EXPECT_NE(log_.Take().find("Focus TXT"), std::string::npos);
  // The dialog goes at the next idle pass; until then its focus events are not the form's.
  form->GetWindow()->Close();
  EXPECT_TRUE(form->IsClosing());
  log_.Take();
  focus(wxEVT_KILL_FOCUS);
  focus(wxEVT_SET_FOCUS);
  EXPECT_EQ(log_.Take(), "");
  // Runs the pending deletion. Until then the dialog and its controls still exist, so the injected
  // events above have a live target.
  Flush();
  EXPECT_EQ(log_.deleted, 1);
}

}  // namespace
