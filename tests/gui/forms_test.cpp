// Form-level events and the system's event types, without a display.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/base/control_types.h"
#include "gui/base/form_events.h"
#include "gui/forms/form_routing.h"
#include "gui/forms/region.h"
#include "gui/forms/stack_set.h"
#include "gui/loader/gui_item.h"
#include "test_support.h"

namespace {

using namespace gui;

// The constructors fill only what they are given, and the remaining fields must hold these
// "nothing" values: -1 for index and row, wxDefaultPosition, an empty variant, no stop. Data is
// the exception in the named form, where it is 0 and not -1.
TEST(FormEvents, ConstructorDefaults) {
  const ClickEvent named("BTN", "text");
  EXPECT_EQ(named.name, "BTN");
  EXPECT_EQ(named.index, -1);
  EXPECT_EQ(named.row, -1);
  EXPECT_EQ(named.data, 0);
  EXPECT_EQ(named.position, wxDefaultPosition);
  EXPECT_EQ(named.text, "text");
  EXPECT_EQ(named.value.GetType(), util::VariantNone);
  EXPECT_FALSE(named.stop);

  const ClickEvent full("LIST", 4, 9, wxPoint(1, 2), "1,2");
  EXPECT_EQ(full.index, 4);
  EXPECT_EQ(full.row, -1);
  EXPECT_EQ(full.data, 9);
  EXPECT_EQ(full.position, wxPoint(1, 2));
  EXPECT_FALSE(full.stop);

  // The two numbers are index and data, in that order. The old and new values begin empty and have
  // to be set by whoever raises the event.
  const UpdateEvent update("TXT", 3, 5);
  EXPECT_EQ(update.index, 3);
  EXPECT_EQ(update.data, 5);
  EXPECT_TRUE(update.old_value.empty());
  EXPECT_TRUE(update.new_value.empty());
  EXPECT_EQ(update.client_data, nullptr);

  const FocusEvent focus("TXT", nullptr);
  EXPECT_EQ(focus.name, "TXT");
  EXPECT_EQ(focus.other, nullptr);

  const OtherEvent other(kOtherListLayout, "LIST");
  // The kind is compared with its plain number, so inserting another kind ahead of it or
  // reordering them fails here.
  EXPECT_EQ(other.kind, 3);
  EXPECT_EQ(other.value.GetType(), util::VariantNone);
  EXPECT_EQ(other.flags, 0);

  const DropEvent drop("LIST");
  EXPECT_EQ(drop.source_data, nullptr);

  const StringObject object("NAME");
  EXPECT_EQ(object.GetText(), "NAME");
}

// The answer is set to false before cloning because true is the default: a clone that forgot to
// copy it would otherwise pass unnoticed. wx clones events when it queues them, so the type and id
// must survive as well.
TEST(FormEvents, QueryCloseAllowsUntilRefusedAndItsCloneKeepsTheAnswer) {
  QueryCloseEvent query(42);
  EXPECT_EQ(query.GetEventType(), EVT_QUERY_CLOSE());
  EXPECT_EQ(query.GetId(), 42);
  EXPECT_TRUE(query.IsCloseAllowed());
  query.SetCloseAllowed(false);
  std::unique_ptr<wxEvent> clone(query.Clone());
  auto* copy = dynamic_cast<QueryCloseEvent*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->IsCloseAllowed());
  EXPECT_EQ(copy->GetId(), 42);
  EXPECT_EQ(copy->GetEventType(), EVT_QUERY_CLOSE());
}

// wx can create the event from its class name only if the class is registered with the wx runtime
// class macros and has a default constructor. The two classes differ in what that yields:
// QueryCloseEvent already carries its type, RefreshEvent starts as wxEVT_NULL.
TEST(FormEvents, ClassInformationMakesDefaultEvents) {
  std::unique_ptr<wxObject> made(wxCreateDynamicObject("QueryCloseEvent"));
  auto* query = dynamic_cast<QueryCloseEvent*>(made.get());
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->GetId(), 0);
  EXPECT_EQ(query->GetEventType(), EVT_QUERY_CLOSE());
  EXPECT_TRUE(query->IsCloseAllowed());
  EXPECT_TRUE(query->IsKindOf(wxCLASSINFO(wxCommandEvent)));

  std::unique_ptr<wxObject> refreshMade(wxCreateDynamicObject("RefreshEvent"));
  auto* refresh = dynamic_cast<RefreshEvent*>(refreshMade.get());
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->GetId(), 0);
  EXPECT_EQ(refresh->GetEventType(), wxEVT_NULL);

  RefreshEvent asked(7, EVT_REFRESH());
  std::unique_ptr<wxEvent> clone(asked.Clone());
  EXPECT_NE(dynamic_cast<RefreshEvent*>(clone.get()), nullptr);
  EXPECT_EQ(clone->GetId(), 7);
  EXPECT_EQ(clone->GetEventType(), EVT_REFRESH());
}

TEST(FormEvents, TheSystemsEventTypesAreDistinctAndStable) {
  // A set drops duplicates, so two functions returning the same type would leave five entries
  // instead of six.
  const std::set<wxEventType> types = {EVT_QUERY_CLOSE(),        EVT_REFRESH(),          EVT_FORM_BUSY_COMMAND(),
                                       EVT_FORM_PANEL_COMMAND(), EVT_FORM_DATA_NOTIFY(), EVT_SUPERCOMBO()};
  EXPECT_EQ(types.size(), 6u);
  // The type must be allocated once and kept. A function that made a new type on each call would
  // give the sender and the binding different values, and the event would never arrive.
  EXPECT_EQ(EVT_QUERY_CLOSE(), EVT_QUERY_CLOSE());
  for (const wxEventType type : types) EXPECT_NE(type, wxEVT_BUTTON);
}

