// The tree selector: filtering the popup's tree by typed text, typed text to keys, display texts
// and lookups, and what the popup's tree commits to its host.
#include <gtest/gtest.h>

#include <memory>

#include "control_fixture.h"
#include "gui/combo/tree_selector.h"
#include "tree_fixture.h"

namespace {

using util::Variant;

// Stands in for the combo box that hosts the popup. A commit is noted as value, close flag and
// navigation, so "2 1 2" means value 2, close the popup, navigation 2. The popup is not really
// closed; only the request is noted.
class RecordingGlue : public gui::ComboSelectorGlue {
 public:
  // The list belongs to the caller and has to outlive each call made through the glue.
  explicit RecordingGlue(std::vector<std::string>* calls) : calls_(calls) {}
  void SetValue(const wxString& value, bool close, int navigation) override {
    calls_->push_back(value.ToStdString() + " " + std::to_string(close) + " " + std::to_string(navigation));
  }
  void OnKillFocus(wxWindow*) override { calls_->push_back("KillFocus"); }
  void ClosePopup() override {}
  wxWindow* GetHostWindow() override { return nullptr; }
  wxString GetValue() override { return wxString(); }
  bool IsValueRequired() override { return required; }

  bool required = false;

 private:
  std::vector<std::string>* calls_;
};

class TreeSelector : public ::testing::Test {
 protected:
  // A real, shown frame is needed as parent, because the tests ask the tree for item positions and
  // visibility.
  TreeSelector() : frame_(new wxFrame(nullptr, wxID_ANY, "selector", wxPoint(20, 20), wxSize(400, 300))) {
    frame_->Show();
  }
  ~TreeSelector() override {
    // Destroying a frame only schedules its deletion, so Flush has to follow. Members are
    // destroyed after this body, which means that selector_ still exists while the frame and the
    // popup's tree go away.
    frame_->Destroy();
    Flush();
  }

  // A selector over the rows (filter column "_filter_field") that starts filtering from the rows
  // of the given ids; both sources are the selector's.
  void Make(const std::vector<TreeRow>& rows, const std::vector<int>& searchIds,
            const std::wstring& display = L"name", const std::wstring& filterName = L"_filter_field") {
    // The filter column is a boolean one added under the given name. Passing another name gives a
    // source in which the tree will not find its filter column.
    source_ = new RecordingSource(filterName, util::VariantBool);
    source_->Add(rows);
    // The search source holds nothing but ids. They choose the rows from which the filter starts
    // walking up through the parents; a row that no walk reaches is not judged.
    auto* search = new util::DataSourceManual({{L"id", util::VariantInt}});
    for (int id : searchIds) search->AddRow({Variant(id)});
    selector_ = std::make_unique<gui::TreeCtrlSelector>(source_, search, true, L"id", display, L"parent");
    glue_ = new RecordingGlue(&calls_);
    selector_->SetGlue(glue_);
  }
  // Makes the popup's tree and opens all its branches, so that every item has a place on screen to
  // click. The result is null if the selector makes a widget of another type; run Make first.
  gui::TreeCtrlSelectorWidget* Open() {
    widget_ = dynamic_cast<gui::TreeCtrlSelectorWidget*>(selector_->CreateWidget(frame_, gui::EmptyWidgetParams()));
    if (widget_) widget_->ExpandAll();
    return widget_;
  }
  std::string Take() { return TakeJoined(calls_); }
  // Gives an invalid item for an id that the tree does not hold, instead of throwing as at()
  // would. Look items up again after filtering rather than keeping them.
  wxTreeItemId ItemOf(int id) const {
    auto found = widget_->GetIdToItem().find(id);
    return found == widget_->GetIdToItem().end() ? wxTreeItemId() : found->second;
  }
  // Presses and releases the left button two pixels inside the item's text at half its height,
  // which keeps clear of the expand button. The item must be visible to have a rectangle; the
  // ASSERT leaves only this helper, not the test that called it.
  void Click(int id) {
    wxRect rect;
    ASSERT_TRUE(widget_->GetBoundingRect(ItemOf(id), rect, true));
    const wxPoint at = rect.GetPosition() + wxPoint(2, rect.height / 2);
    SendMouse(widget_, wxEVT_LEFT_DOWN, at);
    SendMouse(widget_, wxEVT_LEFT_UP, at);
  }

