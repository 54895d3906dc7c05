// Windows of the containers and sizers: panels, sub-panels, scrolled windows, dialogs, sash
// windows, box and grid sizers, their cells and spacers, and custom windows from the form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/laywin.h>
#include <wx/sashwin.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "gui/controls/panel.h"
#include "gui/controls/sash_layout_window.h"
#include "gui/items/box_sizer_item.h"
#include "gui/items/panel_item.h"
#include "gui/items/sash_item.h"
#include "gui/items/sizer_item.h"
#include "item_window_fixture.h"

namespace {

// The label repeats the name, and the name is how the tests find the button again.
std::string Button(const std::string& name) {
  return "<object class=\"wxButton\" name=\"" + name + "\"><label>" + name + "</label></object>";
}

// ---- Panels -----------------------------------------------------------------------------------

using Panels = ItemWindowTest;

TEST_F(Panels, HiddenAndTitleRules) {
  // One panel for each rule: no title, a title, hidden, and own colour and style. A title alone
  // hides an embedded panel, just as the hidden property does.
  ASSERT_NE(Make("<object class=\"wxPanel\" name=\"PLAIN\"/>"
                 "<object class=\"wxPanel\" name=\"TITLED\"><title>T</title></object>"
                 "<object class=\"wxPanel\" name=\"HIDDEN\"><hidden>1</hidden></object>"
                 "<object class=\"wxPanel\" name=\"COLOURED\"><bg>#102030</bg><style>wxTAB_TRAVERSAL</style></object>"),
            nullptr);
  // A top-level panel is titled by its name: its owner shows it.
  EXPECT_EQ(root_->GetName(), "ROOT");
  // Compare the embedded panels: there a title means hidden, so the top-level one is checked
  // through its item and not by whether it shows.
  EXPECT_EQ(static_cast<gui::GuiContainer*>(Item("ROOT"))->GetTitle(), "ROOT");
  EXPECT_NE(dynamic_cast<gui::Panel*>(root_), nullptr);
  EXPECT_TRUE(Window("PLAIN")->IsShown());
  EXPECT_FALSE(Window("TITLED")->IsShown());
  EXPECT_FALSE(Window("HIDDEN")->IsShown());
  wxWindow* coloured = Window("COLOURED");
  // The text #102030 is read as hexadecimal red, green and blue.
  EXPECT_EQ(coloured->GetBackgroundColour(), wxColour(0x10, 0x20, 0x30));
  EXPECT_TRUE(coloured->HasFlag(wxTAB_TRAVERSAL));
  // The resource names wxTAB_TRAVERSAL alone; clipping of children is added to whatever style is
  // given.
  EXPECT_TRUE(coloured->HasFlag(wxCLIP_CHILDREN));
  EXPECT_EQ(coloured->GetName(), "COLOURED");
  EXPECT_EQ(coloured->GetParent(), root_);
}

TEST_F(Panels, KeyboardFocusNeedsChildrenAndTabTraversal) {
  ASSERT_NE(Make("<object class=\"wxPanel\" name=\"EMPTY\"><style>wxTAB_TRAVERSAL</style></object>"
                 "<object class=\"wxPanel\" name=\"FULL\"><style>wxTAB_TRAVERSAL</style>" + Button("B1") +
                 "</object>"),
            nullptr);
  // The two panels have the same style, so the button inside is what makes the difference.
  EXPECT_FALSE(Window("EMPTY")->AcceptsFocusFromKeyboard());
  EXPECT_TRUE(Window("FULL")->AcceptsFocusFromKeyboard());
}

TEST_F(Panels, ToolbarPanel) {
  ASSERT_NE(Make("<object class=\"wxPanel\" name=\"MAIN_TOOLBAR\"><bg>#102030</bg>" +
                 InBox(InCell(Button("TOOL")), "wxHORIZONTAL") + "</object>"),
            nullptr);
  wxWindow* strip = Window("MAIN_TOOLBAR");
  ASSERT_NE(strip, nullptr);
  // The colour #102030 from the resource is not used: the strip takes the system's button
  // highlight colour.
  EXPECT_EQ(strip->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
  // Masked to the border bits and tab traversal, so any other border style would fail the
  // comparison while unrelated flags are ignored.
  EXPECT_EQ(strip->GetWindowStyleFlag() & (wxBORDER_MASK | wxTAB_TRAVERSAL), wxBORDER_SIMPLE | wxTAB_TRAVERSAL);
  EXPECT_EQ(strip->GetBorder(), wxBORDER_SIMPLE);
  EXPECT_FALSE(strip->AcceptsFocus());
  EXPECT_FALSE(strip->AcceptsFocusFromKeyboard());
  wxSizer* sizer = strip->GetSizer();
  ASSERT_NE(sizer, nullptr);
  // One item is the button's cell; the other is a spacer, 4 wide, added after it.
  ASSERT_EQ(sizer->GetItemCount(), 2u);
  EXPECT_TRUE(sizer->GetItem(1)->IsSpacer());
  EXPECT_EQ(sizer->GetItem(1)->GetSize(), wxSize(4, 0));
  // Fitted to its sizer, which sets its least size.
  EXPECT_EQ(strip->GetMinSize(), strip->ClientToWindowSize(sizer->GetMinSize()));
}

TEST_F(Panels, DeferredChildrenAreMadeOnceWhenAsked) {
  ASSERT_NE(Make("<object class=\"wxPanel\" name=\"LATER\"><style>DEFER_LOAD</style>" +
                 InBox(InCell(Button("INSIDE"))) + "</object>"),
            nullptr);
  wxWindow* later = Window("LATER");
  gui::GuiItem* item = Item("LATER");
  ASSERT_NE(later, nullptr);
  // With DEFER_LOAD the panel itself is made, but neither its children nor its sizer.
  EXPECT_TRUE(later->GetChildren().empty());
  EXPECT_EQ(later->GetSizer(), nullptr);
  // Makes the children and the sizer now and sets the least size from that sizer. The panel is
  // then no longer waiting, so the second call below adds nothing.
  item->RestoreChild(later);
  ASSERT_EQ(later->GetChildren().size(), 1u);
  ASSERT_NE(later->GetSizer(), nullptr);
  EXPECT_EQ(later->GetMinSize(), later->GetSizer()->GetMinSize());
  item->RestoreChild(later);
  EXPECT_EQ(later->GetChildren().size(), 1u);

  // A forgotten window gets no children.
  auto* again = dynamic_cast<wxWindow*>(item->CreateWindow(frame_, nullptr, nullptr, &form_, nullptr));
  // A second window made from the same item, with the frame as its parent and owner. The item
  // keeps one entry for each waiting window, not one for itself.
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(static_cast<gui::GuiContainerPanel*>(item)->IsDeferred(again));
  // Dropping the entry is what makes the next RestoreChild do nothing. Without it the item would
  // still hold the address of a window that may be gone.
  item->ForgetChild(again);
  item->RestoreChild(again);
  EXPECT_TRUE(again->GetChildren().empty());
  // Another window's entry is not this one's.
  item->RestoreChild(root_);
  // The root still has LATER as its one child.
  EXPECT_EQ(root_->GetChildren().size(), 1u);
}

TEST_F(Panels, ScrolledWindowRateVirtualSizeAndScrollbars) {
  // SIZED takes its extent from a sizer and a size, BARE from units and pixels per unit, and ZERO
  // has none of these.
  ASSERT_NE(Make("<object class=\"wxScrolledWindow\" name=\"SIZED\"><size>500,20</size>" +
                 InBox(InCell("<object class=\"wxPanel\" name=\"BIG\"><size>300,400</size></object>")) +
                 "</object>"
                 "<object class=\"wxScrolledWindow\" name=\"BARE\"><ppux>5</ppux><ppuy>6</ppuy><unitsx>10</unitsx>"
                 "<unitsy>20</unitsy><style>wxHSCROLL</style></object>"
                 "<object class=\"wxScrolledWindow\" name=\"ZERO\"><title>T</title></object>"),
            nullptr);
  auto* sized = Window<wxScrolledWindow>("SIZED");
  ASSERT_NE(sized, nullptr);
  int x = 0, y = 0;
  sized->GetScrollPixelsPerUnit(&x, &y);
  // No rate is given in the resource; a window with something to scroll gets 50 pixels per unit
  // both ways.
  EXPECT_EQ(wxSize(x, y), wxSize(50, 50));
  // The larger of the sizer's least size and the item's size, each way.
  EXPECT_EQ(sized->GetVirtualSize(), wxSize(500, 400));
  // Both scrollbars come from the default style. BARE below names wxHSCROLL alone and so loses the
  // vertical one.
  EXPECT_TRUE(sized->HasFlag(wxHSCROLL) && sized->HasFlag(wxVSCROLL));
  EXPECT_TRUE(sized->IsShown());

  auto* bare = Window<wxScrolledWindow>("BARE");
  bare->GetScrollPixelsPerUnit(&x, &y);
  EXPECT_EQ(wxSize(x, y), wxSize(5, 6));
  // Units times pixels per unit: 10 times 5 is 50 across, and 20 times 6 is 120 down.
  EXPECT_EQ(bare->GetVirtualSize().x, 50);
  EXPECT_EQ(bare->GetVirtualSize().y, 120);
  EXPECT_TRUE(bare->HasFlag(wxHSCROLL));
  EXPECT_FALSE(bare->HasFlag(wxVSCROLL));

  auto* zero = Window<wxScrolledWindow>("ZERO");
  zero->GetScrollPixelsPerUnit(&x, &y);
  // With neither a size nor a sizer nor units there is nothing to scroll, so the rate stays 0.
  EXPECT_EQ(wxSize(x, y), wxSize(0, 0));
  EXPECT_FALSE(zero->IsShown());
}

TEST_F(Panels, SubPanelsFromTheSameFileAndUnderTwoAliases) {
  // The title matters here: an embedded panel with a title would normally be hidden, so the
  // sub-panels show only if it is taken away.
  const std::string shared = "<object class=\"wxPanel\" name=\"SHARED\"><title>S</title>" +
                             InBox(InCell(Button("IN_SHARED"))) + "</object>";
  ASSERT_NE(Make(InBox(InCell("<object class=\"SubPanel\" name=\"S1\"><panel_name>SHARED</panel_name>"
                              "<panel_alias>FIRST</panel_alias></object>") +
                       InCell("<object class=\"SubPanel\" name=\"S2\"><panel_name>SHARED</panel_name>"
                              "<panel_alias>SECOND</panel_alias><hidden>1</hidden></object>") +
                       InCell("<object class=\"SubPanel\" name=\"S3\"><panel_name>SHARED</panel_name></object>") +
                       InCell("<object class=\"SubPanel\" name=\"S4\"><panel_name>NONE</panel_name></object>")),
                 shared),
            nullptr);
  // An alias becomes the name of the window, so two copies of one object can be told apart.
  // Without an alias the window keeps the object's own name.
  wxWindow* first = wxWindow::FindWindowByName("FIRST", root_);
  wxWindow* second = wxWindow::FindWindowByName("SECOND", root_);
  wxWindow* plain = wxWindow::FindWindowByName("SHARED", root_);
  ASSERT_TRUE(first && second && plain);
  EXPECT_NE(first, second);
  // The ids have to differ too, or events and lookups by id would mix up the two copies.
  EXPECT_NE(first->GetId(), second->GetId());
  // The embedded title is cleared, so the panels show; the sub-panel's own "hidden" hides one.
  EXPECT_TRUE(first->IsShown());
  EXPECT_FALSE(second->IsShown());
  EXPECT_TRUE(plain->IsShown());
  // Each copy gets a button of its own rather than sharing one.
  EXPECT_EQ(first->GetChildren().size(), 1u);
  EXPECT_EQ(second->GetChildren().size(), 1u);
  // The missing object leaves a placeholder cell.
  wxSizer* sizer = root_->GetSizer();
  // The object NONE does not exist, yet its cell keeps a place, so the cells after such a one keep
  // their index.
  ASSERT_EQ(sizer->GetItemCount(), 4u);
  EXPECT_TRUE(sizer->GetItem(3)->IsSpacer());
  EXPECT_EQ(sizer->GetItem(3)->GetSize(), wxSize(10, 10));
  // The cached object keeps its name and title.
  gui::GuiContainer* cached = gui::GetResourceItem(file_, "SHARED");
  // The aliases and the cleared titles must not stay on the cached object, because later windows
  // are made from it as well.
  EXPECT_EQ(cached->GetName(), "SHARED");
  EXPECT_EQ(cached->GetTitle(), "SHARED");
}

// ---- Dialogs ----------------------------------------------------------------------------------

class Dialogs : public ItemWindowTest {
 protected:
  // Each call writes a file under a new name, as loaded objects are cached by file and name and a
  // repeated name could bring back an earlier dialog. The result is null if no dialog was made,
  // and otherwise belongs to the caller.
  wxDialog* MakeDialog(wxWindow* parent, const std::string& inner) {
    dialogFile_ = WriteResource("dialog" + std::to_string(++files_) + ".xrc",
                                        "<object class=\"wxDialog\" name=\"DLG\"><title>Hello</title>" + inner +
                                            "</object>");
    return dynamic_cast<wxDialog*>(gui::CreateControlFromResource(parent, dialogFile_, "DLG", &form_));
  }
  wxString dialogFile_;
  // Where the dialog goes on the reference window: one pixel up and left of the centre.
  static wxPoint CentreOn(wxWindow* reference, wxWindow* dialog) {
    // The origin is that of the client area, while the sizes are those of the whole windows. For a
    // 600 by 500 reference and a 200 by 100 dialog the offset is (600 - 200) / 2 - 1 = 199 across
    // and (500 - 100) / 2 - 1 = 199 down.
    const wxPoint origin = reference->ClientToScreen(wxPoint(0, 0));
    return wxPoint(origin.x + (reference->GetSize().x - dialog->GetSize().x) / 2 - 1,
                   origin.y + (reference->GetSize().y - dialog->GetSize().y) / 2 - 1);
  }
};

TEST_F(Dialogs, MinimumSizeSizeAndCentringOnTheParent) {
  // The pointer deletes the dialog when the test body ends, before the fixture takes down the
  // frame that is its parent.
  std::unique_ptr<wxDialog> dialog(MakeDialog(frame_, "<size>400,300</size><style>wxCAPTION</style>" +
                                                          InBox(InCell(Button("OK")))));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Hello");
  // This is the default wxWidgets name; a dialog does not take the name of its item.
  EXPECT_EQ(dialog->GetName(), "dialog");
  EXPECT_EQ(dialog->GetParent(), frame_);
  EXPECT_FALSE(dialog->IsShown());
  // A size given in the resource is also the least size, so the user cannot make the dialog
  // smaller.
  EXPECT_EQ(dialog->GetMinSize(), wxSize(400, 300));
  EXPECT_EQ(dialog->GetSize(), wxSize(400, 300));
  EXPECT_EQ(dialog->GetPosition(), CentreOn(frame_, dialog.get()));
  // The window carries the id that the cached item was given, which is how the two are matched.
  EXPECT_EQ(dialog->GetId(), gui::GetResourceItem(dialogFile_, "DLG")->GetId());
  EXPECT_TRUE(dialog->HasFlag(wxCAPTION));
}

TEST_F(Dialogs, DefaultSizeKeepsTheSizerFitAndIsCentred) {
  std::unique_ptr<wxDialog> dialog(MakeDialog(frame_, InBox(InCell(Button("OK")))));
  ASSERT_NE(dialog, nullptr);
  // Without a size in the resource the client area is exactly what the sizer needs for the button.
  EXPECT_EQ(dialog->GetClientSize(), dialog->GetSizer()->GetMinSize());
  EXPECT_EQ(dialog->GetPosition(), CentreOn(frame_, dialog.get()));
}

TEST_F(Dialogs, CentredOnTheTopWindowWithoutAParent) {
  // Placed and sized unlike the fixture's frame, so centring on the wrong window would give
  // another position.
  auto* top = new wxFrame(nullptr, wxID_ANY, "top", wxPoint(300, 200), wxSize(600, 500));
  top->Show();
  // Has to be set before the dialog is made, as its position is worked out during creation.
  wxTheApp->SetTopWindow(top);
  std::unique_ptr<wxDialog> dialog(MakeDialog(nullptr, "<size>200,100</size>"));
  // Reset before an ASSERT can leave the test, so that the application does not go on pointing to
  // this frame.
  wxTheApp->SetTopWindow(nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetPosition(), CentreOn(top, dialog.get()));
  delete top;
}

// Without a frame of its own: the dialog is the only top-level window.
class LoneDialog : public LoaderTest {};

TEST_F(LoneDialog, StaysWhereItWasPutWithNeitherParentNorTopWindow) {
  // When no top window has been set, wxWidgets takes the first top-level window it has. One left
  // over from another test would therefore become a reference for centring.
  ASSERT_TRUE(wxTopLevelWindows.empty());
  const wxString file = WriteResource("lone.xrc",
                                      "<object class=\"wxDialog\" name=\"DLG\"><position>120,130</position>"
                                      "<size>200,100</size></object>");
  std::unique_ptr<wxWindow> dialog(gui::CreateControlFromResource(nullptr, file, "DLG", nullptr));
  ASSERT_NE(dialog, nullptr);
  // With nothing to centre on, the position from the resource holds.
  EXPECT_EQ(dialog->GetPosition(), wxPoint(120, 130));
  EXPECT_EQ(dialog->GetSize(), wxSize(200, 100));
}

// ---- Sash windows -----------------------------------------------------------------------------

TEST(SashSides, NameWordsChooseTheDockAndTheSashes) {
  // The word counts wherever it stands in the name and in either case. The sash sits on the side
  // that is named, while the alignment is the opposite one: "LeftPane" has its sash on the left
  // and wxLAYOUT_RIGHT as its alignment. A name without such a word leaves both numbers at -1 and
  // shows no sash.
  struct Case {
    const char* name;
    int orientation, alignment;
    bool top, right, bottom, left;
  } const cases[] = {
      {"LeftPane", wxLAYOUT_VERTICAL, wxLAYOUT_RIGHT, false, false, false, true},
      {"PANE_RIGHT", wxLAYOUT_VERTICAL, wxLAYOUT_LEFT, false, true, false, false},
      {"topbar", wxLAYOUT_HORIZONTAL, wxLAYOUT_BOTTOM, true, false, false, false},
      {"Bottom", wxLAYOUT_HORIZONTAL, wxLAYOUT_TOP, false, false, true, false},
      // Two words: two sashes, the later rule docks.
      {"BottomLeft", wxLAYOUT_HORIZONTAL, wxLAYOUT_TOP, false, false, true, true},
      {"middle", -1, -1, false, false, false, false},
  };
  for (const Case& c : cases) {
    const gui::SashSides sides = gui::SashSidesOf(c.name);
    EXPECT_EQ(sides.orientation, c.orientation) << c.name;
    EXPECT_EQ(sides.alignment, c.alignment) << c.name;
    // The array is indexed by the wxWidgets sash edge constants.
    EXPECT_EQ(sides.edges[wxSASH_TOP], c.top) << c.name;
    EXPECT_EQ(sides.edges[wxSASH_RIGHT], c.right) << c.name;
    EXPECT_EQ(sides.edges[wxSASH_BOTTOM], c.bottom) << c.name;
    EXPECT_EQ(sides.edges[wxSASH_LEFT], c.left) << c.name;
  }
}

using Sashes = ItemWindowTest;

TEST_F(Sashes, LayoutWindowDocksByNameAndKeepsItsSize) {
  ASSERT_NE(Make("<object class=\"wxSashLayoutWindow\" name=\"bottomLeft\"><size>200,100</size>"
                 "<style>wxSW_3D</style></object>"
                 "<object class=\"wxSashWindow\" name=\"left\"><title>T</title></object>"
                 "<object class=\"wxSashLayoutWindow\" name=\"top\"><title>T</title><hidden>1</hidden></object>"),
            nullptr);
  auto* docked = Window<gui::SashLayoutWindow>("bottomLeft");
  ASSERT_NE(docked, nullptr);
  // The window keeps a fixed name of its own, and Window still finds it by the name of its item.
  EXPECT_EQ(docked->GetName(), "sashWindow");
  EXPECT_EQ(docked->GetOrientation(), wxLAYOUT_HORIZONTAL);
  // The name holds both "bottom" and "left": each shows a sash, but the dock follows the bottom
  // rule, so the orientation is horizontal and the alignment top.
  EXPECT_EQ(docked->GetAlignment(), wxLAYOUT_TOP);
  EXPECT_TRUE(docked->GetSashVisible(wxSASH_BOTTOM));
  EXPECT_TRUE(docked->GetSashVisible(wxSASH_LEFT));
  EXPECT_FALSE(docked->GetSashVisible(wxSASH_TOP));
  EXPECT_FALSE(docked->GetSashVisible(wxSASH_RIGHT));
  EXPECT_TRUE(docked->HasFlag(wxSW_3D) && docked->HasFlag(wxCLIP_CHILDREN));
  // Least and greatest size are both set to the given size, which keeps a sizer from stretching or
  // shrinking the window.
  EXPECT_EQ(docked->GetMinSize(), wxSize(200, 100));
  EXPECT_EQ(docked->GetMaxSize(), wxSize(200, 100));
  EXPECT_TRUE(docked->IsShown());

  // A plain sash window has no side rules; a title hides, and so does "hidden" whatever the title.
  auto* plain = Window<wxSashWindow>("left");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<gui::SashLayoutWindow*>(plain), nullptr);
  // The name "left" would show a sash on a layout window, but it has no effect on this class.
  EXPECT_FALSE(plain->GetSashVisible(wxSASH_LEFT));
  EXPECT_FALSE(plain->IsShown());
  EXPECT_FALSE(Window("top")->IsShown());
}

TEST_F(Sashes, DraggingTheSashResizesAndPins) {
  // The name gives the pane a left sash, and the size pins it at 200 by 100 until a drag changes
  // that.
  ASSERT_NE(Make(InBox(InCell("<object class=\"wxSashLayoutWindow\" name=\"LEFT_PANE\"><size>200,100</size>"
                              "</object>"))),
            nullptr);
  auto* pane = Window<gui::SashLayoutWindow>("LEFT_PANE");
  ASSERT_NE(pane, nullptr);
  // Room to grow: the root was fitted to the pane.
  root_->SetSize(800, 600);
  // Builds the event that a finished drag would send and handles it at once. The handler sees the
  // edge, the rectangle and the status, so each can be varied without moving a mouse.
  auto drag = [pane](wxSashEdgePosition edge, const wxRect& rect, wxSashDragStatus status) {
    wxSashEvent event(pane->GetId(), edge);
    event.SetEventObject(pane);
    event.SetDragRect(rect);
    event.SetDragStatus(status);
    pane->ProcessWindowEvent(event);
  };
  // A drag that ended out of range is ignored, although its rectangle would be usable.
  drag(wxSASH_LEFT, wxRect(0, 0, 300, 999), wxSASH_STATUS_OUT_OF_RANGE);
  EXPECT_EQ(pane->GetSize(), wxSize(200, 100));
  EXPECT_EQ(pane->GetMaxSize(), wxSize(200, 100));

  // A side sash changes the width alone: 300 is taken from the rectangle and its height of 999 is
  // not, so the pane goes from 200 by 100 to 300 by 100.
  drag(wxSASH_LEFT, wxRect(0, 0, 300, 999), wxSASH_STATUS_OK);
  EXPECT_EQ(pane->GetSize(), wxSize(300, 100));
  // The pinned size moves along with the drag; otherwise the next layout would put the pane back
  // to 200 by 100.
  EXPECT_EQ(pane->GetMinSize(), wxSize(300, 100));
  EXPECT_EQ(pane->GetMaxSize(), wxSize(300, 100));
  // The sizer that holds it was laid out again.
  EXPECT_EQ(root_->GetSizer()->GetItem(pane)->GetMinSize(), wxSize(300, 100));

  // The other way round for a bottom edge: the height becomes 150, the width of 5 is ignored, and
  // the 300 from the earlier drag stays.
  drag(wxSASH_BOTTOM, wxRect(0, 0, 5, 150), wxSASH_STATUS_OK);
  EXPECT_EQ(pane->GetSize(), wxSize(300, 150));
  EXPECT_EQ(pane->GetMaxSize(), wxSize(300, 150));
}

TEST_F(Sashes, ASashWindowIsFittedToItsSizer) {
  ASSERT_NE(Make("<object class=\"wxSashWindow\" name=\"HOLDER\">" +
                 InBox(InCell("<object class=\"wxPanel\" name=\"P\"><size>150,120</size></object>")) +
                 "</object>"),
            nullptr);
  wxWindow* holder = Window("HOLDER");
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->GetSizer(), nullptr);
  // The holder has no size in the resource, so the sizer decides, and the client area has room for
  // the 150 wide panel.
  EXPECT_EQ(holder->GetMinSize(), holder->GetSizer()->GetMinSize());
  EXPECT_GE(holder->GetClientSize().x, 150);
}

