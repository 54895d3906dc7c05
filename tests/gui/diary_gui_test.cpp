// The month diary with a test provider: the grid of a month, colours, entry bars and months.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>

#include "date_fixture.h"
#include "forms_fixture.h"
#include "gui/controls/diary.h"

namespace {

// Drives a month diary in a shown frame and checks its grid, cell colours, entry bars and month
// navigation. A test hands the diary a provider, adds entries or day texts to it and then switches
// the month, which makes the diary load the range and rebuild its cells. Row and Bars turn the
// cells into short strings, so that an expectation reads like the grid itself. Today is pinned for
// each test, so the starting month doesn't depend on the clock.
const wxColour kWhite(255, 255, 255);
// Text takes precedence over the weekend colour: 6 February 2021 is a Saturday with a text and is
// expected in this colour.
const wxColour kText(255, 243, 229);
const wxColour kOutside(237, 237, 237);
const wxColour kWeekend(229, 255, 255);

wxDateTime Day(int day, wxDateTime::Month month, int year) { return wxDateTime(day, month, year); }

// Records the ranges it is asked to load.
class TestData : public gui::DiaryData {
 public:
  void LoadRange(const wxDateTime& first, const wxDateTime& last) override { loads.emplace_back(first, last); }
  void Add(const wxDateTime& start, const wxDateTime& end, const std::wstring& text) {
    AddEntry(new gui::DiaryDataEntry{start, end, text, wxColour(90, 160, 220), wxBrush(wxColour(90, 160, 220))});
  }
  std::vector<std::pair<wxDateTime, wxDateTime>> loads;
};

class DiaryTest : public ::testing::Test {
 protected:
  DiaryTest() : frame_(new wxFrame(nullptr, wxID_ANY, "diary", wxDefaultPosition, wxSize(700, 500))) {
    diary_ = new gui::Diary(frame_, wxID_ANY);
    frame_->Show();
  }
  ~DiaryTest() override {
    // Destroy only marks the frame for deletion; the idle pass in Flush deletes it together with
    // the diary, its child.
    frame_->Destroy();
    Flush();
  }
  TestData* Provide() {
    auto* data = new TestData;
    diary_->SetData(data);
    return data;
  }
  void Show(wxDateTime::Month month, int year) { diary_->SetMonth(Day(1, month, year)); }
  // The day labels of a row, "--" for a cell in the outside colour.
  std::string Row(int row) {
    std::string text;
    for (int column = 0; column < 7; ++column) {
      gui::DiaryDay* cell = diary_->GetCell(row, column);
      text += (column ? " " : "");
      // Outside cells are told by colour, since they have day numbers of their own. Without a
      // provider all seven labels are empty and only the six separators remain.
      text += cell->GetBackgroundColour() == kOutside ? "--" : cell->GetDayLabel().ToStdString();
    }
    return text;
  }
  // The entry texts of a day's cell, "_" for a filler.
  std::string Bars(const wxDateTime& date) {
    gui::DiaryDay* cell = diary_->GetDayPanel(date);
    // A date without a cell gives "none", which stays distinct from the empty string of a cell
    // without bars.
    if (!cell) return "none";
    std::string text;
    // Bars are joined in line order from the top, so "_BC" means an empty first line, then B, then
    // C.
    for (gui::DiaryEntry* bar : cell->GetEntries())
      text += bar->IsFiller() ? "_" : wxString(bar->GetText()).ToStdString();
    return text;
  }

