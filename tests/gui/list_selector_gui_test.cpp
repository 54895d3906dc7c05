// The list selector's popup list and its retry through the combo, and the multiple-choice
// selector: its value, its ticks and its popup with search box and buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "comp/data_source_manual.h"
#include "comp/data_source_view.h"
#include "control_fixture.h"
#include "gui/controls/flat_button.h"
#include "gui/combo/list_selector.h"
#include "gui/combo/super_combo.h"
#include "gui/list/super_list_box.h"
#include "selector_rows.h"

namespace {

using namespace gui;

// What reaches the host.
class RecordingGlue : public ComboSelectorGlue {
 public:
  // The log belongs to the test and is only pointed to here, so it must outlive the glue.
  RecordingGlue(std::vector<std::string>* calls, wxWindow* host) : calls_(calls), host_(host) {}
  // Writes one readable entry per call, leaving out what is off: "SetValue 1,7 close nav1" closes
  // and navigates, while an empty value leaves "SetValue " with its trailing space.
  void SetValue(const wxString& value, bool close, int navigation) override {
    calls_->push_back("SetValue " + value.ToStdString() + (close ? " close" : "") +
                      (navigation ? " nav" + std::to_string(navigation) : ""));
  }
  // Records only that the loss of focus arrived, not which window was named.
  void OnKillFocus(wxWindow*) override { calls_->push_back("KillFocus"); }
  void ClosePopup() override { calls_->push_back("ClosePopup"); }
  wxWindow* GetHostWindow() override { return host_; }
  wxString GetValue() override { return wxString(); }
  bool IsValueRequired() override { return true; }

 private:
  std::vector<std::string>* calls_;
  wxWindow* host_;
};

// Shows a real frame with a panel to hold the widgets, and keeps the log that each glue writes to.
// Tests send events, then compare what Take returns.
class SelectorWidgetTest : public ::testing::Test {
 protected:
  SelectorWidgetTest() : frame_(new wxFrame(nullptr, wxID_ANY, "selectors", wxPoint(40, 40), wxSize(400, 300))) {
    parent_ = new wxPanel(frame_);
    frame_->Show();
  }
  ~SelectorWidgetTest() override {
    frame_->Destroy();
    Flush();
  }
  // Handlers run before this returns, so their calls are already logged unless they post further
  // events. The same event object may be sent again to another window.
  void Send(wxWindow* window, wxEvent& event) {
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  // Empties the log as it returns it, so each expectation covers only the calls made since the
  // previous Take.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
  }

  wxFrame* frame_;
  wxPanel* parent_;
  std::vector<std::string> calls_;
};

TEST_F(SelectorWidgetTest, TheListCommitsOnSelectionAndOnItsKeys) {
  // Declared before the selector, which only borrows the rows, so that it is destroyed after it.
  std::unique_ptr<util::DataSource> names(Rows({{L"1", L"Abbey"}, {L"2", L"Able"}, {L"3", L"Baker"}}));
  SuperListSelector selector(names.get(), L"id", L"name", wxBORDER_NONE, 240.0);
  selector.SetGlue(new RecordingGlue(&calls_, parent_));
  auto* list = dynamic_cast<SuperListSelectorWidget*>(selector.CreateWidget(parent_, EmptyWidgetParams()));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSelector(), &selector);
  // The selector was built with wxBORDER_NONE, yet its popup list has to carry a simple border.
  EXPECT_TRUE(list->HasFlag(wxBORDER_SIMPLE));
  EXPECT_EQ(list->GetSize().x, 240);
  ASSERT_EQ(list->GetColumns()->size(), 1u);
  EXPECT_EQ(list->GetDataSource(), selector.GetDisplayView());
  selector.ShowValue(list, "2");
  EXPECT_EQ(list->GetSelectedKey(), "2");

