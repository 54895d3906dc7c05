// A form's life (load, show, modal runs, close, deletion with its window) and its controls by
// name, over test items that make plain wx windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <wx/menu.h>
#include <wx/weakref.h>

#include "forms_fixture.h"
#include "gui/forms/entry_dialogs.h"
#include "test_support.h"
#include "util/dates.h"

namespace {

using gui::kKindButton;
using gui::kKindCheckBox;
using gui::kKindDialog;
using gui::kKindFlatButton;
using gui::kKindNotebook;
using gui::kKindNotebookPage;
using gui::kKindPanel;
using gui::kKindTextBox;
using gui::kKindWizard;

// Two sibling controls in one string, so a test can hang both under any root. The text box starts
// with the value 0x10, the check box with none.
const std::string kControls = Ctrl("TXT", kKindTextBox, "<value>0x10</value>") + Ctrl("CHK", kKindCheckBox);

// Runs modal loops for real; the test hook answers only message boxes.
class ModalFormTest : public FormTest {
 protected:
  // The constructor and destructor bracket each test: wxID_NONE keeps the hook from answering in
  // place of a dialog's own loop, and wxID_OK is put back afterwards because plain FormTest cases,
  // such as the ShowMessage one, expect their boxes to be answered with OK.
  ModalFormTest() { testsupport::SetDialogAnswer(wxID_NONE); }
  ~ModalFormTest() override { testsupport::SetDialogAnswer(wxID_OK); }
};

// ---- Life -------------------------------------------------------------------------------------

TEST_F(FormTest, ShowLoadsOnceAndARefusedShowLeavesTheWindowHiddenAndAlive) {
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, kControls), "MAIN", frame_);
  EXPECT_EQ(form->GetWindow(), nullptr) << "no window before the first show";
  // The hook's answer decides whether the window appears. It is asked after the load, which is why
  // a refusal still leaves a window to look at below.
  log_.init = [](gui::Form&) { return false; };
  EXPECT_FALSE(form->Show());
  wxWindow* window = form->GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsShown());
  EXPECT_EQ(window->GetEventHandler(), form) << "the form heads the window's handlers";
  EXPECT_EQ(log_.Take(), "Init");
  EXPECT_EQ(log_.deleted, 0);

  // With no function set, the recording form's hook accepts. The second Show has to reuse the
  // window of the refused one, so the pointer is the same and made_ stays at 1.
  log_.init = nullptr;
  EXPECT_TRUE(form->Show());
  EXPECT_EQ(form->GetWindow(), window);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(log_.Take(), "Init") << "the hook runs again";
  EXPECT_EQ(made_, 1) << "loaded once";
}

TEST_F(FormTest, AFormWithoutAResourceHasNoWindow) {
  auto* form = new RecordingForm(frame_, PathOf("absent.xrc"), "MAIN", &log_);
  EXPECT_FALSE(form->Show());
  EXPECT_EQ(form->ShowModal(), 0);
  EXPECT_EQ(log_.Take(), "") << "no hook without a window";
  // A form is normally deleted along with its window. This one never got a window, so nothing else
  // would free it.
  delete form;
}

TEST_F(FormTest, ShowModalOfAPanelShowsItAtOnceWithoutTheHook) {
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, kControls), "MAIN", frame_);
  // A panel has no modal loop to run, so ShowModal returns 0 at once and IsModal stays false.
  // Unlike Show, this path never calls the init hook, hence the empty log.
  EXPECT_EQ(form->ShowModal(), 0);
  EXPECT_TRUE(form->GetWindow()->IsShown());
  EXPECT_FALSE(form->IsModal());
  EXPECT_EQ(log_.Take(), "");
}

TEST_F(FormTest, ShowModalOfAWizardGivesTheHooksAnswer) {
  for (const bool answer : {true, false}) {
    RecordingForm* form = MakeForm(Root("WIZ", kKindWizard, kControls), "WIZ");
    log_.init = [answer](gui::Form&) { return answer; };
    // For a wizard the result is the hook's answer as a number, 1 for true and 0 for false, not a
    // code given to Close.
    EXPECT_EQ(form->ShowModal(), answer ? 1 : 0);
    EXPECT_EQ(log_.Take(), "Init");
    // Accepted or refused, the wizard is still there after ShowModal, so each round closes it
    // itself. Taking the log at the end leaves the shared log empty for the next round.
    form->Close(0);
    Flush();
    EXPECT_EQ(log_.Take(), "Close");
  }
}

