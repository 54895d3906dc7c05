// The notebook: pages put back at their place, the focus passed to the first control of the
// page and out past the tab strip, PageUp and PageDown across nested notebooks, tab tooltips and
// the navigation that skips an empty page.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <glib-object.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "control_fixture.h"
#include "gui/controls/notebook.h"

namespace {

class NotebookTest : public ::testing::Test {
 protected:
  NotebookTest() : frame_(new wxFrame(nullptr, wxID_ANY, "notebook", wxPoint(40, 30), wxSize(500, 400))) {
    panel_ = new wxPanel(frame_, wxID_ANY);
    book_ = new gui::Notebook(panel_, wxID_ANY, wxPoint(0, 40), wxSize(400, 300));
    frame_->Show();
  }
  ~NotebookTest() override { delete frame_; }

  wxPanel* Page(const wxString& name) { return new wxPanel(book_, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name); }
  std::vector<wxString> Pages() const {
    std::vector<wxString> names;
    for (size_t page = 0; page < book_->GetPageCount(); ++page) names.push_back(book_->GetPage(page)->GetName());
    return names;
  }

  wxFrame* frame_;
  wxPanel* panel_;
  gui::Notebook* book_;
};

using Names = std::vector<wxString>;


TEST_F(NotebookTest, RemovedPagesComeBackAtTheirPlace) {
  wxPanel* a = Page("A");
  wxPanel* b = Page("B");
  wxPanel* c = Page("C");
  for (wxPanel* page : {a, b, c}) ASSERT_TRUE(book_->AddPage(page, page->GetName()));
  ASSERT_TRUE(book_->RemovePage(1));
  EXPECT_EQ(Names({"A", "C"}), Pages());
  ASSERT_TRUE(book_->AddPage(b, "B"));
  EXPECT_EQ(Names({"A", "B", "C"}), Pages());
  EXPECT_EQ("B", book_->GetPageText(1));

  // With every earlier page gone, the page goes first.
  ASSERT_TRUE(book_->RemovePage(0));
  ASSERT_TRUE(book_->RemovePage(0));
  ASSERT_TRUE(book_->AddPage(b, "B"));
  EXPECT_EQ(Names({"B", "C"}), Pages());
  ASSERT_TRUE(book_->AddPage(a, "A"));
  EXPECT_EQ(Names({"A", "B", "C"}), Pages());
  // A page that is already shown is not added twice.
  EXPECT_FALSE(book_->AddPage(a, "A"));
  EXPECT_EQ(3u, book_->GetPageCount());
}

TEST_F(NotebookTest, DeletedPagesLeaveThePageOrder) {
  wxPanel* a = Page("A");
  wxPanel* b = Page("B");
  wxPanel* c = Page("C");
  for (wxPanel* page : {a, b, c}) book_->AddPage(page, page->GetName());
  ASSERT_TRUE(book_->DeletePage(1));
  EXPECT_EQ(std::vector<wxWindow*>({a, c}), book_->GetPageOrder());
  // A later page goes after every page known before it.
  wxPanel* d = Page("D");
  book_->AddPage(d, "D");
  ASSERT_TRUE(book_->RemovePage(1));
  book_->AddPage(c, "C");
  EXPECT_EQ(Names({"A", "C", "D"}), Pages());
  // Pages inserted directly are not recorded.
  wxPanel* e = Page("E");
  book_->InsertPage(0, e, "E");
  EXPECT_EQ(std::vector<wxWindow*>({a, c, d}), book_->GetPageOrder());
  ASSERT_TRUE(book_->DeleteAllPages());
  EXPECT_TRUE(book_->GetPageOrder().empty());
}

// However a page leaves (removed, deleted, all at once), the notebook keeps its tabs, each still
// under the mouse where it is drawn, and takes the focus as before.
TEST_F(NotebookTest, PagesLeaveAndTheTabsStay) {
  auto tabs = [this] {
    gboolean shown = FALSE;
    gboolean focusable = FALSE;
    g_object_get(G_OBJECT(book_->GetHandle()), "show-tabs", &shown, "can-focus", &focusable, nullptr);
    return std::make_pair(shown == TRUE, focusable == TRUE);
  };
  // Once GTK has laid the tabs out again.
  auto firstTabAt = [this] {
    return YieldUntil([this] {
      for (int y = 0; y < 60; y += 2) {
        for (int x = 0; x < 400; x += 2) {
          if (book_->HitTest(wxPoint(x, y)) == 0) return true;
        }
      }
      return false;
    });
  };
  const auto before = tabs();
  ASSERT_TRUE(before.first);
  const std::vector<std::function<bool()>> leaves = {
      [this] { return book_->RemovePage(1); },
      [this] { return book_->DeletePage(0); },
      [this] { return book_->DeleteAllPages(); },
  };
  for (size_t way = 0; way < leaves.size(); ++way) {
    for (const char* name : {"A", "B", "C"}) book_->AddPage(Page(name), name);
    book_->SetSelection(1);
    ASSERT_TRUE(leaves[way]()) << way;
    EXPECT_EQ(before, tabs()) << way;
    if (book_->GetPageCount() > 0) {
      EXPECT_TRUE(firstTabAt()) << way;
    }
    book_->DeleteAllPages();
  }
}

TEST_F(NotebookTest, FirstFocusableIsALeaf) {
  wxPanel* page = Page("P");
  new wxStaticText(page, wxID_ANY, "label");
  auto* inner = new wxPanel(page, wxID_ANY);
  auto* disabled = new wxButton(inner, wxID_ANY, "off");
  disabled->Disable();
  auto* hidden = new wxTextCtrl(inner, wxID_ANY);
  hidden->Hide();
  auto* text = new wxTextCtrl(inner, wxID_ANY);
  new wxButton(page, wxID_ANY, "later");
  book_->AddPage(page, "P");
  EXPECT_EQ(text, gui::Notebook::FindFirstFocusable(page));
  EXPECT_EQ(text, gui::Notebook::FindFirstFocusable(book_));
  // A panel that has children is never the answer itself, even when nothing below it takes the focus.
  wxPanel* empty = Page("Q");
  new wxStaticText(new wxPanel(empty, wxID_ANY), wxID_ANY, "only a label");
  EXPECT_EQ(nullptr, gui::Notebook::FindFirstFocusable(empty));
}

TEST_F(NotebookTest, PageChangingRecordsTheNewIndex) {
  for (const char* name : {"A", "B", "C"}) book_->AddPage(Page(name), name);
  EXPECT_EQ(0, book_->GetCurrentPageIndex());
  int seen = -1;
  // The parent sees the event after the notebook's own handler.
  panel_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [&](wxBookCtrlEvent& event) {
    seen = book_->GetCurrentPageIndex();
    event.Skip();
  });
  book_->SetSelection(2);
  // Already set while the change is under way.
  EXPECT_EQ(2, seen);
  EXPECT_EQ(2, book_->GetCurrentPageIndex());
  // A refused change keeps the page.
  int changed = 0;
  panel_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [](wxBookCtrlEvent& event) { event.Veto(); });
  book_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [&](wxBookCtrlEvent& event) {
    ++changed;
    event.Skip();
  });
  book_->SetSelection(0);
  EXPECT_EQ(2, book_->GetSelection());
  EXPECT_EQ(0, changed);
  book_->ChangeSelection(1);
  EXPECT_EQ(1, book_->GetSelection());
  EXPECT_EQ(0, changed);
}

