// The "wxTreeCtrl" resource object: the data-bound tree it makes, its properties and what reaches
// its form.
#include <gtest/gtest.h>

#include <wx/settings.h>
#include <wx/sizer.h>

#include "item_window_fixture.h"
#include "tree_fixture.h"

namespace {

using TreeItemWindow = ItemWindowTest;

TEST_F(TreeItemWindow, MakesADataBoundTreeWithFontAndValidColours) {
  ASSERT_NE(Make("<object class=\"wxTreeCtrl\" name=\"TREE\"><style>wxTR_HAS_BUTTONS|wxTR_HIDE_ROOT</style>"
                 "<font><weight>bold</weight></font><fg>#102030</fg><bg>#405060</bg></object>"
                 "<object class=\"wxTreeCtrl\" name=\"PLAIN\"><bg>nonsense</bg></object>"),
            nullptr);
  auto* tree = Window<gui::TreeCtrl>("TREE");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetId(), Item("TREE")->GetId());
  EXPECT_EQ(tree->GetName(), "TREE");
  // 0x801 is wxTR_HIDE_ROOT (0x800) with wxTR_HAS_BUTTONS (0x1), the two styles named in the
  // resource. The mask leaves out whatever other style bits the tree carries.
  EXPECT_EQ(tree->GetWindowStyleFlag() & 0x801, 0x801);
  EXPECT_EQ(tree->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(tree->GetForegroundColour(), wxColour(0x10, 0x20, 0x30));
  EXPECT_EQ(tree->GetBackgroundColour(), wxColour(0x40, 0x50, 0x60));
  EXPECT_EQ(tree->GetDataSource(), nullptr);
  EXPECT_FALSE(tree->IsReadOnly());

  auto* plain = Window<gui::TreeCtrl>("PLAIN");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetFont(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  // "nonsense" is no colour, so the check only asks that this tree did not end up with the
  // background of the tree made before it.
  EXPECT_NE(plain->GetBackgroundColour(), wxColour(0x40, 0x50, 0x60));
  // Without a window the properties answer nothing.
  EXPECT_FALSE(Item("TREE")->SetProperty(nullptr, gui::kPropValue, "1"));
  // The caller's default "x" is not handed back either: without a window the answer is empty.
  EXPECT_EQ(Item("TREE")->GetProperty(nullptr, gui::kPropReadOnly, "x"), "");
}

class TreeForm : public FormTest {
 protected:
  // Puts a form with one tree into the frame and fills the tree from three rows. A constructor
  // cannot use ASSERT, so a missing tree is only skipped here and each test asserts tree_ before
  // it uses it.
  TreeForm() {
    form_ = MakeForm("<object class=\"wxPanel\" name=\"MAIN\"><object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>"
                     "<object class=\"sizeritem\"><option>1</option><flag>wxEXPAND</flag>"
                     "<object class=\"wxTreeCtrl\" name=\"TREE\"><style>wxTR_DEFAULT_STYLE</style></object>"
                     "</object></object></object>",
                     "MAIN", frame_);
    form_->Show();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(form_->GetWindow(), 1, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->Show();
    frame_->Layout();
    tree_ = form_->GetControl<gui::TreeCtrl>("TREE");
    // Each row is id, name, parent: A stands at the top, B below A and C below B. Ids start at 1
    // while row indexes start at 0, so id 2 is row 1; the tests below depend on that difference.
    source_ = new RecordingSource({{1, L"A", 0}, {2, L"B", 1}, {3, L"C", 2}});
    if (tree_) {
      tree_->SetDataSource(source_, true, L"id", L"name", L"parent", L"Root", L"");
      tree_->ExpandAll();
    }
    // Drops what showing the form and filling the tree have logged, so that a test sees only its
    // own calls. The clicks are a list of their own and are cleared separately.
    log_.Take();
    log_.clicks.clear();
  }
  wxTreeItemId ItemOf(int id) const { return tree_->GetIdToItem().at(id); }

  RecordingForm* form_;
  gui::TreeCtrl* tree_;
  RecordingSource* source_;
};

TEST_F(TreeForm, ValueSelectsByKeyAndReadsTheSelectedRow) {
  ASSERT_NE(tree_, nullptr);
  EXPECT_EQ(form_->GetPropertyString("TREE", gui::kPropValue, ""), "0") << "the root has no row";
  // The number written is not the one read back. Writing "1" selects the item of id 2, which is
  // row 1, and reading then gives that row's id, "2". In the same way writing "2" further down
  // selects id 3.
  EXPECT_TRUE(form_->SetPropertyString("TREE", gui::kPropValue, "1"));
  EXPECT_EQ(tree_->GetSelectedItem(), ItemOf(2));
  // The default text steers the read: empty gives the id, a column name gives that column, and a
  // text starting with "=" is calculated on the selected row, here 1.5*2 = "3.00". For the shown
  // value "x" comes back unchanged.
  const struct {
    int id;
    const char* defaultText;
    const char* value;
  } reads[] = {
      {gui::kPropValue, "", "2"},
      {gui::kPropValue, "name", "B"},
      {gui::kPropValue, "=1.5*[id]", "3.00"},
      {gui::kPropShownValue, "", "2"},
      {gui::kPropShownValue, "x", "x"},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.defaultText);
    EXPECT_EQ(form_->GetPropertyString("TREE", read.id, read.defaultText), read.value);
  }
  EXPECT_EQ(form_->GetValue("TREE"), "2");
  // A key no item has answers true and keeps the selection.
  EXPECT_TRUE(form_->SetPropertyString("TREE", gui::kPropShownValue, "9"));
  EXPECT_EQ(tree_->GetSelectedItem(), ItemOf(2));
  EXPECT_TRUE(form_->SetValue("TREE", "2"));
  EXPECT_EQ(tree_->GetSelectedItem(), ItemOf(3));
}

TEST_F(TreeForm, ReadOnlyIsPropertyFive) {
  ASSERT_NE(tree_, nullptr);
  EXPECT_EQ(form_->GetPropertyString("TREE", gui::kPropReadOnly, ""), "0");
  EXPECT_TRUE(form_->SetPropertyString("TREE", gui::kPropReadOnly, "1"));
  EXPECT_TRUE(tree_->IsReadOnly());
  EXPECT_EQ(form_->GetPropertyString("TREE", gui::kPropReadOnly, ""), "1");
  // The form's own switch reaches the tree as well and undoes what the property has set.
  form_->SetReadOnly(false);
  EXPECT_FALSE(tree_->IsReadOnly());
}

TEST_F(TreeForm, SelectionsRightClicksAndLabelEditsReachTheForm) {
  ASSERT_NE(tree_, nullptr);
  // Selecting from code reports a click to the form just as a user's selection would. The click
  // carries the item's id as index, here 3.
  tree_->SelectItem(ItemOf(3));
  EXPECT_EQ(log_.Take(), "Click TREE");
  ASSERT_EQ(log_.clicks.size(), 1u);
  EXPECT_EQ(log_.clicks[0].index, 3);
  EXPECT_EQ(log_.clicks[0].text, "C");
  EXPECT_EQ(log_.clicks[0].value.ToString(0, 2), L"2");

  // Both events are built by hand and sent through the tree's handler, so no real mouse or label
  // editor is needed.
  wxTreeEvent right(wxEVT_TREE_ITEM_RIGHT_CLICK, tree_, ItemOf(2));
  right.SetPoint(wxPoint(15, 40));
  tree_->GetEventHandler()->ProcessEvent(right);
  wxTreeEvent edit(wxEVT_TREE_END_LABEL_EDIT, tree_, ItemOf(2));
  edit.SetLabel("Bee");
  tree_->GetEventHandler()->ProcessEvent(edit);
  // The form may hear of these events only after the event loop has run, so the test waits for
  // both calls. Failing here stops it before it reads a click that never came.
  ASSERT_TRUE(YieldUntil([this] { return log_.calls.size() >= 2; }));
  EXPECT_EQ(log_.Take(), "RightClick TREE|Text TREE");
  // The first click is still the one from the selection above, since taking the log leaves the
  // clicks alone. The right click adds the second and the label edit adds none.
  ASSERT_EQ(log_.clicks.size(), 2u);
  EXPECT_EQ(log_.clicks[1].index, 1);
  EXPECT_EQ(log_.clicks[1].data, 8);
  EXPECT_EQ(log_.clicks[1].position, wxPoint(15, 40));
  // The new label has been written to the source, in row 1, which is the row of id 2.
  EXPECT_EQ(source_->GetStringByName(L"name", 1), L"Bee");
}

}  // namespace