TEST_F(FormTest, ADialogRefusedByItsHookIsDestroyed) {
  RecordingForm* form = MakeForm(Root("DLG", kKindDialog, kControls), "DLG");
  log_.init = [](gui::Form&) { return false; };
  // A refused dialog never enters its loop and gives 0. Its destruction is only scheduled at that
  // point, so the deletion count is read after Flush.
  EXPECT_EQ(form->ShowModal(), 0);
  Flush();
  EXPECT_EQ(log_.deleted, 1);
}

TEST_F(ModalFormTest, CloseFromAPostedEventEndsTheLoopWithItsCodeAndOnceOnly) {
  RecordingForm* form = MakeForm(Root("DLG", kKindDialog, kControls), "DLG");
  log_.init = [](gui::Form& f) {
    // The hook runs before the loop starts. CallAfter queues the lambda, so both Close calls
    // happen inside the running loop. The first one fixes the result at 7 and the second, with 8,
    // must not replace it.
    f.CallAfter([&f] {
      f.Close(7);
      f.Close(8);
    });
    return true;
  };
  wxWeakRef<wxWindow> window;
  log_.onClose = [&window](gui::Form& f) { window = f.GetWindow(); };
  EXPECT_EQ(form->ShowModal(), 7);
  EXPECT_EQ(log_.deleted, 0) << "the form outlives its loop";
  Flush();
  EXPECT_EQ(log_.deleted, 1) << "and goes with its window";
}

TEST_F(FormTest, CloseFromTheHookOfAModalRunEndsItBeforeItsLoop) {
  RecordingForm* form = MakeForm(Root("DLG", kKindDialog, kControls), "DLG");
  log_.init = [](gui::Form& f) {
    // The close arrives while ShowModal is still preparing the run. Its code 6 becomes the result
    // even though the hook then answers true, and no loop is entered.
    f.Close(6);
    return true;
  };
  EXPECT_EQ(form->ShowModal(), 6);
  Flush();
  EXPECT_EQ(log_.deleted, 1);
}

TEST_F(ModalFormTest, ALoopEndedAnotherWayGivesMinusOne) {
  RecordingForm* form = MakeForm(Root("DLG", kKindDialog, kControls), "DLG");
  log_.init = [](gui::Form& f) {
    // EndModal on the wx dialog goes past Form::Close, so the form has no code of its own to
    // report. ShowModal gives -1 here, not the 3 passed to wx.
    f.CallAfter([&f] { wxStaticCast(f.GetWindow(), wxDialog)->EndModal(3); });
    return true;
  };
  EXPECT_EQ(form->ShowModal(), -1);
  EXPECT_EQ(log_.deleted, 0);
  // Ending the loop this way neither closes nor destroys the dialog, so the form is still alive
  // and needs an explicit Close before it can be deleted.
  form->Close(0);
  Flush();
  EXPECT_EQ(log_.deleted, 1);
}

TEST_F(ModalFormTest, AnAcceptedCloseEndsTheLoopAndDestroysTheDialog) {
  RecordingForm* form = MakeForm(Root("DLG", kKindDialog, kControls), "DLG");
  log_.close = false;
  log_.init = [this](gui::Form& f) {
    // Both attempts run inside the loop. While log_.close is false the window's Close is vetoed
    // and the loop goes on; once it is true, the same call ends the loop and has the dialog
    // destroyed.
    f.CallAfter([this, &f] {
      // Refused first, then accepted.
      EXPECT_FALSE(f.GetWindow()->Close());
      log_.close = true;
      f.GetWindow()->Close();
    });
    return true;
  };
  // The window was closed, not the form with a code, so the result is -1 again.
  EXPECT_EQ(form->ShowModal(), -1);
  const auto& calls = log_.calls;
  // Counted before Flush, so the two entries are the two attempts above, one refused and one
  // accepted.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Close"), 2);
  Flush();
  EXPECT_EQ(log_.deleted, 1);
}

