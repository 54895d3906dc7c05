// The data-bound tree: the full build, label edits, drag and drop, the right click, selection by
// id and key, row states and the change events of its source.
#include <gtest/gtest.h>

#include <thread>

#include "control_fixture.h"
#include "tree_fixture.h"

namespace {

using util::Variant;

// Tests on this class start with an empty tree and bind their own rows, whereas TreeDrag and
// TreeNotify bind the same four rows in their constructors.
class Tree : public TreeFixture {};

TEST_F(Tree, FullBuildPlacesRowsUnderTheirParents) {
  struct Case {
    const char* what;
    std::vector<TreeRow> rows;
    bool showAll;
    std::string outline;
  };
  // In an outline, brackets hold the children. A parent that is 0 or the row itself puts the row
  // under the root. Of two rows with one id the first wins, so A2 gets no item and B goes under A.
  // Rows whose chain of parents does not lead to the root, as in the loop 1-2-1 or below the
  // missing 9, get none either. Without show-all a filter cell must be 0, so -1 hides as well as
  // 1.
  const std::vector<Case> cases = {
      {"a row listed before its parent", {{2, L"B", 1}, {3, L"C", 2}, {1, L"A", 0}}, false, "Root[A[B[C]]]"},
      {"self-parent and parent 0", {{1, L"A", 1}, {2, L"B", 0}}, false, "Root[A,B]"},
      {"two rows with one id", {{1, L"A", 0}, {1, L"A2", 0}, {2, L"B", 1}}, false, "Root[A[B]]"},
      {"a loop of parents", {{1, L"A", 2}, {2, L"B", 1}, {3, L"C", 0}}, false, "Root[C]"},
      {"a missing parent", {{1, L"A", 9}, {2, L"B", 0}}, false, "Root[B]"},
      {"filter cells -1, 0 and 1", {{1, L"A", 0, -1}, {2, L"B", 0, 0}, {3, L"C", 0, 1}}, false, "Root[B]"},
      {"filter cells with show-all", {{1, L"A", 0, -1}, {2, L"B", 0, 0}, {3, L"C", 0, 1}}, true, "Root[A,B,C]"},
      {"a hidden parent hides its children", {{1, L"A", 0, 1}, {2, L"B", 1, 0}}, false, "Root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Bind hands the tree a new source and sets show-all before it, so the one build that follows
    // already uses the flag.
    Bind(c.rows, c.showAll);
    EXPECT_EQ(Outline(*tree_), c.outline);
  }
}

TEST_F(Tree, ItemsCarryTheirIdAndRowKey) {
  Bind({{2, L"B", 1}, {1, L"A", 0}});
  // B was listed first, so its key is "0", though its parent A was placed first.
  const wxTreeItemId b = ItemOf(2);
  // The cast also checks that the item carries the tree's own data type, and the assertion after
  // it stops the test before a null is read.
  auto* data = dynamic_cast<gui::TreeItemDataText*>(tree_->GetItemData(b));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->id, 2);
  EXPECT_EQ(data->text, L"0");
  EXPECT_EQ(tree_->GetKeyToItem().at(L"1"), ItemOf(1));
  EXPECT_EQ(Rows(), "A=1,B=0");
  auto* root = dynamic_cast<gui::TreeItemDataText*>(tree_->GetItemData(tree_->GetRootItem()));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->id, 0);
  EXPECT_EQ(root->text, L"Root");
  // The build indexes the id column.
  EXPECT_TRUE(source_->HasIndexByName(L"id"));
}