// ---- Sizers -----------------------------------------------------------------------------------

using Sizers = ItemWindowTest;

TEST_F(Sizers, OrientationAndTheOuterSizerStays) {
  // The second cell holds a sizer instead of a window. Making the inner one must not replace the
  // outer one as the sizer of the root.
  ASSERT_NE(Make(InBox(InCell(Button("A")) + InCell(InBox(InCell(Button("B")) + InCell(Button("C")),
                                                           "wxHORIZONTAL")))),
            nullptr);
  auto* outer = dynamic_cast<wxBoxSizer*>(root_->GetSizer());
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->GetOrientation(), wxVERTICAL);
  ASSERT_EQ(outer->GetItemCount(), 2u);
  auto* inner = dynamic_cast<wxBoxSizer*>(outer->GetItem(1)->GetSizer());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetOrientation(), wxHORIZONTAL);
  EXPECT_EQ(inner->GetItemCount(), 2u);
  // B lies in the inner sizer though its parent window is the root, the same as for A.
  EXPECT_EQ(Window("B")->GetContainingSizer(), inner);
  EXPECT_EQ(Window("A")->GetContainingSizer(), outer);
}

TEST_F(Sizers, OrientationThatIsNeitherReadsAsHorizontal) {
  // The two words joined give a value that equals neither constant.
  ASSERT_NE(Make(InBox(InCell(Button("A")), "wxVERTICAL|wxHORIZONTAL")), nullptr);
  EXPECT_EQ(static_cast<wxBoxSizer*>(root_->GetSizer())->GetOrientation(), wxHORIZONTAL);
}