  // Selections as the body reports them to the list: bit 0x4 commits without closing.
  wxCommandEvent chosen(wxEVT_LISTBOX, list->GetId());
  // 0x10 and 0 lack the bit and close; 0x4 and 0x14, which is 0x10 with 0x4, commit and stay open.
  for (long extra : {0x10L, 0x4L, 0x14L, 0L}) {
    chosen.SetExtraLong(extra);
    Send(list, chosen);
  }
  EXPECT_EQ(Take(), (std::vector<std::string>{"SetValue 2 close", "SetValue 2", "SetValue 2", "SetValue 2 close"}));
  // Tab is expected to commit like the others, with no navigation passed to the host.
  for (int key : {WXK_TAB, WXK_RETURN, WXK_F4, WXK_F9, WXK_NUMPAD_ENTER}) {
    SendKey(list, wxEVT_CHAR, key);
    EXPECT_EQ(Take(), std::vector<std::string>{"SetValue 2 close"}) << key;
  }
  SendKey(list, wxEVT_CHAR, 'x');
  EXPECT_TRUE(Take().empty());
  // Keys of the list's body: its characters reach the widget, and a moved selection is reported
  // when the key comes up.
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessPendingEvents();
  // Discards whatever the drained events logged, so that the next check sees only the key sent to
  // the body.
  Take();
  selector.ShowValue(list, "2");
  SendKey(list->GetListBox(), wxEVT_CHAR, WXK_F4);
  // Handling one pending event may queue another, so the queue is run several times before the log
  // is read.
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(Take(), std::vector<std::string>{"SetValue 2 close"});
  selector.ShowValue(list, "2");
  // Only the release is sent, without a key press to move the row, so the value reported is still
  // 2.
  SendKey(list->GetListBox(), wxEVT_KEY_UP, WXK_DOWN);
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(Take(), std::vector<std::string>{"SetValue 2 close"});
  // No selection: the keys commit nothing.
  selector.ShowValue(list, "9");
  SendKey(list, wxEVT_KEY_DOWN, WXK_RETURN);
  EXPECT_TRUE(Take().empty());
  // The focus leaving the body for a window that is not the list reaches the host.
  wxFocusEvent lost(wxEVT_KILL_FOCUS, list->GetListBox()->GetId());
  // Three losses follow: body to panel, list to its own body, and body to no window. The middle
  // one stays inside the list, which leaves two entries.
  lost.SetWindow(parent_);
  Send(list->GetListBox(), lost);
  lost.SetWindow(list->GetListBox());
  Send(list, lost);
  lost.SetWindow(nullptr);
  Send(list->GetListBox(), lost);
  EXPECT_EQ(Take(), (std::vector<std::string>{"KillFocus", "KillFocus"}));
  // The widget goes before its selector.
  list->Destroy();
}

// Fetches a missing row when asked.
class FetchingCombo : public SuperCombo {
 public:
  // The combo keeps a pointer to the very source its selector reads, so a row added here is
  // visible to the next lookup.
  FetchingCombo(wxWindow* parent, util::DataSourceManual* source)
      : SuperCombo(parent, wxID_ANY, "", wxSize(150, -1), wxMC_DROP), source_(source) {}
  // The row is added before true is returned, because true makes the lookup run again and it must
  // then find the key.
  bool RequestMissingKey(int key) override {
    asked.push_back(key);
    source_->AddRow({util::Variant(key), util::Variant(std::wstring(L"Fetched"))});
    return true;
  }
  std::vector<int> asked;

 private:
  util::DataSourceManual* source_;
};