TEST_F(Tree, SelectedValueOfTheSelectedRow) {
  Bind({{1, L"A", 0}, {5, L"E", 1}});
  tree_->SelectItem(ItemOf(5));
  // Without an argument the value comes from the id column. The calls below name another column
  // or, after a leading "=", give an expression over the row: [id]*10 with id 5 is 50.
  EXPECT_EQ(tree_->GetSelectedValue().ToInt(), 5);
  EXPECT_EQ(tree_->GetSelectedValue(L"name").ToString(0, 2), L"E");
  EXPECT_EQ(tree_->GetSelectedValue(L"=[id]*10").ToInt(), 50);
  tree_->SelectItem(tree_->GetRootItem());
  // The root stands for no row, so the answer is the integer 0 even for a text column, and a
  // caller cannot rely on the column's type.
  Variant root = tree_->GetSelectedValue(L"name");
  EXPECT_EQ(root.GetType(), util::VariantInt);
  EXPECT_EQ(root.ToInt(), 0);
  tree_->UnselectAll();
  EXPECT_FALSE(tree_->GetSelectedItem().IsOk());
  EXPECT_EQ(tree_->GetSelectedValue().ToInt(), 0);
}

TEST_F(Tree, F2EditsOnlyASelectionOfAWritableTree) {
  Bind({{1, L"A", 0}});
  // Clearing the selection first makes sure that F2 finds no item, whatever the build left
  // selected.
  tree_->UnselectAll();
  SendKey(tree_, wxEVT_CHAR, WXK_F2);
  EXPECT_EQ(tree_->GetEditControl(), nullptr) << "no selection";

  tree_->SelectItem(ItemOf(1));
  tree_->SetReadOnly(true);
  SendKey(tree_, wxEVT_CHAR, WXK_F2);
  EXPECT_EQ(tree_->GetEditControl(), nullptr) << "read-only";

  tree_->SetReadOnly(false);
  SendKey(tree_, wxEVT_CHAR, WXK_F2);
  wxTextCtrl* editor = tree_->GetEditControl();
  ASSERT_NE(editor, nullptr);
  // SetValue raises a text event of its own, but the fixture counts those whose event object is
  // the tree, so the editor's does not disturb texts_.
  editor->SetValue("Renamed");
  // The second argument says whether to discard the typed text: false keeps it, as Enter would,
  // and true below cancels, as Escape would.
  tree_->EndEditLabel(ItemOf(1), false);
  // The tree posts its text event instead of sending it at once, so the queue has to be handled
  // before texts_ is checked.
  Deliver();
  EXPECT_EQ(source_->GetStringByName(L"name", 0), L"Renamed");
  EXPECT_EQ(Label(ItemOf(1)), "Renamed");
  EXPECT_EQ(texts_, 1);

  // A cancelled edit reports an empty label: nothing is written.
  SendKey(tree_, wxEVT_CHAR, WXK_F2);
  ASSERT_NE(tree_->GetEditControl(), nullptr);
  tree_->GetEditControl()->SetValue("Dropped");
  tree_->EndEditLabel(ItemOf(1), true);
  Deliver();
  EXPECT_EQ(source_->GetStringByName(L"name", 0), L"Renamed");
  // The count is still 1 from the first edit: the cancelled one announced nothing.
  EXPECT_EQ(texts_, 1);
}