TEST_F(Sizers, CellsPlaceholdersAndSpacers) {
  ASSERT_NE(Make(InBox("<object class=\"sizeritem\"><option>2</option><border>7</border><flag>wxALL|wxEXPAND</flag>" +
                       Button("A") + "</object>" + InCell("<object class=\"unknown\" name=\"MISSING\"/>") +
                       InCell("<object class=\"unknown\" name=\"MISSING\"/>") +
                       "<object class=\"spacer\"><size>30,40</size><option>1</option></object>"
                       "<object class=\"spacer\"/>")),
            nullptr);
  // Five items from five entries: even those that give no window take a place.
  wxSizer* sizer = root_->GetSizer();
  ASSERT_EQ(sizer->GetItemCount(), 5u);
  // A plain 0 could also mean a null window or sizer in the overloads of GetItem, so the index is
  // given its type.
  wxSizerItem* cell = sizer->GetItem(size_t{0});
  EXPECT_EQ(cell->GetWindow(), Window("A"));
  EXPECT_EQ(cell->GetProportion(), 2);
  EXPECT_EQ(cell->GetBorder(), 7);
  EXPECT_EQ(cell->GetFlag(), wxALL | wxEXPAND);
  // The form supplies no "MISSING" window, either time.
  for (size_t index : {size_t{1}, size_t{2}}) {
    wxSizerItem* placeholder = sizer->GetItem(static_cast<size_t>(index));
    EXPECT_TRUE(placeholder->IsSpacer()) << index;
    EXPECT_EQ(placeholder->GetSize(), wxSize(10, 10)) << index;
    EXPECT_EQ(placeholder->GetProportion(), 0) << index;
  }
  EXPECT_EQ(sizer->GetItem(3)->GetSpacer(), wxSize(30, 40));
  EXPECT_EQ(sizer->GetItem(3)->GetProportion(), 1);
  EXPECT_TRUE(sizer->GetItem(4)->IsSpacer());
  // A spacer without any properties still counts as an item and takes no share of spare room.
  EXPECT_EQ(sizer->GetItem(4)->GetProportion(), 0);
}

