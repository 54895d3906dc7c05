// The calendar selector and its popup calendar, driven through a recording glue: typed text,
// commits that keep the host's time, the close rule, ShowValue, keys and the date-part selection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "control_fixture.h"
#include "date_fixture.h"
#include "gui/combo/calendar_selector.h"
#include "util/dates.h"

namespace {

// Runs a selector without a real host: the glue writes each commit and focus loss into log_, and
// host_ stands for the text the host currently holds. A test sets host_, drives the selector or a
// widget made by Widget(), then reads the result through Last(), commits_ or kills_.
class CalendarSelectorTest : public ::testing::Test {
 protected:
  CalendarSelectorTest()
      : frame_(new wxFrame(nullptr, wxID_ANY, "selector", wxPoint(40, 30), wxSize(400, 300))),
        selector_(std::make_unique<gui::CalendarSelector>(wxString(), 0)) {
    selector_->SetGlue(new RecordingGlue(&log_));
    frame_->Show();
  }
  // The frame goes first, in the destructor body, so its child widgets are destroyed while
  // selector_ and log_ still exist.
  ~CalendarSelectorTest() override { delete frame_; }

  // Each call creates another widget under frame_. The cast gives null for a widget of another
  // type, so callers assert the result before using it.
  gui::CalendarSelectorWidget* Widget() {
    return dynamic_cast<gui::CalendarSelectorWidget*>(selector_->CreateWidget(frame_, gui::EmptyWidgetParams()));
  }
  // Imitates a user's click in two steps. The qualified call sets the day in the base control,
  // bypassing any override in the widget, and the hand-made event then runs the selection handler
  // before Click returns.
  static void Click(gui::CalendarSelectorWidget* widget, const wxDateTime& date) {
    widget->wxGenericCalendarCtrl::SetDate(date);
    wxCalendarEvent event(widget, date, wxEVT_CALENDAR_SEL_CHANGED);
    widget->GetEventHandler()->ProcessEvent(event);
  }
  GlueLog::Committed Last() const { return log_.Last(); }