TEST_F(Tree, LabelEditsWriteOnlyRowsWithANewLabel) {
  // The three cases share this one row. An empty label and a label for the root, which has no row,
  // leave its name "A"; the last case then writes "B" and announces it once.
  Bind({{1, L"A", 0}});
  const struct {
    wxTreeItemId item;
    const char* label;
    const wchar_t* written;
    int texts;
  } cases[] = {
      {ItemOf(1), "", L"A", 0},
      {tree_->GetRootItem(), "Top", L"A", 0},
      {ItemOf(1), "B", L"B", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    texts_ = 0;
    // The event is built by hand, so the handler is tested without an open editor and can also be
    // given the root.
    wxTreeEvent edit(wxEVT_TREE_END_LABEL_EDIT, tree_, c.item);
    edit.SetLabel(c.label);
    tree_->GetEventHandler()->ProcessEvent(edit);
    Deliver();
    EXPECT_EQ(source_->GetStringByName(L"name", 0), c.written);
    EXPECT_EQ(texts_, c.texts);
    EXPECT_TRUE(edit.GetSkipped()) << "the native control keeps the label typed";
  }
}

class TreeDrag : public TreeFixture {
 protected:
  // This gives the tree Root[A[B[C]],D], with ids 1 to 4 in rows 0 to 3. The base constructor has
  // already made tree_, so binding here is possible.
  TreeDrag() { Bind({{1, L"A", 0}, {2, L"B", 1}, {3, L"C", 2}, {4, L"D", 0}}); }
  // Drags one item onto another; whether the drag was allowed.
  bool Drag(const wxTreeItemId& from, const wxTreeItemId& onto) {
    wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, tree_, from);
    begin.Veto();  // as the native tree sends it: a drag needs the handler's consent
    tree_->GetEventHandler()->ProcessEvent(begin);
    // The end of the drag is sent even when its start was refused, so the tree has to ignore a
    // drop that no allowed drag led up to.
    wxTreeEvent end(wxEVT_TREE_END_DRAG, tree_, onto);
    tree_->GetEventHandler()->ProcessEvent(end);
    Deliver();
    // After the veto above this is true only if the handler called Allow on the event.
    return begin.IsAllowed();
  }
};