TEST_F(ModalFormTest, EscapeActsAsCancelThenOkAndReachesControlsOfAnyClass) {
  struct Case {
    std::string controls;
    const char* expected;  // the escape control, or null for the dialog's default
  };
  // The cases show the precedence. With both buttons BTN_CANCEL wins although BTN_OK is declared
  // first; with BTN_OK alone Escape falls to it; with neither name the dialog keeps wxID_ANY,
  // which is wx's own default for the escape id.
  const Case cases[] = {
      {Ctrl("BTN_OK", kKindButton) + Ctrl("BTN_CANCEL", kKindButton), "BTN_CANCEL"},
      {Ctrl("BTN_OK", kKindButton), "BTN_OK"},
      {Ctrl("OTHER", kKindButton), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controls);
    RecordingForm* form = MakeForm(Root("DLG", kKindDialog, c.controls), "DLG");
    int escapeId = 0;
    log_.init = [&escapeId](gui::Form& f) {
      f.CallAfter([&f, &escapeId] {
        // The id is read while the dialog is running, and Close(1) then ends the loop, so a result
        // of 1 shows that this lambda ran.
        escapeId = wxStaticCast(f.GetWindow(), wxDialog)->GetEscapeId();
        f.Close(1);
      });
      return true;
    };
    EXPECT_EQ(form->ShowModal(), 1);
    // GetControlId needs the form, so this comparison has to come before Flush, which deletes the
    // dialog and the form with it.
    EXPECT_EQ(escapeId, c.expected ? form->GetControlId(c.expected) : wxID_ANY);
    Flush();
  }
}

TEST_F(ModalFormTest, EscapeOnAFlatCancelSendsItsButtonCommand) {
  RecordingForm* form =
      MakeForm(Root("DLG", kKindDialog, Ctrl("BTN_CANCEL", kKindFlatButton) + Ctrl("BTN_OK", kKindButton)), "DLG");
  log_.init = [this](gui::Form& f) {
    f.CallAfter([this, &f] {
      // The key is made by hand and sent through the head of the window's handler chain, the way
      // wx delivers a character hook to a dialog before any control sees the key.
      wxKeyEvent escape(wxEVT_CHAR_HOOK);
      escape.m_keyCode = WXK_ESCAPE;
      escape.SetEventObject(f.GetWindow());
      f.GetWindow()->GetEventHandler()->ProcessEvent(escape);
      // With a modifier it is not Escape.
      escape.m_shiftDown = true;
      f.GetWindow()->GetEventHandler()->ProcessEvent(escape);
      // The click count travels out as the close code: 2 if exactly one click was recorded, 9
      // otherwise. The plain Escape gives that one click, and the shifted one must add none.
      f.Close(log_.clicks.size() == 1 ? 2 : 9);
    });
    return true;
  };
  EXPECT_EQ(form->ShowModal(), 2);
  ASSERT_EQ(log_.clicks.size(), 1u);
  EXPECT_EQ(log_.clicks[0].name, "BTN_CANCEL");
}

TEST_F(FormTest, ARefusedCloseThatCannotBeVetoedStillDestroys) {
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, kControls), "MAIN", frame_);
  form->Show();
  log_.close = false;
  // A plain Close may be vetoed, so the hook's refusal is honoured and false comes back.
  EXPECT_FALSE(form->GetWindow()->Close());
  EXPECT_EQ(log_.deleted, 0);
  // Close(true) sends a close event that cannot be vetoed, so the hook's false no longer counts.
  // The form is gone when the call returns, without a Flush, and neither pointer may be used after
  // it.
  form->GetWindow()->Close(true);
  EXPECT_EQ(log_.deleted, 1);
}

TEST_F(FormTest, TheFormGoesWithItsWindow) {
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, kControls), "MAIN", frame_);
  form->Show();
  wxWindow* window = form->GetWindow();
  // Destroy sends no close request, yet the form's close hook still runs, once, before the form is
  // deleted with its window.
  window->Destroy();
  EXPECT_EQ(log_.deleted, 1);
  EXPECT_EQ(log_.Take(), "Init|Close");
}