  // Set up before the constructor's body runs, so the diary already sees 14 March 2021 when it is
  // created there.
  ScopedToday today_{14, 3, 2021};
  wxFrame* frame_;
  gui::Diary* diary_;
};

TEST_F(DiaryTest, ShowsTodaysMonthWithMondayFirst) {
  EXPECT_EQ(diary_->GetMonth(), wxDateTime::Mar);
  EXPECT_EQ(diary_->GetYear(), 2021);
  EXPECT_EQ(diary_->GetCaption(), "March 2021");
  ASSERT_EQ(diary_->GetWeekdayLabels().size(), 7u);
  EXPECT_EQ(diary_->GetWeekdayLabels()[0]->GetLabel(), wxDateTime::GetWeekDayName(wxDateTime::Mon));
  EXPECT_EQ(diary_->GetWeekdayLabels()[6]->GetLabel(), wxDateTime::GetWeekDayName(wxDateTime::Sun));
  EXPECT_EQ(Row(0), "      ") << "without a provider the grid stays empty";
}

TEST_F(DiaryTest, TheGridPlacesTheMonthFromItsFirstWeekday) {
  Provide();
  struct Case {
    wxDateTime::Month month;
    int year;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      // 1 August 2021 is a Sunday: six leading outside cells, and the month reaches the sixth row.
      {wxDateTime::Aug, 2021,
       {"-- -- -- -- -- -- 01", "02 03 04 05 06 07 08", "09 10 11 12 13 14 15", "16 17 18 19 20 21 22",
        "23 24 25 26 27 28 29", "30 31 -- -- -- -- --"}},
      // February 2021 starts on a Monday and fills exactly four rows.
      {wxDateTime::Feb, 2021,
       {"01 02 03 04 05 06 07", "08 09 10 11 12 13 14", "15 16 17 18 19 20 21", "22 23 24 25 26 27 28",
        "-- -- -- -- -- -- --", "-- -- -- -- -- -- --"}},
  };
  // Both months go through the same diary, so February also shows that the days August had in the
  // last two rows are gone.
  for (const Case& c : cases) {
    Show(c.month, c.year);
    for (int row = 0; row < 6; ++row) EXPECT_EQ(Row(row), c.rows[static_cast<size_t>(row)]) << row;
  }
}

TEST_F(DiaryTest, WeekendsAndDaysWithTextHaveTheirColours) {
  TestData* data = Provide();
  data->SetDayText(Day(6, wxDateTime::Feb, 2021), L"party");
  data->SetDayText(Day(9, wxDateTime::Feb, 2021), L"dentist");
  Show(wxDateTime::Feb, 2021);
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was loaded.
  ASSERT_FALSE(data->loads.empty());
  EXPECT_EQ(data->loads.back(), std::make_pair(Day(1, wxDateTime::Feb, 2021), Day(28, wxDateTime::Feb, 2021)));
  struct Case {
    int day;
    wxColour colour;
    const char* text;
  };
  // The 6th, 7th and 13th fall on a weekend, the 1st and 9th on weekdays. The 6th and 9th show
  // that a text changes the colour on both.
  const Case cases[] = {
      {1, kWhite, ""}, {6, kText, "party"}, {7, kWeekend, ""}, {9, kText, "dentist"}, {13, kWeekend, ""},
  };
  for (const Case& c : cases) {
    gui::DiaryDay* cell = diary_->GetDayPanel(Day(c.day, wxDateTime::Feb, 2021));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetBackgroundColour(), c.colour) << c.day;
    EXPECT_EQ(cell->GetTextLabel(), c.text) << c.day;
  }
  // February 2021 has exactly four weeks, so 6 March takes the same grid position as 6 February
  // and a text left on the cell would show.
  Show(wxDateTime::Mar, 2021);
  EXPECT_EQ(diary_->GetDayPanel(Day(6, wxDateTime::Mar, 2021))->GetTextLabel(), "") << "texts follow the month";
}

TEST_F(DiaryTest, AnEntryCrossingMonthsShowsOnlyOnItsDaysOfTheShownMonth) {
  TestData* data = Provide();
  // The end day belongs to the entry: it covers 30 and 31 January and 1 and 2 February.
  data->Add(Day(30, wxDateTime::Jan, 2021), Day(2, wxDateTime::Feb, 2021), L"trip");
  Show(wxDateTime::Feb, 2021);
  EXPECT_EQ(Bars(Day(1, wxDateTime::Feb, 2021)), "trip");
  EXPECT_EQ(Bars(Day(2, wxDateTime::Feb, 2021)), "trip");
  EXPECT_EQ(Bars(Day(3, wxDateTime::Feb, 2021)), "");

  // Four leading cells and 31 days fill five rows, so the sixth row holds 1 to 7 February and the
  // last check below does find a cell.
  Show(wxDateTime::Jan, 2021);
  EXPECT_EQ(Bars(Day(30, wxDateTime::Jan, 2021)), "trip");
  EXPECT_EQ(Bars(Day(31, wxDateTime::Jan, 2021)), "trip");
  // The greyed cells after the 31st show February's days, but get no bar.
  EXPECT_EQ(Bars(Day(1, wxDateTime::Feb, 2021)), "");
}

