// The date-range picker: pages by style, single rows, typed dates, the arrows and named buttons,
// "Clear filter", OK and Cancel with their shared ids, the default value, a new financial-year
// month, the one change notice per value, and its popup selector committing by reason.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "control_fixture.h"
#include "date_fixture.h"
#include "gui/combo/date_range_ctrl.h"
#include "gui/combo/date_range_selector.h"
#include "gui/controls/date_range_source.h"
#include "gui/controls/flat_button.h"
#include "gui/controls/notebook.h"
#include "gui/combo/super_combo.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "util/dates.h"

namespace {

using gui::DateRange;
using gui::DateRangeValue;

// Records the reasons its values were chosen with.
class RecordingRange : public DateRange {
 public:
  using DateRange::DateRange;
  std::vector<int> reasons;

 protected:
  void OnValueChosen(int reason) override { reasons.push_back(reason); }
};

class DateRangeTest : public ::testing::Test {
 protected:
  DateRangeTest() : frame_(new wxFrame(nullptr, wxID_ANY, "range", wxPoint(40, 30), wxSize(600, 500))) {
    panel_ = new wxPanel(frame_, wxID_ANY);
    panel_->Bind(wxEVT_COMMAND_ENTER, [this](wxCommandEvent& event) {
      ++notices_;
      event.Skip();
    });
    frame_->Show();
  }
  ~DateRangeTest() override { delete frame_; }

  RecordingRange* Make(long style) {
    auto* range = new RecordingRange(panel_, wxID_ANY, wxDefaultPosition, wxSize(400, 300), style);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(range, 1, wxEXPAND);
    panel_->SetSizer(sizer);
    panel_->SetSize(frame_->GetClientSize());
    panel_->Layout();
    return range;
  }
  // A click as a flat button reports it.
  static void Press(DateRange* range, int id, wxWindow* within = nullptr) {
    auto* button = wxWindow::FindWindowById(id, within ? within : range);
    ASSERT_TRUE(button) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }
  static void Press(DateRange* range, DateRange::ButtonRole role, int kind) {
    Press(range, range->GetButtonId(role, kind));
  }
  static std::vector<wxString> PageTitles(DateRange* range) {
    std::vector<wxString> titles;
    for (size_t page = 0; page < range->GetNotebook()->GetPageCount(); ++page)
      titles.push_back(range->GetNotebook()->GetPageText(page));
    return titles;
  }
  static void Leave(wxWindow* box) {
    wxFocusEvent event(wxEVT_KILL_FOCUS, box->GetId());
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  }
  static std::pair<int, int> Selected(DateRange* range, int kind) {
    int first = -1, last = -1;
    range->GetList(kind)->GetSelectionRange(first, last);
    return {first, last};
  }
  int Notices() {
    wxYield();
    const int count = notices_;
    notices_ = 0;
    return count;
  }

