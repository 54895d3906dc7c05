// Native item windows end to end through forms: Escape on real buttons, focus-loss validation
// on a combo box, values by name, the read-only switch and a web page's load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/evtloop.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/webview.h>

#include "forms_fixture.h"
#include "gui/items/control_lib_item.h"
#include "gui/items/panel_item.h"

namespace {

// These three helpers nest to build a panel's resource text: Column takes the joined cells, and
// each cell wraps one control in the sizer item that the box sizer expects.
std::string Cell(const std::string& object) { return "<object class=\"sizeritem\">" + object + "</object>"; }
std::string Column(const std::string& cells) {
  return "<object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>" + cells + "</object>";
}
// The name doubles as the label, so a button can be recognised by either.
std::string Button(const std::string& name) {
  return "<object class=\"wxButton\" name=\"" + name + "\"><label>" + name + "</label></object>";
}

// A panel item that records the windows it is told to forget.
class ForgetfulPanel : public gui::GuiContainerPanel {
 public:
  // The list belongs to the test, which must keep it alive as long as the panel can still be told
  // to forget a window.
  ForgetfulPanel(const wxString& name, std::vector<wxWindow*>* forgotten)
      : GuiContainerPanel(name, nullptr), forgotten_(forgotten) {}
  // Notes the window first and then passes the call on. The base call must stay: the test at the
  // end of the deferred-children case expects the window to be no longer deferred afterwards.
  void ForgetChild(wxWindow* window) override {
    forgotten_->push_back(window);
    GuiContainerPanel::ForgetChild(window);
  }

 private:
  std::vector<wxWindow*>* forgotten_;
};

// Makes the class name "ForgetfulPanel" usable in a resource, so that a form gets the recording
// panel as its root item by the normal loading route.
class ForgetfulPanelHandler : public gui::GuiContainerHandler {
 public:
  explicit ForgetfulPanelHandler(std::vector<wxWindow*>* forgotten) : forgotten_(forgotten) {}
  void GetClassNames(wxArrayString& names) const override { names.push_back("ForgetfulPanel"); }
  // Fills the new item from the class text, the common properties and the child nodes. The parent
  // item is not used, as the panel is made without one.
  gui::GuiItem* CreateItem(const wxString& classText, const wxString& name, gui::GuiItem*,
                           const gui::PropertyMap& properties, const gui::ChildNodes& children) override {
    auto* item = new ForgetfulPanel(name, forgotten_);
    SplitClassText(classText, item);
    ReadCommon(item, properties);
    ReadChildren(item, children);
    return item;
  }

 private:
  std::vector<wxWindow*>* forgotten_;
};

class ItemForms : public FormTest {
 protected:
  // A panel form of the given cells, shown in the frame. The frame takes the size its cells
  // need and is laid out before it shows: GTK complains of a control shown smaller than it can be.
  RecordingForm* ShowPanel(const std::string& cells) {
    // The cells go into a vertical sizer inside the panel, and the panel in turn into the frame's
    // own sizer, so fitting the frame measures the controls themselves.
    RecordingForm* form =
        MakeForm("<object class=\"wxPanel\" name=\"MAIN\">" + Column(cells) + "</object>", "MAIN", frame_);
    form->Show();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(form->GetWindow(), 1, wxEXPAND);
    frame_->SetSizerAndFit(sizer);
    frame_->Layout();
    frame_->Show();
    // Clears the calls logged while the form was shown, so that tests compare only their own.
    log_.Take();
    return form;
  }
  // Gives a window the focus and waits until it has really arrived. A composite control may pass
  // the focus to an inner window, so the check climbs from the focused window through its parents.
  // A failed ASSERT here leaves only this helper, not the calling test.
  void Focus(wxWindow* window) {
    window->SetFocus();
    ASSERT_TRUE(YieldUntil([window] {
      for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent()) {
        if (focus == window) return true;
      }
      return false;
    }));
    // Runs the events that came with the focus change, so that their form calls are in the log on
    // return. The argument true makes a nested yield do nothing instead of raising an assertion.
    wxTheApp->Yield(true);
  }
};