TEST_F(Sizers, FlagsTheSizerWouldIgnoreAreDropped) {
  // In a box sizer an alignment along its own direction has no effect, and wxEXPAND overrides
  // alignment across it. In the first row the sizer is vertical, so the vertical centring goes and
  // wxALIGN_RIGHT and wxALL stay. With wxEXPAND every alignment goes. Borders and wxSHAPED are
  // kept.
  struct Case {
    const char* orient;
    const char* flag;
    int expected;
  } const cases[] = {
      {"wxVERTICAL", "wxALIGN_CENTRE_VERTICAL|wxALIGN_RIGHT|wxALL", wxALIGN_RIGHT | wxALL},
      {"wxVERTICAL", "wxALIGN_BOTTOM|wxALIGN_CENTRE_HORIZONTAL", wxALIGN_CENTRE_HORIZONTAL},
      {"wxHORIZONTAL", "wxALIGN_RIGHT|wxALIGN_BOTTOM", wxALIGN_BOTTOM},
      {"wxHORIZONTAL", "wxALIGN_CENTRE_HORIZONTAL|wxTOP", wxTOP},
      {"wxHORIZONTAL", "wxEXPAND|wxALIGN_CENTRE_VERTICAL", wxEXPAND},
      {"wxVERTICAL", "wxEXPAND|wxALIGN_CENTRE", wxEXPAND},
      {"wxVERTICAL", "wxALIGN_LEFT|wxSHAPED", wxSHAPED},
  };
  for (const Case& c : cases) {
    // The same flags are put on a window's cell and on a spacer, as both go through the same rule.
    ASSERT_NE(Make(InBox(InCell(Button("A"), c.flag) +
                             "<object class=\"spacer\"><flag>" + std::string(c.flag) + "</flag></object>",
                         c.orient)),
              nullptr);
    EXPECT_EQ(root_->GetSizer()->GetItem(size_t{0})->GetFlag(), c.expected) << c.flag;
    EXPECT_EQ(root_->GetSizer()->GetItem(size_t{1})->GetFlag(), c.expected) << c.flag;
  }
  // In a grid cell an alignment one way leaves wxEXPAND the other way; both ways override it.
  ASSERT_NE(Make("<object class=\"wxGridSizer\"><cols>2</cols>" +
                 InCell(Button("A"), "wxEXPAND|wxALIGN_RIGHT") +
                 InCell(Button("B"), "wxEXPAND|wxALIGN_RIGHT|wxALIGN_BOTTOM") + "</object>"),
            nullptr);
  EXPECT_EQ(root_->GetSizer()->GetItem(size_t{0})->GetFlag(), wxEXPAND | wxALIGN_RIGHT);
  EXPECT_EQ(root_->GetSizer()->GetItem(size_t{1})->GetFlag(), wxALIGN_RIGHT | wxALIGN_BOTTOM);
}

