// The flat choice in a shown frame: entries, the popup and its closing, silent choices, the
// tooltip template and the events it posts.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "control_fixture.h"
#include "gui/controls/flat_button.h"
#include "gui/controls/flat_choice.h"

namespace {

using namespace gui;

// Works a flat choice through its main button, its drop button and the buttons of its popup, and
// checks the chosen entry and the posted events. Click plays a whole mouse click and delivers what
// it posted, so a test can look at the result straight away. PopupButtons shows the open popup as
// text, or "closed" without one. The popup's own closing happens in idle time, so tests of it call
// Flush after each change.
constexpr int kChoiceId = 1200;

class FlatChoiceTest : public ::testing::Test {
 protected:
  FlatChoiceTest() : frame_(new wxFrame(nullptr, wxID_ANY, "choice", wxPoint(60, 60), wxSize(400, 300))) {
    panel_ = new wxPanel(frame_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel_->SetSizer(sizer);
    other_ = watch_.Watch(new wxTextCtrl(panel_, wxID_ANY, "other"));
    sizer->Add(other_);
    choice_ = new FlatChoice(panel_, kChoiceId);
    sizer->Add(choice_);
    // Only events that carry the choice's own id are recorded, as value and modifiers, for example
    // "one:4" for a Ctrl+click.
    choice_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
      events_ << e.GetString() << ":" << e.GetExtraLong() << " ";
    }, kChoiceId);
    frame_->Show();
    panel_->Layout();
  }
  ~FlatChoiceTest() override {
    frame_->Destroy();
    Flush();
  }
  // Each call starts again at "one", and four is the most it can add. Two calls, with 1 and 2,
  // give one, one, two.
  void Add(int count) {
    const char* names[] = {"one", "two", "three", "four"};
    for (int i = 0; i < count; ++i) choice_->AddChoice(names[i], wxString("Label ") + names[i], ButtonBitmaps());
    panel_->Layout();
  }
  static void Click(wxWindow* button, int modifiers = wxMOD_NONE) {
    SendMouse(button, wxEVT_ENTER_WINDOW, wxPoint(2, 2));
    SendMouse(button, wxEVT_LEFT_DOWN, wxPoint(2, 2));
    SendMouse(button, wxEVT_LEFT_UP, wxPoint(2, 2), modifiers);
    SendMouse(button, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    // The button posts its event, so the choice reacts only now, after the leave step has reached
    // a button that still exists.
    wxTheApp->ProcessPendingEvents();
  }
  void Drop() { Click(choice_->GetDropButton()); }
  std::string Events() {
    wxTheApp->ProcessPendingEvents();
    std::string text = events_.str();
    events_.str(std::string());
    return text;
  }
  // The popup's buttons in order, as "entry index=label".
  std::string PopupButtons() {
    if (!choice_->GetPopup()) return "closed";
    // Sorts by entry index, since the popup lists its buttons by window id.
    std::map<int, std::string> byEntry;
    for (const auto& entry : choice_->GetPopup()->GetButtonEntries()) {
      FlatButton* button = PopupButton(entry.second);
      byEntry[entry.second] = button ? button->GetLabel().ToStdString() : "?";
    }
    std::string text;
    for (const auto& [index, label] : byEntry) text += std::to_string(index) + "=" + label + " ";
    return text;
  }
  // Needs an open popup. An entry that has no button there, such as the current one, gives null.
  FlatButton* PopupButton(int entry) {
    for (const auto& [id, index] : choice_->GetPopup()->GetButtonEntries()) {
      if (index == entry) return dynamic_cast<FlatButton*>(wxWindow::FindWindowById(id, choice_->GetPopup()));
    }
    return nullptr;
  }

  wxFrame* frame_;
  wxPanel* panel_;
  wxTextCtrl* other_;
  FlatChoice* choice_;
  FocusWatch watch_;
  std::ostringstream events_;
};

TEST_F(FlatChoiceTest, NoOneAndTwoEntries) {
  EXPECT_EQ(choice_->GetValue(), "");
  EXPECT_EQ(choice_->GetCurrent(), -1);
  Click(choice_->GetMainButton());
  Drop();
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(PopupButtons(), "closed");

  Add(1);
  EXPECT_EQ(choice_->GetValue(), "one");
  EXPECT_EQ(choice_->GetMainButton()->GetLabel(), "Label one");
  Drop();
  EXPECT_EQ(PopupButtons(), "closed");
  Click(choice_->GetMainButton(), wxMOD_CONTROL);
  EXPECT_EQ(Events(), "one:4 ");

  Add(2);  // "one" again and "two"
  EXPECT_EQ(choice_->GetCurrent(), 0) << "later entries leave the choice alone";
  Drop();
  // The current entry is left out by its index, not its value: the second "one" is still offered.
  EXPECT_EQ(PopupButtons(), "1=Label one 2=Label two ");
  EXPECT_EQ(Events(), "");
}

TEST_F(FlatChoiceTest, PopupChoosesAndClosesAndCtrlChoosesSilently) {
  Add(3);
  Drop();
  ASSERT_NE(choice_->GetPopup(), nullptr);
  EXPECT_EQ(choice_->GetPopup()->GetId(), FlatChoiceSelector::kId);
  EXPECT_EQ(PopupButtons(), "1=Label two 2=Label three ");
  EXPECT_GE(choice_->GetPopup()->GetSize().x, choice_->GetSize().x) << "widened to the choice";
  Click(PopupButton(2));
  EXPECT_EQ(PopupButtons(), "closed");
  EXPECT_EQ(Events(), "three:0 ");
  EXPECT_EQ(choice_->GetMainButton()->GetLabel(), "Label three");

  Drop();
  EXPECT_EQ(PopupButtons(), "0=Label one 1=Label two ");
  // On the main button Ctrl is reported in the event; in the popup it suppresses the event.
  Click(PopupButton(0), wxMOD_CONTROL);
  EXPECT_EQ(choice_->GetValue(), "one");
  EXPECT_EQ(Events(), "") << "a Ctrl+click chooses silently";

  Drop();
  ASSERT_NE(choice_->GetPopup(), nullptr);
  Drop();
  EXPECT_EQ(PopupButtons(), "closed") << "a second drop click closes it";
  Flush();
}

TEST_F(FlatChoiceTest, FilterLimitsThePopup) {
  Add(4);
  choice_->SetFilter([](const FlatChoiceEntry& entry) { return entry.value != "three"; });
  Drop();
  // Indexes are those of the full list, so the hidden entry 2 leaves a gap. Entry 0 passes the
  // filter but is the current one.
  EXPECT_EQ(PopupButtons(), "1=Label two 3=Label four ");
}

TEST_F(FlatChoiceTest, IdleClosesThePopupWhenTheChoiceMovesOrTheFocusLeaves) {
  Add(2);
  watch_.Focus(watch_.Watch(choice_->GetMainButton()));
  Drop();
  ASSERT_NE(choice_->GetPopup(), nullptr);
  // The idle pass decides whether the popup stays open, so it has to run before each check.
  Flush();
  EXPECT_NE(choice_->GetPopup(), nullptr) << "focus on the choice and no move keep it open";
  choice_->Move(choice_->GetPosition() + wxPoint(0, 30));
  Flush();
  EXPECT_EQ(PopupButtons(), "closed");

  Drop();
  ASSERT_NE(choice_->GetPopup(), nullptr);
  watch_.Focus(other_);
  Flush();
  EXPECT_EQ(PopupButtons(), "closed");
}

TEST_F(FlatChoiceTest, TooltipTemplateNamesEachEntry) {
  Add(2);
  choice_->SetToolTip("Use %ACTION% now");
  // The result doesn't matter here; the call comes before the checks that the template has moved
  // off the choice.
  choice_->AcceptsFocus();
  EXPECT_EQ(choice_->GetToolTip(), nullptr) << "moved off the choice";
  EXPECT_EQ(choice_->GetToolTipTemplate(), "Use %ACTION% now");
  ASSERT_NE(choice_->GetMainButton()->GetToolTip(), nullptr);
  EXPECT_EQ(choice_->GetMainButton()->GetToolTipText(), "Use Label one now");
  Drop();
  EXPECT_EQ(PopupButton(1)->GetToolTipText(), "Use Label two now");
  choice_->Select(1, false);
  EXPECT_EQ(choice_->GetMainButton()->GetToolTipText(), "Use Label two now");
}

TEST_F(FlatChoiceTest, SelectOutOfRangeChangesNothing) {
  Add(2);
  // With two entries only 0 and 1 are valid. The flag asks for an event, so the empty log shows
  // that nothing was chosen.
  for (int index : {-1, 2, 99}) choice_->Select(index, true);
  EXPECT_EQ(choice_->GetCurrent(), 0);
  EXPECT_EQ(Events(), "");
  choice_->Select(1, true);
  EXPECT_EQ(Events(), "two:0 ");
}

TEST_F(FlatChoiceTest, DisabledBeforeItsFirstEntryAndSizes) {
  choice_->Disable();
  // IsThisEnabled reads the button's own flag, apart from that of its parents.
  EXPECT_FALSE(choice_->GetMainButton()->IsThisEnabled());
  Add(1);
  EXPECT_TRUE(choice_->IsEnabled());
  EXPECT_TRUE(choice_->GetMainButton()->IsThisEnabled());
  const wxSize main = choice_->GetMainButton()->CalcBestSize();
  // The 17 is the width of the drop button, checked below; the height is the main button's alone.
  EXPECT_EQ(choice_->CalcBestSize(), wxSize(main.x + 17, main.y));
  FlatChoice fixed(panel_, 1201, wxDefaultPosition, wxSize(100, -1));
  EXPECT_EQ(fixed.CalcBestSize(), wxSize(100, -1));
  EXPECT_EQ(choice_->GetDropButton()->GetSize().x, 17);
}

}  // namespace