class ModalItemForms : public ItemForms {
 protected:
  // With wxID_NONE set, ShowModal returns the code the test passes to Close. The setting lives
  // outside the fixture, so the destructor puts wxID_OK back for the tests that follow.
  ModalItemForms() { testsupport::SetDialogAnswer(wxID_NONE); }
  ~ModalItemForms() override { testsupport::SetDialogAnswer(wxID_OK); }
};

// Escape goes to BTN_CANCEL if the dialog has one and otherwise to BTN_OK. Both cases press the
// key inside a real modal run.
TEST_F(ModalItemForms, EscapeClicksTheCancelButtonElseTheOkButton) {
  struct Case {
    std::string buttons;
    const char* clicked;
  } const cases[] = {
      {Cell(Button("BTN_OK")) + Cell(Button("BTN_CANCEL")), "BTN_CANCEL"},
      {Cell(Button("BTN_OK")), "BTN_OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicked);
    // Both cases share one log, and the number of clicks decides the exit code below, so a click
    // left from the first case would spoil the second.
    log_.clicks.clear();
    RecordingForm* form = MakeForm("<object class=\"wxDialog\" name=\"DLG\">" + Column(c.buttons) + "</object>", "DLG");
    // ShowModal blocks, so the key press has to be arranged beforehand. The init callback queues
    // it with CallAfter, and it runs once the dialog's event loop handles pending calls.
    log_.init = [this](gui::Form& f) {
      f.CallAfter([this, &f] {
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(f.GetWindow());
        f.GetWindow()->GetEventHandler()->ProcessEvent(escape);
        // The exit code carries the result out of the modal run: 2 for exactly one click, 9 for
        // none or several. Closing here also ends the dialog if Escape clicked nothing, so the
        // test cannot hang.
        f.Close(log_.clicks.size() == 1 ? 2 : 9);
      });
      return true;
    };
    EXPECT_EQ(form->ShowModal(), 2);
    ASSERT_EQ(log_.clicks.size(), 1u);
    EXPECT_EQ(log_.clicks[0].name, c.clicked);
    // Lets the closed dialog be cleaned up before the next case makes another form called DLG.
    Flush();
  }
}

// A changed value is validated, then announced as changed, and only then is the loss of focus
// reported.
TEST_F(ItemForms, LeavingAChangedComboBoxValidatesIt) {
  RecordingForm* form = ShowPanel(Cell("<object class=\"wxComboBox\" name=\"COMBO\"><value>a</value>"
                                       "<content>a|b</content></object>") +
                                  Cell(Button("OTHER")));
  wxWindow* combo = form->FindWindowByName("COMBO");
  ASSERT_NE(combo, nullptr);
  // The box must hold the focus before its value changes, since the test is about leaving it.
  Focus(combo);
  EXPECT_EQ(log_.Take(), "Focus COMBO");
  form->SetValue("COMBO", "b");
  Focus(form->FindWindowByName("OTHER"));
  // Matches only the start of the log, because calls for the button that gains the focus may
  // follow.
  EXPECT_EQ(log_.Take().rfind("Validate COMBO|Changed COMBO|FocusLost COMBO", 0), 0u);
  ASSERT_FALSE(log_.updates.empty());
  EXPECT_EQ(log_.updates[0].old_value, "a");
  EXPECT_EQ(log_.updates[0].new_value, "b");

  // A refused change is set back.
  log_.validate = false;
  // Goes back into the box so that there is a second leave to refuse. The value then returns to
  // "b", the last one accepted, and not to the "a" from the resource.
  Focus(combo);
  form->SetValue("COMBO", "typed");
  Focus(form->FindWindowByName("OTHER"));
  EXPECT_EQ(form->GetValue("COMBO"), "b");
}

// One set of calls works on every kind of control, but each kind has its own form of value: the
// radio box uses an index, the choice its item text, the toggle "1" or "0".
TEST_F(ItemForms, ValuesByName) {
  RecordingForm* form = ShowPanel(
      Cell("<object class=\"wxStaticText\" name=\"LBL_NAME\"><label>Name</label></object>") +
      Cell("<object class=\"wxToggleButton\" name=\"TOGGLE\"><label>T</label><checked>1</checked></object>") +
      Cell("<object class=\"wxRadioBox\" name=\"RADIO\"><content>A|B</content></object>") +
      Cell("<object class=\"wxChoice\" name=\"CHOICE\"><content>One|Two</content></object>") +
      Cell("<object class=\"wxSpinCtrl\" name=\"SPIN\"><value>3</value></object>") +
      Cell("<object class=\"wxCheckListBox\" name=\"CHECKS\"><content>x|y</content></object>") +
      Cell(Button("GO")));
  struct Case {
    const char* name;
    const char* before;
    const char* set;
    const char* after;
  } const cases[] = {
      {"LBL_NAME", "Name", "R & D", "R & D"}, {"TOGGLE", "1", "no", "0"}, {"RADIO", "0", "1", "1"},
      {"CHOICE", "", "two", "Two"},           {"SPIN", "3", "9", "9"},
  };
  // Setting is more lenient than reading. "no" turns the toggle off and reads back as "0"; "two"
  // finds the item "Two" whatever its case and reads back as the list spells it. The choice starts
  // with nothing selected, hence its empty first value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(form->GetValue(c.name), c.before);
    EXPECT_TRUE(form->SetValue(c.name, c.set));
    EXPECT_EQ(form->GetValue(c.name), c.after);
    // A text passed with the shown value comes back as it is. Only an empty one asks for the
    // control's current value.
    EXPECT_EQ(form->GetPropertyString(c.name, gui::kPropShownValue, "shown"), "shown");
    EXPECT_EQ(form->GetPropertyString(c.name, gui::kPropShownValue, ""), c.after);
  }
  EXPECT_TRUE(form->SetChecked("TOGGLE", true));
  EXPECT_EQ(form->GetValue("TOGGLE"), "1");
  // Items are checked by text, with case ignored, and asked about by index: "Y" checks the item
  // "y", which is index 1.
  EXPECT_TRUE(form->SetPropertyString("CHECKS", gui::kPropCheck, "Y"));
  EXPECT_EQ(form->GetPropertyString("CHECKS", gui::kPropIsCheckedAt, "1"), "1");
  EXPECT_TRUE(form->SetLabel("GO", "Go & See"));
  EXPECT_EQ(form->GetPropertyString("GO", gui::kPropLabel, ""), "Go & See");
  // In a wxWidgets label a single & marks the shortcut letter, so the form doubles it to show it
  // as a character. The property above gives back the single one.
  EXPECT_EQ(form->GetControl<wxButton>("GO")->GetLabel(), "Go && See");
}