TEST_F(Sizers, GridSizersTakeTheRowsTheirCellsNeed) {
  std::string cells;
  // Numbered names keep the buttons apart.
  for (int i = 0; i < 5; ++i) cells += InCell(Button("C" + std::to_string(i)));
  // Five cells in two columns need three rows, so the given count of 1 is raised to 3. The valid
  // indexes are then columns 0 and 1 and rows 0 to 2; of the growable ones given, column 1 and
  // rows 0 and 2 are left.
  ASSERT_NE(Make("<object class=\"wxFlexGridSizer\"><rows>1</rows><cols>2</cols><vgap>3</vgap><hgap>4</hgap>"
                 "<growablecols>1,2,-1</growablecols><growablerows>0,2,9</growablerows>" +
                 cells + "</object>"),
            nullptr);
  auto* grid = dynamic_cast<wxFlexGridSizer*>(root_->GetSizer());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetItemCount(), 5u);
  EXPECT_EQ(grid->GetCols(), 2);
  EXPECT_EQ(grid->GetRows(), 3);
  EXPECT_EQ(grid->GetVGap(), 3);
  EXPECT_EQ(grid->GetHGap(), 4);
  // Columns and rows that do not exist are skipped.
  EXPECT_FALSE(grid->IsColGrowable(0));
  EXPECT_TRUE(grid->IsColGrowable(1));
  EXPECT_TRUE(grid->IsRowGrowable(0));
  EXPECT_FALSE(grid->IsRowGrowable(1));
  EXPECT_TRUE(grid->IsRowGrowable(2));

  ASSERT_NE(Make("<object class=\"wxGridSizerProxy\"><rows>2</rows><cols>0</cols>" + cells + "</object>"), nullptr);
  auto* plain = dynamic_cast<wxGridSizer*>(root_->GetSizer());
  ASSERT_NE(plain, nullptr);
  // This class name gives a plain grid sizer, not a flexible one.
  EXPECT_EQ(dynamic_cast<wxFlexGridSizer*>(plain), nullptr);
  // Two rows are enough here, because zero columns means as many as the cells need: three for five
  // cells.
  EXPECT_EQ(plain->GetRows(), 2);
  EXPECT_EQ(plain->GetItemCount(), 5u);
}