TEST_F(NotebookTest, PageKeysTurnPagesAndAnOuterNotebookAtTheEnd) {
  wxPanel* outerFirst = Page("O1");
  book_->AddPage(outerFirst, "O1");
  book_->AddPage(Page("O2"), "O2");
  auto* inner = new gui::Notebook(outerFirst, wxID_ANY, wxDefaultPosition, wxSize(300, 200));
  for (const char* name : {"I1", "I2"}) {
    inner->AddPage(new wxPanel(inner, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name), name);
  }
  struct Case {
    int key;
    int innerBefore;
    int outerBefore;
    int innerAfter;
    int outerAfter;
  } cases[] = {
      {WXK_PAGEDOWN, 0, 0, 1, 0},          // the inner notebook turns
      {WXK_NUMPAD_PAGEDOWN, 0, 0, 1, 0},   //
      {WXK_PAGEDOWN, 1, 0, 1, 1},          // at its last page the outer one turns
      {WXK_PAGEUP, 1, 1, 0, 1},            //
      {WXK_NUMPAD_PAGEUP, 0, 1, 0, 0},     // at its first page the outer one turns back
      {WXK_PAGEUP, 0, 0, 0, 0},            // both at their first page: nothing turns
  };
  for (const Case& c : cases) {
    inner->ChangeSelection(c.innerBefore);
    book_->ChangeSelection(c.outerBefore);
    SendKey(inner, wxEVT_KEY_DOWN, c.key);
    EXPECT_EQ(c.innerAfter, inner->GetSelection()) << c.key << " from " << c.innerBefore;
    EXPECT_EQ(c.outerAfter, book_->GetSelection()) << c.key << " from " << c.innerBefore;
  }
}