// A button is never narrower than its label where its window has the room: not when the resource
// file gives it less width, nor when the form gives it a longer label later.
TEST_F(ItemForms, AButtonHoldsItsLabelWhateverWidthItWasGiven) {
  // The label of 60 wide letters makes the panel wide, so the button has room to grow. Its own
  // resource width of 20 is too small for "Go on".
  RecordingForm* form = ShowPanel(
      Cell("<object class=\"wxStaticText\" name=\"LBL_WIDE\"><label>" + std::string(60, 'W') + "</label></object>") +
      Cell("<object class=\"wxButton\" name=\"GO\"><label>Go on</label><size>20,-1</size></object>"));
  auto* button = form->GetControl<wxButton>("GO");
  EXPECT_GE(button->GetSize().x, button->GetBestSize().x);
  // Measured after the first layout, to prove that the new label really widens the button and that
  // it was not wide enough from the start.
  const int before = button->GetSize().x;
  EXPECT_TRUE(form->SetLabel("GO", "Go on and install every update"));
  EXPECT_GT(button->GetSize().x, before);
  EXPECT_GE(button->GetSize().x, button->GetBestSize().x);
}

// A multi-value library window hosting a form of its own.
class HostingWindow : public wxPanel, public gui::IMultiLib {
 public:
  // Keeps the pointer it is given and returns it from GetForm, which is how the outer form reaches
  // the hosted one. The value methods are bare stubs, as no test reads a value through them.
  HostingWindow(wxWindow* parent, int id, gui::Form* hosted) : wxPanel(parent, id), hosted_(hosted) {}
  wxString GetValue(const wxString&) override { return wxString(); }
  bool SetValue(const wxString&, const wxString&) override { return true; }
  gui::Form* GetForm() override { return hosted_; }

 private:
  gui::Form* hosted_;
};

