// Regions and their manager: placing forms, closing with the forms' consent, deferred deletion,
// collapsing and expanding, region events, tab events, the tab menu and sash drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/laywin.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include "forms_fixture.h"
#include "gui/forms/region.h"
#include "gui/loader/loader.h"

namespace {

using namespace gui;

// A manager with one region; every placed form logs into its own log.
class RegionTest : public FormTest {
 protected:
  RegionTest() : manager_(new Manager(nullptr, "manager", wxSize(800, 600))) {
    file_ = WriteResource("region.xrc", Root("MAIN", kKindPanel, Ctrl("TXT", kKindTextBox, "<label>Caption</label>")));
  }
  // Destroy may put the actual deletion off, so Flush completes it. The body runs before the
  // members are destroyed, which keeps logs_ alive while the last forms still write into it.
  ~RegionTest() override {
    manager_->Destroy();
    Flush();
  }
  Region* Add(int orientation, int mode, int extent = 200) {
    Region* region = manager_->AddRegion("R", orientation, extent, mode);
    manager_->Show();
    return region;
  }
  // Places a new recording form as a window of that name.
  RegionWindow* Place(Region* region, const char* name) {
    // Forms keep a raw pointer to their log. Holding each log on the heap keeps that address valid
    // when the vector grows, and the index in LogOf follows the order of the Place calls.
    logs_.emplace_back(new FormLog);
    auto* form = new RecordingForm(region, file_, "MAIN", logs_.back().get());
    return region->PlaceForm(form, name, name);
  }
  FormLog& LogOf(size_t index) { return *logs_[index]; }