  wxFrame* frame_;
  RecordingSource* source_ = nullptr;
  std::unique_ptr<gui::TreeCtrlSelector> selector_;
  RecordingGlue* glue_ = nullptr;
  gui::TreeCtrlSelectorWidget* widget_ = nullptr;
  std::vector<std::string> calls_;
};

const std::vector<TreeRow> kAnimals = {{1, L"Animals", 0}, {2, L"Abbey", 1}, {3, L"Cats", 1}};

TEST_F(TreeSelector, TheNewTreeShowsEveryRowReadOnly) {
  Make(kAnimals, {2, 3});
  ASSERT_NE(Open(), nullptr);
  // The outline puts the children of an item in brackets after its name and leaves out the hidden
  // root.
  EXPECT_EQ(Outline(*widget_), "[Animals[Abbey,Cats]]");
  EXPECT_TRUE(widget_->IsShowingAll());
  EXPECT_TRUE(widget_->IsReadOnly());
  EXPECT_EQ(widget_->GetWindowStyleFlag() & (wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT),
            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
  EXPECT_EQ(widget_->GetSize(), wxSize(320, 200));
  EXPECT_EQ(widget_->GetFilterColumn(), L"_filter_field");
  EXPECT_TRUE(widget_->IsKindOf(wxCLASSINFO(wxTreeCtrl)));
  EXPECT_EQ(widget_->GetClassInfo()->GetClassName(), wxString("TreeCtrlSelectorWidget"));
}

TEST_F(TreeSelector, FilteringKeepsMatchesAndTheirAncestors) {
  Make(kAnimals, {2, 3});
  Open();
  testsupport::DebugLines lines;
  // The walks start at Abbey and Cats. Abbey contains "ab" and stays, and Animals stays as its
  // parent though it does not match itself. Cats is hidden. The journal lists changed rows only,
  // by id, so ids 1 and 2 do not appear.
  widget_->FilterByText(L"ab", false);
  EXPECT_EQ(source_->TakeJournal(), "hide 3=1");
  EXPECT_EQ(Outline(*widget_), "[Animals[Abbey]]");
  EXPECT_FALSE(widget_->IsShowingAll());

  // The same text again, in any case: only the line is written.
  widget_->FilterByText(L"AB", false);
  EXPECT_EQ(source_->TakeJournal(), "");
  EXPECT_EQ(lines.Take(), (std::vector<std::wstring>{L"Filtering ab", L"Filtering ab"}));

  // A walk stops at a row an earlier walk handled, which keeps its setting: Cats stays hidden
  // though its parent matches.
  widget_->FilterByText(L"an", false);
  // Nothing is written: the walk from Abbey finds "an" in Animals and both rows are shown already,
  // while the walk from Cats ends at Animals without touching Cats.
  EXPECT_EQ(source_->TakeJournal(), "");
  EXPECT_EQ(Outline(*widget_), "[Animals[Abbey]]");
  // No name contains "x", so Animals and Abbey are hidden too. Cats was hidden before and
  // therefore is not in the journal.
  widget_->FilterByText(L"x", false);
  EXPECT_EQ(source_->TakeJournal(), "hide 1=1|hide 2=1");
  EXPECT_EQ(Outline(*widget_), "");

  // The empty text shows every row again and clears the selection.
  widget_->FilterByText(L"ab", false);
  // Something must be selected for the clearing to show. Whatever the selection itself has
  // committed is then thrown away, so the last check sees only the effect of the empty text.
  widget_->SelectItem(ItemOf(2));
  Take();
  widget_->FilterByText(L"", false);
  EXPECT_TRUE(widget_->IsShowingAll());
  EXPECT_EQ(Outline(*widget_), "[Animals[Abbey,Cats]]");
  EXPECT_FALSE(widget_->GetSelectedItem().IsOk());
  EXPECT_EQ(Take(), "") << "clearing the selection commits nothing";
}

TEST_F(TreeSelector, AnExpressionDisplayFieldFiltersByItsText) {
  Make(kAnimals, {2, 3}, L"'x'+[name]");
  Open();
  // The texts compared are "xAbbey" and "xCats", not the names, so "xab" finds the first one and
  // hides only id 3.
  widget_->FilterByText(L"xab", false);
  EXPECT_EQ(source_->TakeJournal(), "hide 3=1");
}

TEST_F(TreeSelector, WalksEndAtSelfParentsAndLoops) {
  // Sun is its own parent, Ant and Bee are each other's parent, and Orphan names a parent that no
  // row has. Following parents without remembering the rows visited would never end for the first
  // three.
  Make({{5, L"Sun", 5}, {6, L"Ant", 7}, {7, L"Bee", 6}, {8, L"Orphan", 9}}, {5, 6, 8});
  Open();
  // Ant does not contain "b", but its parent Bee does, so both stay. Sun and Orphan have no "b" on
  // their way and are hidden.
  widget_->FilterByText(L"b", false);
  EXPECT_EQ(source_->TakeJournal(), "hide 5=1|hide 8=1");
  // Sun matches and is shown again, written as 5=0. Ant and Bee now fail together, and Orphan is
  // hidden already, so it causes no entry.
  widget_->FilterByText(L"s", false);
  EXPECT_EQ(source_->TakeJournal(), "hide 5=0|hide 6=1|hide 7=1");
  EXPECT_EQ(Outline(*widget_), "[Sun]");
}

TEST_F(TreeSelector, ASourceWithoutTheFilterColumnIsNotFiltered) {
  Make(kAnimals, {2, 3}, L"name", L"other");
  Open();
  testsupport::DebugLines lines;
  widget_->FilterByText(L"ab", false);
  const std::vector<std::wstring> logged = lines.Take();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], L"Filtering ab");
  // Only the name of the column is looked for in the second line, so its wording may change
  // without breaking the test.
  EXPECT_NE(logged[1].find(L"_filter_field"), std::wstring::npos);
  EXPECT_EQ(source_->TakeJournal(), "");
  EXPECT_EQ(Outline(*widget_), "[Animals[Abbey,Cats]]");
}

