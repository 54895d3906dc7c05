// Notebooks, notebook tabs and calendars made from resource objects: their windows, their
// property ids, the page rule of a page's content and the form's page-change route.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "date_fixture.h"
#include "forms_fixture.h"
#include "gui/controls/calendar.h"
#include "gui/combo/calendar_selector.h"
#include "gui/combo/date_range_ctrl.h"
#include "gui/combo/date_range_selector.h"
#include "gui/combo/date_time_ctrl.h"
#include "gui/combo/super_combo.h"
#include "gui/controls/text_ctrl.h"
#include "gui/controls/notebook.h"
#include "gui/items/super_combo_item.h"
#include "item_window_fixture.h"
#include "test_support.h"

namespace {

using gui::kPropLabel;
using gui::kPropShown;
using gui::kPropShownValue;
using gui::kPropValue;

// A notebook "BOOK" of two page objects: "First" makes two pages, "Second" one page, and its
// sizer and the child that gives no window make none.
const std::string kBook =
    "<object class=\"wxNotebook\" name=\"BOOK\">"
    "<object class=\"notebookpage\" name=\"PG1\"><label>First</label>"
    "<object class=\"wxPanel\" name=\"P1\"><object class=\"wxTextCtrl\" name=\"T1\"/></object>"
    "<object class=\"wxTextCtrl\" name=\"P1B\"/>"
    "</object>"
    "<object class=\"notebookpage\" name=\"PG2\"><label>Second</label>"
    "<object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient></object>"
    "<object class=\"unknown\" name=\"MISSING\"/>"
    "<object class=\"wxPanel\" name=\"P2\"/>"
    "</object>"
    "</object>";

// Three captions and no page objects: the pages answer by index "0" to "2", where the pages of
// BOOK answer by window name.
const std::string kTabs =
    "<object class=\"wxNotebookTab\" name=\"TABS\"><content><item>A</item><item>B</item><item>C</item></content>"
    "</object>";

using DateItems = ItemWindowTest;

// PG1 holds two windows, so P1 and P1B become separate pages that share its caption "First". T1
// sits inside P1 and makes no page, and the sizer and the unknown object of PG2 are passed over.
// That leaves three pages from two page objects.
TEST_F(DateItems, NotebookPagesFromPageObjects) {
  ASSERT_TRUE(Make(kBook));
  auto* book = Window<gui::Notebook>("BOOK");
  ASSERT_TRUE(book);
  // The window's own name is "notebook", although its item goes by BOOK.
  EXPECT_EQ("notebook", book->GetName());
  // An ASSERT and not an EXPECT, since the loop below indexes pages 0 to 2.
  ASSERT_EQ(3u, book->GetPageCount());
  const char* names[] = {"P1", "P1B", "P2"};
  const char* captions[] = {"First", "First", "Second"};
  for (size_t page = 0; page < 3; ++page) {
    EXPECT_EQ(names[page], book->GetPage(page)->GetName());
    EXPECT_EQ(captions[page], book->GetPageText(page));
    EXPECT_EQ(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT), book->GetPage(page)->GetFont());
  }
  // Pages added through the loader are in the page order, so they come back at their place.
  EXPECT_EQ(3u, book->GetPageOrder().size());
}