TEST_F(NotebookTest, TabsShowTheirPagesTooltips) {
  wxPanel* a = Page("A");
  a->SetToolTip("first page");
  wxPanel* b = Page("B");
  book_->AddPage(a, "Alpha");
  book_->AddPage(b, "Beta");
  wxYield();
  // A point on each tab, as the notebook itself finds them.
  wxPoint onTab[2] = {wxDefaultPosition, wxDefaultPosition};
  for (int y = 0; y < 60 && onTab[1] == wxDefaultPosition; y += 2) {
    for (int x = 0; x < 400; x += 2) {
      const int page = book_->HitTest(wxPoint(x, y));
      if (page >= 0 && page < 2 && onTab[page] == wxDefaultPosition) onTab[page] = wxPoint(x, y);
    }
  }
  ASSERT_NE(wxDefaultPosition, onTab[0]);
  ASSERT_NE(wxDefaultPosition, onTab[1]);
  SendMouse(book_, wxEVT_MOTION, onTab[0]);
  EXPECT_EQ("first page", book_->GetToolTipText());
  SendMouse(book_, wxEVT_MOTION, onTab[1]);
  EXPECT_EQ("", book_->GetToolTipText());
  SendMouse(book_, wxEVT_MOTION, onTab[0]);
  EXPECT_EQ("first page", book_->GetToolTipText());
  // Off the tabs the tooltip is cleared.
  SendMouse(book_, wxEVT_MOTION, wxPoint(200, 250));
  EXPECT_EQ("", book_->GetToolTipText());
}

TEST_F(NotebookTest, NavigationSkipsAnEmptyPage) {
  wxPanel* empty = Page("E");
  wxPanel* full = Page("F");
  new wxTextCtrl(full, wxID_ANY);
  book_->AddPage(empty, "E");
  book_->AddPage(full, "F");
  std::vector<wxWindow*> reached;
  panel_->Bind(wxEVT_NAVIGATION_KEY, [&](wxNavigationKeyEvent& event) { reached.push_back(event.GetCurrentFocus()); });
  auto navigate = [&](wxObject* from, bool forward, bool windowChange) {
    wxNavigationKeyEvent event;
    event.SetDirection(forward);
    event.SetWindowChange(windowChange);
    event.SetEventObject(from);
    book_->GetEventHandler()->ProcessEvent(event);
  };
  struct Case {
    int page;
    wxObject* from;
    bool forward;
    bool windowChange;
    bool toParent;
  } cases[] = {
      {0, panel_, false, false, true},  // backward into the notebook from the parent
      {0, book_, true, false, true},    // forward out of the notebook
      {0, book_, false, false, true},   //
      {0, panel_, true, false, false},  // forward from the parent: the notebook's own handling
      {0, book_, true, true, false},    // a window change turns pages instead
      {1, book_, true, false, false},   // a page with something to focus
      {1, panel_, false, false, false}, //
  };
  for (const Case& c : cases) {
    book_->ChangeSelection(c.page);
    reached.clear();
    navigate(c.from, c.forward, c.windowChange);
    if (c.toParent) {
      EXPECT_EQ(std::vector<wxWindow*>({book_}), reached) << c.page << c.forward;
    } else {
      EXPECT_TRUE(reached.empty()) << c.page << c.forward;
    }
  }
}

// ---- Focus (real focus events; named in the keyboard-focus list) --------------------------------

class NotebookFocus : public NotebookTest {
 protected:
  NotebookFocus() {
    before_ = watch_.Watch(new wxTextCtrl(panel_, wxID_ANY, "before", wxPoint(0, 0), wxSize(100, 30)));
    before_->MoveBeforeInTabOrder(book_);
    wxPanel* page = Page("P");
    new wxStaticText(page, wxID_ANY, "label", wxPoint(0, 0));
    first_ = watch_.Watch(new wxTextCtrl(page, wxID_ANY, "first", wxPoint(0, 30), wxSize(100, 30)));
    second_ = watch_.Watch(new wxTextCtrl(page, wxID_ANY, "second", wxPoint(0, 70), wxSize(100, 30)));
    book_->AddPage(page, "P");
    book_->AddPage(Page("Q"), "Q");
    watch_.Watch(book_);
    frame_->Raise();
    wxYield();
  }

  FocusWatch watch_;
  wxTextCtrl* before_;
  wxTextCtrl* first_;
  wxTextCtrl* second_;
};

TEST_F(NotebookFocus, FocusOnTheNotebookGoesToTheFirstControlOfThePage) {
  watch_.Focus(before_);
  book_->SetFocus();
  ASSERT_TRUE(YieldUntil([&] { return watch_.Focused() == first_; }));
}

TEST_F(NotebookFocus, ShiftTabOutOfAPageGoesPastTheTabs) {
  RealKeys keys(frame_);
  wxUIActionSimulator shift;
  // Shift stays down until the focus has settled, as a user's hand holds it.
  const bool moved = keys.Press(
      [&] {
        shift.KeyUp(WXK_SHIFT);
        return watch_.TryFocus(first_);
      },
      [&](wxUIActionSimulator& sim) {
        shift.KeyDown(WXK_SHIFT);
        sim.Char(WXK_TAB);
      },
      [&] { return watch_.Focused() == before_; });
  shift.KeyUp(WXK_SHIFT);
  wxYield();
  ASSERT_TRUE(moved);
  EXPECT_EQ(before_, watch_.Focused());
}

}  // namespace