// A keeps the first line and B the second. C gets a third line on the 6th although A has ended by
// then, so the first line becomes a filler. Fillers stand only above a bar: the 3rd is "A", not
// "A_".
TEST_F(DiaryTest, OverlappingEntriesKeepOneLineEach) {
  TestData* data = Provide();
  data->Add(Day(3, wxDateTime::Feb, 2021), Day(5, wxDateTime::Feb, 2021), L"A");
  data->Add(Day(4, wxDateTime::Feb, 2021), Day(8, wxDateTime::Feb, 2021), L"B");
  data->Add(Day(6, wxDateTime::Feb, 2021), Day(6, wxDateTime::Feb, 2021), L"C");
  Show(wxDateTime::Feb, 2021);
  EXPECT_EQ(Bars(Day(3, wxDateTime::Feb, 2021)), "A");
  EXPECT_EQ(Bars(Day(4, wxDateTime::Feb, 2021)), "AB");
  EXPECT_EQ(Bars(Day(5, wxDateTime::Feb, 2021)), "AB");
  EXPECT_EQ(Bars(Day(6, wxDateTime::Feb, 2021)), "_BC");
  EXPECT_EQ(Bars(Day(8, wxDateTime::Feb, 2021)), "_B");
  // Rebuilt, not added to, on every refresh.
  diary_->RefreshMonth();
  EXPECT_EQ(Bars(Day(4, wxDateTime::Feb, 2021)), "AB");
  gui::DiaryEntry* bar = diary_->GetDayPanel(Day(3, wxDateTime::Feb, 2021))->GetEntries()[0];
  EXPECT_EQ(bar->GetBackgroundColour(), wxColour(90, 160, 220));
  EXPECT_GT(bar->GetMinSize().y, 4) << "the text and a margin";
  gui::DiaryEntry* filler = diary_->GetDayPanel(Day(8, wxDateTime::Feb, 2021))->GetEntries()[0];
  ASSERT_TRUE(filler->IsFiller());
  EXPECT_EQ(filler->GetMinSize().y, bar->GetMinSize().y) << "a filler keeps the line below it in place";
}

TEST_F(DiaryTest, MonthsOutsideTheYearAreRefused) {
  Show(wxDateTime::Feb, 2021);
  // Month numbers run from 0 to 11, so -1 and 12 are the nearest values outside.
  for (int month : {-1, 12, 40}) {
    EXPECT_FALSE(diary_->SetMonthNumber(month)) << month;
    EXPECT_EQ(diary_->GetMonth(), wxDateTime::Feb);
  }
  EXPECT_TRUE(diary_->SetMonthNumber(wxDateTime::Nov));
  EXPECT_EQ(diary_->GetCaption(), "November 2021");
  diary_->SetMonth(wxDateTime());
  EXPECT_EQ(diary_->GetMonth(), wxDateTime::Nov) << "an invalid date keeps the month";
}

TEST_F(DiaryTest, TheButtonsStepThroughMonthsAndYears) {
  Provide();
  Show(wxDateTime::Dec, 2020);
  int seen = 0;
  // A button event climbs to the frame only if the diary's own handling skips it, so the count
  // shows that it does.
  frame_->Bind(wxEVT_BUTTON, [&seen](wxCommandEvent&) { ++seen; });
  const auto press = [this](int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(diary_->FindWindow(id));
    diary_->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
  };
  press(gui::kDiaryNextMonth);
  EXPECT_EQ(diary_->GetCaption(), "January 2021");
  EXPECT_EQ(Row(0), "-- -- -- -- 01 02 03");
  press(gui::kDiaryLastMonth);
  press(gui::kDiaryLastMonth);
  EXPECT_EQ(diary_->GetCaption(), "November 2020");
  EXPECT_EQ(seen, 3) << "the clicks travel on to the form";
  diary_->ShowNextMonth();
  EXPECT_EQ(diary_->GetCaption(), "December 2020");
  diary_->ShowPreviousMonth();
  EXPECT_EQ(diary_->GetFirstDay(), Day(1, wxDateTime::Nov, 2020));
  EXPECT_EQ(diary_->GetLastDay(), Day(30, wxDateTime::Nov, 2020));
}

}  // namespace