TEST_F(FormTest, CloseFromOnCloseDuringTheDestructionDoesNothing) {
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, kControls), "MAIN", frame_);
  form->Show();
  // The hook calls back into the form while Close(4) is already destroying it. The nested call
  // must return without a second hook call or a second deletion, which the single Close entry and
  // the count of 1 show.
  log_.onClose = [](gui::Form& f) { f.Close(5); };
  form->Close(4);
  EXPECT_EQ(log_.deleted, 1);
  EXPECT_EQ(log_.Take(), "Init|Close");
}

TEST_F(FormTest, AWindowThatOutlivesTheLoaderLeavesTheItemsAlone) {
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, kControls), "MAIN", frame_);
  form->Show();
  // Shutting the loader down takes its items away while the wx window lives on. Lookups through
  // the form must then give null and not a pointer to an item that has gone.
  gui::ShutdownLoader();
  EXPECT_EQ(form->FindItem("TXT"), nullptr);
  EXPECT_EQ(form->FindWindowByName("TXT"), nullptr);
  // The form was loaded in the earlier run, so starting the loader again must not make its names
  // resolve to anything. Destroying the window afterwards still has to delete the form, now
  // without its items.
  gui::InitLoader();
  EXPECT_EQ(form->FindItem("TXT"), nullptr) << "a new run has items of its own";
  form->GetWindow()->Destroy();
  EXPECT_EQ(log_.deleted, 1);
}

// ---- Controls by name -------------------------------------------------------------------------

TEST_F(FormTest, ControlsByName) {
  RecordingForm* form = MakeForm(Root("DLG", kKindDialog, kControls), "DLG");
  EXPECT_EQ(form->FindItem("TXT"), nullptr) << "nothing before the load";
  EXPECT_EQ(form->FindWindowById(0), nullptr);
  form->Load();
  gui::GuiItem* text = form->FindItem("TXT");
  ASSERT_NE(text, nullptr);
  // An empty name stands for the form itself: the root item here, and the window's title in the
  // GetValue call below.
  EXPECT_EQ(form->FindItem(""), form->GetRootItem());
  EXPECT_EQ(form->GetControlId("TXT"), text->GetId());
  // Lookups that fail give a neutral result and no error: 0 for an id, an empty string for a name,
  // null for a control. A typed lookup also gives null when the control exists but is of another
  // class.
  EXPECT_EQ(form->GetControlId("NOPE"), 0);
  EXPECT_EQ(form->GetControlName(text->GetId()), "TXT");
  EXPECT_EQ(form->GetControlName(12345), "");
  EXPECT_EQ(form->FindWindowByName("TXT"), form->GetControl<wxTextCtrl>("TXT"));
  EXPECT_EQ(form->GetControl<wxCheckBox>("TXT"), nullptr) << "another class";
  EXPECT_EQ(form->GetControl<wxTextCtrl>("NOPE"), nullptr);
  EXPECT_EQ(form->GetTopLevelWindow(), form->GetWindow());
  // The empty name is the form's own window.
  EXPECT_EQ(form->GetValue(""), "Title of DLG");

  EXPECT_TRUE(form->SetValue("TXT", "new"));
  EXPECT_EQ(form->GetValue("TXT", "default"), "new");
  EXPECT_TRUE(form->SetChecked("CHK", true));
  EXPECT_EQ(form->GetValue("CHK"), "1");
  EXPECT_TRUE(form->SetEnabled("CHK", false));
  EXPECT_FALSE(form->IsEnabled("CHK"));
  // The ampersand must come back unchanged from the label property, although wx treats it as a
  // mnemonic mark in labels.
  EXPECT_TRUE(form->SetLabel("CHK", "A&B"));
  EXPECT_EQ(form->GetPropertyString("CHK", gui::kPropLabel, ""), "A&B");
  EXPECT_FALSE(form->SetValue("NOPE", "x"));

  // Collects debug output from here on, so the single line expected below can only come from the
  // failed property lookup.
  testsupport::DebugLines lines;
  EXPECT_EQ(form->GetPropertyString("NOPE", gui::kPropValue, "default"), "") << "not the default";
  ASSERT_EQ(lines.Lines().size(), 1u);
  EXPECT_EQ(lines.Lines()[0], L"Form::GetPropertyString: No such control 'NOPE'");
  // This dialog was loaded but never run, so no modal run ends it and the test closes it itself.
  form->Close(0);
}

