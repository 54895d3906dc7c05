// The selector protocol's defaults and glue, the popup window under its owner, the file dialog
// answered through its seam and the folder picker's focus rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "forms_fixture.h"
#include "gui/controls/combo_selector.h"
#include "gui/controls/dir_picker.h"
#include "gui/controls/file_dialog.h"
#include "gui/controls/popup_placement.h"

namespace {

using namespace gui;

// Counts what reaches it and the glues and selectors that went.
struct Counts {
  // Each call is kept as one line of text, in order, so a test can compare the whole sequence at
  // once.
  std::vector<std::string> calls;
  int gluesDeleted = 0;
  // Lives outside the selector, so it can still be read after the selector is gone.
  int selectorsDeleted = 0;
};

// Stands in for the host control. It records the calls that would change or close something and
// answers the queries with fixed values that differ from the selector's defaults without a glue,
// so a test can tell who answered.
class CountingGlue : public ComboSelectorGlue {
 public:
  CountingGlue(Counts* counts, wxWindow* host) : counts_(counts), host_(host) {}
  ~CountingGlue() override { ++counts_->gluesDeleted; }
  void SetValue(const wxString& value, bool close, int navigation) override {
    // The flag is written as a number: a commit of "7" with close set and navigation 2 becomes
    // "SetValue 7 1 2".
    counts_->calls.push_back("SetValue " + value.ToStdString() + " " + std::to_string(close) + " " +
                             std::to_string(navigation));
  }
  void OnKillFocus(wxWindow* window) override { counts_->calls.push_back(window ? "KillFocus window" : "KillFocus"); }
  void ClosePopup() override { counts_->calls.push_back("ClosePopup"); }
  wxWindow* GetHostWindow() override { return host_; }
  wxString GetValue() override { return "host value"; }
  bool IsValueRequired() override { return true; }

 private:
  Counts* counts_;
  wxWindow* host_;
};

// Overrides only what the protocol leaves without a default.
class BareSelector : public ComboSelector {
 public:
  explicit BareSelector(Counts* counts) : counts_(counts) {}
  ~BareSelector() override { ++counts_->selectorsDeleted; }
  wxWindow* CreateWidget(wxWindow* parent, const WidgetParams&) override {
    // The size matters to the popup test: 40 is the height expected of the popup, while 60 is
    // narrower than the owner.
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(60, 40));
  }
  void ShowValue(wxWindow*, const wxString&) override {}
  wxString GetDisplayText(const wxString& value) override { return value; }
  bool ParseText(const wxString& text, wxString& value, int*) override {
    value = text;
    return true;
  }

 private:
  Counts* counts_;
};

TEST(ComboSelectorTest, DefaultsWithoutAndWithGlue) {
  Counts counts;
  {
    BareSelector selector(&counts);
    EXPECT_TRUE(selector.IsTextEditable());
    EXPECT_FALSE(selector.CanFilter());
    EXPECT_FALSE(selector.WidgetKeepsFocus());
    EXPECT_FALSE(selector.AutoCompletes());
    EXPECT_EQ(selector.GetSelectionStart("text"), -1);
    EXPECT_EQ(selector.GetSelectionEnd("text"), -1);
    EXPECT_EQ(selector.LookupText("1", "name"), "");
    EXPECT_EQ(selector.LookupField("1", 2), "");
    // Without a glue nothing reaches a host.
    selector.Commit("7", true, 1);
    selector.NotifyKillFocus(nullptr);
    EXPECT_FALSE(selector.IsValueRequired());
    EXPECT_EQ(selector.GetHostValue(), "");
    EXPECT_TRUE(counts.calls.empty());

    // The selector owns its glue from here on; the test never deletes one itself.
    selector.SetGlue(new CountingGlue(&counts, nullptr));
    selector.Commit("7", true, 2);
    selector.NotifyKillFocus(nullptr);
    EXPECT_TRUE(selector.IsValueRequired());
    EXPECT_EQ(selector.GetHostValue(), "host value");
    EXPECT_EQ(counts.calls, (std::vector<std::string>{"SetValue 7 1 2", "KillFocus"}));
    // A new glue replaces the old one, which goes.
    selector.SetGlue(new CountingGlue(&counts, nullptr));
    EXPECT_EQ(counts.gluesDeleted, 1);
  }
  // One glue went when it was replaced and the second with the selector at the end of the block.
  EXPECT_EQ(counts.gluesDeleted, 2);
  EXPECT_TRUE(EmptyWidgetParams().empty());
}