  ScopedToday today_{14, 12, 2026};
  wxFrame* frame_;
  wxPanel* panel_;
  int notices_ = 0;
};

using Titles = std::vector<wxString>;

TEST_F(DateRangeTest, PagesFollowTheStyle) {
  DateRange* all = Make(0);
  EXPECT_EQ(Titles({"Days", "Weeks", "Months", "Quarters", "Years", "Fin. Years"}), PageTitles(all));
  EXPECT_EQ("panel", all->GetName());
  EXPECT_EQ("notebook", all->GetNotebook()->GetName());
  EXPECT_TRUE(all->GetFromBox() && all->GetToBox());
  // Starts on today's day.
  EXPECT_EQ(0, all->GetValue().kind);
  EXPECT_TRUE(all->GetValue().from.IsSameDate(LocalDate(14, 12, 2026)));

  DateRange* monthly = Make(gui::DATE_RANGE_NO_DAY | gui::DATE_RANGE_NO_WEEK);
  EXPECT_EQ(Titles({"Months", "Quarters", "Years", "Fin. Years"}), PageTitles(monthly));
  EXPECT_FALSE(monthly->GetList(0) || monthly->GetList(1) || monthly->GetFromBox());
  monthly->SetValue(DateRangeValue(3, 5, 5, 12), 0, 0);
  EXPECT_EQ(1, monthly->GetNotebook()->GetSelection());
  EXPECT_EQ(1, monthly->GetNotebook()->GetCurrentPageIndex());
  // A kind without a page changes no page and is kept as given.
  monthly->SetValue(DateRangeValue(0, 10, 12, 12), 0, 0);
  EXPECT_EQ(1, monthly->GetNotebook()->GetSelection());
  EXPECT_EQ(0, monthly->GetValue().kind);
  EXPECT_EQ(L"0 10 12", monthly->GetValue().rangeText);
  // A kind outside 0-5 neither.
  monthly->SetValue(DateRangeValue(L"9 1 1", 12), 0, 0);
  EXPECT_EQ(1, monthly->GetNotebook()->GetSelection());
}

TEST_F(DateRangeTest, SingleRowsAndOneDayUnderNoMulti) {
  DateRange* range = Make(gui::DATE_RANGE_NO_MULTI);
  for (int kind = 0; kind < DateRange::kKinds; ++kind) {
    EXPECT_FALSE(range->GetList(kind)->GetListBox()->HasMultipleSelection()) << kind;
    EXPECT_EQ(-1, range->GetButtonId(DateRange::kClear, kind)) << kind;
  }
  ASSERT_TRUE(range->GetFromBox() && range->GetToBox());
  EXPECT_FALSE(range->GetFromBox()->IsShown());
  EXPECT_TRUE(range->GetToBox()->IsShown());
  range->SetValue(DateRangeValue(LocalDate(1, 12, 2026), LocalDate(5, 12, 2026), 12), 0, 0);
  EXPECT_EQ("2026-12-05 00:00:00", range->GetToBox()->GetValue());
  EXPECT_EQ("2026-12-05 00:00:00", range->GetFromBox()->GetValue());
  // Leaving the last day with a new date makes both days that date.
  range->GetToBox()->SetValue("20261120");
  Leave(range->GetToBox());
  EXPECT_TRUE(range->GetValue().from.IsSameDate(LocalDate(20, 11, 2026)));
  EXPECT_TRUE(range->GetValue().to.IsSameDate(LocalDate(20, 11, 2026)));
}

TEST_F(DateRangeTest, TypedDatesMakeDayRanges) {
  DateRange* range = Make(0);
  range->SetValue(DateRangeValue(LocalDate(10, 12, 2026), LocalDate(12, 12, 2026), 12), 0, 0);
  EXPECT_EQ("2026-12-10 00:00:00", range->GetFromBox()->GetValue());
  EXPECT_EQ("2026-12-12 00:00:00", range->GetToBox()->GetValue());
  struct Case {
    bool first;
    const char* typed;
    wxDateTime from, to;
  } cases[] = {
      {true, "20261208", LocalDate(8, 12, 2026), LocalDate(12, 12, 2026)},   // within: the last day stays
      {true, "20261215", LocalDate(15, 12, 2026), LocalDate(15, 12, 2026)},  // after the last day: one day
      {false, "20261201", LocalDate(1, 12, 2026), LocalDate(1, 12, 2026)},   // before the first day: one day
      {false, "09/12/2026 3:00 PM", LocalDate(1, 12, 2026), LocalDate(9, 12, 2026)},  // as the popup writes
  };
  for (const Case& c : cases) {
    gui::SuperCombo* box = c.first ? range->GetFromBox() : range->GetToBox();
    box->SetValue(c.typed);
    Leave(box);
    EXPECT_EQ(0, range->GetValue().kind) << c.typed;
    EXPECT_TRUE(range->GetValue().from.IsSameDate(c.from)) << c.typed;
    EXPECT_TRUE(range->GetValue().to.IsSameDate(c.to)) << c.typed;
  }
  // The Days list shows the run.
  gui::DataSourceDateRangeDays days;
  EXPECT_EQ(std::make_pair(days.FindRow(LocalDate(1, 12, 2026)), days.FindRow(LocalDate(9, 12, 2026))),
            Selected(range, 0));
}

TEST_F(DateRangeTest, ArrowsStopAtTheEndsAndNamedButtonsCountFromToday) {
  DateRange* range = Make(0);
  const int months = 2;
  struct Case {
    DateRange::ButtonRole role;
    int before;  // -1: no value set first
    int after;
  } cases[] = {
      {DateRange::kPlus, 371, 371},  {DateRange::kPlus, 100, 101},     {DateRange::kPrevious, 0, 0},
      {DateRange::kPrevious, 100, 99}, {DateRange::kThis, -1, 323},    {DateRange::kLast, -1, 322},
      {DateRange::kNext, -1, 324},
  };
  for (const Case& c : cases) {
    if (c.before >= 0) range->SetValue(DateRangeValue(months, c.before, c.before, 12), 0, 0);
    Press(range, c.role, months);
    EXPECT_EQ(months, range->GetValue().kind) << c.role << " " << c.before;
    EXPECT_EQ(c.after, range->GetValue().fromRow) << c.role << " " << c.before;
    EXPECT_EQ(c.after, range->GetValue().toRow) << c.role << " " << c.before;
    EXPECT_EQ(std::make_pair(c.after, c.after), Selected(range, months));
  }
  // Past the list's end the value keeps the period the source computes; nothing fails.
  range->SetValue(DateRangeValue(4, 30, 30, 12), 0, 0);
  Press(range, DateRange::kPlus, 4);
  EXPECT_EQ(30, range->GetValue().fromRow);
  range->SetValue(DateRangeValue(4, 31, 31, 12), 0, 0);
  EXPECT_TRUE(range->GetValue().from.IsSameDate(LocalDate(1, 1, 2031)));
}

TEST_F(DateRangeTest, ClearFilterGivesNotFilteredOnTheMonthsPage) {
  RecordingRange* range = Make(0);
  range->SetValue(DateRangeValue(LocalDate(1, 12, 2026), LocalDate(3, 12, 2026), 12), 0, 0);
  range->reasons.clear();
  Press(range, DateRange::kClear, 0);
  EXPECT_TRUE(range->GetValue().IsNotFiltered());
  EXPECT_EQ(2, range->GetValue().kind);
  EXPECT_EQ(L"Not filtered", range->GetValue().displayText);
  EXPECT_EQ(2, range->GetNotebook()->GetSelection());
  EXPECT_EQ(std::vector<int>({DateRange::kReasonClear}), range->reasons);
  // Every list shows the whole span: the Days list from 2 January 2000, since 01:00 lies after
  // the end of its first row.
  EXPECT_EQ(std::make_pair(1, 11321), Selected(range, 0));
  EXPECT_EQ(std::make_pair(0, 371), Selected(range, 2));
}

TEST_F(DateRangeTest, OkAndCancelShareTheirIdsAcrossPages) {
  RecordingRange* range = Make(gui::DATE_RANGE_OK | gui::DATE_RANGE_CANCEL);
  ASSERT_NE(-1, range->GetOkId());
  ASSERT_NE(-1, range->GetCancelId());
  for (int kind = 0; kind < DateRange::kKinds; ++kind) {
    wxWindow* page = wxWindow::FindWindowById(range->GetPageId(kind), range);
    ASSERT_TRUE(page);
    EXPECT_TRUE(dynamic_cast<gui::FlatButton*>(wxWindow::FindWindowById(range->GetOkId(), page))) << kind;
    EXPECT_TRUE(dynamic_cast<gui::FlatButton*>(wxWindow::FindWindowById(range->GetCancelId(), page))) << kind;
  }
  // Cancel before any filtered value restores today's day; a first "-1" is no default of the
  // control's own (the resource item makes it one).
  range->SetValue(DateRangeValue(L"-1", 12), 0, 0);
  Press(range, range->GetCancelId());
  EXPECT_EQ(0, range->GetValue().kind);
  EXPECT_TRUE(range->GetValue().from.IsSameDate(LocalDate(14, 12, 2026)));
  EXPECT_EQ(DateRange::kReasonCancel, range->reasons.back());
  // That day was the first filtered value set, and stays the default.
  range->SetValue(DateRangeValue(L"2 4 4", 12), 0, 0);
  Press(range, range->GetCancelId());
  EXPECT_EQ(0, range->GetValue().kind);
  // The first filtered value given becomes the default, and stays it.
  RecordingRange* other = Make(gui::DATE_RANGE_OK | gui::DATE_RANGE_CANCEL);
  other->SetValue(DateRangeValue(L"2 4 4", 12), 0, 0);
  other->SetValue(DateRangeValue(L"3 1 1", 12), 0, 0);
  Press(other, other->GetCancelId());
  EXPECT_EQ(L"2 4 4", other->GetValue().rangeText);
  other->SetValue(DateRangeValue(L"4 2 2", 12), 0, 0);
  Press(other, other->GetOkId());
  EXPECT_EQ(L"4 2 2", other->GetValue().rangeText);
  EXPECT_EQ(DateRange::kReasonOk, other->reasons.back());
}

TEST_F(DateRangeTest, OneNoticePerValue) {
  RecordingRange* range = Make(0);
  Notices();
  range->reasons.clear();
  // A value of another page: the page change it causes sets no value of its own.
  range->SetValue(DateRangeValue(L"3 2 4", 12), 0, 0);
  EXPECT_EQ(1, Notices());
  EXPECT_EQ(1u, range->reasons.size());
  EXPECT_EQ(L"3 2 4", range->GetValue().rangeText);
  EXPECT_EQ(3, range->GetNotebook()->GetCurrentPageIndex());
  range->SetValue(DateRangeValue(L"0 THIS", 12), 0, 0);
  EXPECT_EQ(1, Notices());
  EXPECT_EQ(0, range->GetNotebook()->GetSelection());
}

TEST_F(DateRangeTest, PagesAndListsChooseTheirPeriods) {
  RecordingRange* range = Make(0);
  range->SetValue(DateRangeValue(L"2 4 6", 12), 0, 0);
  Notices();
  // The user turns to Quarters: its list shows the quarters holding May to July 2000.
  range->GetNotebook()->SetSelection(3);
  EXPECT_EQ(L"3 1 2", range->GetValue().rangeText);
  EXPECT_EQ(1, Notices());
  // A selection made in a list.
  gui::SuperList* years = range->GetList(4);
  years->SelectRange(3, 5);
  // As the body reports a user's selection: through the list panel, extra long 16.
  wxCommandEvent select(wxEVT_LISTBOX, years->GetId());
  select.SetInt(5);
  select.SetExtraLong(16);
  select.SetEventObject(years);
  years->GetEventHandler()->ProcessEvent(select);
  EXPECT_EQ(L"4 3 5", range->GetValue().rangeText);
  EXPECT_EQ(4, range->GetNotebook()->GetSelection());
  EXPECT_EQ(std::make_pair(3, 5), Selected(range, 4));
  // A page without a selection gives "Not filtered" of its kind.
  range->GetList(1)->SelectRange(-1, -1);
  range->GetNotebook()->SetSelection(1);
  EXPECT_TRUE(range->GetValue().IsNotFiltered());
  EXPECT_EQ(1, range->GetValue().kind);
}

TEST_F(DateRangeTest, ANewFinancialYearMonthRebuildsThatList) {
  DateRange* range = Make(0);
  auto* source = dynamic_cast<gui::DataSourceDateRangeFinYears*>(range->GetList(5)->GetDataSource());
  ASSERT_TRUE(source);
  EXPECT_EQ(6, source->GetMonth());
  range->SetValue(DateRangeValue(5, 0, 0, 3), 0, 0);
  source = dynamic_cast<gui::DataSourceDateRangeFinYears*>(range->GetList(5)->GetDataSource());
  ASSERT_TRUE(source);
  EXPECT_EQ(3, source->GetMonth());
  EXPECT_EQ(3, range->GetFinancialYearMonth());
  EXPECT_TRUE(source->GetFrom(0).IsSameDate(LocalDate(1, 4, 2000)));
  EXPECT_EQ(std::make_pair(0, 0), Selected(range, 5));
  // Month 12 is read as July.
  range->SetValue(DateRangeValue(5, 1, 1, 12), 0, 0);
  EXPECT_EQ(6, dynamic_cast<gui::DataSourceDateRangeFinYears*>(range->GetList(5)->GetDataSource())->GetMonth());
}

// ---- The popup selector -----------------------------------------------------------------------

TEST_F(DateRangeTest, TheSelectorCommitsAndClosesByReason) {
  gui::DateRangeSelector selector(gui::DATE_RANGE_FY_JULY);
  GlueLog log;
  std::vector<GlueLog::Committed>& commits = log.commits;
  selector.SetGlue(new RecordingGlue(&log));
  EXPECT_EQ("May 2000", selector.GetDisplayText("2 4 4"));
  EXPECT_EQ("Not filtered", selector.GetDisplayText("-1"));
  wxString value = "kept";
  EXPECT_FALSE(selector.ParseText("2 4 4", value, nullptr));
  EXPECT_EQ("kept", value);
  EXPECT_TRUE(selector.WidgetKeepsFocus());

  auto* widget = dynamic_cast<gui::DateRangeSelectorWidget*>(selector.CreateWidget(panel_, gui::EmptyWidgetParams()));
  ASSERT_TRUE(widget);
  EXPECT_TRUE(widget->HasFlag(gui::DATE_RANGE_OK | gui::DATE_RANGE_CANCEL | gui::DATE_RANGE_FY_JULY));
  EXPECT_NE(-1, widget->GetOkId());
  selector.ShowValue(widget, "2 4 4");
  ASSERT_EQ(1u, commits.size());
  EXPECT_EQ("2 4 4", commits.back().value);
  EXPECT_FALSE(commits.back().close);
  struct Case {
    std::function<void()> act;
    const char* value;
    bool close;
    int navigation;
  } cases[] = {
      {[&] { Press(widget, DateRange::kNext, 2); }, "2 324 324", false, 0},
      {[&] { Press(widget, widget->GetOkId()); }, "2 324 324", true, 0},
      {[&] { Press(widget, widget->GetCancelId()); }, "2 4 4", true, 0},
      {[&] { Press(widget, DateRange::kClear, 3); }, "-1 -1 -1", true, 0},
      {[&] { SendKey(widget, wxEVT_KEY_DOWN, WXK_TAB, wxMOD_SHIFT); }, "-1 -1 -1", true, 2},
      {[&] { SendKey(widget, wxEVT_CHAR, WXK_RETURN); }, "-1 -1 -1", true, 0},
  };
  for (const Case& c : cases) {
    commits.clear();
    c.act();
    ASSERT_EQ(1u, commits.size()) << c.value;
    EXPECT_EQ(c.value, commits.back().value);
    EXPECT_EQ(c.close, commits.back().close) << c.value;
    EXPECT_EQ(c.navigation, commits.back().navigation) << c.value;
  }
  // Other keys commit nothing.
  commits.clear();
  EXPECT_TRUE(SendKey(widget, wxEVT_KEY_DOWN, 'A'));
  EXPECT_TRUE(commits.empty());
  // The popup's widget goes before its selector, as the popup window takes it.
  delete widget;
}

// ---- Focus (real focus events; named in the keyboard-focus list) --------------------------------

using DateRangeFocus = DateRangeTest;

TEST_F(DateRangeFocus, OkOnALaterPageFocusesItsOwnButton) {
  DateRange* range = Make(gui::DATE_RANGE_OK);
  range->GetNotebook()->SetSelection(3);
  wxWindow* page = wxWindow::FindWindowById(range->GetPageId(3), range);
  wxWindow* ok = wxWindow::FindWindowById(range->GetOkId(), page);
  ASSERT_TRUE(ok);
  FocusWatch watch;
  watch.Watch(ok);
  frame_->Raise();
  Press(range, range->GetOkId(), page);
  EXPECT_TRUE(YieldUntil([&] { return watch.Focused() == ok; }));
}

}  // namespace