TEST_F(FormTest, GetValueIntReadsHexOrLeadingDigits) {
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, kControls), "MAIN", frame_);
  form->Load();
  // A 0x prefix selects hexadecimal, so 0x1F is 1 * 16 + 15 = 31. Otherwise reading stops at the
  // first character that is no digit: 12abc gives 12, and abc and the empty text give 0. A leading
  // minus is kept.
  const std::pair<const char*, int> cases[] = {{"0x10", 16}, {"0x1F", 31}, {"12abc", 12},
                                               {"abc", 0},   {"", 0},      {"-7", -7}};
  for (const auto& c : cases) {
    form->SetValue("TXT", c.first);
    EXPECT_EQ(form->GetValueInt("TXT"), c.second) << c.first;
  }
}

TEST_F(FormTest, ReadOnlyReachesEveryControlAndATrueFlagWaitsForTheShow) {
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, kControls), "MAIN", frame_);
  // Nothing is loaded yet, so there are no controls to change. The form's own hook is called and
  // the flag is remembered for the show.
  form->SetReadOnly(true);
  EXPECT_EQ(log_.Take(), "ReadOnly 1");
  form->Show();
  // These casts are unchecked. They hold because the fixture's loader makes its controls as
  // TestControlItem.
  auto* text = static_cast<TestControlItem*>(form->FindItem("TXT"));
  auto* check = static_cast<TestControlItem*>(form->FindItem("CHK"));
  EXPECT_TRUE(text->readOnly);
  EXPECT_TRUE(check->readOnly);
  EXPECT_EQ(log_.Take(), "ReadOnly 1|Init") << "applied again before the hook";
  // With the controls loaded, the change reaches them at once and needs no further show.
  form->SetReadOnly(false);
  EXPECT_FALSE(text->readOnly);
  EXPECT_FALSE(check->readOnly);
  form->Show();
  EXPECT_EQ(log_.Take(), "ReadOnly 0|Init") << "a false flag is not applied again";
}

TEST_F(FormTest, FocusControlBringsItsNotebookPagesForward) {
  // Two levels of notebooks: BOOK holds PAGE1 and PAGE2, PAGE2 holds INNER, and DEEP sits on
  // INNER's second page. Reaching DEEP therefore takes a page change in both notebooks.
  const std::string pages = Ctrl("PAGE1", kKindNotebookPage, Ctrl("FIRST", kKindTextBox)) +
                            Ctrl("PAGE2", kKindNotebookPage,
                                 Ctrl("INNER", kKindNotebook,
                                      Ctrl("IN1", kKindNotebookPage) +
                                          Ctrl("IN2", kKindNotebookPage, Ctrl("DEEP", kKindTextBox))));
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, Ctrl("BOOK", kKindNotebook, pages)), "MAIN", frame_);
  // The focus can only go to a window that is on the screen, so the frame has to be shown as well
  // as the form.
  frame_->Show();
  form->Show();
  auto* book = Window<wxNotebook>(form, "BOOK");
  auto* inner = Window<wxNotebook>(form, "INNER");
  ASSERT_TRUE(book && inner);
  int changes = 0;
  book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [&changes, book](wxBookCtrlEvent& e) {
    // Page events travel up through the parents, so INNER's change arrives here too. Without this
    // comparison the count would be 2 and not 1.
    if (e.GetEventObject() == book) ++changes;
    e.Skip();
  });
  ASSERT_EQ(book->GetSelection(), 0);
  EXPECT_FALSE(form->FocusControl("NOPE"));
  EXPECT_TRUE(form->FocusControl("DEEP"));
  EXPECT_EQ(book->GetSelection(), 1);
  EXPECT_EQ(inner->GetSelection(), 1);
  EXPECT_EQ(changes, 1) << "page events as for a user's change";
  // The focus may settle only after some events have been handled, so the test waits for it and
  // does not check once.
  EXPECT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == form->FindWindowByName("DEEP"); }));
}