// Reads and writes the notebook's value through its item with no form involved, so a page change
// is refused only by the handler bound further down.
TEST_F(DateItems, NotebookProperties) {
  ASSERT_TRUE(Make(kBook));
  gui::GuiItem* item = Item("BOOK");
  auto* book = Window<gui::Notebook>("BOOK");
  ASSERT_TRUE(item && book);
  // The value with an empty third argument is the window name of the selected page. With a page's
  // name it is that page's caption, and a name that matches no page gives an empty text.
  EXPECT_EQ("P1", item->GetProperty(book, kPropValue, ""));
  EXPECT_EQ("Second", item->GetProperty(book, kPropValue, "P2"));
  EXPECT_EQ("", item->GetProperty(book, kPropValue, "NOPE"));
  // For the shown value the third argument is a text to show: given one, the item hands it back
  // unchanged, and with none it falls back to the current value.
  EXPECT_EQ("P1", item->GetProperty(book, kPropShownValue, ""));
  EXPECT_EQ("mine", item->GetProperty(book, kPropShownValue, "mine"));
  testsupport::DebugLines lines;
  struct Case {
    const char* text;
    int selection;
    size_t debugLines;
  } cases[] = {
      {"2", 2, 0}, {"P1B", 1, 0}, {"7", 1, 1}, {"NOPE", 1, 0}, {"0", 0, 0}, {"P2", 2, 0},
  };
  // The cases run on one notebook, so each starts from the selection the one before left. "7" is
  // past the last page and keeps the 1 that "P1B" set, with one debug line. "NOPE" keeps it too,
  // but an unknown name writes no line. SetProperty returns true in all of them.
  for (const Case& c : cases) {
    EXPECT_TRUE(item->SetProperty(book, kPropValue, c.text)) << c.text;
    EXPECT_EQ(c.selection, book->GetSelection()) << c.text;
    EXPECT_EQ(c.selection, book->GetCurrentPageIndex()) << c.text;
    // Taken once per case so that each count stands alone: the line written for "7" must not turn
    // up again under "NOPE".
    EXPECT_EQ(c.debugLines, lines.Take().size()) << c.text;
  }
  // A handler that refuses the change: the page stays, and the notebook records the index asked
  // for, by number and by name.
  book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [](wxBookCtrlEvent& event) { event.Veto(); });
  // The loop ended on "P2", so page 2 is selected. It stays selected through both refused changes,
  // while the recorded index goes to 0 and then to 1. From here on GetSelection and
  // GetCurrentPageIndex differ, so code that needs the page on screen must use the former.
  EXPECT_TRUE(item->SetProperty(book, kPropShownValue, "0"));
  EXPECT_EQ(2, book->GetSelection());
  EXPECT_EQ(0, book->GetCurrentPageIndex());
  EXPECT_TRUE(item->SetProperty(book, kPropValue, "P1B"));
  EXPECT_EQ(2, book->GetSelection());
  EXPECT_EQ(1, book->GetCurrentPageIndex());
  // Without a window.
  EXPECT_EQ("", item->GetProperty(nullptr, kPropValue, ""));
  // Writing without a window reports false, whereas a refused or unmatched page above still
  // reports true.
  EXPECT_FALSE(item->SetProperty(nullptr, kPropValue, "1"));
}

// The tab variant uses the same window class as BOOK but another value rule: the value is the
// selected index as text, and the third argument "text" asks for the caption of the selected tab.
TEST_F(DateItems, NotebookTabs) {
  ASSERT_TRUE(Make(kTabs));
  gui::GuiItem* item = Item("TABS");
  auto* tabs = Window<gui::Notebook>("TABS");
  ASSERT_TRUE(item && tabs);
  ASSERT_EQ(3u, tabs->GetPageCount());
  // "panel" is the default name of a wxPanel: the pages made from the captions are plain panels
  // with no names of their own, which is why they are addressed by index.
  EXPECT_EQ("panel", tabs->GetPage(0)->GetName());
  EXPECT_EQ("0", item->GetProperty(tabs, kPropValue, ""));
  EXPECT_EQ("A", item->GetProperty(tabs, kPropValue, "text"));
  testsupport::DebugLines lines;
  EXPECT_TRUE(item->SetProperty(tabs, kPropValue, "1"));
  EXPECT_EQ("B", item->GetProperty(tabs, kPropValue, "text"));
  EXPECT_EQ("1", item->GetProperty(tabs, kPropShownValue, ""));
  // For the shown value "text" is no keyword. It is returned as given, like "mine" in the notebook
  // test.
  EXPECT_EQ("text", item->GetProperty(tabs, kPropShownValue, "text"));
  EXPECT_TRUE(lines.Take().empty());
  // Past the last page: nothing changes, one debug line; a negative index is ignored.
  EXPECT_TRUE(item->SetProperty(tabs, kPropValue, "3"));
  // With three tabs the valid indices are 0 to 2, so "3" is the first one out of range, and the
  // selection stays at the 1 set above.
  EXPECT_EQ(1, tabs->GetSelection());
  EXPECT_EQ(1u, lines.Take().size());
  EXPECT_TRUE(item->SetProperty(tabs, kPropShownValue, "-1"));
  EXPECT_EQ(1, tabs->GetSelection());
  // The item answers false to both list operations, although its tabs came from a content list.
  EXPECT_FALSE(item->AppendItem(tabs, "D"));
  EXPECT_FALSE(item->ClearItems(tabs));
}