// Shows a real popup under a panel in a shown frame. The selector can end in two ways, deleted
// along with a popup or left to the fixture, and the counter decides which applies.
class PopupTest : public ::testing::Test {
 protected:
  PopupTest() : frame_(new wxFrame(nullptr, wxID_ANY, "popup", wxPoint(100, 100), wxSize(300, 200))) {
    // A frame's only child fills it: the owner sits on a panel of its own.
    owner_ = new wxPanel(new wxPanel(frame_), wxID_ANY, wxPoint(20, 30), wxSize(150, 24));
    frame_->Show();
    selector_ = new BareSelector(&counts_);
    selector_->SetGlue(new CountingGlue(&counts_, owner_));
  }
  // The frame goes first, and the flush lets pending destruction finish, while the selector is
  // still there for any widget using it. Only then does the counter tell whether a popup already
  // deleted the selector; deleting it regardless would free it twice.
  ~PopupTest() override {
    frame_->Destroy();
    Flush();
    if (!counts_.selectorsDeleted) delete selector_;
  }
  ComboSelWindow* Open() {
    auto* popup = new ComboSelWindow(owner_, selector_);
    // The widget needs the popup as its parent, so the window is made first and shown only once it
    // has its content.
    popup->ShowUnder(selector_->CreateWidget(popup, EmptyWidgetParams()));
    return popup;
  }

  Counts counts_;
  wxFrame* frame_;
  wxPanel* owner_;
  BareSelector* selector_;
};

TEST_F(PopupTest, ShowsBelowItsOwnerAsABorderlessToolWindow) {
  ComboSelWindow* popup = Open();
  EXPECT_EQ(popup->GetId(), 4312);
  EXPECT_EQ(popup->GetName(), "dialog");
  EXPECT_EQ(popup->GetParent(), owner_);
  EXPECT_TRUE(popup->HasFlag(wxBORDER_NONE));
  EXPECT_TRUE(popup->HasFlag(wxWANTS_CHARS));
  EXPECT_TRUE(popup->HasFlag(wxFRAME_TOOL_WINDOW));
  EXPECT_TRUE(popup->IsShown());
  const wxPoint origin = owner_->ClientToScreen(wxPoint(0, 0));
  // Under the owner, overlapping its bottom row, and as wide as the owner.
  EXPECT_EQ(popup->GetPosition(), wxPoint(origin.x, origin.y + 24 - 1));
  // The width is the owner's 150, not the widget's 60; the height is the widget's 40.
  EXPECT_EQ(popup->GetSize(), wxSize(150, 40));
  popup->Destroy();
}

TEST_F(PopupTest, ClosesThroughTheGlueAtTheFirstIdleAfterTheOwnerMoved) {
  ComboSelWindow* popup = Open();
  // Idle passes alone must not close the popup, so the move below is the only cause of the later
  // call.
  Flush();
  EXPECT_TRUE(counts_.calls.empty());
  const wxPoint before = owner_->ClientToScreen(wxPoint(0, 0));
  frame_->Move(frame_->GetPosition() + wxPoint(40, 25));
  // The window system may carry out a move later, so the test waits until the owner's screen
  // position has really changed.
  ASSERT_TRUE(YieldUntil([&] { return owner_->ClientToScreen(wxPoint(0, 0)) != before; }));
  Flush();
  ASSERT_FALSE(counts_.calls.empty());
  // Only the first call is checked. The glue merely records the request and closes nothing, which
  // is why the test destroys the popup itself.
  EXPECT_EQ(counts_.calls.front(), "ClosePopup");
  popup->Destroy();
}