TEST_F(TreeDrag, DropsMoveRowsWhereTheChainOfParentsAllows) {
  struct Case {
    const char* what;
    int from;  // 0 drags the root
    int onto;  // 0 drops on the root
    std::string outline;
    std::string parents;
  };
  // The cases run on one tree, each starting from what the last one left, so their order matters.
  // Dropping 1 on 3 would close the loop 1-3-2-1 and is refused. Dropping 2 on 4 changes one
  // parent cell, giving "0,4,2,0", and C follows because its parent is still 2. Dropping 3 on the
  // root then writes 0 for C.
  const Case cases[] = {
      {"on a descendant", 1, 3, "Root[A[B[C]],D]", "0,1,2,0"},
      {"the root", 0, 4, "Root[A[B[C]],D]", "0,1,2,0"},
      {"on itself", 2, 2, "Root[A[B[C]],D]", "0,1,2,0"},
      {"a subtree onto another row", 2, 4, "Root[A,D[B[C]]]", "0,4,2,0"},
      {"on the root", 3, 0, "Root[A,D[B],C]", "0,4,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    texts_ = 0;
    // The source counts commits over its whole life, so the case compares with the count before
    // its own drop.
    const int commits = source_->commits;
    const wxTreeItemId from = c.from ? ItemOf(c.from) : tree_->GetRootItem();
    const wxTreeItemId onto = c.onto ? ItemOf(c.onto) : tree_->GetRootItem();
    // The start of the drag is allowed in each case, even for the root. A move that cannot be made
    // is turned down at the drop, when the target is known.
    EXPECT_TRUE(Drag(from, onto));
    EXPECT_EQ(Outline(*tree_), c.outline);
    std::string parents;
    for (int row = 0; row < 4; ++row) parents += (row ? "," : "") + std::to_string(source_->GetIntByName(L"parent", row));
    EXPECT_EQ(parents, c.parents);
    // Every drop, a refused one too, commits and tells.
    EXPECT_EQ(source_->commits, commits + 1);
    EXPECT_EQ(texts_, 1);
  }
  // Moves change parent cells and not the order of the rows, so the items keep their row numbers.
  EXPECT_EQ(Rows(), "A=0,B=1,C=2,D=3");
}

TEST_F(TreeDrag, AReadOnlyTreeRefusesDrags) {
  tree_->SetReadOnly(true);
  // C could be moved to the root in a writable tree, so the refusal comes from the read-only flag
  // alone.
  EXPECT_FALSE(Drag(ItemOf(3), tree_->GetRootItem()));
  EXPECT_EQ(Outline(*tree_), "Root[A[B[C]],D]");
}

TEST_F(Tree, RightClickPostsTheRowAndPoint) {
  Bind({{1, L"A", 0}, {2, L"B", 0}});
  auto click = [this](const wxTreeItemId& item) {
    wxTreeEvent right(wxEVT_TREE_ITEM_RIGHT_CLICK, tree_, item);
    right.SetPoint(wxPoint(15, 40));
    tree_->GetEventHandler()->ProcessEvent(right);
    Deliver();
  };
  click(ItemOf(2));
  ASSERT_EQ(rightClicks_.size(), 1u);
  EXPECT_EQ(rightClicks_[0].GetId(), tree_->GetId());
  // The integer is the row, not the id: B has id 2 and sits in row 1.
  EXPECT_EQ(rightClicks_[0].GetInt(), 1);
  EXPECT_EQ(rightClicks_[0].GetExtraLong(), 8);
  // The point travels as text, "x,y", exactly as the tree event gave it.
  EXPECT_EQ(rightClicks_[0].GetString(), "15,40");
  // The root has no row.
  click(tree_->GetRootItem());
  ASSERT_EQ(rightClicks_.size(), 2u);
  // A click on the root is still posted, with 0 in place of a row.
  EXPECT_EQ(rightClicks_[1].GetInt(), 0);
  tree_->SetReadOnly(true);
  click(ItemOf(2));
  // The count stays at 2: a read-only tree posts nothing for a right click.
  EXPECT_EQ(rightClicks_.size(), 2u);
}

TEST_F(Tree, MouseDownSelectsTheItemUnderIt) {
  Bind({{1, L"A", 0}, {2, L"B", 0}});
  // The root must be open, because an item that is not visible has no bounding rectangle.
  tree_->ExpandAll();
  wxRect rect;
  ASSERT_TRUE(tree_->GetBoundingRect(ItemOf(2), rect, true));
  // The point lies 2 pixels inside the label's left edge and halfway down, so it hits the text of
  // B and not the space beside it.
  SendMouse(tree_, wxEVT_RIGHT_DOWN, rect.GetPosition() + wxPoint(2, rect.height / 2));
  EXPECT_EQ(tree_->GetSelectedItem(), ItemOf(2));
}

TEST_F(Tree, SelectionByIdAndKeyFollowsMovesAndDeletions) {
  RecordingSource& source = Bind({{1, L"A", 0}, {2, L"B", 1}, {3, L"C", 2}, {4, L"D", 0}});
  // The cell is changed in the source first and RefreshRow then makes the tree follow. Row 1 is B,
  // which moves under D and takes C along.
  source.SetValueByName(L"parent", 1, Variant(4));
  tree_->RefreshRow(1);
  ASSERT_EQ(Outline(*tree_), "Root[A,D[B[C]]]");

  tree_->SelectById(3);
  EXPECT_EQ(Label(tree_->GetSelectedItem()), "C");
  EXPECT_EQ(Label(tree_->GetItemParent(tree_->GetSelectedItem())), "B");
  tree_->SelectItem(ItemOf(1));
  // The key is the row number as text, so "2" is C, whose id is 3.
  tree_->SelectByKey(L"2");
  EXPECT_EQ(Label(tree_->GetSelectedItem()), "C");
  // The move must leave the key map pointing at the item B has now, as an id of an item removed on
  // the way would lead nowhere.
  EXPECT_EQ(tree_->GetKeyToItem().at(L"1"), ItemOf(2));

  // Deleting B takes C with it: neither its id nor its key leads anywhere any more.
  ASSERT_TRUE(tree_->SetRowState(2, 0));
  // Selecting A first makes the failed lookups visible: the selection has to stay on A.
  tree_->SelectItem(ItemOf(1));
  tree_->SelectById(3);
  EXPECT_EQ(Label(tree_->GetSelectedItem()), "A");
  tree_->SelectByKey(L"2");
  EXPECT_EQ(Label(tree_->GetSelectedItem()), "A");
  EXPECT_EQ(tree_->GetIdToItem().count(3), 0u);
  EXPECT_EQ(tree_->GetKeyToItem().count(L"2"), 0u);
  // D was in row 3 and is now in row 1, since the rows of B and C are gone from above it.
  EXPECT_EQ(Rows(), "A=0,D=1");
}

TEST_F(Tree, SelectByIdWithoutAnItemExpandsOnlyAShownRoot) {
  Bind({{1, L"A", 0}});
  tree_->Collapse(tree_->GetRootItem());
  // No row has id 9, so nothing can be selected and the call just opens the root that was
  // collapsed above.
  tree_->SelectById(9);
  EXPECT_TRUE(tree_->IsExpanded(tree_->GetRootItem()));
  tree_->SetWindowStyleFlag(tree_->GetWindowStyleFlag() | wxTR_HIDE_ROOT);
  tree_->SelectById(9);  // a hidden root cannot be expanded: nothing happens
  tree_->SelectByKey(L"7");
  EXPECT_FALSE(tree_->GetSelectedItem().IsOk());
}

TEST_F(Tree, FocusIsRefusedForTheNoFocusAndTwistStyles) {
  EXPECT_TRUE(tree_->AcceptsFocus());
  for (long style : {0x2L, 0x10L}) {
    auto* other = new gui::TreeCtrl(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
    EXPECT_FALSE(other->AcceptsFocus());
    EXPECT_FALSE(other->AcceptsFocusFromKeyboard());
    other->Destroy();
  }
}

// ---- Row states -------------------------------------------------------------------------------

TEST_F(Tree, DeletingARowDeletesItsDescendantsFirst) {
  RecordingSource& source = Bind({{1, L"A", 0}, {2, L"B", 1}, {3, L"C", 2}, {5, L"E", 1}, {4, L"D", 0}});
  // State 0 deletes, 1 hides and 2 shows a row.
  EXPECT_TRUE(tree_->SetRowState(1, 0));
  // Deletion goes depth first and takes children in row order: below A come B with its child C,
  // then E, and A itself last. No row is left without its parent on the way.
  EXPECT_EQ(source.TakeJournal(), "del 3|del 2|del 5|del 1");
  EXPECT_EQ(source.Ids(), "4");
  EXPECT_EQ(Outline(*tree_), "Root[D]");
  EXPECT_EQ(Rows(), "D=0");
  // One commit for each of the four deleted rows, not one for the whole call.
  EXPECT_EQ(source.commits, 4);
}

TEST_F(Tree, AChildThatCannotBeDeletedTurnsTheRestIntoHiding) {
  RecordingSource& source = Bind({{1, L"A", 0}, {2, L"B", 1}, {3, L"C", 1}, {5, L"E", 1}, {4, L"D", 0}});
  // Without a filter column a hidden row only leaves the tree.
  tree_->SetDataSource(&source, true, L"id", L"name", L"parent", L"Root", L"");
  // The source will refuse to delete C. B, the child before it, is already gone by then and stays
  // deleted, while C, E and A are hidden instead.
  source.refused = {3};
  EXPECT_TRUE(tree_->SetRowState(1, 0));
  EXPECT_EQ(source.TakeJournal(), "del 2");
  EXPECT_EQ(source.Ids(), "1,3,5,4");
  EXPECT_EQ(Outline(*tree_), "Root[D]");
  // D keeps its item but moves from row 4 to row 3, because only the row of B left the source.
  EXPECT_EQ(Rows(), "D=3");
}

TEST_F(Tree, AFailedDeletionHidesTheRowThroughTheFilterColumn) {
  RecordingSource& source = Bind({{1, L"A", 0}, {4, L"D", 0}});
  source.refused = {1};
  EXPECT_TRUE(tree_->SetRowState(1, 0));
  // The row stays in the source with 1 in its filter cell, so D keeps row 1 and the call still
  // reports success.
  EXPECT_EQ(source.TakeJournal(), "hide 1=1");
  EXPECT_EQ(source.Ids(), "1h,4");
  EXPECT_EQ(Rows(), "D=1");
}

TEST_F(Tree, HidingAndShowingRows) {
  struct Case {
    const char* what;
    bool showAll;
    std::vector<std::pair<int, int>> calls;  // id, state
    std::string journal;
    std::string ids;
    std::string outline;
    std::string rows;
  };
  const std::vector<TreeRow> rows = {{1, L"A", 0}, {2, L"B", 1}, {3, L"C", 2}, {4, L"D", 0}};
  // Hiding writes the descendants before the row, showing writes the parents before it. In the
  // third case A lost its item and gets a new one, which is added after D, hence Root[D,A[B[C]]].
  // With show-all the items stay in the tree all along, so their order does not change.
  const Case cases[] = {
      {"hide", false, {{2, 1}}, "hide 3=1|hide 2=1", "1,2h,3h,4", "Root[A,D]", "A=0,D=3"},
      {"hide with show-all", true, {{1, 1}}, "hide 3=1|hide 2=1|hide 1=1", "1h,2h,3h,4", "Root[A[B[C]],D]",
       "A=0,B=1,C=2,D=3"},
      {"hide, then show a grandchild: its parent comes first", false, {{1, 1}, {3, 2}},
       "hide 3=1|hide 2=1|hide 1=1|hide 1=0|hide 2=0|hide 3=0", "1,2,3,4", "Root[D,A[B[C]]]",
       "A=0,B=1,C=2,D=3"},
      {"show with show-all", true, {{1, 1}, {3, 2}}, "hide 3=1|hide 2=1|hide 1=1|hide 1=0|hide 2=0|hide 3=0",
       "1,2,3,4", "Root[A[B[C]],D]", "A=0,B=1,C=2,D=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSource& source = Bind(rows, c.showAll);
    // The calls of a case act on one source in the order listed, and the journal collects the
    // writes of all of them.
    for (const auto& [id, state] : c.calls) EXPECT_TRUE(tree_->SetRowState(id, state));
    EXPECT_EQ(source.TakeJournal(), c.journal);
    EXPECT_EQ(source.Ids(), c.ids);
    EXPECT_EQ(Outline(*tree_), c.outline);
    EXPECT_EQ(Rows(), c.rows);
  }
}

TEST_F(Tree, RowStatesEndOnLoopsAndRefuseOtherStates) {
  RecordingSource& source = Bind({{5, L"X", 6, 1}, {6, L"Y", 5, 1}, {7, L"S", 7}, {1, L"A", 0}});
  // X and Y are each other's parent and also hidden, so neither gets an item. S is its own parent
  // and stands under the root.
  ASSERT_EQ(Outline(*tree_), "Root[S,A]");
  // Showing X shows its parent Y first, whose parent is X again: the chain ends there, and the
  // rows, a loop, still get no item.
  EXPECT_TRUE(tree_->SetRowState(5, 2));
  EXPECT_EQ(source.TakeJournal(), "hide 6=0|hide 5=0");
  EXPECT_EQ(Outline(*tree_), "Root[S,A]");
  // A row that is its own parent is not its own child.
  EXPECT_TRUE(tree_->SetRowState(7, 0));
  EXPECT_EQ(source.TakeJournal(), "del 7");
  // A loop is deleted once round.
  EXPECT_TRUE(tree_->SetRowState(5, 0));
  // Y is deleted as a child of X. X is in turn a child of Y but already being handled, so it is
  // not entered again and goes last.
  EXPECT_EQ(source.TakeJournal(), "del 6|del 5");
  // 3 is not a state: the call returns false and leaves the row as it is.
  EXPECT_FALSE(tree_->SetRowState(1, 3));
  EXPECT_EQ(source.Ids(), "1");
  EXPECT_EQ(Outline(*tree_), "Root[A]");
}

TEST_F(Tree, DeletingARowBelowItsChildrenDeletesTheRightRow) {
  // The children sit above their parent, so deleting them moves the parent's row.
  RecordingSource& source = Bind({{2, L"B", 1}, {3, L"C", 1}, {1, L"A", 0}, {4, L"D", 0}});
  // A starts in row 2. Once B is deleted that number belongs to D, so the row has to be looked up
  // by id again before A is deleted.
  EXPECT_TRUE(tree_->SetRowState(1, 0));
  EXPECT_EQ(source.TakeJournal(), "del 2|del 3|del 1");
  EXPECT_EQ(source.Ids(), "4");
  EXPECT_EQ(Rows(), "D=0");
}

// ---- Change events ----------------------------------------------------------------------------

class TreeNotify : public TreeFixture {
 protected:
  // The same four rows as for the drags: ids 1 to 4 in rows 0 to 3, as Root[A[B[C]],D].
  TreeNotify() { Bind({{1, L"A", 0}, {2, L"B", 1}, {3, L"C", 2}, {4, L"D", 0}}); }
  // Hands the tree an event directly, as the source would. The tests change the source first and
  // then call this to report the change; -1 stands for no row or no column.
  void Notify(int id, int row, int column, util::Observee* sender = nullptr) {
    util::ObserverEvent event(id, sender ? sender : source_, L"",
                              std::make_shared<util::RowColEventData>(row, column));
    tree_->OnNotify(event);
  }
};

TEST_F(TreeNotify, AddedRowsGetItems) {
  source_->AddRow({Variant(5), Variant(L"E"), Variant(4), Variant(0)});
  // The new row is already in the source, but without a row number the event adds no item. The
  // next one names row 4, and E is placed under its parent D.
  Notify(util::EventRowAdded, -1, -1);
  EXPECT_EQ(Outline(*tree_), "Root[A[B[C]],D]");
  Notify(util::EventRowAdded, 4, -1);
  EXPECT_EQ(Outline(*tree_), "Root[A[B[C]],D[E]]");
  EXPECT_EQ(tree_->GetPriority(), 75);
}

TEST_F(TreeNotify, CellChangesRenameMoveHideAndShow) {
  // Kept to show that a rename works on the existing item and does not replace it.
  const wxTreeItemId b = ItemOf(2);
  source_->SetValueByName(L"name", 1, Variant(L"Bee"));
  Notify(util::EventCellChanged, 1, 1);
  EXPECT_EQ(Outline(*tree_), "Root[A[Bee[C]],D]");
  EXPECT_EQ(ItemOf(2), b) << "renamed in place";
  EXPECT_EQ(tree_->GetKeyToItem().at(L"Bee"), b);

  source_->SetValueByName(L"parent", 1, Variant(4));
  // Column 2 is the parent, so this change moves the item with its subtree. Column 1 is the name
  // and column 3 the filter.
  Notify(util::EventCellChanged, 1, 2);
  EXPECT_EQ(Outline(*tree_), "Root[A,D[Bee[C]]]");

  source_->SetValueByName(L"parent", 1, Variant(0));
  Notify(util::EventCellChanged, 1, 2);
  EXPECT_EQ(Outline(*tree_), "Root[A,D,Bee[C]]");

  source_->SetValueByName(L"hide", 1, Variant(1));
  Notify(util::EventCellChanged, 1, 3);
  EXPECT_EQ(Outline(*tree_), "Root[A,D]");
  // The test wrote the cell of row 1 alone; the tree itself passed the hiding on to C, the child.
  EXPECT_EQ(source_->Ids(), "1,2h,3h,4");
  source_->SetValueByName(L"hide", 1, Variant(0));
  Notify(util::EventCellChanged, 1, 3);
  // Showing is not passed down: the cell of C still holds 1, so Bee comes back without its child.
  EXPECT_EQ(Outline(*tree_), "Root[A,D,Bee]");
  EXPECT_EQ(Rows(), "A=0,Bee=1,D=3");
}

TEST_F(Tree, ARowThatIsItsOwnParentIsRenamedInPlace) {
  RecordingSource& source = Bind({{7, L"S", 7}});
  const wxTreeItemId item = ItemOf(7);
  source.SetValueByName(L"name", 0, Variant(L"Sun"));
  // Row 0, column 1: the name. The parent cell says 7 while the item hangs under the root, and
  // that difference must not be taken for a move.
  util::ObserverEvent changed(util::EventCellChanged, &source, L"", std::make_shared<util::RowColEventData>(0, 1));
  tree_->OnNotify(changed);
  EXPECT_EQ(Outline(*tree_), "Root[Sun]");
  // Renamed, not moved: the rename also keys the item by its new label.
  EXPECT_EQ(tree_->GetKeyToItem().count(L"Sun"), 1u);
  EXPECT_EQ(ItemOf(7), item);
}

TEST_F(TreeNotify, ACellChangeAtNoRowHidesTheFirstMissingId) {
  source_->DeleteRow(1);
  // Throws away the "del 2" of the test's own deletion, so that the journal below shows what the
  // tree does.
  source_->TakeJournal();
  // With no row given, the tree looks for an item whose id the source no longer has and finds 2. B
  // has no row left to write to, so only its child C gets a hide entry, and both items go.
  Notify(util::EventCellChanged, -1, 1);
  EXPECT_EQ(source_->TakeJournal(), "hide 3=1");
  EXPECT_EQ(Outline(*tree_), "Root[A,D]");
}

TEST_F(TreeNotify, RemovedRowsDeleteTheirChildrenElseTheTreeIsRebuilt) {
  // No id is missing: the whole tree is built again, with the label written unannounced.
  source_->SetValueByName(L"name", 0, Variant(L"Ant"));
  Notify(util::EventRowDeleted, 0, -1);
  EXPECT_EQ(Outline(*tree_), "Root[Ant[B[C]],D]");

  // B is gone: C, its child, goes from the source too, and the rows below move up.
  source_->DeleteRow(1);
  source_->TakeJournal();
  Notify(util::EventRowDeleted, 1, -1);
  EXPECT_EQ(source_->TakeJournal(), "del 3");
  EXPECT_EQ(source_->Ids(), "1,4");
  EXPECT_EQ(Outline(*tree_), "Root[Ant,D]");
  EXPECT_EQ(Rows(), "Ant=0,D=1");
}

TEST_F(TreeNotify, OtherSendersAndForeignDataChangeNothing) {
  // A change the tree has not been told of: if one of the events below wrongly refreshed it, the
  // label would turn into "Ant".
  source_->SetValueByName(L"name", 0, Variant(L"Ant"));
  RecordingSource other;
  Notify(util::EventCellChanged, 0, 1, &other);
  util::ObserverEvent foreign(util::EventCellChanged, source_, L"",
                              std::make_shared<util::TableEventData>(L"t", L"k", Variant(1)));
  tree_->OnNotify(foreign);
  // A refresh event without data is ignored, unlike the cell change without data at the end.
  util::ObserverEvent refresh(util::EventRefresh, source_, L"", nullptr);
  tree_->OnNotify(refresh);
  EXPECT_EQ(Outline(*tree_), "Root[A[B[C]],D]");
  // Without data the tree is rebuilt.
  util::ObserverEvent bare(util::EventCellChanged, source_, L"", nullptr);
  tree_->OnNotify(bare);
  EXPECT_EQ(Outline(*tree_), "Root[Ant[B[C]],D]");
}

TEST_F(TreeNotify, AnEventFromAWorkerIsAppliedOnTheMainThread) {
  source_->SetValueByName(L"name", 3, Variant(L"Dog"));
  // The worker calls the tree and is joined before the main thread reads the label, so the two do
  // not overlap.
  std::thread worker([this] { Notify(util::EventCellChanged, 3, 1); });
  worker.join();
  EXPECT_EQ(Label(ItemOf(4)), "D") << "not applied on the worker";
  // The change waits for the main thread's event loop, which gets to run here.
  EXPECT_TRUE(YieldUntil([this] { return Label(ItemOf(4)) == "Dog"; }));
}

}  // namespace