// Whatever counts and growable indexes a resource file gives, wxWidgets never complains, at
// creation or at layout (the test main fails a test on any wx assertion).
TEST_F(Sizers, GridCountsAndGrowableIndexesNeverUpsetWxWidgets) {
  struct Case {
    const char* grid;  // properties of a wxFlexGridSizer
    int cells;
    // A 0 means that the sizer works out this count from its cells. It cannot be 0 for both, so
    // one row is set when neither count is usable.
    int rows, cols;  // as the sizer holds them
    // The indexes that are left after those outside the grid have been dropped. For three cells in
    // two columns there are two rows, so of rows 0, 0, 1 and 2 just 0 and 1 remain. Negative
    // counts are read as 0, and counts above 1000 are cut to 1000, which leaves row 999 and drops
    // row 1000.
    std::vector<int> growableRows, growableCols;
  } cases[] = {
      // One column, rows left to the cells (one row), row 1 asked for: as in wxWidgets' objref.xrc.
      {"<cols>1</cols><rows>0</rows><growablerows>1</growablerows>", 1, 0, 1, {}, {}},
      {"<cols>0</cols><growablecols>3,1</growablecols>", 2, 1, 0, {}, {1}},
      {"<rows>0</rows><cols>0</cols><growablecols>0,2</growablecols><growablerows>0,1</growablerows>", 2, 1, 0,
       {0}, {0}},
      {"<cols>2</cols><rows>0</rows><growablerows>0,0,1,2</growablerows><growablecols>1,1</growablecols>", 3, 0,
       2, {0, 1}, {1}},
      {"<rows>-1</rows><cols>-3</cols><growablecols>0</growablecols>", 2, 1, 0, {}, {0}},
      {"<rows>100000</rows><cols>100000</cols><growablerows>999,1000</growablerows>", 2, 1000, 1000, {999}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    std::string cells;
    for (int i = 0; i < c.cells; ++i) cells += InCell(Button("C" + std::to_string(i)));
    ASSERT_NE(Make(std::string("<object class=\"wxFlexGridSizer\">") + c.grid + cells + "</object>"), nullptr);
    auto* grid = dynamic_cast<wxFlexGridSizer*>(root_->GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetItemCount(), static_cast<size_t>(c.cells));
    // These are the counts as set, so a 0 stays 0 here even though the grid has rows.
    EXPECT_EQ(grid->GetRows(), c.rows);
    EXPECT_EQ(grid->GetCols(), c.cols);
    root_->SetSize(wxSize(400, 300));
    // wxWidgets also uses the growable indexes when it shares out spare room, so a wrong one may
    // not show until a layout runs.
    root_->Layout();
    std::vector<int> rows, cols;
    // Runs one past the largest count, 1000, so that an index just outside the grid would be found
    // too.
    for (int row = 0; row <= 1000; ++row) {
      if (grid->IsRowGrowable(row)) rows.push_back(row);
    }
    for (int col = 0; col <= 1000; ++col) {
      if (grid->IsColGrowable(col)) cols.push_back(col);
    }
    EXPECT_EQ(rows, c.growableRows);
    EXPECT_EQ(cols, c.growableCols);
    root_->Destroy();
    // The pointer is cleared so that neither the next Make nor the fixture uses the destroyed
    // window.
    root_ = nullptr;
  }
}

TEST_F(Sizers, ASecondSizerOfOneWindowLeavesItsWindowsUnmanaged) {
  ASSERT_NE(Make(InBox(InCell(Button("FIRST"))) + InBox(InCell(Button("SECOND")))), nullptr);
  wxSizer* sizer = root_->GetSizer();
  ASSERT_NE(sizer, nullptr);
  // The first sizer stays in charge. The button of the second one is still made, but no sizer
  // places it.
  EXPECT_EQ(Window("FIRST")->GetContainingSizer(), sizer);
  ASSERT_NE(Window("SECOND"), nullptr);
  EXPECT_EQ(Window("SECOND")->GetContainingSizer(), nullptr);
}

TEST_F(Sizers, StaticBoxSizerBoxLabelFontAndHiding) {
  ASSERT_NE(Make(InBox(InCell("<object class=\"wxStaticBoxSizer\" name=\"GROUP\"><label>Group</label>"
                              "<font><weight>bold</weight></font>" +
                              InCell(Button("A")) + "</object>") +
                       InCell("<object class=\"wxStaticBoxSizer\" name=\"HIDDEN_GROUP\"><hidden>1</hidden>"
                              "<orient>wxVERTICAL</orient></object>"))),
            nullptr);
  auto* box = Window<wxStaticBox>("GROUP");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetLabel(), "Group");
  // The box keeps a fixed window name; the name of the item is used just for finding it.
  EXPECT_EQ(box->GetName(), "groupBox");
  EXPECT_EQ(box->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  auto* sizer = dynamic_cast<wxStaticBoxSizer*>(root_->GetSizer()->GetItem(size_t{0})->GetSizer());
  ASSERT_NE(sizer, nullptr);
  // The label, the font and hiding act on the box, which the sizer refers to.
  EXPECT_EQ(sizer->GetStaticBox(), box);
  // GROUP gives no orientation, and that reads as horizontal.
  EXPECT_EQ(sizer->GetOrientation(), wxHORIZONTAL);
  auto* hidden = Window<wxStaticBox>("HIDDEN_GROUP");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->IsShown());
  // Without a font in the resource the box has the system's default one.
  EXPECT_EQ(hidden->GetFont(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));

  // Property 1 is the box's label; a plain box sizer serves nothing.
  gui::GuiItem* group = Item("GROUP");
  EXPECT_TRUE(group->SetProperty(box, gui::kPropLabel, "Other"));
  EXPECT_EQ(box->GetLabel(), "Other");
  EXPECT_EQ(group->GetProperty(box, gui::kPropLabel, ""), "Other");
  // A null window is refused instead of being used, and so is a property other than the label.
  EXPECT_FALSE(group->SetProperty(nullptr, gui::kPropLabel, "x"));
  EXPECT_FALSE(group->SetProperty(box, gui::kPropEnabled, "0"));
  // Made directly and without a parent, as a plain box sizer has no window of its own. It refuses
  // the label even when it is handed a real box.
  gui::GuiSizerBoxSizer plain(gui::kKindBoxSizer, "PLAIN", nullptr);
  EXPECT_FALSE(plain.SetProperty(box, gui::kPropLabel, "x"));
  EXPECT_EQ(plain.GetProperty(box, gui::kPropLabel, ""), "");
}