TEST_F(FormTest, ShowMessageIsAnInformationBoxAndGivesTheFocusBack) {
  RecordingForm* form = MakeForm(Root("MAIN", kKindPanel, kControls), "MAIN", frame_);
  frame_->Show();
  form->Show();
  wxWindow* text = form->FindWindowByName("TXT");
  text->SetFocus();
  ASSERT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == text; }));
  // Empties the record of earlier boxes, so that exactly one entry belongs to the call below.
  testsupport::TakeShownDialogs();
  EXPECT_EQ(form->ShowMessage("Saved.", "Vostrel"), wxID_OK);
  const auto shown = testsupport::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Vostrel");
  EXPECT_EQ(shown[0].message, L"Saved.");
  // The text box held the focus before the message, and it has to be back by the time ShowMessage
  // returns; there is no waiting here.
  EXPECT_EQ(wxWindow::FindFocus(), text);
}

TEST(InsertMenuItem, InsertsABlankLedLabelAtThePosition) {
  wxMenu menu;
  menu.Append(1, "first");
  menu.Append(2, "last");
  // Position 1 of a two-item menu lies between first and last. The arguments after the position
  // are the id, label, help text and image name, and an empty image name is allowed.
  wxMenuItem* item = gui::InsertMenuItem(&menu, 1, 7, "Copy", "Copies the row", "");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(menu.FindItemByPosition(1), item);
  EXPECT_EQ(item->GetItemLabel(), " Copy");
  EXPECT_EQ(item->GetHelp(), "Copies the row");
  EXPECT_EQ(item->GetId(), 7);
  EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
  // A missing image leaves the item without one.
  wxMenuItem* other = gui::InsertMenuItem(&menu, 0, 8, "Paste", "", "no-such-image");
  EXPECT_EQ(menu.FindItemByPosition(0), other);
  EXPECT_FALSE(other->GetBitmap().IsOk());
}

// ---- Entry dialogs ----------------------------------------------------------------------------

// Runs the dialog and presses the button with the id inside its loop.
int Press(wxDialog& dialog, int id) {
  dialog.CallAfter([&dialog, id] {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
  });
  return dialog.ShowModal();
}

TEST_F(ModalFormTest, EntryDialogsEndWithOkAndTheComboEntryWithCancel) {
  // Looking the classes up by name proves that they are registered with wx's run-time class
  // information, which creating a dialog from its class name depends on.
  EXPECT_TRUE(wxClassInfo::FindClass("ComboEntryDialog")->IsKindOf(wxCLASSINFO(wxDialog)));
  EXPECT_NE(wxClassInfo::FindClass("DateEntryDialog"), nullptr);
  EXPECT_NE(wxClassInfo::FindClass("DataSourceDialog"), nullptr);
  {
    gui::ComboEntryDialog dialog(nullptr, "combo");
    // ChangeValue sets the text without sending a text event, so no handler of the dialog takes
    // part in the setup.
    dialog.GetEntry()->ChangeValue("typed");
    EXPECT_EQ(Press(dialog, gui::kEntryOk), gui::kEntryOk);
    EXPECT_EQ(dialog.GetValue().GetType(), util::VariantString);
    EXPECT_EQ(dialog.GetValue().ToString(), L"typed");
  }
  {
    gui::ComboEntryDialog dialog(nullptr, "combo");
    dialog.GetEntry()->ChangeValue("typed");
    EXPECT_EQ(Press(dialog, gui::kEntryCancel), gui::kEntryCancel);
    // Cancel leaves the value unset although text was typed, so a caller can tell a cancelled
    // entry from an empty one by its type.
    EXPECT_EQ(dialog.GetValue().GetType(), util::VariantNone);
  }
  {
    gui::DateEntryDialog dialog(nullptr, "date");
    dialog.GetEntry()->ChangeValue("25/12/2026");
    EXPECT_EQ(Press(dialog, gui::kEntryOk), gui::kEntryOk);
    EXPECT_EQ(dialog.GetDate(), util::ParseDate(L"25/12/2026"));
    // Checked apart from the comparison above, which alone would not show that the text was parsed
    // into a real date. With 25 in first place, the text only works as day, month, year.
    EXPECT_TRUE(dialog.GetDate().IsValid());
  }
  {
    gui::DataSourceDialog dialog(nullptr, "data");
    EXPECT_EQ(Press(dialog, gui::kEntryOk), gui::kEntryOk);
  }
}

}  // namespace