// Holds the address of the test's pointer and not the form itself, so it can be registered before
// the hosted form exists. The pointer is read when the control is created.
class HostingLibrary : public gui::ControlHandler {
 public:
  explicit HostingLibrary(gui::Form** hosted) : hosted_(hosted) {}
  wxWindow* CreateControl(const gui::ControlLibRequest& request) override {
    return new HostingWindow(request.parent, request.id, *hosted_);
  }
  // Announces its windows as multi-value ones, the kind whose window implements IMultiLib.
  int GetKind() override { return gui::kKindMultiLib; }
  gui::GuiControl* CreateItem() override { return nullptr; }

 private:
  gui::Form** hosted_;
};

// The read-only switch disables the combo box and the image button, skips the spin control, and is
// passed on to the form inside the library control, which disables its own combo box. Switching it
// off undoes all of that.
TEST_F(ItemForms, TheReadOnlySwitchReachesTheControlsAndAHostedForm) {
  gui::Form* hosted = nullptr;
  // Registers the library under the name HOST, which the control element of LIB refers to below.
  // This must happen before that panel is loaded.
  dynamic_cast<gui::GuiControlControlLibHandler*>(gui::FindItemHandler("ControlLib"))
      ->RegisterLibrary("HOST", new HostingLibrary(&hosted));
  // The hosted form has a log of its own, so its calls can be told apart from those of the outer
  // form.
  FormLog hostedLog;
  const std::string innerCombo = Cell("<object class=\"wxComboBox\" name=\"INNER_COMBO\"/>");
  const wxString inner =
      WriteResource("inner.xrc", "<object class=\"wxPanel\" name=\"INNER\">" + Column(innerCombo) + "</object>");
  auto* innerForm = new RecordingForm(frame_, inner, "INNER", &hostedLog);
  innerForm->Show();
  // Must be set before ShowPanel: creating the LIB window copies this pointer, and a null would
  // leave the control without a hosted form.
  hosted = innerForm;

  RecordingForm* form = ShowPanel(Cell("<object class=\"wxComboBox\" name=\"COMBO\"/>") +
                                  Cell("<object class=\"wxBitmapButton\" name=\"IMAGE\"/>") +
                                  Cell("<object class=\"wxSpinCtrl\" name=\"SPIN\"/>") +
                                  Cell("<object class=\"ControlLib\" name=\"LIB\"><control>HOST</control></object>"));
  form->SetReadOnly(true);
  EXPECT_FALSE(form->FindWindowByName("COMBO")->IsEnabled());
  EXPECT_FALSE(form->FindWindowByName("IMAGE")->IsEnabled());
  EXPECT_EQ(form->GetPropertyString("COMBO", gui::kPropReadOnly, ""), "1");
  // The spin control has no read-only state; the library's hosted form switches its own controls.
  EXPECT_TRUE(form->FindWindowByName("SPIN")->IsEnabled());
  EXPECT_TRUE(form->FindWindowByName("LIB")->IsEnabled());
  EXPECT_FALSE(innerForm->FindWindowByName("INNER_COMBO")->IsEnabled());
  // Searches instead of comparing the whole log, since the hosted form has also logged its own
  // start.
  EXPECT_NE(hostedLog.Take().find("ReadOnly 1"), std::string::npos);

  form->SetReadOnly(false);
  EXPECT_TRUE(form->FindWindowByName("COMBO")->IsEnabled());
  EXPECT_TRUE(form->FindWindowByName("IMAGE")->IsEnabled());
  EXPECT_TRUE(innerForm->FindWindowByName("INNER_COMBO")->IsEnabled());
  // Enabling a multi-value control is the hosted form's business.
  EXPECT_FALSE(form->SetEnabled("LIB", false));
  EXPECT_TRUE(form->FindWindowByName("LIB")->IsEnabled());
  // The hosted form goes while its log lives.
  innerForm->GetWindow()->Destroy();
  // Destroying the window deletes the form as well, exactly once, and the form writes that to
  // hostedLog, which is a local of this test.
  EXPECT_EQ(hostedLog.deleted, 1);
}