// ---- Custom windows ---------------------------------------------------------------------------

TEST_F(Sizers, UnknownAsksTheFormAndTakesTheItemName) {
  ASSERT_NE(Make(InBox(InCell("<object class=\"unknown\" name=\"GAUGE\"><position>3,4</position><size>50,20</size>"
                              "<style>wxALL</style><tooltip>tip</tooltip></object>"))),
            nullptr);
  // The form is asked exactly once per object, and it gets the parent, id, position, size and
  // style as read from the resource.
  ASSERT_EQ(form_.requests.size(), 1u);
  const CustomControlForm::Request& request = form_.requests[0];
  EXPECT_EQ(request.name, "GAUGE");
  EXPECT_EQ(request.parent, root_);
  EXPECT_EQ(request.id, Item("GAUGE")->GetId());
  EXPECT_EQ(request.position, wxPoint(3, 4));
  EXPECT_EQ(request.size, wxSize(50, 20));
  // The word wxALL is turned into its number: the four side bits 0x10, 0x20, 0x40 and 0x80 add up
  // to 0xf0.
  EXPECT_EQ(request.style, 0xf0);
  wxWindow* gauge = Window("GAUGE");
  ASSERT_NE(gauge, nullptr);
  // Name and tooltip are not part of the request; they are put on the window after the form has
  // returned it.
  EXPECT_EQ(gauge->GetName(), "GAUGE");
  EXPECT_EQ(gauge->GetToolTipText(), "tip");
  EXPECT_EQ(gauge->GetContainingSizer(), root_->GetSizer());

  // Without a form or a factory there is nothing to ask.
  gui::GuiItem* item = Item("GAUGE");
  // Both the form and the factory are needed. If either is null the result is null, and the form's
  // list of requests does not grow.
  EXPECT_EQ(item->CreateWindow(root_, nullptr, nullptr, nullptr, &gui::OwningForm::CreateCustomControl), nullptr);
  EXPECT_EQ(item->CreateWindow(root_, nullptr, nullptr, &form_, nullptr), nullptr);
  EXPECT_EQ(form_.requests.size(), 1u);
}

}  // namespace