// The item accepts several spellings of a date but reads back one fixed form, year, month and day
// as eight digits: "5 March 2026" becomes "20260305".
TEST_F(DateItems, CalendarDate) {
  // Pins today to 14 December 2026, given as day, month, year. The calendar's first value and the
  // year filled into "3112" below both depend on it.
  ScopedToday today(14, 12, 2026);
  ASSERT_TRUE(Make("<object class=\"wxCalendarCtrl\" name=\"CAL\"><style>wxCAL_SHOW_HOLIDAYS</style>"
                   "<font><weight>bold</weight></font></object>"));
  gui::GuiItem* item = Item("CAL");
  auto* calendar = Window<gui::Calendar>("CAL");
  ASSERT_TRUE(item && calendar);
  EXPECT_EQ("CAL", calendar->GetName());
  EXPECT_EQ(wxFONTWEIGHT_BOLD, calendar->GetFont().GetWeight());
  // The calendar does not take the keyboard focus, so a form cannot count on focus events from it.
  EXPECT_FALSE(calendar->AcceptsFocus());
  EXPECT_EQ("20261214", item->GetProperty(calendar, kPropValue, ""));
  EXPECT_TRUE(item->SetProperty(calendar, kPropValue, "5 March 2026"));
  EXPECT_EQ("20260305", item->GetProperty(calendar, kPropValue, ""));
  EXPECT_EQ("20260305", item->GetProperty(calendar, kPropShownValue, ""));
  EXPECT_EQ("given", item->GetProperty(calendar, kPropShownValue, "given"));
  // A text that reads as no date leaves the calendar where it was.
  EXPECT_TRUE(item->SetProperty(calendar, kPropShownValue, "3112"));
  EXPECT_EQ("20261231", item->GetProperty(calendar, kPropValue, ""));
  // Day 99 of month 99 is no date, so the 31 December set just before must survive. SetProperty
  // still returns true, so the return value does not tell whether the text was understood.
  EXPECT_TRUE(item->SetProperty(calendar, kPropShownValue, "9999"));
  EXPECT_EQ("20261231", item->GetProperty(calendar, kPropValue, ""));
}

