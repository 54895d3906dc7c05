// The list's own event class and types, without a display.
#include <gtest/gtest.h>

#include <memory>
#include <initializer_list>
#include <set>

#include "gui/base/list_events.h"

namespace {

using gui::SuperListEvent;

TEST(SuperListEvent, TypesAreDistinctAndNew) {
  // A set drops duplicates, so a size of three proves that no two of the types share a value.
  const std::set<wxEventType> types{gui::EVT_SUPERLIST_CHANGED(), gui::EVT_SUPERLIST_LAYOUT(),
                                    gui::EVT_SUPERLIST_PAST_END()};
  EXPECT_EQ(types.size(), 3u);
  // If a list type equalled one of these stock types, a handler bound to buttons or menus would
  // also receive list events.
  for (const wxEventType type : std::initializer_list<wxEventType>{wxEVT_NULL, wxEVT_BUTTON, wxEVT_MENU}) EXPECT_EQ(types.count(type), 0u);
  EXPECT_EQ(gui::EVT_SUPERLIST_LAYOUT(), gui::EVT_SUPERLIST_LAYOUT());  // taken once
}

TEST(SuperListEvent, CloneCarriesIdTypeAndTextOnly) {
  SuperListEvent event(6012, gui::EVT_SUPERLIST_PAST_END());
  EXPECT_TRUE(event.text.empty());
  event.text = "41";
  // The inherited payload gets values that differ from the defaults, so that a member Clone leaves
  // out can be told from one it copies.
  event.SetInt(7);
  event.SetExtraLong(16);
  event.SetString("other");
  int data = 0;
  event.SetClientData(&data);
  // Clone returns a raw pointer that the caller owns, so it goes straight into a unique_ptr.
  std::unique_ptr<wxEvent> copy(event.Clone());
  auto* list = dynamic_cast<SuperListEvent*>(copy.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetId(), 6012);
  EXPECT_EQ(list->GetEventType(), gui::EVT_SUPERLIST_PAST_END());
  EXPECT_EQ(list->text, "41");
  EXPECT_EQ(list->GetInt(), 0);
  EXPECT_EQ(list->GetExtraLong(), 0);
  EXPECT_TRUE(list->GetString().empty());
  EXPECT_EQ(list->GetClientData(), nullptr);
  EXPECT_EQ(list->GetEventObject(), nullptr);
}

TEST(SuperListEvent, RegisteredClassMakesAnEmptyEvent) {
  // The lookup goes by the registered name as a string and gives null when no class was registered
  // under it.
  const wxClassInfo* info = wxClassInfo::FindClass("SuperListEvent");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxCommandEvent)));
  std::unique_ptr<wxObject> made(info->CreateObject());
  auto* event = dynamic_cast<SuperListEvent*>(made.get());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetEventType(), wxEVT_NULL);
  EXPECT_EQ(event->GetId(), 0);
  EXPECT_TRUE(event->text.empty());
  EXPECT_TRUE(SuperListEvent(3, gui::EVT_SUPERLIST_CHANGED()).IsCommandEvent());
}

}  // namespace
