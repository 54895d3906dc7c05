// The date-and-time entry: its two boxes and their ids, the exact text handed to the parser, an
// empty date box and a null date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>

#include "date_fixture.h"
#include "gui/combo/calendar_selector.h"
#include "gui/combo/date_time_ctrl.h"
#include "gui/combo/super_combo.h"
#include "gui/controls/text_ctrl.h"
#include "test_support.h"
#include "util/dates.h"

namespace {

class DateTimeTest : public ::testing::Test {
 protected:
  DateTimeTest() : frame_(new wxFrame(nullptr, wxID_ANY, "datetime", wxPoint(40, 30), wxSize(400, 200))) {
    frame_->Show();
  }
  ~DateTimeTest() override { delete frame_; }

  static std::string Show(const wxDateTime& date) {
    return date.IsValid() ? date.Format("%Y-%m-%d %H:%M:%S").ToStdString() : "invalid";
  }

  ScopedToday today_{14, 12, 2026};
  wxFrame* frame_;
};

TEST_F(DateTimeTest, TwoBoxesWithTheirIds) {
  auto* first = new gui::DateTime(frame_, wxID_ANY);
  auto* second = new gui::DateTime(frame_, wxID_ANY, wxDefaultPosition, wxSize(200, -1), gui::DATE_TIME_USE_AUTO_PM);
  for (gui::DateTime* entry : {first, second}) {
    EXPECT_EQ("panel", entry->GetName());
    ASSERT_TRUE(entry->GetDateBox() && entry->GetTimeBox());
    EXPECT_EQ(gui::DateTime::kDateBoxId, entry->GetDateBox()->GetId());
    EXPECT_EQ(3014, entry->GetDateBox()->GetId());
    EXPECT_EQ(3015, entry->GetTimeBox()->GetId());
    EXPECT_TRUE(dynamic_cast<gui::CalendarSelector*>(entry->GetDateBox()->GetSelector()));
    // The date box always drops down and accepts an empty value.
    EXPECT_TRUE(entry->GetDateBox()->GetDropButton());
    EXPECT_FALSE(entry->GetDateBox()->IsValueRequired());
  }
  EXPECT_FALSE(first->GetAutoPm());
  EXPECT_TRUE(second->GetAutoPm());
  EXPECT_EQ(200, second->GetMinSize().x);
  EXPECT_EQ(-1, second->GetMinSize().y);
}

TEST_F(DateTimeTest, TheParserGetsTheDatePartABlankAndTheTimeAsTyped) {
  auto* entry = new gui::DateTime(frame_, wxID_ANY);
  testsupport::DebugLines lines;
  struct Case {
    const char* date;
    const char* time;
    const wchar_t* handed;  // null: nothing handed over
    const char* value;
  } cases[] = {
      // The box keeps its value as "%Y-%m-%d %H:%M:%S", so the parser gets the day's ten characters.
      {"20260305", "2:30 PM", L"2026-03-05 2:30 PM", "2026-03-05 14:30:00"},
      {"20260305", "", L"2026-03-05 ", "2026-03-05 00:00:00"},         // a trailing blank
      {"05/03/2026 9:00 AM", "10:15 AM", L"2026-03-05 10:15 AM", "2026-03-05 10:15:00"},
      {"", "2:30 PM", nullptr, "1899-12-30 00:00:00"},                  // no date: the null date
  };
  for (const Case& c : cases) {
    entry->GetDateBox()->SetValue(c.date);
    entry->GetTimeBox()->ChangeValue(c.time);
    EXPECT_EQ(c.value, Show(entry->GetValue())) << c.date;
    const std::vector<std::wstring> handed = lines.Take();
    if (c.handed) {
      EXPECT_EQ(std::vector<std::wstring>({c.handed}), handed) << c.date;
    } else {
      EXPECT_TRUE(handed.empty()) << c.date;
    }
  }
  EXPECT_TRUE(util::IsNullDate(entry->GetValue()));
}

// The entry reads its day itself where the parser would not: digits alone, beside a time.
TEST_F(DateTimeTest, ADayOfDigitsIsReadBeforeTheTimeIsJoined) {
  struct Case {
    const char* date;
    const char* time;
    const wchar_t* text;
    const char* value;
  } cases[] = {
      {"20260305", "2:30 PM", L"2026-03-05 2:30 PM", "2026-03-05 14:30:00"},
      {"20260305", "", L"2026-03-05 ", "2026-03-05 00:00:00"},
      {"15032026", "9:00", L"2026-03-15 9:00", "2026-03-15 09:00:00"},  // day first when no year leads
      {"2026030514", "9:00", L"2026-03-05 9:00", "2026-03-05 09:00:00"},
      {"2026-03-05 00:00:00", "2:30 PM", L"2026-03-05 2:30 PM", "2026-03-05 14:30:00"},
      {"05/03/2026 9:00 AM", "10:15 AM", L"05/03/2026 10:15 AM", "2026-03-05 10:15:00"},
  };
  for (const Case& c : cases) {
    const wxString text = gui::DateTimeText(c.date, c.time);
    EXPECT_EQ(std::wstring(c.text), text.ToStdWstring()) << c.date;
    EXPECT_EQ(c.value, Show(util::ParseDate(text.ToStdWstring()))) << c.date;
  }
}

TEST_F(DateTimeTest, SetValueReadsBack) {
  auto* entry = new gui::DateTime(frame_, wxID_ANY);
  testsupport::DebugLines lines;
  entry->SetValue(LocalDate(5, 3, 2026, 14, 30));
  EXPECT_EQ("2026-03-05 00:00:00", entry->GetDateBox()->GetValue());
  EXPECT_EQ("2:30 PM", entry->GetTimeBox()->GetValue());
  EXPECT_EQ("2026-03-05 14:30:00", Show(entry->GetValue()));
  EXPECT_EQ(std::vector<std::wstring>({L"2026-03-05 2:30 PM"}), lines.Take());
  // The null date empties both boxes and reads back as the null date.
  entry->SetValue(util::NullDate());
  EXPECT_EQ("", entry->GetDateBox()->GetValue());
  EXPECT_EQ("", entry->GetTimeBox()->GetValue());
  EXPECT_TRUE(util::IsNullDate(entry->GetValue()));
}

TEST_F(DateTimeTest, AutoPmReadsEarlyHoursAsAfternoon) {
  auto* entry = new gui::DateTime(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, gui::DATE_TIME_USE_AUTO_PM);
  entry->GetDateBox()->SetValue("20260305");
  entry->GetTimeBox()->ChangeValue("3:30");
  EXPECT_EQ("2026-03-05 15:30:00", Show(entry->GetValue()));
  entry->GetTimeBox()->ChangeValue("9:30");
  EXPECT_EQ("2026-03-05 09:30:00", Show(entry->GetValue()));
}

TEST_F(DateTimeTest, TakesTheFocusWhileShownAndEnabled) {
  auto* entry = new gui::DateTime(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0x2);
  EXPECT_TRUE(entry->AcceptsFocus());
  entry->Disable();
  EXPECT_FALSE(entry->AcceptsFocus());
}

}  // namespace