// A range text is three numbers, the kind of range and then its two ends. The test follows it from
// the unfiltered start through a month range to a year range given by a keyword.
TEST_F(DateItems, DateRangeRangeText) {
  ScopedToday today(14, 12, 2026);
  ASSERT_TRUE(Make("<object class=\"DateRange\" name=\"RANGE\"><style>DATE_RANGE_FY_JULY|DATE_RANGE_NO_DAY</style>"
                   "</object>"));
  gui::GuiItem* item = Item("RANGE");
  auto* range = Window<gui::DateRange>("RANGE");
  ASSERT_TRUE(item && range);
  EXPECT_EQ("RANGE", range->GetName());
  EXPECT_TRUE(range->HasFlag(gui::DATE_RANGE_FY_JULY | gui::DATE_RANGE_NO_DAY));
  // The control starts with no list at index 0.
  EXPECT_FALSE(range->GetList(0));
  // Not filtered until a range is picked: the range text of "-1" keeps its three numbers, and
  // being the first value it is the one Cancel goes back to.
  EXPECT_EQ("-1 -1 -1", item->GetProperty(range, kPropValue, ""));
  EXPECT_EQ("-1 -1 -1", item->GetProperty(range, kPropShownValue, ""));
  EXPECT_TRUE(range->GetValue().IsNotFiltered());
  EXPECT_EQ("given", item->GetProperty(range, kPropShownValue, "given"));
  // The default is the value Cancel restores. It is checked before and after the first filtered
  // value to show that only the first value set it.
  EXPECT_TRUE(range->GetDefaultValue().IsNotFiltered());
  EXPECT_EQ(L"-1 -1 -1", range->GetDefaultValue().rangeText);
  // Kind 2 is shown as a month, and both ends are 4. The display text "May 2000" below fits months
  // counted from January 2000 as 0.
  EXPECT_TRUE(item->SetProperty(range, kPropValue, "2 4 4"));
  EXPECT_EQ("2 4 4", item->GetProperty(range, kPropValue, ""));
  EXPECT_EQ(L"-1 -1 -1", range->GetDefaultValue().rangeText) << "a later filtered value is no new default";
  EXPECT_EQ(L"May 2000", range->GetValue().displayText);
  // The keyword THIS is resolved when the value is set, not kept: with today in December 2026 both
  // ends become 26, and the value reads back as numbers.
  EXPECT_TRUE(item->SetProperty(range, kPropShownValue, "5 THIS"));
  EXPECT_EQ("5 26 26", item->GetProperty(range, kPropValue, ""));
  // Months count from 0 here, so the July of DATE_RANGE_FY_JULY is 6.
  EXPECT_EQ(6, range->GetValue().financialYearMonth);
  EXPECT_EQ("", item->GetProperty(nullptr, kPropValue, ""));
  EXPECT_FALSE(item->SetProperty(nullptr, kPropValue, "2 4 4"));
}

// One value is spread over two boxes. Setting it splits the text into a date part and a time part,
// and reading it joins them again in day/month/year order with a 12-hour time.
TEST_F(DateItems, DateTimeValue) {
  ScopedToday today(14, 12, 2026);
  ASSERT_TRUE(Make("<object class=\"DateTime\" name=\"WHEN\"><size>200,-1</size>"
                   "<style>DATE_TIME_USE_AUTO_PM</style></object>"));
  gui::GuiItem* item = Item("WHEN");
  auto* entry = Window<gui::DateTime>("WHEN");
  ASSERT_TRUE(item && entry);
  EXPECT_EQ("WHEN", entry->GetName());
  EXPECT_TRUE(entry->GetAutoPm());
  // The size in the resource becomes the minimum size, and the -1 passes through as "no minimum
  // height".
  EXPECT_EQ(200, entry->GetMinSize().x);
  EXPECT_EQ(-1, entry->GetMinSize().y);
  // The two inner boxes carry fixed ids, 3014 for the date and 3015 for the time.
  EXPECT_EQ(3014, entry->GetDateBox()->GetId());
  EXPECT_EQ(3015, entry->GetTimeBox()->GetId());
  EXPECT_TRUE(item->SetProperty(entry, kPropValue, "5 March 2026 2:30 PM"));
  // The date box stores a full timestamp with the time at midnight. The 2:30 PM of the input is
  // held by the time box alone.
  EXPECT_EQ("2026-03-05 00:00:00", entry->GetDateBox()->GetValue());
  EXPECT_EQ("05/03/2026 2:30 PM", item->GetProperty(entry, kPropValue, ""));
  EXPECT_EQ("05/03/2026 2:30 PM", item->GetProperty(entry, kPropShownValue, ""));
  EXPECT_EQ("given", item->GetProperty(entry, kPropShownValue, "given"));
  // A null date clears both boxes and reads back as no date.
  EXPECT_TRUE(item->SetProperty(entry, kPropValue, ""));
  EXPECT_EQ("", entry->GetDateBox()->GetValue());
  EXPECT_EQ("", entry->GetTimeBox()->GetValue());
  EXPECT_EQ("", item->GetProperty(entry, kPropValue, ""));
}