// Items of a kind, for the rules of the route table.
class KindItem : public GuiControl {
 public:
  // Makes a bare control of whatever kind a test asks for, enough for RoutesFor to choose its rows
  // without a window.
  explicit KindItem(int kind) : GuiControl(kind, "X", nullptr) {}
};

TEST(RouteTable, FocusForEveryControlButANotebookTab) {
  auto focusRoutes = [](const GuiItem& item) {
    int count = 0;
    // The comparison counts as 1 or 0, so the sum is the number of routes that lead to the focus
    // operation.
    for (const Route& route : RoutesFor(item)) count += route.to == RouteTo::kFocus;
    return count;
  };
  EXPECT_EQ(focusRoutes(KindItem(kKindChoice)), 2);
  EXPECT_EQ(focusRoutes(KindItem(kKindNotebookTab)), 0);
  const GuiContainer panel(kKindPanel, "P", nullptr);
  EXPECT_EQ(focusRoutes(panel), 0) << "containers are not controls";
  // A kind without rows of its own gets only the focus.
  EXPECT_EQ(RoutesFor(KindItem(kKindChoice)).size(), 2u);
}

}  // namespace

namespace {

// Two orders are kept apart: position, which shifts as entries come and go, and activation, whose
// last entry is the top. After the three pushes c is at 0, a at 1 and b at 2, while the activation
// order is still a, b, c. An empty stack answers Top and Pop with null.
TEST(StackSet, PushActivatePopKeepPositionsAndActivationOrder) {
  gui::StackSet<const char*> stack;
  EXPECT_EQ(stack.Top(), nullptr);
  EXPECT_EQ(stack.Pop(), nullptr);
  const char *a = "a", *b = "b", *c = "c";
  stack.Push(a, 0);
  stack.Push(b, 1);
  stack.Push(c, 0);  // in front: a and b move up
  EXPECT_EQ(stack.Top(), c);
  EXPECT_EQ(stack.InActivationOrder(), (std::vector<const char*>{a, b, c}));
  EXPECT_EQ(stack.InPositionOrder(), (std::vector<const char*>{c, a, b}));
  EXPECT_EQ(stack.PositionOf(b), 2);
  // Activation goes by position: 1 is a, which becomes the top without moving, so the activation
  // order is now b, c, a. Position 7 does not exist; that call returns false and changes nothing.
  EXPECT_TRUE(stack.Activate(1));
  EXPECT_FALSE(stack.Activate(7));
  EXPECT_EQ(stack.Top(), a);
  EXPECT_EQ(stack.Pop(), a);  // b moves down into its place
  EXPECT_EQ(stack.PositionOf(b), 1);
  EXPECT_EQ(stack.PositionOf(c), 0);
  EXPECT_EQ(stack.Top(), c);
  // A popped entry is no longer known, and its position is reported as -1.
  EXPECT_EQ(stack.PositionOf(a), -1);
}

TEST(StackSet, DebugLinesListThePositionsInActivationOrder) {
  testsupport::DebugLines lines;
  gui::StackSet<int*> stack;
  int x = 0, y = 0;
  stack.Push(&x, 0);
  // Switched on after the first push, which therefore leaves no line.
  stack.SetDebug(true);
  stack.Push(&y, 0);
  stack.Pop();
  stack.Activate(0);
  // Pushing y at 0 moves x to 1, and in activation order x comes first, hence "1, 0, ". Popping y
  // brings x back to 0. The Activate call that follows adds no line.
  EXPECT_EQ(lines.Lines(), (std::vector<std::wstring>{L"Push(): 1, 0, ", L"Pop(): 0, "}));
}

TEST(RegionEvent, DefaultsCloneAndClassInformation) {
  std::unique_ptr<wxObject> made(wxCreateDynamicObject("RegionEvent"));
  auto* event = dynamic_cast<gui::RegionEvent*>(made.get());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetId(), 0);
  EXPECT_EQ(event->GetEventType(), wxEVT_NULL);
  gui::RegionEvent collapse(gui::EVT_REGION_COLLAPSE(), "W1");
  collapse.SetId(5);
  std::unique_ptr<wxEvent> clone(collapse.Clone());
  auto* copy = dynamic_cast<gui::RegionEvent*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetEventType(), gui::EVT_REGION_COLLAPSE());
  EXPECT_EQ(copy->GetName(), "W1");
  // The clone carries the type and the name but not the id: the 5 set on the original shows up
  // here as -1. A handler that gets a clone has to tell regions apart by name.
  EXPECT_EQ(copy->GetId(), -1);
  // EVT_QUERY_CLOSE is included because the region types must also differ from the form's own
  // close query, not just from one another.
  const std::set<wxEventType> types = {gui::EVT_REGION_CLOSE(), gui::EVT_REGION_COLLAPSE(), gui::EVT_REGION_EXPAND(),
                                       gui::EVT_QUERY_CLOSE()};
  EXPECT_EQ(types.size(), 4u);
}

}  // namespace