TEST_F(TreeSelector, FilterOnOpenStartsWithNothingSelected) {
  Make(kAnimals, {2, 3});
  selector_->SetFilterOnOpen(1);
  wxString value;
  // The text is typed before the popup exists. The tree made afterwards already holds it in lower
  // case as its filter text, yet still shows every row and has no row selected, although "Ab" fits
  // Abbey.
  selector_->ParseText("Ab", value, nullptr);
  Open();
  EXPECT_FALSE(widget_->GetSelectedItem().IsOk());
  EXPECT_EQ(widget_->GetFilterText(), L"ab");
  EXPECT_EQ(Outline(*widget_), "[Animals[Abbey,Cats]]");
}

TEST_F(TreeSelector, TypedTextBecomesAKey) {
  Make({{1, L"The Cat", 0}, {2, L"Dog", 0}, {3, L"A Bird", 0}}, {});
  // Typed text may leave out these leading words, blank included: "cat" finds "The Cat" and "bird"
  // finds "A Bird".
  selector_->SetPrefixes({L"The ", L"A "});
  struct Case {
    const char* typed;
    int caret;
    const char* value;
    int caretAfter;
  };
  // After a match behind a prefix the caret stands after the prefix and the typed text: 4+3 = 7
  // for "cat", and 2+4 = 6 for "bird" even from caret 0. With the caret at 3, the "xx" after "dog"
  // does not prevent the match. Without a prefix the caret stays where it was.
  const Case cases[] = {
      {"do", 2, "2", 2},       {"cat", 3, "1", 7},  {"bird", 0, "3", 6}, {"dogxx", 3, "2", 3},
      {"zzz", 3, "", 3},       {"", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The value starts as "old" to show that it is overwritten in each case, with an empty text
    // when nothing is found.
    wxString value = "old";
    int caret = c.caret;
    EXPECT_TRUE(selector_->ParseText(c.typed, value, &caret));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(caret, c.caretAfter);
  }
  // The last case typed the empty text, and that is what is remembered. Below, a null caret is
  // accepted and the whole text is kept.
  EXPECT_EQ(selector_->GetTypedText(), L"");
  wxString value;
  selector_->ParseText("dogxx", value, nullptr);
  EXPECT_EQ(selector_->GetTypedText(), L"dogxx");

  // With the key as the display field, text that finds nothing is its own value.
  gui::TreeCtrlSelector plain(source_, nullptr, false, L"name", L"name", L"parent");
  plain.ParseText("Horse", value, nullptr);
  EXPECT_EQ(value, "Horse");
}

TEST_F(TreeSelector, AnExpressionDisplayFieldMatchesInAnyCase) {
  Make({{1, L"xyz", 0}, {2, L"aBc", 0}, {3, L"abd", 0}}, {}, L"[name]+'!'");
  wxString value = "old";
  // The rows read "xyz!", "aBc!" and "abd!". Ids 2 and 3 both start with "ab" when case is
  // ignored, and the earlier row wins.
  EXPECT_TRUE(selector_->ParseText("AB", value, nullptr));
  EXPECT_EQ(value, "2");
  // This differs from a plain display field, where text that finds no row empties the value.
  value = "old";
  selector_->ParseText("q", value, nullptr);
  EXPECT_EQ(value, "old") << "no row: the value stays";
  EXPECT_EQ(selector_->GetDisplayText("3"), "abd!");
}

TEST_F(TreeSelector, DisplayTextsAndLookups) {
  Make(kAnimals, {});
  // The filter takes Abbey out of the source's visible rows, leaving two of three. Looking up id 2
  // has to get past it and must put it back afterwards, which the row count checks.
  source_->AddFilter(L"[id] != 2");
  EXPECT_EQ(selector_->GetDisplayText(""), "");
  EXPECT_EQ(selector_->GetDisplayText("3"), "Cats");
  EXPECT_EQ(selector_->GetDisplayText("2"), "Abbey") << "found with the filter suspended";
  EXPECT_EQ(source_->GetRowCount(), 2) << "the filter is back";
  EXPECT_EQ(selector_->GetDisplayText("9"), "");
  EXPECT_EQ(selector_->LookupText("3", "name"), "Cats");
  EXPECT_EQ(selector_->LookupText("3", "=[id]*2"), "6");
  EXPECT_EQ(selector_->LookupText("9", "name"), "");
  // Fields are counted from 0, so field 2 is the parent of Cats, id 1. A field number out of range
  // gives an empty text.
  EXPECT_EQ(selector_->LookupField("3", 2), "1");
  EXPECT_EQ(selector_->LookupField("3", 7), "");

  gui::TreeCtrlSelector same(source_, nullptr, false, L"name", L"name", L"parent");
  // No row is named "Anything"; with the same field as key and display text, the value is its own
  // text.
  EXPECT_EQ(same.GetDisplayText("Anything"), "Anything") << "no value is required";
}

TEST_F(TreeSelector, EachUserSelectionCommitsOnce) {
  Make({{1, L"A", 0}, {2, L"B", 1}, {3, L"C", 0}}, {});
  Open();
  Take();
  // A click commits the id but leaves the popup open, hence the 0 in the middle; activating an
  // item, at the end, commits with 1 and closes.
  Click(1);
  EXPECT_EQ(Take(), "1 0 0");
  Click(3);
  EXPECT_EQ(Take(), "3 0 0");
  // With all branches open the order is A, B, C, so one step up from C is B. A key press arrives
  // as key-down and then as character, and the pair must give a single commit.
  SendKey(widget_, wxEVT_KEY_DOWN, WXK_UP);
  SendKey(widget_, wxEVT_CHAR, WXK_UP);
  EXPECT_EQ(Take(), "2 0 0");
  wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, widget_, ItemOf(2));
  widget_->GetEventHandler()->ProcessEvent(activated);
  EXPECT_EQ(Take(), "2 1 0");
}