  Manager* manager_;
  wxAuiNotebook* book_ = nullptr;
  wxString file_;
  std::vector<std::unique_ptr<FormLog>> logs_;
};

TEST_F(RegionTest, TabbedWindowsArePagesWithAStackAndClosingActivatesTheNextOnTop) {
  Region* region = Add(kRegionLeft, kRegionTabbed);
  RegionWindow* one = Place(region, "ONE");
  RegionWindow* two = Place(region, "TWO");
  RegionWindow* three = Place(region, "THREE");
  ASSERT_TRUE(one && two && three);
  EXPECT_EQ(Place(region, "TWO"), nullptr) << "a name is held once";
  // Place added a log for the refused form as well. Dropping it leaves indexes 0 to 2 for ONE, TWO
  // and THREE.
  logs_.pop_back();
  AuiNotebook* book = region->GetMainNotebook();
  EXPECT_EQ(book->GetPageCount(), 3u);
  EXPECT_EQ(region->FindWindow("TWO"), two);
  EXPECT_EQ(region->GetWindowCount(), 3);
  EXPECT_EQ(region->StackOf(book)->Top(), three);
  EXPECT_EQ(two->form->GetWindow()->GetParent(), two->body);
  LogOf(0).Take();

  // Selecting a page activates its form and deactivates the one before.
  book->SetSelection(0);
  EXPECT_EQ(region->StackOf(book)->Top(), one);
  EXPECT_EQ(LogOf(0).Take(), "Activated");
  EXPECT_EQ(LogOf(2).Take().find("Deactivated") != std::string::npos, true);
  EXPECT_EQ(book->GetLabel(), "ONE") << "the first label in the page: its header's";

  // Closing the current window brings back the one activated before it.
  LogOf(2).Take();
  EXPECT_TRUE(region->CloseWindow(one, false));
  Flush();
  EXPECT_EQ(LogOf(0).deleted, 1);
  EXPECT_EQ(book->GetPageCount(), 2u);
  EXPECT_EQ(region->FindWindow("ONE"), nullptr);
  // The stack is now TWO, THREE from the bottom up. The neighbouring tab TWO would be the
  // notebook's natural choice, but THREE was active before ONE and comes back.
  EXPECT_EQ(region->StackOf(book)->Top(), three);
  // The page is looked up by its panel because positions shift: THREE moves from index 2 to 1 once
  // ONE is gone.
  EXPECT_EQ(book->GetSelection(), book->GetPageIndex(three->panel));
  EXPECT_NE(LogOf(2).Take().find("Activated"), std::string::npos);
}

TEST_F(RegionTest, ARefusalKeepsEveryWindowOpen) {
  Region* region = Add(kRegionLeft, kRegionTabbed);
  RegionWindow* one = Place(region, "ONE");
  RegionWindow* two = Place(region, "TWO");
  // A second form inside the first window's body, which refuses.
  logs_.emplace_back(new FormLog);
  // Its parent is the first window's body and not the region, so the region has no window entry
  // for it. Closing ONE must still find this form and ask it.
  auto* inner = new RecordingForm(one->body, file_, "MAIN", logs_.back().get());
  inner->Show();
  LogOf(2).queryClose = false;
  EXPECT_FALSE(region->CloseWindow(one, false));
  EXPECT_NE(LogOf(0).Take().find("QueryClose"), std::string::npos) << "the first form was asked";
  EXPECT_EQ(region->GetWindowCount(), 2);
  // Closing all stops at the refusing window: it and the windows under it stay.
  book_ = region->GetMainNotebook();
  // Brings ONE to the top, so that it is asked first and its refusal comes before TWO is closed.
  // With TWO on top, TWO would already be gone.
  book_->SetSelection(book_->GetPageIndex(one->panel));
  EXPECT_FALSE(region->CloseWindows(nullptr, -1));
  EXPECT_EQ(region->FindWindow("ONE"), one);
  EXPECT_EQ(region->FindWindow("TWO"), two);
  LogOf(2).queryClose = true;
  EXPECT_TRUE(region->CloseWindows(nullptr, -1));
  EXPECT_EQ(region->GetWindowCount(), 0);
  // The last window gone, the region hides and collapses to nothing.
  EXPECT_FALSE(region->IsShown());
  EXPECT_EQ(manager_->GetRegionExtent("R"), 0);
  // The extent drops to 0 with the last window, but the 200 from before is saved so the region can
  // come back at its old size.
  EXPECT_EQ(manager_->GetSavedExtent("R"), 200);
  Flush();
  EXPECT_EQ(LogOf(0).deleted + LogOf(1).deleted + LogOf(2).deleted, 3);
}

TEST_F(RegionTest, DeferredClosingWaitsForThePassAndAPanelGoneEarlierUnqueuesItself) {
  Region* region = Add(kRegionTop, kRegionStacked);
  RegionWindow* one = Place(region, "ONE");
  RegionWindow* two = Place(region, "TWO");
  // A weak reference turns null when its window is destroyed, so the test can see the deletion
  // without touching a dangling pointer.
  wxWeakRef<wxWindow> first(one->panel);
  wxWeakRef<wxWindow> second(two->panel);
  // The deferred form of closing hides the panel at once and queues it. The panel and its form
  // live until DeletePendingWindows runs.
  EXPECT_TRUE(region->CloseWindow(one, true));
  EXPECT_TRUE(first);
  EXPECT_FALSE(first->IsShown());
  DeletePendingWindows();
  EXPECT_FALSE(first);
  EXPECT_EQ(LogOf(0).deleted, 1);

  EXPECT_TRUE(region->CloseWindow(two, true));
  // The panel is deleted by hand while still queued. It has to take itself off the queue, or the
  // pass below would delete it a second time.
  delete second.get();
  EXPECT_EQ(LogOf(1).deleted, 1);
  DeletePendingWindows();  // nothing left to delete twice
}

TEST_F(RegionTest, CollapsingASideRegionPutsTheHeaderBesideTheBody) {
  struct Case {
    int orientation;
    int collapsedSizer;
  };
  // The expanded panel stacks header over body in every case. Collapsing turns the sizer
  // horizontal for left and right regions only; top and bottom ones stay vertical.
  const Case cases[] = {{kRegionLeft, wxHORIZONTAL}, {kRegionRight, wxHORIZONTAL}, {kRegionTop, wxVERTICAL},
                        {kRegionBottom, wxVERTICAL}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    // Regions from earlier rounds stay in the manager, so each case needs a name of its own, R1 to
    // R4. The log index follows the same count.
    const wxString name = wxString::Format("R%d", ++n);
    Region* region = manager_->AddRegion(name, c.orientation, 150, kRegionStacked);
    logs_.emplace_back(new FormLog);
    RegionWindow* window =
        region->PlaceForm(new RecordingForm(region, file_, "MAIN", logs_.back().get()), "W", "W");
    EXPECT_FALSE(manager_->ExpandRegion(name)) << "not collapsed";
    region->CollapseWindow(window);
    EXPECT_EQ(manager_->GetRegionExtent(name), kCollapsedExtent);
    // While collapsed, the region has the fixed collapsed extent and the 150 is kept aside.
    // Expanding moves it back and sets the saved extent to 0.
    EXPECT_EQ(manager_->GetSavedExtent(name), 150);
    auto* sizer = dynamic_cast<wxBoxSizer*>(window->panel->GetSizer());
    ASSERT_NE(sizer, nullptr);
    EXPECT_EQ(sizer->GetOrientation(), c.collapsedSizer);
    EXPECT_EQ(sizer->GetItemCount(), 2u);
    region->ExpandWindow(window);
    EXPECT_EQ(manager_->GetRegionExtent(name), 150);
    EXPECT_EQ(manager_->GetSavedExtent(name), 0);
    // The sizer is fetched again and not taken from the pointer above, since changing the layout
    // may replace it.
    EXPECT_EQ(dynamic_cast<wxBoxSizer*>(window->panel->GetSizer())->GetOrientation(), wxVERTICAL);
  }
}

TEST_F(RegionTest, RegionEventsActOnWindowsByName) {
  Region* region = Add(kRegionLeft, kRegionStacked);
  Place(region, "ONE");
  // ProcessEvent runs the handler before it returns, so the effect can be checked right after each
  // send.
  auto send = [region](const wxEventTypeTag<RegionEvent>& type, const char* name) {
    RegionEvent event(type, name);
    region->GetEventHandler()->ProcessEvent(event);
  };
  // A name that no window holds is ignored, and the extent stays at 200.
  send(EVT_REGION_COLLAPSE(), "NOPE");
  EXPECT_EQ(manager_->GetRegionExtent("R"), 200);
  send(EVT_REGION_COLLAPSE(), "ONE");
  EXPECT_EQ(manager_->GetRegionExtent("R"), kCollapsedExtent);
  send(EVT_REGION_EXPAND(), "ONE");
  EXPECT_EQ(manager_->GetRegionExtent("R"), 200);
  send(EVT_REGION_CLOSE(), "ONE");
  // The region forgets the window at once, while the form is only certain to be deleted after
  // Flush.
  EXPECT_EQ(region->FindWindow("ONE"), nullptr);
  Flush();
  EXPECT_EQ(LogOf(0).deleted, 1);
}

TEST_F(RegionTest, ATabsCloseButtonClosesThroughTheRegion) {
  Region* region = Add(kRegionLeft, kRegionTabbed);
  Place(region, "ONE");
  RegionWindow* two = Place(region, "TWO");
  AuiNotebook* book = region->GetMainNotebook();
  // Stands for a click on the close button of TWO's tab: the selection in the event names the
  // page, whatever page is current.
  wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, book->GetId());
  close.SetEventObject(book);
  close.SetSelection(book->GetPageIndex(two->panel));
  book->GetEventHandler()->ProcessEvent(close);
  // The region removes the page itself, after asking the forms. Allowing the event would let the
  // notebook remove a page too.
  EXPECT_FALSE(close.IsAllowed()) << "the notebook's own closing is vetoed";
  EXPECT_EQ(region->FindWindow("TWO"), nullptr);
  EXPECT_EQ(book->GetPageCount(), 1u);
}