TEST_F(SelectorWidgetTest, AMissingKeyIsAskedOfTheComboOnce) {
  util::DataSourceManual* names = Rows({{L"1", L"Abbey"}});
  auto* combo = new FetchingCombo(parent_, names);
  auto* selector = new SuperListSelector(names, L"id", L"name", 0, 1.0);
  // The test never deletes the rows; this hands them to the selector.
  selector->SetOwnsSource(true);
  combo->SetSelector(selector);
  // Key 9 is missing, so the combo is asked, adds "Fetched" and the second lookup shows it. A
  // single 9 in asked proves that the retry does not ask again.
  combo->SetValue("9");
  EXPECT_EQ(combo->GetTextCtrl()->GetValue(), "Fetched");
  EXPECT_EQ(combo->asked, std::vector<int>{9});
  // Keys that do not read as a positive number are not asked for.
  combo->asked.clear();
  EXPECT_EQ(selector->GetDisplayText("x"), "");
  EXPECT_EQ(selector->GetDisplayText("-3"), "");
  EXPECT_TRUE(combo->asked.empty());
}

// Text keys 'a,b', 'it''s' and 'c'; integer keys 3 and 7 among others.
class MultiTest : public SelectorWidgetTest {
 protected:
  // A selector owning a source of the rows, wrapped for its ticks, answering to the recorded host.
  std::unique_ptr<SuperListMultiSelector> Make(const std::vector<std::pair<std::wstring, std::wstring>>& rows,
                                               bool textKeys = false) {
    // Starts without a source, so that the ownership flag is already set when the rows arrive.
    auto selector = std::make_unique<SuperListMultiSelector>(nullptr, L"id", L"name", 0, 1.0);
    selector->SetOwnsSource(true);
    selector->SetDataSource(Rows(rows, textKeys));
    selector->SetGlue(new RecordingGlue(&calls_, parent_));
    return selector;
  }
  // Reads the "selected" column of the selector's own source and returns the keys in row order,
  // whatever order they were ticked in.
  std::vector<std::wstring> Ticked(SuperListMultiSelector& selector) {
    std::vector<std::wstring> keys;
    util::DataSource* source = selector.GetSource();
    for (int row = 0; row < source->GetRowCount(); ++row) {
      if (source->GetBoolByName(L"selected", row)) keys.push_back(source->GetStringByName(L"id", row));
    }
    return keys;
  }
};

TEST_F(MultiTest, IntegerKeysRoundTripThroughTheTicks) {
  auto made = Make({{L"1", L"A"}, {L"3", L"C"}, {L"5", L"E"}, {L"7", L"G"}});
  SuperListMultiSelector& selector = *made;
  EXPECT_TRUE(selector.WrapsSource());
  // Asking for the text has a side effect: it ticks the rows of the keys it was given, here the
  // second and the fourth.
  EXPECT_EQ(selector.GetDisplayText("3,7"), "C, G");
  EXPECT_EQ(Ticked(selector), (std::vector<std::wstring>{L"3", L"7"}));
  // Another value rewrites the ticks; an empty one leaves them.
  EXPECT_EQ(selector.LookupText("1", "name"), "A");
  EXPECT_EQ(Ticked(selector), std::vector<std::wstring>{L"1"});
  EXPECT_EQ(selector.GetDisplayText(""), "");
  EXPECT_EQ(Ticked(selector), std::vector<std::wstring>{L"1"});
  // Row 3 holds key 7 and key 1 is still ticked, so the commit sends "1,7". The text passed to
  // Commit is ignored; the value is built from the ticks.
  selector.GetSource()->SetValueByName(L"selected", 3, util::Variant(true));
  selector.Commit("ignored", true, 1);
  // No row has key 0, so this clears the ticks, unlike the empty value above, and the next commit
  // sends an empty value.
  selector.GetDisplayText("0");
  selector.Commit("ignored", false, 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"SetValue 1,7 close nav1", "SetValue "}));
  // Typed text never changes the value.
  wxString value = "1";
  // Even the name of an existing row is refused, and the value passed in is left as it was.
  EXPECT_FALSE(selector.ParseText("C", value, nullptr));
  EXPECT_EQ(value, "1");
}

