// The list of updates as a user meets it: real keys and clicks (XTest) on the main window against
// the local update server. Return in the list moves its row and installs nothing; the details
// follow the highlighted row whatever made it current.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <functional>
#include <optional>
#include <set>

#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "gui/base/form_events.h"
#include "gui/base/list_events.h"
#include "gui/list/list_cells.h"
#include "ordinary_user.h"
#include "updater_windows_fixture.h"
#include "util/string_helpers.h"

namespace {

using namespace updatertest;

// Offers of every row tickable (no grey rows), in the order the list shows them.
const char* const kBooks =
    "<app app=\"books\" ver=\"2.1.0.0\" md5=\"0\" name=\"Books 2.1\">Faster reconciliation.</app>";
const char* const kLedger =
    "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"0\" name=\"Ledger 1.0.0.1\">Month-end close.</app>";
const char* const kReports =
    "<client app=\"ledger\" client=\"reports\" ver=\"2.0.0.0\" md5=\"0\" name=\"Reports 2.0\">Monthly summary.</client>";

class UpdaterListKeys : public UpdaterWindows {
 protected:
  void OfferOnly(const std::string& offers) {
    server_.SetCheckReply(
        testsupport::Reply::Ok("<update><names>" + std::string(kNames) + "</names>" + offers + "</update>"));
  }
  // The main window listing Books, Ledger and Reports, every row ticked.
  bool ShowThreeRows() {
    OfferOnly(std::string(kBooks) + kLedger + kReports);
    ShowMain();
    return form_ && form_->GetSource()->GetRowCount() == 3;
  }
  gui::SuperList* List() const { return form_->GetControl<gui::SuperList>("LST_UPDATES"); }
  gui::SuperListBox* Body() const { return List()->GetListBox(); }
  gui::ThinContainerListBox* Cells() const { return Body()->GetCellContainer(); }
  wxString Label(const char* name) const { return form_->GetValue(name); }
  wxWindow* Control(const char* name) const { return form_->FindWindowById(form_->GetControlId(name)); }
  // The details of the row the list highlights.
  wxString HighlightedDetails() const { return Body()->GetSelectedValue("details"); }
  // What the server was asked for besides checks, from its request number `from` on.
  std::vector<std::string> Fetched(size_t from = 0) const {
    std::vector<std::string> fetched;
    const auto requests = server_.Requests();
    for (size_t i = from; i < requests.size(); ++i)
      if (requests[i].Field("action") != "check")
        fetched.push_back(requests[i].Field("app") + "+" + requests[i].Field("client") + requests[i].Field("file"));
    return fetched;
  }
  bool Focus(wxWindow* control) { return focus_.Focus(control); }
  // The list holds the keyboard focus with the tick cell of the row focused.
  bool StartAt(int row) {
    if (!Focus(Body())) return false;
    Body()->FocusCell(row, 0);
    return Cells()->GetFocusRow() == row && !Cells()->GetFocusKey().empty();
  }
  // The middle of a row's "Update" cell on the screen.
  wxPoint RowOnScreen(int row) const {
    const std::vector<int> widths = Body()->GetColumnWidths();
    const int x = Body()->GetGutterWidth() + widths[0] + widths[1] + widths[2] / 2;
    return Body()->ClientToScreen(wxPoint(x, Body()->GetRowTop(row) + Body()->GetRowHeight() / 2));
  }
  // The middle of a row's tick box on the screen.
  wxPoint TickOnScreen(int row) const {
    const int x = Body()->GetGutterWidth() + Body()->GetColumnWidths()[0] / 2;
    return Body()->ClientToScreen(wxPoint(x, Body()->GetRowTop(row) + Body()->GetRowHeight() / 2));
  }
  void Click(const wxPoint& at) {
    sim_.MouseMove(at);
    sim_.MouseClick();
  }
  // Presses the key and waits until the focus has left the list.
  bool LeaveBy(int key, int modifiers) {
    sim_.Char(key, modifiers);
    return YieldUntil([&] { return wxWindow::FindFocus() != Body() && wxWindow::FindFocus(); }, 10);
  }
  // Presses the key, or clicks, and waits until the list holds the focus.
  bool EnterBy(const std::function<void()>& act) {
    act();
    return YieldUntil([&] { return wxWindow::FindFocus() == Body(); }, 10);
  }
  // The middle of a column's title in the header, on the screen.
  wxPoint TitleOnScreen(size_t column) const {
    const std::vector<int> widths = Body()->GetColumnWidths();
    int x = Body()->GetGutterWidth();
    for (size_t c = 0; c < column; ++c) x += widths[c];
    const wxPoint inBody = Body()->ClientToScreen(wxPoint(x + widths[column] / 2, 0));
    const wxPoint panel = List()->GetScreenPosition();
    return wxPoint(inBody.x, panel.y + (inBody.y - panel.y) / 2);
  }
  // The window's client area as the screen shows it, written under the name.
  void Screenshot(const std::string& name) { CaptureClientArea(form_->GetWindow(), name); }