TEST_F(RegionTest, TheTabMenuUndocksDocksClosesAndSnapshots) {
  Region* region = Add(kRegionLeft, kRegionTabbed);
  RegionWindow* one = Place(region, "ONE");
  RegionWindow* two = Place(region, "TWO");
  RegionWindow* three = Place(region, "THREE");
  AuiNotebook* book = region->GetMainNotebook();
  auto command = [region](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    region->GetEventHandler()->ProcessEvent(event);
  };
  // The commands act on this notebook and page, so the target has to be set before the menu is
  // read or a command is sent. It also decides the first entry's label, Undock for a docked page
  // and Dock for a floating one.
  region->SetMenuTarget(book, book->GetPageIndex(two->panel));
  EXPECT_EQ(region->GetMenu()->GetLabel(kRegionUndock), " Undock");
  command(kRegionUndock);
  ASSERT_TRUE(two->floating);
  wxAuiNotebook* floating = region->NotebookOf(two);
  ASSERT_NE(floating, book);
  EXPECT_EQ(floating->GetParent()->GetName(), "frame");
  EXPECT_EQ(book->GetPageCount(), 2u);
  region->SetMenuTarget(floating, 0);
  EXPECT_EQ(region->GetMenu()->GetLabel(kRegionUndock), " Dock");
  command(kRegionUndock);
  EXPECT_FALSE(two->floating);
  EXPECT_EQ(book->GetPageCount(), 3u);

  // Dock all brings every floating window back and keeps the main selection.
  region->UndockWindow(one);
  region->UndockWindow(three);
  // With ONE and THREE floating, TWO is the only page left and sits at index 0. The two docked
  // pages must come back without taking the selection from it.
  book->SetSelection(0);
  command(kRegionDockAll);
  EXPECT_FALSE(one->floating || three->floating);
  EXPECT_EQ(book->GetPageCount(), 3u);
  EXPECT_EQ(book->GetSelection(), 0);
  Flush();

  // A snapshot of the clicked window, readable as JPEG.
  testsupport::TempDir dir;
  // The snapshot is written as dump.jpg into the current directory. The test moves to a temporary
  // one for the command and back straight after it, before any check.
  const wxString previous = wxGetCwd();
  wxSetWorkingDirectory(wxString(dir.path().string()));
  region->SetMenuTarget(book, book->GetPageIndex(one->panel));
  command(kRegionSnapshot);
  wxSetWorkingDirectory(previous);
  wxImage image;
  EXPECT_TRUE(image.LoadFile(wxString((dir.path() / "dump.jpg").string()), wxBITMAP_TYPE_JPEG));
  EXPECT_EQ(image.GetSize(), one->panel->GetClientSize());
  // What is on the screen, not a black rectangle.
  int brightest = 0;
  for (int y = 0; y < image.GetHeight(); ++y) {
    // The red channel is enough here: a light area has a high red value, while an all-black image
    // would give a maximum of 0.
    for (int x = 0; x < image.GetWidth(); ++x) brightest = std::max<int>(brightest, image.GetRed(x, y));
  }
  EXPECT_GT(brightest, 128);

  // Close others keeps the clicked one; close closes it.
  command(kRegionCloseOthers);
  EXPECT_EQ(region->GetWindowCount(), 1);
  EXPECT_EQ(region->FindWindow("ONE"), one);
  region->SetMenuTarget(book, 0);
  command(kRegionCloseTab);
  EXPECT_EQ(region->GetWindowCount(), 0);
}