// With DEFER_LOAD the panel comes up without its children. RestoreChild creates them on request
// and ends the deferred state for that window.
TEST_F(ItemForms, DeferredChildrenComeWhenTheCallerAsksAndTheFormForgetsItsWindow) {
  RecordingForm* form = MakeForm("<object class=\"wxPanel\" name=\"LATER\"><style>DEFER_LOAD</style>" +
                                     Column(Cell(Button("INSIDE"))) + "</object>",
                                 "LATER", frame_);
  form->Show();
  wxWindow* window = form->GetWindow();
  auto* item = dynamic_cast<gui::GuiContainerPanel*>(form->GetRootItem());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(form->FindWindowByName("INSIDE"), nullptr);
  EXPECT_TRUE(item->IsDeferred(window));
  item->RestoreChild(window);
  EXPECT_NE(form->FindWindowByName("INSIDE"), nullptr);
  EXPECT_FALSE(item->IsDeferred(window));

  // The form tells its root item to forget the window when the window goes, before the form does.
  std::vector<wxWindow*> forgotten;
  // The handler must be registered before the next form is made, as that form's root class is
  // known only through it.
  ASSERT_TRUE(gui::RegisterItemHandler(new ForgetfulPanelHandler(&forgotten)));
  RecordingForm* again = MakeForm(
      "<object class=\"ForgetfulPanel\" name=\"LATER\"><style>DEFER_LOAD</style></object>", "LATER", frame_);
  again->Show();
  wxWindow* second = again->GetWindow();
  auto* secondItem = dynamic_cast<gui::GuiContainerPanel*>(again->GetRootItem());
  ASSERT_NE(secondItem, nullptr);
  EXPECT_TRUE(secondItem->IsDeferred(second));
  second->Destroy();
  // Counts the second form alone. The first one still has its window, so it is not deleted yet.
  EXPECT_EQ(log_.deleted, 1);
  // Exactly one entry: the item is told once, and with the window that was destroyed.
  EXPECT_EQ(forgotten, std::vector<wxWindow*>{second});
  EXPECT_FALSE(secondItem->IsDeferred(second));
}

// Setting the value of the browser control to an address starts a load, and the form hears of its
// end as an event that carries the same address.
TEST_F(ItemForms, ALocalPageSetThroughTheValueReachesTheFormAsLoaded) {
  const wxString page = WriteFile("page.html", "<html><body>local</body></html>");
  RecordingForm* form = ShowPanel(Cell("<object class=\"WebBrowse\" name=\"BROWSER\"><size>300,200</size>"
                                       "<style>wxALL</style></object>"));
  auto* view = form->GetControl<wxWebView>("BROWSER");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWindowStyleFlag() & wxALL, 0) << "the item's style is not used";
  // The value is an address and not a path, so the file name is turned into a file URL. The same
  // text is compared with the loaded event later.
  const wxString url = wxFileName::FileNameToURL(wxFileName(page));
  // The page loads in the web engine's own process, which takes its time on a busy machine: the
  // test runs the event loop until the view reports the load, or its failure, whatever it takes.
  // The handlers share the wait, since they may outlive the test's scope with the view.
  struct Wait {
    wxGUIEventLoop loop;
    bool loaded = false;
    wxString failed;
    // Either report may come before the loop has started, or after it was told to stop. Only a
    // running loop can be asked to exit.
    void End() {
      if (loop.IsRunning()) loop.ScheduleExit();
    }
  };
  auto wait = std::make_shared<Wait>();
  log_.onOther = [wait, url](const gui::OtherEvent& event) {
    // Ignores other kinds of events and loads of other addresses, so that only the page asked for
    // ends the wait.
    if (event.kind != gui::kOtherWebLoaded || event.value.ToString() != url.ToStdWstring()) return;
    EXPECT_EQ(event.name, "BROWSER");
    wait->loaded = true;
    wait->End();
  };
  // A failed load must end the wait too, or the loop would run on for ever. The message and
  // address are kept for the failure text below.
  view->Bind(wxEVT_WEBVIEW_ERROR, [wait](wxWebViewEvent& event) {
    wait->failed = event.GetString() + " " + event.GetURL();
    wait->End();
  });
  EXPECT_TRUE(form->SetValue("BROWSER", url));
  // Runs the loop only if nothing was reported during SetValue. A report that had already come
  // would not come again to stop it.
  if (!wait->loaded && wait->failed.empty()) wait->loop.Run();
  EXPECT_TRUE(wait->loaded) << "the load failed: " << wait->failed;
  // Removes the callback so that later events of the view no longer reach this test's checks.
  log_.onOther = nullptr;
}

}  // namespace