  wxUIActionSimulator sim_;
  FocusWaiter focus_;
};

// Return moves the list's row (or reports its end) and is the list's own: Install, the window's
// default button, is not pressed and nothing is downloaded.
TEST_F(UpdaterListKeys, ReturnInTheListMovesTheRowAndInstallsNothing) {
  const struct {
    const char* what;
    std::string offers;
    int rows, start, row;  // the offered rows, the focus row before and after Return
    bool pastEnd;
  } cases[] = {
      {"one update", kLedger, 1, 0, 0, true},
      {"three updates, the first row", std::string(kBooks) + kLedger + kReports, 3, 0, 1, false},
      {"three updates, the last row", std::string(kBooks) + kLedger + kReports, 3, 2, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OfferOnly(c.offers);
    ShowMain();
    ASSERT_EQ(form_->GetSource()->GetRowCount(), c.rows);
    bool pastEnd = false;
    List()->Bind(gui::EVT_SUPERLIST_PAST_END(), [&](gui::SuperListEvent& event) {
      pastEnd = true;
      event.Skip();
    });
    ASSERT_TRUE(StartAt(c.start));
    const size_t requestsBefore = server_.Requests().size();
    sim_.Char(WXK_RETURN);
    ASSERT_TRUE(YieldUntil([&] { return pastEnd || Cells()->GetFocusRow() != c.start; }, 10)) << "Return did nothing";
    wxTheApp->Yield(true);
    EXPECT_EQ(pastEnd, c.pastEnd);
    EXPECT_EQ(Cells()->GetFocusRow(), c.row);
    EXPECT_EQ(wxWindow::FindFocus(), Body());
    EXPECT_EQ(Label("LBL_STATUS"), "Updates available");
    EXPECT_TRUE(form_->IsEnabled("BTN_INSTALL"));
    if (!form_->IsEnabled("BTN_EXIT")) {
      // An install started: let it end before looking at what it fetched.
      EXPECT_TRUE(YieldUntil([&] { return form_->IsEnabled("BTN_EXIT"); }));
      testsupport::TakeShownDialogs();
    }
    EXPECT_EQ(server_.Requests().size(), requestsBefore);
    EXPECT_EQ(Fetched(requestsBefore), std::vector<std::string>()) << "Return downloaded updates";
    if (c.rows == 3 && c.start == 0) Screenshot("updater-return-in-list");
    form_->GetWindow()->Destroy();
    Flush();
  }
}

// Every way of making a row current shows that row's details: Tab, Return, Shift+Tab, the arrow
// keys, a click and a sort by a column's title.
TEST_F(UpdaterListKeys, TheDetailsFollowTheHighlightedRowWhateverMovesIt) {
  ASSERT_TRUE(ShowThreeRows());
  ASSERT_TRUE(StartAt(0));
  // The shown order, by the "Update" column.
  auto firstShown = [&] { return form_->GetSource()->GetStringByName(L"name", 0); };
  const struct {
    const char* what;
    std::function<void()> act;
    int row;  // the highlighted row afterwards
    std::function<bool()> done;
  } steps[] = {
      {"Tab", [&] { sim_.Char(WXK_TAB); }, 1, nullptr},
      {"Return", [&] { sim_.Char(WXK_RETURN); }, 2, nullptr},
      {"Shift+Tab", [&] { sim_.Char(WXK_TAB, wxMOD_SHIFT); }, 1, nullptr},
      {"Up", [&] { sim_.Char(WXK_UP); }, 0, nullptr},
      {"Down", [&] { sim_.Char(WXK_DOWN); }, 1, nullptr},
      {"a click", [&] {
         sim_.MouseMove(RowOnScreen(2));
         sim_.MouseClick();
       }, 2, nullptr},
      // By version the shown order becomes Ledger, Reports, Books; the highlighted update keeps
      // its highlight.
      {"a sort", [&] {
         sim_.MouseMove(TitleOnScreen(3));
         sim_.MouseClick();
       }, 1, [&] { return firstShown() == L"Ledger 1.0.0.1"; }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_TRUE(YieldUntil(step.done ? step.done : [&] { return Body()->GetSelection() == step.row; }, 10))
        << "the highlighted row is " << Body()->GetSelection();
    EXPECT_EQ(Body()->GetSelection(), step.row);
    EXPECT_TRUE(YieldUntil([&] { return Label("TXT_DETAILS") == HighlightedDetails(); }, 10))
        << "the details show \"" << Label("TXT_DETAILS") << "\" beside the highlighted \"" << HighlightedDetails()
        << "\"";
    if (!step.done) {
      ASSERT_EQ(wxWindow::FindFocus(), Body()) << "the list lost the focus";
    }
  }
  EXPECT_EQ(HighlightedDetails(), "Monthly summary.");
  Screenshot("updater-details-follow");
  EXPECT_TRUE(Fetched().empty());
}

// However the list got the keyboard focus, Return is the list's own: it moves the highlighted
// row on (or reports the end of the list) and never presses Install, the window's default button.
TEST_F(UpdaterListKeys, ReturnNeverInstallsHoweverTheListGotTheFocus) {
  const struct {
    const char* what;
    std::function<bool()> enter;  // gives the list the focus the way named
  } ways[] = {
      {"Shift+Tab out, Tab back in", [this] {
         return StartAt(0) && LeaveBy(WXK_TAB, wxMOD_SHIFT) && EnterBy([&] { sim_.Char(WXK_TAB); });
       }},
      {"Tab past the end, Shift+Tab back in", [this] {
         if (!StartAt(0)) return false;
         sim_.Char(WXK_TAB);
         sim_.Char(WXK_TAB);
         return LeaveBy(WXK_TAB, 0) && EnterBy([&] { sim_.Char(WXK_TAB, wxMOD_SHIFT); });
       }},
      {"a click on a row's text", [this] {
         return Focus(Control("BTN_CHECK")) && EnterBy([&] { Click(RowOnScreen(1)); });
       }},
      {"a click on a row's tick", [this] {
         return Focus(Control("BTN_CHECK")) && EnterBy([&] { Click(TickOnScreen(1)); });
       }},
      {"a click on the header", [this] {
         return Focus(Control("BTN_CHECK")) && EnterBy([&] { Click(TitleOnScreen(2)); });
       }},
      {"at start", [this] {
         // The keys go to the window under the pointer (no window manager).
         sim_.MouseMove(RowOnScreen(2) + wxPoint(0, 3 * Body()->GetRowHeight()));
         return EnterBy([] {});
       }},
      {"after a message box closes", [this] {
         if (!StartAt(1)) return false;
         // The box takes the focus away from the main window; closing it gives the focus back.
         bool boxHadFocus = false;
         auto kills = std::make_shared<int>(0);
         Body()->Bind(wxEVT_KILL_FOCUS, [kills](wxFocusEvent& event) {
           ++*kills;
           event.Skip();
         });
         // The box opens over the middle of the main window, where the pointer (and so the keys,
         // without a window manager) is; Return answers OK.
         wxWindow* main = form_->GetWindow();
         sim_.MouseMove(main->GetScreenPosition() + main->GetSize() / 2);
         testsupport::LetDialogRun run(L"Vostrel Update", [&](wxDialog& box) {
           wxTheApp->CallAfter([&] {
             // A window manager gives the new box the focus.
             box.Raise();
             boxHadFocus = YieldUntil([&] { return *kills > 0; }, 10);
             sim_.Char(WXK_RETURN);
           });
         }, true);
         wxMessageBox("Updates were successfully installed", "Vostrel Update", wxOK | wxICON_INFORMATION);
         testsupport::TakeShownDialogs();
         return boxHadFocus && EnterBy([] {});
       }},
      {"after a check refills the list", [this] {
         if (!StartAt(1)) return false;
         // As the end of an install run checks again.
         gui::ClickEvent check("BTN_CHECK", wxString());
         form_->OnClick(check);
         return EnterBy([] {});
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    ASSERT_TRUE(ShowThreeRows());
    bool pastEnd = false;
    List()->Bind(gui::EVT_SUPERLIST_PAST_END(), [&](gui::SuperListEvent& event) {
      pastEnd = true;
      event.Skip();
    });
    ASSERT_TRUE(way.enter()) << "the list did not get the focus";
    const int highlighted = Body()->GetSelection();
    const size_t requestsBefore = server_.Requests().size();
    // The key's release reaches the list once its press has been handled, Install or not.
    auto released = std::make_shared<bool>(false);
    Body()->Bind(wxEVT_KEY_UP, [released](wxKeyEvent& event) {
      *released = *released || event.GetKeyCode() == WXK_RETURN;
      event.Skip();
    });
    sim_.Char(WXK_RETURN);
    ASSERT_TRUE(YieldUntil([&] { return *released; }, 10)) << "the list never saw Return";
    wxTheApp->Yield(true);
    const bool installed = !form_->IsEnabled("BTN_EXIT");
    EXPECT_FALSE(installed) << "Return pressed Install";
    if (installed) {
      EXPECT_TRUE(YieldUntil([&] { return form_->IsEnabled("BTN_EXIT"); }));
      testsupport::TakeShownDialogs();
    }
    EXPECT_EQ(Fetched(requestsBefore), std::vector<std::string>()) << "Return downloaded updates";
    EXPECT_EQ(Label("LBL_STATUS"), "Updates available");
    EXPECT_EQ(wxWindow::FindFocus(), Body());
    // The row after the highlighted one, or the last row, which reports the end.
    if (highlighted < 2) {
      EXPECT_EQ(Cells()->GetFocusRow(), highlighted + 1);
    } else {
      EXPECT_TRUE(pastEnd);
    }
    if (std::string(way.what) == "Shift+Tab out, Tab back in") Screenshot("updater-return-after-tab-back");
    form_->GetWindow()->Destroy();
    Flush();
  }
}

// Shift+Tab moves up a row from the highlighted row the list was entered at, and leaves the list
// only from its first row.
TEST_F(UpdaterListKeys, ShiftTabFromTheLastRowMovesUpARow) {
  ASSERT_TRUE(ShowThreeRows());
  ASSERT_TRUE(StartAt(0));
  sim_.Char(WXK_TAB);
  sim_.Char(WXK_TAB);
  ASSERT_TRUE(LeaveBy(WXK_TAB, 0));
  ASSERT_TRUE(EnterBy([&] { sim_.Char(WXK_TAB, wxMOD_SHIFT); }));
  EXPECT_EQ(Body()->GetSelection(), 2);
  for (int row : {1, 0}) {
    sim_.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(YieldUntil([&] { return Body()->GetSelection() == row || wxWindow::FindFocus() != Body(); }, 10));
    EXPECT_EQ(wxWindow::FindFocus(), Body()) << "Shift+Tab left the list for row " << row;
    EXPECT_EQ(Body()->GetSelection(), row);
    EXPECT_EQ(Cells()->GetFocusRow(), row);
  }
  Screenshot("updater-shift-tab-up");
  EXPECT_TRUE(LeaveBy(WXK_TAB, wxMOD_SHIFT)) << "Shift+Tab from the first row stays in the list";
  EXPECT_TRUE(Fetched().empty());
}


// A run whose downloads fail says so in a real message box; Return closes it, and the run's
// closing check fills the list again with the same offers, round after round.
TEST_F(UpdaterListKeys, AFailedRunIsToldInABoxAndTheListIsCheckedAgain) {
  // Books, protected, goes to an elevation that is declined; Ledger and its module fail to download.
  const fs::path declined = Write("declined.sh", "#!/bin/sh\nexit 126\n");
  fs::permissions(declined, fs::perms(0755));
  testsupport::ScopedEnv elevate("VOSTREL_ELEVATE", declined.c_str());
  server_.SetArchive("ledger", "", "1.0.0.1", testsupport::Reply::Status(500));
  server_.SetArchive("ledger", "reports", "2.0.0.0", testsupport::Reply::Status(404));
  ShowMain();
  const int rows = form_->GetSource()->GetRowCount();
  ASSERT_GT(rows, 0);
  auto kills = std::make_shared<int>(0);
  Body()->Bind(wxEVT_KILL_FOCUS, [kills](wxFocusEvent& event) {
    ++*kills;
    event.Skip();
  });
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Focus(Body()));
    *kills = 0;
    const size_t checks = Checks();
    bool boxHadFocus = false;
    testsupport::LetDialogRun run(L"Vostrel Update", [&](wxDialog& box) {
      wxTheApp->CallAfter([&] {
        // Without a window manager the keys go to the window under the pointer.
        sim_.MouseMove(box.GetScreenPosition() + box.GetSize() / 2);
        box.Raise();
        boxHadFocus = YieldUntil([&] { return *kills > 0; }, 10);
        sim_.Char(WXK_RETURN);
      });
    }, true);
    wxWindow* install = Control("BTN_INSTALL");
    Click(install->GetScreenPosition() + install->GetSize() / 2);
    ASSERT_TRUE(YieldUntil([&] { return Checks() == checks + 1 && form_->IsEnabled("BTN_CHECK"); }, 60));
    EXPECT_TRUE(boxHadFocus);
    const auto shown = testsupport::TakeShownDialogs();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"Not all updates were able to be installed", shown[0].message);
    EXPECT_EQ(rows, form_->GetSource()->GetRowCount());
    EXPECT_EQ("Updates available", Label("LBL_STATUS"));
    EXPECT_TRUE(form_->IsEnabled("BTN_INSTALL"));
  }
}

// Install after a failed check installs the updates the window lists. The check is answered with
// 500 and keeps the rows; the server is well again; a click on a row and on Install (real clicks)
// start the user's run. The downloads ask for the versions the list shows, never the installed
// ones, and the updates are installed.
TEST_F(UpdaterListKeys, InstallAfterAFailedCheckInstallsTheListedUpdates) {
  const fs::path catalogue = dir_.path() / "catalogue";
  auto md5 = [&](const char* zip) { return platform::ToUtf8(Md5Hex(testsupport::ReadFile(catalogue / zip))); };
  OfferOnly("<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + md5("ledger-1.0.0.1.zip") +
            "\" name=\"Ledger 1.0.0.1\">Month-end close.</app>"
            "<client app=\"ledger\" client=\"reports\" ver=\"2.0.0.0\" md5=\"" + md5("ledger+reports-2.0.0.0.zip") +
            "\" name=\"Reports 2.0\">Monthly summary.</client>"
            "<client app=\"ledger\" client=\"cmn_charts\" ver=\"1.2.0.0\" md5=\"" +
            md5("ledger+cmn_charts-1.2.0.0.zip") + "\" name=\"Charts 1.2\">Chart styles.</client>");
  ShowMain();
  ASSERT_EQ(form_->GetSource()->GetRowCount(), 3);
  std::vector<std::string> listed;
  for (int row = 0; row < 3; ++row) {
    util::DataSourceManual* source = form_->GetSource();
    listed.push_back(platform::ToUtf8(source->GetStringByName(L"app", row) + L"+" +
                                      source->GetStringByName(L"client", row) + L" " +
                                      source->GetStringByName(L"ver", row)));
  }
  std::sort(listed.begin(), listed.end());
  ASSERT_EQ(listed, (std::vector<std::string>{"ledger+ 1.0.0.1", "ledger+cmn_charts 1.2.0.0", "ledger+reports 2.0.0.0"}));

  const size_t checks = Checks();
  server_.SetFailure(testsupport::Reply::Status(500));
  wxWindow* check = Control("BTN_CHECK");
  Click(check->GetScreenPosition() + check->GetSize() / 2);
  ASSERT_TRUE(YieldUntil([&] { return Label("LBL_STATUS").StartsWith("Error retrieving updates: "); }, 30));
  EXPECT_EQ(Checks(), checks + 1);
  EXPECT_EQ(Label("LBL_STATUS"),
            "Error retrieving updates: Problem checking for updates!\nthe server answered with status 500");
  EXPECT_EQ(form_->GetSource()->GetRowCount(), 3);
  EXPECT_TRUE(form_->IsEnabled("BTN_INSTALL"));
  Screenshot("updater-install-after-failed-check");
  server_.SetFailure(std::nullopt);

  Click(RowOnScreen(1));
  ASSERT_TRUE(YieldUntil([&] { return Body()->GetSelection() == 1; }, 10)) << "the click missed the row";
  const size_t before = server_.Requests().size();
  // The user's own run: as root a folder every user may write is refused.
  std::optional<AsOrdinaryUser> user;
  user.emplace(std::initializer_list<fs::path>{dir_.path(), dir_.path() / "settings"});
  wxWindow* install = Control("BTN_INSTALL");
  Click(install->GetScreenPosition() + install->GetSize() / 2);
  ASSERT_TRUE(YieldUntil([&] { return !form_->IsEnabled("BTN_EXIT"); }, 10)) << "Install was not pressed";
  // The run ends with a check of its own.
  ASSERT_TRUE(YieldUntil([&] { return Checks() == checks + 2 && form_->IsEnabled("BTN_CHECK"); }, 60));
  user.reset();

  std::vector<std::string> asked;
  const auto requests = server_.Requests();
  for (size_t i = before; i < requests.size(); ++i)
    if (requests[i].Field("action") == "dl")
      asked.push_back(requests[i].Field("app") + "+" + requests[i].Field("client") + " " + requests[i].Field("ver"));
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, listed) << "the downloads asked for other versions than the list shows";
  const auto shown = testsupport::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, L"Updates were successfully installed");
  EXPECT_EQ(platform::ToUtf8(util::GetFileVersionString(platform::FromUtf8(ledger_ + "/ledger"))), "1.000.0.0001");
  EXPECT_EQ(testsupport::ReadFile(fs::path(ledger_) / "reports/summary.txt"), "summary");
  EXPECT_EQ(testsupport::ReadFile(fs::path(ledger_) / "cmn_charts/styles.txt"), "styles");
}

}  // namespace