// Each row builds a combo from a selector name and a style text, then checks which selector class
// it got and how that was set up. Case does not matter in the name, but the whole name must match:
// "calendars" gives neither selector. The month-based range starts at 0x30 and the July style adds
// 0x400, which makes 0x430. The short-year style sets flag 1 for "calendar" and leaves the flags
// at 0 for "CALTIME".
TEST_F(DateItems, ComboSelectorNames) {
  struct Case {
    const char* selector;
    const char* style;
    const char* format;  // null: no calendar selector
    int flags;
    long rangeStyle;  // -1: no date-range selector
  } cases[] = {
      {"Calendar", "", "%sd/%sm/%Y", 0, -1},
      {"calendar", "wxSC_SHORT_YEAR_ROLLOVER", "%sd/%sm/%Y", 1, -1},
      {"CALTIME", "wxSC_SHORT_YEAR_ROLLOVER", "%sd/%sm/%Y %sI:%M%p", 0, -1},
      {"daterange", "", nullptr, 0, 0},
      {"DateRange", "wxSC_FY_JULY", nullptr, 0, 0x400},
      {"daterangemonthbased", "", nullptr, 0, 0x30},
      {"daterangemonthbased", "wxSC_FY_JULY", nullptr, 0, 0x430},
      {"calendars", "", nullptr, 0, -1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Make(std::string("<object class=\"SuperCombo\" name=\"COMBO\"><selector>") + c.selector +
                     "</selector><style>" + c.style + "</style></object>"))
        << c.selector;
    auto* combo = Window<gui::SuperCombo>("COMBO");
    ASSERT_TRUE(combo) << c.selector;
    // The casts tell the selectors apart by their real class. A null result is an expected outcome
    // here, checked against the row below.
    auto* calendar = dynamic_cast<gui::CalendarSelector*>(combo->GetSelector());
    auto* range = dynamic_cast<gui::DateRangeSelector*>(combo->GetSelector());
    EXPECT_EQ(c.format != nullptr, calendar != nullptr) << c.selector;
    if (calendar) {
      EXPECT_EQ(c.format, calendar->GetFormat()) << c.selector;
      EXPECT_EQ(c.flags, calendar->GetFlags()) << c.selector;
    }
    EXPECT_EQ(c.rangeStyle != -1, range != nullptr) << c.selector;
    if (range) {
      EXPECT_EQ(c.rangeStyle, range->GetStyle()) << c.selector;
      // A fresh range combo holds "-1" and shows it as words. The standalone range control above
      // keeps the longer "-1 -1 -1" for the same state.
      EXPECT_EQ("-1", combo->GetValue()) << c.selector;
      EXPECT_EQ("Not filtered", Item("COMBO")->GetProperty(combo, kPropShownValue, ""));
    }
    // Each row makes a window called COMBO again, so the old one goes first, and root_ is cleared
    // so that it does not point at a destroyed window.
    root_->Destroy();
    root_ = nullptr;
  }
}

// Builds the item directly, without a resource, to set the style bit as a number. The bit 0x100000
// gives the plain "calendar" selector the same date and time format that "CALTIME" has in the
// table above.
TEST_F(DateItems, CalendarComboWithTheDateTimeBit) {
  gui::GuiControlSuperCombo item("COMBO", nullptr);
  item.SetSelector("calendar");
  item.SetStyle(0x100000);
  auto* combo = dynamic_cast<gui::SuperCombo*>(item.CreateWindow(frame_, nullptr, nullptr, &form_, nullptr));
  ASSERT_TRUE(combo);
  auto* calendar = dynamic_cast<gui::CalendarSelector*>(combo->GetSelector());
  ASSERT_TRUE(calendar);
  EXPECT_EQ("%sd/%sm/%Y %sI:%M%p", calendar->GetFormat());
  // Here the given text is not simply returned: the combo's format is applied to it. Day 05, month
  // 03 and hour 14 come out as 5, 3 and 2PM, without leading zeros.
  EXPECT_EQ("5/3/2026 2:30PM", item.GetProperty(combo, kPropShownValue, "2026-03-05 14:30:00"));
  // The item is a local variable, so its window is destroyed while the item still exists.
  combo->Destroy();
}