TEST_F(MultiTest, TextKeysWithCommasAndQuotesRoundTrip) {
  auto made = Make({{L"a,b", L"Both"}, {L"it's", L"Its"}, {L"c", L"See"}}, true);
  SuperListMultiSelector& selector = *made;
  for (int row : {0, 1}) selector.GetSource()->SetValueByName(L"selected", row, util::Variant(true));
  selector.Commit("", false, 0);
  const std::vector<std::string> committed = Take();
  // Each text key is put in quotes and a quote inside it is doubled, so the comma in 'a,b' cannot
  // be taken for a separator.
  ASSERT_EQ(committed, std::vector<std::string>{"SetValue 'a,b','it''s'"});
  // Splitting at every comma would give three pieces here; reading the quotes gives back the two
  // keys.
  EXPECT_EQ(selector.GetDisplayText("'a,b','it''s'"), "Both, Its");
  EXPECT_EQ(Ticked(selector), (std::vector<std::wstring>{L"a,b", L"it's"}));
}

TEST_F(MultiTest, ThePopupTicksAllNoneInvertAndByItsSearchBox) {
  auto made = Make({{L"1", L"Apple"}, {L"2", L"Banana"}, {L"3", L"Cherry"}});
  SuperListMultiSelector& selector = *made;
  selector.GetDisplayText("2");
  auto* popup = dynamic_cast<SuperListAdvancedMultiSelectorWidget*>(selector.CreateWidget(parent_, EmptyWidgetParams()));
  ASSERT_NE(popup, nullptr);
  SuperListMultiSelectorWidget* list = popup->GetList();
  // The check column is put in front of the name column.
  ASSERT_EQ(list->GetColumns()->size(), 2u);
  EXPECT_EQ(list->GetColumns()->front().name, "X");
  // The text events below are built with this id, so the search box has to carry it.
  EXPECT_EQ(popup->GetSearchBox()->GetId(), 3531);
  // The id both finds the button and marks the event, which as a command event can travel up from
  // the button to the popup.
  auto press = [&](int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    Send(popup->GetButton(id), click);
  };
  press(SuperListAdvancedMultiSelectorWidget::kAllId);
  EXPECT_EQ(Ticked(selector), (std::vector<std::wstring>{L"1", L"2", L"3"}));
  press(SuperListAdvancedMultiSelectorWidget::kInvertId);
  EXPECT_TRUE(Ticked(selector).empty());
  // Sets the ticks to key 2 alone without telling the host, so the log below has no entry for it.
  selector.GetDisplayText("2");
  press(SuperListAdvancedMultiSelectorWidget::kInvertId);
  EXPECT_EQ(Ticked(selector), (std::vector<std::wstring>{L"1", L"3"}));
  press(SuperListAdvancedMultiSelectorWidget::kNoneId);
  EXPECT_TRUE(Ticked(selector).empty());
  // One commit for each of the four presses, none of which closes the popup.
  EXPECT_EQ(Take(), (std::vector<std::string>{"SetValue 1,2,3", "SetValue ", "SetValue 1,3", "SetValue "}));

  // The search box selects the row whose name the text begins; Return ticks it.
  popup->GetSearchBox()->ChangeValue("ch");
  // ChangeValue sends no text event, so one is sent by hand. "ch" finds "Cherry" whatever the
  // case.
  wxCommandEvent typed(wxEVT_TEXT, 3531);
  Send(popup->GetSearchBox(), typed);
  EXPECT_EQ(list->GetSelectedKey(), "3");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, 3531);
  Send(popup->GetSearchBox(), enter);
  EXPECT_EQ(Ticked(selector), std::vector<std::wstring>{L"3"});
  // The single entry comes from Return; typing moved the selection without committing.
  EXPECT_EQ(Take(), std::vector<std::string>{"SetValue 3"});

  // A configured check column is not doubled.
  util::DataSource* rows = selector.GetSource();
  // Borrows the first selector's source, which therefore has to live until this one is gone.
  SuperListMultiSelector configured(rows, L"id", L"name", 0, 1.0);
  configured.SetColumns({SuperListColumn("X", SuperListField(1.0, rows, L"name"), 0, 25.0)});
  auto* other = dynamic_cast<SuperListAdvancedMultiSelectorWidget*>(configured.CreateWidget(parent_, EmptyWidgetParams()));
  ASSERT_NE(other, nullptr);
  // One column, not the two of the first popup, because the configured "X" already stands for the
  // ticks.
  EXPECT_EQ(other->GetList()->GetColumns()->size(), 1u);
  // Both selectors are locals, so their widgets are destroyed before the scope ends.
  other->Destroy();
  popup->Destroy();
}