TEST_F(RegionTest, AFloatingFrameClosesItsWindowsOrIsVetoed) {
  Region* region = Add(kRegionLeft, kRegionTabbed);
  RegionWindow* one = Place(region, "ONE");
  Place(region, "TWO");
  region->UndockWindow(one);
  wxWindow* frame = region->NotebookOf(one)->GetParent();
  LogOf(0).queryClose = false;
  // Closing the frame asks the forms inside it first. One refusal vetoes the close, so the frame
  // and its window both stay.
  EXPECT_FALSE(frame->Close());
  EXPECT_EQ(region->FindWindow("ONE"), one);
  LogOf(0).queryClose = true;
  // Set on purpose just before the frame closes, so that the menu is left pointing at a notebook
  // that will no longer exist.
  region->SetMenuTarget(region->NotebookOf(one), 0);
  EXPECT_TRUE(frame->Close());
  EXPECT_EQ(region->FindWindow("ONE"), nullptr);
  Flush();
  EXPECT_EQ(LogOf(0).deleted, 1);
  // The menu was opened for a notebook that has gone since: its commands do nothing.
  for (int id : {kRegionCloseTab, kRegionCloseOthers, kRegionUndock, kRegionSnapshot}) {
    wxCommandEvent event(wxEVT_MENU, id);
    region->GetEventHandler()->ProcessEvent(event);
  }
  // TWO is still there, so none of the four commands fell back to the main notebook.
  EXPECT_EQ(region->GetWindowCount(), 1);
}