  // Declared first so that the fixed day is in force before the selector is built. The empty value
  // in the ShowValue test depends on it.
  ScopedToday today_{14, 12, 2026};
  wxFrame* frame_;
  std::unique_ptr<gui::CalendarSelector> selector_;
  GlueLog log_;
  // These three references are shorthand for parts of log_, so log_ must stay declared above them.
  std::vector<GlueLog::Committed>& commits_ = log_.commits;
  std::vector<wxWindow*>& kills_ = log_.kills;
  wxString& host_ = log_.host;
};

TEST_F(CalendarSelectorTest, TypedTextBecomesADateTimeValue) {
  struct Case {
    const char* typed;
    const char* value;
  } cases[] = {
      {"5 March 2026", "2026-03-05 00:00:00"},
      {"05/03/2026 2:30 PM", "2026-03-05 14:30:00"},
      {"1399", ""},  // no day 13 of month 99: no date
      {"", ""},
  };
  for (const Case& c : cases) {
    // Starts with a marker text so that an empty result proves ParseText cleared the value. It
    // returns true even when no date was found.
    wxString value = "unchanged";
    EXPECT_TRUE(selector_->ParseText(c.typed, value, nullptr)) << c.typed;
    EXPECT_EQ(c.value, value) << c.typed;
  }
  EXPECT_FALSE(selector_->IsTextEditable());
}

TEST_F(CalendarSelectorTest, DisplayTextAndTheDatePartSelection) {
  EXPECT_EQ("5/3/2026", selector_->GetDisplayText("2026-03-05 14:30:00"));
  EXPECT_EQ("", selector_->GetDisplayText(""));
  gui::CalendarSelector timed("%sd/%sm/%Y %sI:%M%p", 0);
  EXPECT_EQ("5/3/2026 2:30PM", timed.GetDisplayText("2026-03-05 14:30:00"));
  // The host's "datetime" text reads back the same.
  EXPECT_EQ("5/3/2026 2:30PM", timed.GetDisplayText("05/03/2026 2:30 PM"));
  EXPECT_EQ(0, selector_->GetSelectionStart("05/03/2026 9:30AM"));
  // The selection covers the ten characters of "05/03/2026" and ends at index 10, the blank before
  // the time. Text without a time part gives -1.
  EXPECT_EQ(10, selector_->GetSelectionEnd("05/03/2026 9:30AM"));
  EXPECT_EQ(-1, selector_->GetSelectionEnd("05/03/2026"));
}

// Commit receives only a day and takes the time from the host's text, in either of the two forms:
// 14:30:00 held with 09/03/2026 committed gives "09/03/2026 2:30 PM". An empty day commits an
// empty value, whatever time the host holds.
TEST_F(CalendarSelectorTest, CommitKeepsTheHostsTime) {
  struct Case {
    const char* host;
    const char* committed;
    const char* value;
  } cases[] = {
      {"2026-03-05 14:30:00", "09/03/2026", "09/03/2026 2:30 PM"},
      {"05/03/2026 9:05 AM", "09/03/2026", "09/03/2026 9:05 AM"},
      {"", "09/03/2026", "09/03/2026 12:00 AM"},  // no time held: midnight
      {"2026-03-05 14:30:00", "", ""},
  };
  for (const Case& c : cases) {
    host_ = c.host;
    selector_->Commit(c.committed, true, 2);
    EXPECT_EQ(c.value, Last().value) << c.host;
    EXPECT_TRUE(Last().close);
    EXPECT_EQ(2, Last().navigation);
  }
  // Without a glue nothing is committed.
  gui::CalendarSelector lone(wxString(), 0);
  lone.Commit("09/03/2026", true, 0);
}

TEST_F(CalendarSelectorTest, ADayOfTheShownMonthClosesAnotherMonthDoesNot) {
  host_ = "2026-12-14 08:15:00";
  gui::CalendarSelectorWidget* widget = Widget();
  ASSERT_TRUE(widget);
  EXPECT_TRUE(widget->GetDate().IsSameDate(LocalDate(14, 12, 2026)));
  struct Case {
    wxDateTime day;
    bool close;
    const char* value;
  } cases[] = {
      {LocalDate(9, 12, 2026), true, "09/12/2026 8:15 AM"},
      {LocalDate(9, 12, 2026), false, "09/12/2026 8:15 AM"},    // the same day again
      {LocalDate(3, 11, 2026), false, "03/11/2026 8:15 AM"},    // into another month
      {LocalDate(20, 11, 2025), true, "20/11/2025 8:15 AM"},    // the month number alone counts
  };
  // The rows share one widget, so their order matters: each click is judged against the date left
  // by the one before. 20 November 2025 closes only because the previous row left the calendar in
  // November 2026, and 11 equals 11.
  for (const Case& c : cases) {
    Click(widget, c.day);
    EXPECT_EQ(c.value, Last().value) << c.day.FormatISODate();
    EXPECT_EQ(c.close, Last().close) << c.day.FormatISODate();
    EXPECT_EQ(0, Last().navigation);
  }
}

TEST_F(CalendarSelectorTest, ShowValueMovesTheCalendarAndCommitsAsAClick) {
  gui::CalendarSelectorWidget* widget = Widget();
  ASSERT_TRUE(widget);
  host_ = "2026-12-20 10:00:00";
  selector_->ShowValue(widget, host_);
  EXPECT_TRUE(widget->GetDate().IsSameDate(LocalDate(20, 12, 2026)));
  // The move from 14 to 20 December stays within the month, so the single commit asks to close,
  // just as a click would.
  ASSERT_EQ(1u, commits_.size());
  EXPECT_EQ("20/12/2026 10:00 AM", Last().value);
  EXPECT_TRUE(Last().close);
  // The date already shown: nothing happens.
  selector_->ShowValue(widget, "2026-12-20 18:00:00");
  EXPECT_EQ(1u, commits_.size());
  // Another month moves without closing; an empty value goes to today.
  selector_->ShowValue(widget, "2027-02-01 00:00:00");
  EXPECT_TRUE(widget->GetDate().IsSameDate(LocalDate(1, 2, 2027)));
  EXPECT_FALSE(Last().close);
  selector_->ShowValue(widget, "");
  EXPECT_TRUE(widget->GetDate().IsSameDate(LocalDate(14, 12, 2026)));
  // Three commits for four calls: 20 December, 1 February and the return to today. The repeated
  // day added none, although its time differed.
  EXPECT_EQ(3u, commits_.size());
}

TEST_F(CalendarSelectorTest, KeysCommitAndClose) {
  host_ = "2026-12-14 00:00:00";
  gui::CalendarSelectorWidget* widget = Widget();
  ASSERT_TRUE(widget);
  struct Case {
    wxEventType type;
    int key;
    int modifiers;
    int navigation;  // -1: nothing committed
  } cases[] = {
      {wxEVT_KEY_DOWN, WXK_TAB, wxMOD_NONE, 1},  {wxEVT_KEY_DOWN, WXK_TAB, wxMOD_SHIFT, 2},
      {wxEVT_CHAR, WXK_TAB, wxMOD_NONE, 1},      {wxEVT_KEY_DOWN, WXK_RETURN, wxMOD_NONE, 0},
      {wxEVT_KEY_DOWN, WXK_F4, wxMOD_NONE, 0},   {wxEVT_CHAR, WXK_F9, wxMOD_NONE, 0},
      {wxEVT_KEY_DOWN, 'A', wxMOD_NONE, -1},
  };
  for (const Case& c : cases) {
    // Emptied for each key, so the count of one below belongs to this key alone.
    commits_.clear();
    const bool passedOn = SendKey(widget, c.type, c.key, c.modifiers);
    // An ordinary key must leave the log empty and be passed on for further handling.
    if (c.navigation < 0) {
      EXPECT_TRUE(commits_.empty()) << c.key;
      EXPECT_TRUE(passedOn);
      continue;
    }
    ASSERT_EQ(1u, commits_.size()) << c.key;
    EXPECT_EQ("14/12/2026 12:00 AM", Last().value);
    EXPECT_TRUE(Last().close);
    // Tab gives 1, Shift+Tab 2, and Enter, F4 and F9 give 0, so the host can tell where to go
    // next.
    EXPECT_EQ(c.navigation, Last().navigation) << c.key;
  }
}

TEST_F(CalendarSelectorTest, BoundsAndFocusLoss) {
  selector_->SetBounds(LocalDate(1, 12, 2026), LocalDate(31, 12, 2026));
  gui::CalendarSelectorWidget* widget = Widget();
  ASSERT_TRUE(widget);
  wxDateTime lower, upper;
  EXPECT_TRUE(widget->GetDateRange(&lower, &upper));
  EXPECT_TRUE(lower.IsSameDate(LocalDate(1, 12, 2026)));
  EXPECT_TRUE(upper.IsSameDate(LocalDate(31, 12, 2026)));
  // Null bounds are no limit.
  selector_->SetBounds(util::NullDate(), util::NullDate());
  // Checked on a new widget, because the one made earlier was created under the December bounds.
  EXPECT_FALSE(Widget()->GetDateRange(&lower, &upper));
  wxFocusEvent kill(wxEVT_KILL_FOCUS, widget->GetId());
  // For a kill-focus event this is the window gaining the focus, and it is what the glue must be
  // handed.
  kill.SetWindow(frame_);
  kill.SetEventObject(widget);
  widget->GetEventHandler()->ProcessEvent(kill);
  EXPECT_EQ(std::vector<wxWindow*>({frame_}), kills_);
  EXPECT_TRUE(widget->IsKindOf(wxCLASSINFO(gui::CalendarSelectorWidget)));
  // Not dynamic means the class information has no way to create an object by class name.
  EXPECT_FALSE(wxCLASSINFO(gui::CalendarSelectorWidget)->IsDynamic());
  EXPECT_STREQ(L"CalendarSelectorWidget", wxCLASSINFO(gui::CalendarSelectorWidget)->GetClassName());
}

}  // namespace