// ---- Through a form ---------------------------------------------------------------------------

class DateForms : public FormTest {
 protected:
  // The control fills the panel, and the frame is laid out before it shows: GTK complains of a
  // notebook shown smaller than its tabs.
  RecordingForm* ShowPanel(const std::string& inner) {
    RecordingForm* form = MakeForm("<object class=\"wxPanel\" name=\"MAIN\"><object class=\"wxBoxSizer\">"
                                   "<orient>wxVERTICAL</orient><object class=\"sizeritem\"><option>1</option>"
                                   "<flag>wxEXPAND</flag>" +
                                       inner + "</object></object></object>",
                                   "MAIN", frame_);
    form->Show();
    // The frame gets a sizer of its own to stretch the form's window over it. The sizer in the
    // resource only lays out the control inside that window.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(form->GetWindow(), 1, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->SetSize(500, 400);
    frame_->Layout();
    frame_->Show();
    // Drops whatever was logged while the form came up, so that a test sees only the calls it
    // causes itself.
    log_.Take();
    return form;
  }
};

// The route of a page change: the form validates first, and only after its consent come the click
// of the notebook and then the click of the page now selected.
TEST_F(DateForms, PageChangesReachTheForm) {
  RecordingForm* form = ShowPanel(kBook);
  auto* book = Window<gui::Notebook>(form, "BOOK");
  ASSERT_TRUE(book);
  // The notebook starts on P1, page 0, so "1" is a real change to P1B and sets off the whole
  // route.
  ASSERT_TRUE(form->SetValue("BOOK", "1"));
  EXPECT_EQ("Validate BOOK|Click BOOK|Click P1B", log_.Take());
  ASSERT_FALSE(log_.updates.empty());
  // The page about to be selected, by its window name.
  EXPECT_EQ("P1B", log_.updates.back().old_value);
  EXPECT_EQ(1, book->GetCurrentPageIndex());
  // A refused change leaves the old page shown; the notebook still records the page asked for.
  log_.validate = false;
  // SetValue returns true although the form refuses the change. The log then holds the Validate
  // call alone, with neither click.
  ASSERT_TRUE(form->SetValue("BOOK", "P2"));
  EXPECT_EQ("Validate BOOK", log_.Take());
  EXPECT_EQ(1, book->GetSelection());
  EXPECT_EQ(2, book->GetCurrentPageIndex());
  // The form's value follows the page on screen, index 1, and not the recorded index 2.
  EXPECT_EQ("P1B", form->GetValue("BOOK", ""));
}

// The label and the shown state of a window that is itself a page are those of its tab, not of the
// window. Setting them by the page's name therefore changes the notebook.
TEST_F(DateForms, APageContentAnswersByThePageRule) {
  RecordingForm* form = ShowPanel(kBook);
  auto* book = Window<gui::Notebook>(form, "BOOK");
  ASSERT_TRUE(book);
  // A text box as a page: its label is the tab text.
  EXPECT_EQ("First", form->GetPropertyString("P1B", kPropLabel, ""));
  EXPECT_TRUE(form->SetPropertyString("P1B", kPropLabel, "Notes & more"));
  EXPECT_EQ("Notes & more", book->GetPageText(1));
  // "Shown" means that the page is in the notebook, not that it is in front: P1 is the selected
  // page here, and P1B still answers "1".
  EXPECT_EQ("1", form->GetPropertyString("P1B", kPropShown, ""));
  // Taken away and shown again, the page returns to its place, not to the end.
  EXPECT_TRUE(form->SetPropertyString("P1B", kPropShown, "0"));
  // A hidden page leaves the notebook, so the count drops from 3 to 2, yet the form still finds
  // P1B by name and answers for it.
  EXPECT_EQ("0", form->GetPropertyString("P1B", kPropShown, ""));
  EXPECT_EQ(2u, book->GetPageCount());
  EXPECT_TRUE(form->SetPropertyString("P1B", kPropShown, "1"));
  ASSERT_EQ(3u, book->GetPageCount());
  EXPECT_EQ("P1B", book->GetPage(1)->GetName());
  // The returning tab carries the label from the resource, "First", and not the "Notes & more" set
  // before it was taken away.
  EXPECT_EQ("First", book->GetPageText(1));
}