TEST_F(RegionTest, MovingAPageToAnotherNotebookKeepsItsLabelAndClosesAnEmptyFrame) {
  Region* region = Add(kRegionLeft, kRegionTabbed);
  RegionWindow* one = Place(region, "ONE");
  RegionWindow* two = Place(region, "TWO");
  region->UndockWindow(one);
  wxAuiNotebook* floating = region->NotebookOf(one);
  // Moving a page between notebooks keeps the window and its form. The floating flag, tab label
  // and stack entry have to follow it, and the moved page ends on top.
  region->MovePage(two, floating);
  EXPECT_EQ(region->NotebookOf(two), floating);
  EXPECT_TRUE(two->floating);
  EXPECT_EQ(floating->GetPageText(floating->GetPageIndex(two->panel)), "TWO");
  EXPECT_EQ(region->StackOf(floating)->Top(), two);
  // The frame still holds TWO after this move and may not close yet. The next move takes its last
  // page, and then the old notebook has no stack.
  region->MovePage(one, region->GetMainNotebook());
  region->MovePage(two, region->GetMainNotebook());
  EXPECT_EQ(region->StackOf(floating), nullptr) << "the empty frame is closed";
  EXPECT_EQ(region->GetMainNotebook()->GetPageCount(), 2u);
}

TEST_F(RegionTest, SashDragsSetTheExtentUnlessCollapsedOrOutOfRange) {
  Region* region = Add(kRegionLeft, kRegionStacked);
  RegionWindow* window = Place(region, "ONE");
  wxWindow* sash = region->GetParent();
  // Sends the drag event a sash window would send when the mouse is released. For this left region
  // the new extent comes from the rectangle's width; the fixed height of 300 plays no part.
  auto drag = [&](int width, wxSashDragStatus status) {
    wxSashEvent event(sash->GetId(), wxSASH_RIGHT);
    event.SetEventObject(sash);
    event.SetDragRect(wxRect(0, 0, width, 300));
    event.SetDragStatus(status);
    sash->GetEventHandler()->ProcessEvent(event);
  };
  drag(260, wxSASH_STATUS_OK);
  EXPECT_EQ(manager_->GetRegionExtent("R"), 260);
  // wx marks a drag that ends beyond the sash's limits as out of range. The width of 10 is dropped
  // and 260 stays.
  drag(10, wxSASH_STATUS_OUT_OF_RANGE);
  EXPECT_EQ(manager_->GetRegionExtent("R"), 260);
  region->CollapseWindow(window);
  // A collapsed region ignores the drag entirely. The saved extent is untouched too, which is why
  // expanding gives 260 and not 300.
  drag(300, wxSASH_STATUS_OK);
  EXPECT_EQ(manager_->GetRegionExtent("R"), kCollapsedExtent);
  region->ExpandWindow(window);
  EXPECT_EQ(manager_->GetRegionExtent("R"), 260);
}

TEST_F(RegionTest, APanelMenuClosesDeferredAndPostsCommandsToItsForm) {
  Region* region = Add(kRegionLeft, kRegionStacked);
  RegionWindow* window = Place(region, "ONE");
  RegionPanel* panel = window->panel;
  // Both commands are posted to the form, not run on the spot, so they only show in its log after
  // the pending events are processed, in the order they were sent.
  for (int id : {kPanelBusy, kPanelCommand}) {
    wxCommandEvent event(wxEVT_MENU, id);
    panel->GetEventHandler()->ProcessEvent(event);
  }
  // Discards what placing the form has logged, so that the next Take holds only the posted
  // commands.
  LogOf(0).Take();
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(LogOf(0).Take(), "Busy frozen|Panel");
  wxCommandEvent close(wxEVT_MENU, kPanelClose);
  panel->GetEventHandler()->ProcessEvent(close);
  EXPECT_EQ(region->FindWindow("ONE"), nullptr);
  // Closing from the panel's own menu happens while the panel is still handling an event. The
  // window leaves the region at once, but its deletion waits for the pass, so the panel is not
  // destroyed under its own handler.
  EXPECT_EQ(LogOf(0).deleted, 0) << "deferred";
  DeletePendingWindows();
  EXPECT_EQ(LogOf(0).deleted, 1);
}

}  // namespace
