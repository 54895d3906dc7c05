// Posting the list's events: queued copies that arrive after the sender has returned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/app.h>

#include "gui/base/list_events.h"

namespace {

TEST(SuperListEventPosting, CopiesAreQueuedAndArriveInOrder) {
  wxEvtHandler receiver;
  std::vector<std::string> seen;
  auto record = [&](gui::SuperListEvent& event) {
    const char* kind = event.GetEventType() == gui::EVT_SUPERLIST_CHANGED() ? "changed"
                       : event.GetEventType() == gui::EVT_SUPERLIST_LAYOUT() ? "layout"
                                                                             : "past end";
    seen.push_back(std::string(kind) + " " + std::to_string(event.GetId()) + " [" + event.text.ToStdString() + "]");
  };
  receiver.Bind(gui::EVT_SUPERLIST_CHANGED(), record);
  receiver.Bind(gui::EVT_SUPERLIST_LAYOUT(), record);
  receiver.Bind(gui::EVT_SUPERLIST_PAST_END(), record);

  gui::PostSuperListEvent(&receiver, 6001, gui::EVT_SUPERLIST_CHANGED());
  gui::PostSuperListEvent(&receiver, 6001, gui::EVT_SUPERLIST_CHANGED());
  gui::PostSuperListEvent(&receiver, 6001, gui::EVT_SUPERLIST_LAYOUT(), "");  // an empty layout name still goes
  gui::PostSuperListEvent(&receiver, 6001, gui::EVT_SUPERLIST_PAST_END(), "12");
  gui::PostSuperListEvent(nullptr, 6001, gui::EVT_SUPERLIST_CHANGED());
  EXPECT_TRUE(seen.empty());  // nothing runs inside the sender
  // Each pass hands over one queued event; the loop ends when nothing is queued any more.
  for (int pass = 0; pass < 10 && wxTheApp->HasPendingEvents(); ++pass) wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"changed 6001 []", "changed 6001 []", "layout 6001 []",
                                            "past end 6001 [12]"}));
}

}  // namespace