// A tab control reports a change as one click. Unlike BOOK there is no Validate call before it and
// no click for the page.
TEST_F(DateForms, NotebookTabsClickWithoutFocusBindings) {
  RecordingForm* form = ShowPanel(kTabs);
  auto* tabs = Window<gui::Notebook>(form, "TABS");
  ASSERT_TRUE(tabs);
  ASSERT_TRUE(form->SetValue("TABS", "2"));
  EXPECT_EQ("Click TABS", log_.Take());
  EXPECT_EQ("2", form->GetValue("TABS", ""));
  // No focus route: the tab control's focus events reach no form operation.
  wxFocusEvent focus(wxEVT_SET_FOCUS, tabs->GetId());
  focus.SetEventObject(tabs);
  tabs->GetEventHandler()->ProcessEvent(focus);
  EXPECT_EQ("", log_.Take());
}

// Sends the selection event a click on a day would cause, and expects the form to see it as a
// click on the calendar.
TEST_F(DateForms, CalendarSelectionClicks) {
  RecordingForm* form = ShowPanel("<object class=\"wxCalendarCtrl\" name=\"CAL\"/>");
  auto* calendar = Window<gui::Calendar>(form, "CAL");
  ASSERT_TRUE(calendar);
  wxCalendarEvent event(calendar, LocalDate(9, 3, 2026), wxEVT_CALENDAR_SEL_CHANGED);
  calendar->GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ("Click CAL", log_.Take());
}

TEST_F(DateForms, ARangeChangeReachesTheForm) {
  RecordingForm* form = ShowPanel("<object class=\"DateRange\" name=\"RANGE\"/>");
  // The frame's activation may move the focus at any later moment: focus calls are not what
  // this test watches.
  const auto valueCalls = [&] {
    // Joins the logged calls with "|" and leaves out those that start with "Focus", which covers
    // FocusLost as well. It then empties the log, so each use reports only what came since the
    // last one.
    std::string joined;
    for (const auto& call : log_.calls) {
      if (call.rfind("Focus", 0) != 0) joined += (joined.empty() ? "" : "|") + call;
    }
    log_.calls.clear();
    return joined;
  };
  // Lets events still waiting from showing the frame run, then throws their calls away. The result
  // of valueCalls is dropped on purpose.
  wxYield();
  valueCalls();
  // The control puts off its announcement, so SetValue returns with nothing logged. The wait below
  // runs the event loop until "Changed RANGE" arrives, with the Validate call before it.
  ASSERT_TRUE(form->SetValue("RANGE", "2 4 4"));
  EXPECT_EQ("", valueCalls()) << "announced after the current event";
  ASSERT_TRUE(YieldUntil([&] {
    return std::find(log_.calls.begin(), log_.calls.end(), "Changed RANGE") != log_.calls.end();
  }));
  EXPECT_EQ("Validate RANGE|Changed RANGE", valueCalls());
  EXPECT_EQ("2 4 4", form->GetValue("RANGE", ""));
}

// A date is set first so that the empty text has something to clear. The empty value must come
// back as empty, not as today or as the earlier date.
TEST_F(DateForms, ANullDateThroughTheForm) {
  RecordingForm* form = ShowPanel("<object class=\"DateTime\" name=\"WHEN\"/>");
  ASSERT_TRUE(form->SetValue("WHEN", "05/03/2026 9:15 AM"));
  EXPECT_EQ("05/03/2026 9:15 AM", form->GetValue("WHEN", ""));
  ASSERT_TRUE(form->SetValue("WHEN", ""));
  EXPECT_EQ("", form->GetValue("WHEN", ""));
}

}  // namespace
