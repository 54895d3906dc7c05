// The month calendar: today's mark following the shown month, the first weekday and the focus
// rule of the style bit 0x2.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "date_fixture.h"
#include "gui/controls/calendar.h"

namespace {

class CalendarTest : public ::testing::Test {
 protected:
  CalendarTest() : frame_(new wxFrame(nullptr, wxID_ANY, "calendar", wxPoint(40, 30), wxSize(400, 300))) {
    frame_->Show();
  }
  ~CalendarTest() override { delete frame_; }

  static bool Bold(gui::Calendar* calendar, int day) {
    const wxCalendarDateAttr* attr = calendar->GetAttr(day);
    return attr && attr->HasFont() && attr->GetFont().GetWeight() == wxFONTWEIGHT_BOLD;
  }
  // A click on a day as the calendar reports it.
  static void Pick(gui::Calendar* calendar, const wxDateTime& date) {
    calendar->wxGenericCalendarCtrl::SetDate(date);
    wxCalendarEvent event(calendar, date, wxEVT_CALENDAR_SEL_CHANGED);
    calendar->GetEventHandler()->ProcessEvent(event);
  }

  ScopedToday today_{14, 12, 2026};
  wxFrame* frame_;
};

TEST_F(CalendarTest, StartsOnTodayWithTodayMarked) {
  auto* calendar = new gui::Calendar(frame_, wxID_ANY);
  EXPECT_TRUE(calendar->GetDate().IsSameDate(LocalDate(14, 12, 2026)));
  EXPECT_EQ("CalendarCtrl", calendar->GetName());
  EXPECT_TRUE(Bold(calendar, 14));
  EXPECT_FALSE(Bold(calendar, 13));
}

TEST_F(CalendarTest, TheMarkFollowsTheMonth) {
  auto* calendar = new gui::Calendar(frame_, wxID_ANY);
  struct Case {
    wxDateTime date;
    bool marked;
  } cases[] = {
      {LocalDate(3, 11, 2026), false},   // another month: the 14th of November is no today
      {LocalDate(20, 12, 2026), true},   // back in December
      {LocalDate(14, 12, 2025), false},  // the same month of another year
      {LocalDate(1, 12, 2026), true},
  };
  for (const Case& c : cases) {
    Pick(calendar, c.date);
    EXPECT_EQ(c.marked, Bold(calendar, 14)) << c.date.FormatISODate();
  }
  // A date set by code moves the mark as a click does.
  calendar->SetDate(LocalDate(5, 1, 2027));
  EXPECT_FALSE(Bold(calendar, 14));
  calendar->SetDate(LocalDate(31, 12, 2026));
  EXPECT_TRUE(Bold(calendar, 14));
}

TEST_F(CalendarTest, WeeksBeginOnSundayUnlessTheStyleSaysMonday) {
  auto* plain = new gui::Calendar(frame_, wxID_ANY);
  EXPECT_TRUE(plain->HasFlag(wxCAL_SUNDAY_FIRST));
  EXPECT_FALSE(plain->HasFlag(wxCAL_MONDAY_FIRST));
  auto* monday = new gui::Calendar(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCAL_MONDAY_FIRST);
  EXPECT_TRUE(monday->HasFlag(wxCAL_MONDAY_FIRST));
}

TEST_F(CalendarTest, TheStyleBit2KeepsItOutOfTheFocusOrder) {
  auto* plain = new gui::Calendar(frame_, wxID_ANY);
  auto* noFocus = new gui::Calendar(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCAL_SHOW_HOLIDAYS);
  EXPECT_TRUE(plain->AcceptsFocus());
  EXPECT_FALSE(noFocus->AcceptsFocus());
  plain->Disable();
  EXPECT_FALSE(plain->AcceptsFocus());
  plain->Enable();
  plain->Hide();
  EXPECT_FALSE(plain->AcceptsFocus());
}

}  // namespace