TEST_F(TreeSelector, CommitKeysCloseWithTheirNavigation) {
  Make({{1, L"A", 0}, {2, L"B", 1}}, {});
  Open();
  // Selects B from code, so that each key below has the value 2 to commit.
  selector_->ShowValue(widget_, "2");
  EXPECT_EQ(Take(), "") << "showing a value commits nothing";
  // Tab closes with navigation 1, Shift+Tab with 2, and Return, F4 and F9 with 0. An ordinary
  // letter commits nothing.
  const struct {
    int code;
    int modifiers;
    const char* committed;
  } cases[] = {
      {WXK_TAB, wxMOD_NONE, "2 1 1"}, {WXK_TAB, wxMOD_SHIFT, "2 1 2"}, {WXK_RETURN, wxMOD_NONE, "2 1 0"},
      {WXK_F4, wxMOD_NONE, "2 1 0"},  {WXK_F9, wxMOD_NONE, "2 1 0"},   {'x', wxMOD_NONE, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SendKey(widget_, wxEVT_KEY_DOWN, c.code, c.modifiers);
    SendKey(widget_, wxEVT_CHAR, c.code, c.modifiers);
    EXPECT_EQ(Take(), c.committed) << "the key's character commits no second time";
  }
  // A character alone commits, and goes no further.
  EXPECT_FALSE(SendKey(widget_, wxEVT_CHAR, WXK_F9));
  EXPECT_EQ(Take(), "2 1 0");
}

TEST_F(TreeSelector, ShowValueSelectsKnownIdsOnly) {
  Make({{1, L"A", 0}, {2, L"B", 1}, {3, L"C", 2}}, {3});
  Open();
  // Closing A puts C out of sight, two levels down. Showing its value has to open the branches
  // above it again, or the item would be selected but not visible.
  widget_->Collapse(ItemOf(1));
  selector_->ShowValue(widget_, "3");
  EXPECT_EQ(widget_->GetSelectedItem(), ItemOf(3));
  EXPECT_TRUE(widget_->IsVisible(ItemOf(3)));
  testsupport::DebugLines lines;
  selector_->ShowValue(widget_, "3");
  EXPECT_TRUE(lines.Take().empty()) << "the value shown already: nothing happens";
  // No row has id 9, so the selection stays on C and nothing is committed.
  selector_->ShowValue(widget_, "9");
  EXPECT_EQ(widget_->GetSelectedItem(), ItemOf(3));
  EXPECT_EQ(Take(), "");
}

TEST_F(TreeSelector, LosingTheFocusTellsTheHost) {
  Make(kAnimals, {});
  Open();
  // The event is made by hand, so the result does not depend on which window has the real focus.
  wxFocusEvent lost(wxEVT_KILL_FOCUS, widget_->GetId());
  lost.SetEventObject(widget_);
  widget_->GetEventHandler()->ProcessEvent(lost);
  EXPECT_EQ(Take(), "KillFocus");
}

TEST_F(TreeSelector, OwnedSourcesGoWithTheSelectorOnceEach) {
  // Counts destroyed sources through the pointer each one is given. The inner braces end the
  // selector's life before the count is read.
  int deleted = 0;
  auto* source = new RecordingSource(kAnimals);
  source->deleted = &deleted;
  auto* search = new RecordingSource(kAnimals);
  search->deleted = &deleted;
  { gui::TreeCtrlSelector selector(source, search, true, L"id", L"name", L"parent"); }
  EXPECT_EQ(deleted, 2);
  // One source as both is deleted once.
  auto* both = new RecordingSource(kAnimals);
  both->deleted = &deleted;
  { gui::TreeCtrlSelector selector(both, both, true, L"id", L"name", L"parent"); }
  EXPECT_EQ(deleted, 3);
  // This one lives on the stack, so a selector told not to own it must leave it alone. Its own
  // destructor runs after the last check and does not disturb the count.
  RecordingSource kept(kAnimals);
  kept.deleted = &deleted;
  { gui::TreeCtrlSelector selector(&kept, &kept, false, L"id", L"name", L"parent"); }
  EXPECT_EQ(deleted, 3);
}

}  // namespace