TEST_F(PopupTest, DeletesTheSelectorOnlyWhenAskedAndOnlyWithTheWindow) {
  // The first popup goes without the selector, and the same selector then serves the second one.
  Open()->DestroyPopup(false);
  Flush();
  EXPECT_EQ(counts_.selectorsDeleted, 0);

  ComboSelWindow* popup = Open();
  popup->DestroyPopup(true);
  // Destroying a top-level window waits for the idle pass; the widget may still use the selector.
  EXPECT_EQ(counts_.selectorsDeleted, 0);
  // Moving the owner meanwhile does not call back into the selector that is going.
  frame_->Move(frame_->GetPosition() + wxPoint(10, 10));
  Flush();
  EXPECT_EQ(counts_.selectorsDeleted, 1);
  // The glue belongs to the selector and goes with it. The empty call list below shows that the
  // move asked for no close.
  EXPECT_EQ(counts_.gluesDeleted, 1);
  EXPECT_TRUE(counts_.calls.empty());
}

TEST(PopupWorkAreaTest, DisplayOfTheWindowElseTheDesktop) {
  // Without a window there is no display to look up, so the desktop's client area is expected.
  EXPECT_EQ(PopupWorkArea(nullptr), wxGetClientDisplayRect());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "area", wxPoint(30, 30), wxSize(100, 80));
  frame->Show();
  const int index = wxDisplay::GetFromWindow(frame);
  ASSERT_NE(index, wxNOT_FOUND);
  EXPECT_EQ(PopupWorkArea(frame), wxDisplay(static_cast<unsigned>(index)).GetClientArea());
  frame->Destroy();
  Flush();
}

TEST(FileDialogTest, AnsweredThroughTheSeam) {
  std::vector<std::string> asked;
  // The answer replaces the user: a path confirms the dialog and an empty string cancels it. The
  // request is recorded before the count is tested, so the first call sees a size of 1 and returns
  // the path.
  SetFileDialogAnswer([&](const VslFileDialog& dialog) {
    asked.push_back((dialog.GetMessage() + "|" + dialog.GetWildcard() + "|" + dialog.GetName()).ToStdString());
    return asked.size() == 1 ? wxString("/tmp/out/report.2024") : wxString();
  });
  {
    VslFileDialog dialog(nullptr, "Choose output destination", "", "",
                         "Comma-delimited|*.csv|Comma-delimited UTF-8|*.csv", wxFD_SAVE, wxDefaultPosition,
                         wxDefaultSize, "filedlg");
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetFilename(), "report.2024");
    // The ".2024" does not count as the file type's extension: the path gains ".csv" from the
    // wildcard, while the file name stays as answered.
    EXPECT_EQ(dialog.GetPath(), "/tmp/out/report.2024.csv");
    // The second answer is a cancel.
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  }
  // The answer holds a reference to the local list, so it is taken out before that list goes out
  // of scope.
  SetFileDialogAnswer(nullptr);
  // Both calls asked with the same message, wildcard and name, hence one text expected twice.
  EXPECT_EQ(asked, (std::vector<std::string>(
                       2, "Choose output destination|Comma-delimited|*.csv|Comma-delimited UTF-8|*.csv|filedlg")));
}

TEST(DirPickerTest, TakesTheFocusOnlyWithoutATextFieldWhileEnabledAndShown) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "picker", wxPoint(30, 30), wxSize(300, 100));
  frame->Show();
  // The first row is the only one that accepts the focus; each other row changes one condition
  // from it, so a failure points at that condition.
  const struct {
    const char* what;
    long style;
    bool enabled;
    bool shown;
    bool accepts;
  } cases[] = {
      {"button only", 0, true, true, true},
      {"with a text field", wxDIRP_USE_TEXTCTRL, true, true, false},
      {"disabled", 0, false, true, false},
      {"hidden", 0, true, false, false},
  };
  for (const auto& c : cases) {
    auto* picker = new DirPicker(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, c.style);
    EXPECT_EQ(picker->GetName(), "dirpicker") << c.what;
    EXPECT_EQ(picker->GetPath(), "") << c.what;
    picker->Enable(c.enabled);
    picker->Show(c.shown);
    EXPECT_EQ(picker->AcceptsFocus(), c.accepts) << c.what;
    picker->Destroy();
  }
  frame->Destroy();
  Flush();
}

}  // namespace