TEST_F(MultiTest, ReturnWithATextKeyTicksNothing) {
  auto made = Make({{L"a", L"Apple"}, {L"b", L"Banana"}}, true);
  SuperListMultiSelector& selector = *made;
  auto* popup = dynamic_cast<SuperListAdvancedMultiSelectorWidget*>(selector.CreateWidget(parent_, EmptyWidgetParams()));
  ASSERT_NE(popup, nullptr);
  popup->GetSearchBox()->ChangeValue("ba");
  wxCommandEvent typed(wxEVT_TEXT, 3531);
  Send(popup->GetSearchBox(), typed);
  EXPECT_EQ(popup->GetList()->GetSelectedKey(), "b");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, 3531);
  bool passedOn = false;
  // Sees Return only if the popup lets the event travel on to its parent. The handler refers to a
  // local variable, so no Return may be sent to the panel after this test.
  parent_->Bind(wxEVT_TEXT_ENTER, [&](wxCommandEvent&) { passedOn = true; });
  Send(popup->GetSearchBox(), enter);
  EXPECT_TRUE(passedOn);
  // Row "b" was selected, yet Return neither ticks it nor commits.
  EXPECT_TRUE(Ticked(selector).empty());
  EXPECT_TRUE(Take().empty());
  popup->Destroy();
}

TEST_F(MultiTest, FocusMovingInsideThePopupKeepsItOpenLeavingCommitsAndCloses) {
  auto made = Make({{L"1", L"Apple"}, {L"2", L"Banana"}});
  SuperListMultiSelector& selector = *made;
  selector.GetDisplayText("2");
  auto* popup = dynamic_cast<SuperListAdvancedMultiSelectorWidget*>(selector.CreateWidget(parent_, EmptyWidgetParams()));
  ASSERT_NE(popup, nullptr);
  // Only the event is sent, and no real focus moves; the window given as the gaining one is what
  // decides the outcome.
  auto kill = [&](wxWindow* from, wxWindow* to) {
    wxFocusEvent lost(wxEVT_KILL_FOCUS, from->GetId());
    lost.SetWindow(to);
    Send(from, lost);
  };
  FlatButton* all = popup->GetButton(SuperListAdvancedMultiSelectorWidget::kAllId);
  FlatButton* none = popup->GetButton(SuperListAdvancedMultiSelectorWidget::kNoneId);
  kill(popup->GetSearchBox(), all);
  kill(all, none);
  kill(none, popup->GetList()->GetListBox());
  EXPECT_TRUE(Take().empty());
  // From the list to a part of the popup: a commit that keeps it open.
  kill(popup->GetList()->GetListBox(), popup->GetSearchBox());
  EXPECT_EQ(Take(), std::vector<std::string>{"SetValue 2"});
  // Out of the popup from a button, from the search box and from the list: commit, close, tell.
  for (wxWindow* from : {static_cast<wxWindow*>(none), static_cast<wxWindow*>(popup->GetSearchBox())}) {
    kill(from, parent_);
    // The order matters: the value is committed with the close before the host hears of the lost
    // focus.
    EXPECT_EQ(Take(), (std::vector<std::string>{"SetValue 2 close", "KillFocus"}));
  }
  // No gaining window, as when focus goes to another application, counts as leaving the popup.
  kill(popup->GetList()->GetListBox(), nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"SetValue 2 close", "KillFocus"}));
  popup->Destroy();
}

}  // namespace
