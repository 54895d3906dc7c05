// The main window and the installed-applications window driven in the test process against the
// local update server, with the project's resource file and images.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/gauge.h>
#include <wx/modalhook.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "window/desktop_services.h"
#include "gui/list/list_cells.h"
#include "gui/base/list_events.h"
#include "window/installed_list.h"
#include "servers/session_bus.h"
#include "ordinary_user.h"
#include "updater_windows_fixture.h"
#include "util/dates.h"
#include "util/string_helpers.h"

namespace {

using namespace updatertest;

// Things seen in order from the main thread and the server's threads.
class Timeline {
 public:
  void Add(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(what);
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(seen_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> seen_;
};

// Notes each top-level window as it is shown, by title.
class ShowRecorder : public wxEventFilter {
 public:
  explicit ShowRecorder(Timeline& timeline) : timeline_(timeline) { wxEvtHandler::AddFilter(this); }
  ~ShowRecorder() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_SHOW) {
      auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
      if (window && static_cast<wxShowEvent&>(event).IsShown()) timeline_.Add("show " + window->GetTitle().utf8_string());
    }
    return Event_Skip;
  }

 private:
  Timeline& timeline_;
};

// Runs a check on each modal dialog before the test hook answers it.
class DialogSpy : public wxModalDialogHook {
 public:
  explicit DialogSpy(std::function<void(wxDialog*)> look) : look_(std::move(look)) { Register(); }
  ~DialogSpy() override { Unregister(); }
  int Enter(wxDialog* dialog) override {
    look_(dialog);
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  std::function<void(wxDialog*)> look_;
};

// The first window of the class below the window, depth first.
template <class T>
T* FindChild(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child)) return found;
    if (T* below = FindChild<T>(child)) return below;
  }
  return nullptr;
}

class UpdaterWindowsTest : public UpdaterWindows {
 protected:
  wxString Label(const char* name) const { return form_->GetValue(name); }
  bool Enabled(const char* name) const { return form_->IsEnabled(name); }
  bool Shield() const { return HasButtonShield(form_->GetControl<wxButton>("BTN_INSTALL")); }
  gui::SuperList* List() const { return form_->GetControl<gui::SuperList>("LST_UPDATES"); }
  util::DataSourceManual* Source() const { return form_->GetSource(); }
  std::vector<std::vector<std::wstring>> Rows() const {
    std::vector<std::vector<std::wstring>> rows;
    for (int r = 0; r < Source()->GetRowCount(); ++r) rows.push_back(Cells(r));
    return rows;
  }
  // A press and release of the left button on the body, as the list takes them.
  void Press(const wxPoint& at) {
    gui::SuperListBox* body = List()->GetListBox();
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent event(type);
      event.SetPosition(at);
      event.SetId(body->GetId());
      event.SetEventObject(body);
      event.m_leftDown = type == wxEVT_LEFT_DOWN;
      body->GetEventHandler()->ProcessEvent(event);
    }
    wxTheApp->ProcessPendingEvents();
  }
  // The middle of a shown row's cell in a column, in the body's coordinates.
  wxPoint CellCentre(int row, size_t column) const {
    gui::SuperListBox* body = List()->GetListBox();
    const std::vector<int> widths = body->GetColumnWidths();
    int x = body->GetGutterWidth();
    for (size_t c = 0; c < column; ++c) x += widths[c];
    return wxPoint(x + widths[column] / 2, body->GetRowTop(row) + body->GetRowHeight() / 2);
  }
  // Ticks or unticks a row with a click on its box.
  void Tick(int row, bool ticked) {
    if (Source()->GetBoolByName(L"checked", row) != ticked) Press(CellCentre(row, 0));
    ASSERT_EQ(Source()->GetBoolByName(L"checked", row), ticked) << "the click on row " << row << " missed its box";
  }
  std::vector<bool> Ticks() const {
    std::vector<bool> ticks;
    for (int r = 0; r < Source()->GetRowCount(); ++r) ticks.push_back(Source()->GetBoolByName(L"checked", r));
    return ticks;
  }
  // A click on a shown row's "Update" cell.
  void ClickRow(int row) { Press(CellCentre(row, 2)); }
  void Click(const char* name) {
    gui::ClickEvent click(name, wxString());
    form_->OnClick(click);
  }
};

const std::vector<std::vector<std::wstring>> kListed = {
    {L"1", L"Vostrel Books", L"Books 2.1", L"2.1.0.0", L"2.000.0.0000"},
    {L"1", L"Vostrel Ledger", L"Ledger 1.0.0.1", L"1.0.0.1", L"1.000.0.0000"},
    {L"1", L"Vostrel Ledger", L"Charts 1.2", L"1.2.0.0", L"0.0.0.0"},
    {L"1", L"Vostrel Ledger", L"Exchange rates", L"", L""},
    {L"1", L"Vostrel Ledger", L"Reports 2.0", L"2.0.0.0", L"0.0.0.0"},
};

TEST_F(UpdaterWindowsTest, StartsBehindTheLoadingDialogAndListsTheCheck) {
  Timeline timeline;
  ShowRecorder shows(timeline);
  server_.SetLogger([&](const testsupport::RecordedRequest& r) { timeline.Add(r.Field("action")); });
  ShowMain();
  server_.SetLogger(nullptr);
  ASSERT_TRUE(form_);
  EXPECT_EQ(timeline.Take(), (std::vector<std::string>{"show Loading", "check", "show Vostrel Update"}));
  // Every image the window asks for is in the data file.
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());

  EXPECT_EQ(Rows(), kListed);
  const std::vector<bool> grey = {false, false, true, true, false};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(Grey(r), grey[r]) << r;
  // Shown and stored orders differ: the stored rows follow the engine's requests.
  EXPECT_EQ(Source()->GetStringByName(L"client", 3), L"dat_rates");
  EXPECT_NE(Source()->GetStoredRow(3), 3);

  EXPECT_EQ(Label("LBL_STATUS"), "Updates available");
  EXPECT_EQ(Label("LBL_SOURCE"), "Source: Vostrel");
  EXPECT_EQ(Label("LBL_TIMES"), "Last check: " + util::FormatDate(engine_->last_check, L"datetime") +
                                    "\nLast update: " + util::FormatDate(wxDateTime(), L"datetime"));
  EXPECT_EQ(Label("TXT_DETAILS"), "Faster reconciliation.");
  EXPECT_TRUE(Enabled("BTN_INSTALL"));
  EXPECT_TRUE(Enabled("BTN_EXIT"));
  EXPECT_EQ(form_->GetProtectedTicked(), 1);
  EXPECT_TRUE(Shield());
  EXPECT_EQ(form_->GetControl<wxStaticBitmap>("BMP_SIDEBAR")->GetBitmap().GetSize(), wxSize(140, 500));
  EXPECT_EQ(dynamic_cast<wxDialog*>(form_->GetWindow())->GetEscapeId(), form_->GetControlId("BTN_EXIT"));
}

TEST_F(UpdaterWindowsTest, AFailedCheckKeepsTheRowsAndAnEmptyOneClearsThem) {
  ShowMain();
  const wxString timesBefore = Label("LBL_TIMES");
  server_.SetFailure(testsupport::Reply::Status(500));
  Click("BTN_CHECK");
  EXPECT_EQ(Rows(), kListed);
  EXPECT_TRUE(Label("LBL_STATUS").StartsWith("Error retrieving updates: Problem checking for updates!"))
      << Label("LBL_STATUS");
  EXPECT_TRUE(Enabled("BTN_INSTALL"));

  server_.SetFailure(std::nullopt);
  server_.SetCheckReply(testsupport::Reply::Ok("<update><names>" + std::string(kNames) + "</names></update>"));
  Click("BTN_CHECK");
  EXPECT_EQ(Source()->GetRowCount(), 0);
  EXPECT_EQ(Label("LBL_STATUS"), "No updates available");
  EXPECT_FALSE(Enabled("BTN_INSTALL"));
  EXPECT_EQ(Label("TXT_DETAILS"), "");
  EXPECT_FALSE(Shield());
  EXPECT_EQ(form_->GetProtectedTicked(), 0);
}

// After a failed check Install stays on only while the engine still holds the listed updates at
// the versions shown; otherwise it is off, and the status line says the check failed. Two ways
// lose them: the check that learns the names (the names table is empty) replaced them before
// the check proper failed, and a run installed them before its closing check failed.
TEST_F(UpdaterWindowsTest, AfterAFailedCheckInstallIsOffWhenTheListedUpdatesAreGone) {
  const std::string offers = "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" +
                             platform::ToUtf8(Md5Hex(testsupport::ReadFile(dir_.path() / "catalogue/ledger-1.0.0.1.zip"))) +
                             "\" name=\"Ledger 1.0.0.1\">Month-end close.</app>";
  const std::wstring failed = L"Error retrieving updates: Problem checking for updates!\nthe server answered with status 500";
  const std::string reply = "<update><names>" + std::string(kNames) + "</names>" + offers + "</update>";
  // Fails every check after the first one it sees; other requests are answered.
  auto failLaterChecks = [this] {
    auto seen = std::make_shared<int>(0);
    return [this, seen](const testsupport::RecordedRequest& r) {
      const bool check = r.Field("action") == "check";
      server_.SetFailure(check && (*seen)++ > 0 ? std::optional(testsupport::Reply::Status(500)) : std::nullopt);
    };
  };

  {
    SCOPED_TRACE("the names' check replaced them");
    // A reply with an empty names table empties the engine's: the next Check asks for the names
    // first, and that check's reply names the applications again.
    server_.SetCheckReply(testsupport::Reply::Ok("<update><names/>" + offers + "</update>"));
    ShowMain();
    ASSERT_EQ(Source()->GetRowCount(), 1);
    ASSERT_TRUE(engine_->names.empty());
    server_.SetCheckReply(testsupport::Reply::Ok(reply));
    const size_t checks = Checks();
    server_.SetLogger(failLaterChecks());
    Click("BTN_CHECK");
    server_.SetLogger(nullptr);
    server_.SetFailure(std::nullopt);
    EXPECT_EQ(Checks(), checks + 2) << "the names' check and the check proper";
    EXPECT_EQ(Label("LBL_STATUS"), failed);
    EXPECT_EQ(Source()->GetRowCount(), 1);
    EXPECT_FALSE(Enabled("BTN_INSTALL")) << "Install would fetch nothing the list shows";
    form_->GetWindow()->Destroy();
    Flush();
  }
  {
    SCOPED_TRACE("a run installed them");
    ShowMain();
    ASSERT_EQ(Source()->GetRowCount(), 1);
    const size_t checks = Checks();
    // The run's downloads are answered, its closing check fails.
    server_.SetLogger([this](const testsupport::RecordedRequest& r) {
      server_.SetFailure(r.Field("action") == "check" ? std::optional(testsupport::Reply::Status(500)) : std::nullopt);
    });
    // The user's own run: as root a folder every user may write is refused.
    std::optional<AsOrdinaryUser> user;
    user.emplace(std::initializer_list<fs::path>{dir_.path(), dir_.path() / "settings"});
    Click("BTN_INSTALL");
    ASSERT_TRUE(YieldUntil([&] { return Checks() == checks + 1 && Enabled("BTN_CHECK"); }, 60));
    user.reset();
    server_.SetLogger(nullptr);
    server_.SetFailure(std::nullopt);
    const auto dialogs = testsupport::TakeShownDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].message, L"Updates were successfully installed");
    EXPECT_EQ(platform::ToUtf8(util::GetFileVersionString(platform::FromUtf8(ledger_ + "/ledger"))), "1.000.0.0001");
    EXPECT_EQ(Label("LBL_STATUS"), failed);
    EXPECT_EQ(Source()->GetRowCount(), 1);
    EXPECT_FALSE(Enabled("BTN_INSTALL")) << "Install would fetch what is installed";
  }
}

TEST_F(UpdaterWindowsTest, AClickedRowShowsItsOwnDetails) {
  ShowMain();
  const std::pair<int, const char*> clicks[] = {
      {3, "Rates for this month."}, {4, "Monthly summary."}, {2, "Chart styles shared by every application."},
      {0, "Faster reconciliation."}};
  for (const auto& [row, details] : clicks) {
    ClickRow(row);
    EXPECT_EQ(Label("TXT_DETAILS"), details) << row;
  }
  // End and Home move to the last and first shown rows, which report themselves the same way.
  gui::SuperListBox* body = List()->GetListBox();
  const std::pair<int, const char*> keys[] = {{WXK_END, "Monthly summary."}, {WXK_HOME, "Faster reconciliation."}};
  for (const auto& [code, details] : keys) {
    for (const wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
      wxKeyEvent key(type);
      key.m_keyCode = code;
      key.SetEventObject(body);
      body->GetEventHandler()->ProcessEvent(key);
    }
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(Label("TXT_DETAILS"), details) << code;
  }
}

TEST_F(UpdaterWindowsTest, TicksReachTheApplicationsCommonModulesAndTheShield) {
  ShowMain();
  // A click on each row's box; the grey rows' boxes are read-only (the grey style's flag 0x200 is
  // the list's read-only flag), so the common module follows its application alone.
  struct Step {
    int row;
    std::vector<bool> ticks;
    bool shield;
  };
  const Step steps[] = {
      {0, {false, true, true, true, true}, false},  // the protected application
      {0, {true, true, true, true, true}, true},
      {1, {true, false, false, true, true}, true},  // Ledger's own row takes its "cmn_" row along
      {2, {true, false, false, true, true}, true},  // the common module's box does not move
      {3, {true, false, false, true, true}, true},  // nor the data item's
      {4, {true, false, false, true, false}, true},  // another module alone
      {1, {true, true, true, true, false}, true},
      {0, {false, true, true, true, false}, false},
  };
  for (const Step& s : steps) {
    Press(CellCentre(s.row, 0));
    EXPECT_EQ(Ticks(), s.ticks) << "row " << s.row;
    EXPECT_EQ(Shield(), s.shield) << "row " << s.row;
    EXPECT_EQ(form_->GetProtectedTicked(), s.shield ? 1 : 0);
  }
}

TEST_F(UpdaterWindowsTest, InstallLocksTheWindowAndHandsTheProtectedApplicationOver) {
  // Ledger's folder is open to every user: an ordinary user's run installs it here, and a run as
  // root would refuse it, so a test running as root installs as "nobody" (the copy, as root,
  // reports to that user).
  const fs::path launcher = Write("launcher.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                                     (dir_.path() / "elevated-args.txt").string() + "'\nPKEXEC_UID=" +
                                                     AsOrdinaryUser::Requester() + " '" VOSTREL_ELEVATED_COPY_STUB
                                                     "' 'Books installed by the copy'\n");
  fs::permissions(launcher, fs::perms(0755));
  testsupport::ScopedEnv elevate("VOSTREL_ELEVATE", launcher.c_str());
  ShowMain();
  ClickRow(2);
  Tick(4, false);  // the reports module stays as it is
  const size_t checksBefore = Checks();

  // Each worker event as it arrives, with the gauge it meets.
  struct Seen {
    int id;
    std::wstring text;
    int gauge;
    wxString status;  // LBL_STATUS as the earlier events left it
  };
  std::vector<Seen> seen;
  class EventRecorder : public wxEventFilter {
   public:
    EventRecorder(std::vector<Seen>& seen, UpdateForm* form) : seen_(seen), form_(form) { wxEvtHandler::AddFilter(this); }
    ~EventRecorder() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
      if (auto* e = dynamic_cast<DownloadThreadEvent*>(&event)) {
        auto* gauge = dynamic_cast<wxGauge*>(form_->FindWindowByName("PRG_PROGRESS"));
        seen_.push_back({e->GetId(), e->GetText(), gauge->GetValue(),
                         form_->GetPropertyString("LBL_STATUS", gui::kPropLabel, wxString())});
      }
      return Event_Skip;
    }
    std::vector<Seen>& seen_;
    UpdateForm* form_;
  } recorder(seen, form_.get());

  std::optional<AsOrdinaryUser> user;
  user.emplace(std::initializer_list<fs::path>{dir_.path(), dir_.path() / "settings"});
  Click("BTN_INSTALL");
  EXPECT_EQ(Label("LBL_STATUS"), "Downloading updates");
  for (const char* name : {"BTN_CHECK", "BTN_INSTALL", "BTN_EXIT"}) EXPECT_FALSE(Enabled(name)) << name;
  // Neither Exit nor the close box closes the window while the run goes on.
  wxWeakRef<wxWindow> window(form_->GetWindow());
  Click("BTN_EXIT");
  window->Close();
  Flush();
  ASSERT_TRUE(window);

  ASSERT_TRUE(YieldUntil([&] { return !seen.empty() && seen.back().id == DownloadThreadEvent::kFinished; }));
  ASSERT_TRUE(YieldUntil([&] { return Checks() == checksBefore + 1 && Enabled("BTN_CHECK"); }));
  user.reset();

  std::vector<std::wstring> statuses;
  int largestGauge = 0;
  for (const Seen& s : seen) {
    if (s.id == DownloadThreadEvent::kStatus && !s.text.empty()) statuses.push_back(s.text);
    largestGauge = std::max(largestGauge, s.gauge);
  }
  EXPECT_GT(largestGauge, 0) << "the downloads moved no gauge";
  const std::vector<std::wstring> expected = {L"Downloading updates", L"Verifying downloads", L"Installing updates",
                                              L"Books installed by the copy"};
  size_t at = 0;
  for (const std::wstring& s : statuses) at += at < expected.size() && s == expected[at];
  EXPECT_EQ(at, expected.size()) << "statuses out of order";
  // The elevated copy's report reached the status line.
  bool copyShown = false;
  for (const Seen& s : seen) copyShown = copyShown || s.status == "Books installed by the copy";
  EXPECT_TRUE(copyShown);

  const auto dialogs = testsupport::TakeShownDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, L"Vostrel Update");
  // The stand-in copy reports success without replacing the program, which the result says first.
  EXPECT_EQ(dialogs[0].message, L"Vostrel Books was installed, but its program reports version 2.0.0.0, not the "
                                L"offered 2.1.0.0\n\nUpdates were successfully installed");
  // Only ticked rows were fetched.
  std::vector<std::string> fetched;
  for (const auto& r : server_.Requests())
    if (r.Field("action") != "check") fetched.push_back(r.Field("app") + "+" + r.Field("client") + r.Field("file"));
  std::sort(fetched.begin(), fetched.end());
  EXPECT_EQ(fetched, (std::vector<std::string>{"books+", "ledger+", "ledger+cmn_charts", "ledger+dat_rates"}));
  // The copy was asked for Books alone.
  const std::string args = testsupport::ReadFile(dir_.path() / "elevated-args.txt");
  EXPECT_NE(args.find("books=books-2.1.0.0.zip"), std::string::npos) << args;
  EXPECT_EQ(args.find("ledger"), std::string::npos) << args;

  // The re-check lists what is left: Books, which the stand-in copy did not really install, but
  // neither Ledger nor its data item, installed here.
  const auto left = Rows();
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left[0], kListed[0]);
  for (const auto& row : left) {
    EXPECT_NE(row[2], L"Ledger 1.0.0.1");
    EXPECT_NE(row[2], L"Exchange rates");
  }
  EXPECT_EQ(platform::ToUtf8(util::GetFileVersionString(platform::FromUtf8(ledger_ + "/ledger"))), "1.000.0.0001");
  for (const char* name : {"BTN_CHECK", "BTN_INSTALL", "BTN_EXIT"}) EXPECT_TRUE(Enabled(name)) << name;
  EXPECT_EQ(dynamic_cast<wxGauge*>(form_->FindWindowByName("PRG_PROGRESS"))->GetValue(), 0);
}

TEST_F(UpdaterWindowsTest, TheFinishedEventWaitsForTheFinalMessage) {
  testsupport::SessionBus bus;
  testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
  testsupport::LauncherRecorder taskbar(bus.address());
  ShowMain();
  const size_t checksAfterRun = Checks();
  // While the message is up the finished event arrives; it must wait.
  bool finishedHandledInside = true;
  DialogSpy spy([&](wxDialog*) {
    wxTheApp->ProcessPendingEvents();
    finishedHandledInside = Checks() != checksAfterRun;
  });
  DownloadThreadEvent status(DownloadThreadEvent::kStatus);
  status.SetText(L"Half way");
  status.SetPercent(50);
  form_->AddPendingEvent(status);
  DownloadThreadEvent final(DownloadThreadEvent::kFinalStatus);
  final.SetText(L"Not all updates were able to be installed\nSee the log.");
  form_->AddPendingEvent(final);
  form_->AddPendingEvent(DownloadThreadEvent(DownloadThreadEvent::kFinished));
  ASSERT_TRUE(YieldUntil([&] { return Checks() == checksAfterRun + 1; }));
  EXPECT_FALSE(finishedHandledInside);
  const auto dialogs = testsupport::TakeShownDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].message, L"Not all updates were able to be installed\nSee the log.");
  EXPECT_EQ(dynamic_cast<wxGauge*>(form_->FindWindowByName("PRG_PROGRESS"))->GetValue(), 0);
  // The task bar showed the progress and ends without any.
  // Loading: normal and 20, normal and 30, none; the run: normal and 50, paused, normal, none.
  const auto signals = taskbar.Take(10);
  ASSERT_FALSE(signals.empty());
  bool half = false;
  for (const auto& s : signals) half = half || (s.progress && *s.progress == 0.5);
  EXPECT_TRUE(half);
  EXPECT_EQ(signals.back().progressVisible, std::optional<bool>(false));
}

TEST_F(UpdaterWindowsTest, StatusEventsMoveTheLabelGaugeAndFinalLine) {
  ShowMain();
  auto* gauge = dynamic_cast<wxGauge*>(form_->FindWindowByName("PRG_PROGRESS"));
  struct Case {
    int id;
    std::wstring text;
    int percent;
    wxString label;
    int gauge;
  };
  const Case cases[] = {
      {DownloadThreadEvent::kStatus, L"Fetching A&B", 40, "Fetching A&B", 40},
      {DownloadThreadEvent::kStatus, L"", 60, "Fetching A&B", 60},
      {DownloadThreadEvent::kStatus, L"Unchanged gauge", 255, "Unchanged gauge", 60},
      {DownloadThreadEvent::kStatus, L"Zero", 0, "Zero", 0},
      {DownloadThreadEvent::kFinalStatus, L"First line\nSecond line", 255, "First line", 0},
      {DownloadThreadEvent::kFinalStatus, L"\nOnly after a break", 255, "\nOnly after a break", 0},
      {7, L"ignored", 10, "\nOnly after a break", 0},
  };
  for (const Case& c : cases) {
    DownloadThreadEvent event(c.id);
    event.SetText(c.text);
    event.SetPercent(static_cast<unsigned char>(c.percent));
    form_->ProcessEvent(event);
    EXPECT_EQ(form_->GetPropertyString("LBL_STATUS", gui::kPropLabel, wxString()), c.label) << c.text;
    EXPECT_EQ(gauge->GetValue(), c.gauge) << c.text;
  }
  const auto dialogs = testsupport::TakeShownDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].message, L"First line\nSecond line");
}

TEST_F(UpdaterWindowsTest, TheRestartEventStartsTheNewCopyAndCloses) {
  std::vector<std::vector<std::string>> started;
  long answer = 0;
  SetProgramStarter([&](const std::vector<std::string>& args) {
    started.push_back(args);
    return answer;
  });
  ShowMain();
  wxWeakRef<wxWindow> window(form_->GetWindow());
  form_->EnableExit(false);

  // A copy that cannot start leaves the window open, with Exit back.
  DownloadThreadEvent restart(DownloadThreadEvent::kRestartNeeded);
  form_->ProcessEvent(restart);
  Flush();
  ASSERT_TRUE(window);
  EXPECT_TRUE(Enabled("BTN_EXIT"));

  answer = 4321;
  form_->EnableExit(false);
  form_->ProcessEvent(restart);
  Flush();
  SetProgramStarter(nullptr);
  EXPECT_FALSE(window);
  EXPECT_FALSE(form_);
  const std::vector<std::string> relaunch = {"/admin", "/multirun"};
  EXPECT_EQ(started, (std::vector<std::vector<std::string>>{relaunch, relaunch}));
}

TEST_F(UpdaterWindowsTest, CtrlWithCheckShowsTheInstalledApplicationsWithoutChecking) {
  ShowMain();
  const size_t checksBefore = Checks();
  struct Row {
    wxSize image;
    std::vector<wxString> texts;
  };
  std::vector<Row> rows;
  wxSize sidebar;
  DialogSpy spy([&](wxDialog* dialog) {
    auto* panel = FindChild<wxScrolledWindow>(dialog);
    if (!panel) return;
    if (auto* side = dynamic_cast<wxStaticBitmap*>(dialog->FindWindow("BMP_SIDEBAR"))) sidebar = side->GetBitmap().GetSize();
    for (wxWindow* child : panel->GetChildren()) {
      if (auto* image = dynamic_cast<wxStaticBitmap*>(child)) {
        rows.push_back({image->GetBitmap().IsOk() ? image->GetBitmap().GetSize() : wxSize(), {}});
      } else if (auto* text = dynamic_cast<wxStaticText*>(child); text && !rows.empty()) {
        rows.back().texts.push_back(text->GetLabel());
      }
    }
  });
  wxUIActionSimulator keys;
  keys.KeyDown(WXK_CONTROL);
  ASSERT_TRUE(YieldUntil([] { return wxGetKeyState(WXK_CONTROL); }, 5));
  Click("BTN_CHECK");
  keys.KeyUp(WXK_CONTROL);
  ASSERT_TRUE(YieldUntil([] { return !wxGetKeyState(WXK_CONTROL); }, 5));

  EXPECT_EQ(Checks(), checksBefore);
  EXPECT_EQ(Rows(), kListed);
  EXPECT_EQ(sidebar, wxSize(140, 420));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].texts, (std::vector<wxString>{"Vostrel Books", "2.000.0.0000", books_}));
  EXPECT_EQ(rows[1].texts, (std::vector<wxString>{"Vostrel Ledger", "1.000.0.0000", ledger_}));
  // The theme's icon for the program file, or none when the theme has nothing for it.
  const wxBitmap icon = GetFileImage48(platform::FromUtf8(books_ + "/books"));
  for (const Row& row : rows) EXPECT_EQ(row.image, icon.IsOk() ? wxSize(48, 48) : wxSize());
  const auto dialogs = testsupport::TakeShownDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, L"Installed Applications");
}

TEST_F(UpdaterWindowsTest, TheProgramsImageIsTheThemesIconOrNone) {
  EXPECT_FALSE(GetFileImage48(platform::FromUtf8(ledger_ + "/missing")).IsOk());
  EXPECT_FALSE(GetFileImage48(platform::FromUtf8(ledger_)).IsOk());  // a folder
  const wxBitmap icon = GetFileImage48(platform::FromUtf8(ledger_ + "/ledger"));
  ASSERT_TRUE(icon.IsOk()) << "the icon theme has no icon for a program file";
  EXPECT_EQ(icon.GetSize(), wxSize(48, 48));
}

TEST_F(UpdaterWindowsTest, TheInstalledWindowClosesByButtonEscapeAndCloseBox) {
  const std::pair<const char*, std::function<void(wxDialog*)>> ways[] = {
      {"button",
       [](wxDialog* dialog) {
         wxWindow* ok = dialog->FindWindow("BTN_OK");
         wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
         click.SetEventObject(ok);
         ok->GetEventHandler()->ProcessEvent(click);
       }},
      {"escape",
       [](wxDialog* dialog) {
         wxKeyEvent escape(wxEVT_CHAR_HOOK);
         escape.m_keyCode = WXK_ESCAPE;
         escape.SetEventObject(dialog);
         dialog->GetEventHandler()->ProcessEvent(escape);
       }},
      {"close box", [](wxDialog* dialog) { dialog->Close(); }},
  };
  for (const auto& [way, act] : ways) {
    wxWeakRef<wxWindow> window;
    DialogSpy spy([&](wxDialog* dialog) {
      window = dialog;
      act(dialog);
    });
    auto* installed = new InstalledList(nullptr, GetInstalledApps(L""));
    wxWeakRef<InstalledList> form(installed);
    installed->ShowModal();
    Flush();
    EXPECT_FALSE(window) << way;
    EXPECT_FALSE(form) << way;
  }
  testsupport::TakeShownDialogs();
}

TEST_F(UpdaterWindowsTest, AFailedChecksErrorEndsWithoutALineBreak) {
  ShowMain();
  server_.SetFailure(testsupport::Reply::Status(500));
  Click("BTN_CHECK");
  ASSERT_FALSE(engine_->last_error.empty());
  const wxString status = Label("LBL_STATUS");
  EXPECT_TRUE(status.StartsWith("Error retrieving updates: Problem checking for updates!")) << status;
  EXPECT_FALSE(status.EndsWith("\n") || status.EndsWith("\r")) << status;
  // Status texts of a run are shown without their trailing line breaks too.
  DownloadThreadEvent event(DownloadThreadEvent::kStatus);
  event.SetText(L"Installing updates\r\n");
  event.SetPercent(255);
  form_->ProcessEvent(event);
  EXPECT_EQ(form_->GetPropertyString("LBL_STATUS", gui::kPropLabel, wxString()), "Installing updates");
}

// Each download and each archive's unpacking reports from 0 to 100 of its own; the gauge shows
// the whole run: three updates are six equal shares (three downloads, three installs), so the
// gauge rises from 0 to 100 once, never goes back, and is full only when the run is over. The
// task bar follows it.
TEST_F(UpdaterWindowsTest, TheGaugeShowsTheWholeRunOfThreeUpdates) {
  testsupport::SessionBus bus;
  testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
  testsupport::LauncherRecorder taskbar(bus.address());
  ShowMain();
  Tick(0, false);  // Books would need the elevated copy
  Tick(4, false);  // Ledger, its common charts and its exchange rates are left
  auto* gauge = dynamic_cast<wxGauge*>(form_->FindWindowByName("PRG_PROGRESS"));
  struct Seen {
    int id;
    std::wstring text;
    int percent;
    int gauge;  // as the earlier events left it
  };
  std::vector<Seen> seen;
  class EventRecorder : public wxEventFilter {
   public:
    EventRecorder(std::vector<Seen>& seen, wxGauge* gauge) : seen_(seen), gauge_(gauge) { wxEvtHandler::AddFilter(this); }
    ~EventRecorder() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
      if (auto* e = dynamic_cast<DownloadThreadEvent*>(&event))
        seen_.push_back({e->GetId(), e->GetText(), static_cast<signed char>(e->GetPercent()), gauge_->GetValue()});
      return Event_Skip;
    }
    std::vector<Seen>& seen_;
    wxGauge* gauge_;
  } recorder(seen, gauge);
  // The loading's signals, which end without progress.
  for (int i = 0; i < 100; ++i) {
    const auto loading = taskbar.Take(1);
    if (loading.empty() || loading.back().progressVisible == std::optional<bool>(false)) break;
  }
  // The user's own run: as root a folder every user may write is refused.
  std::optional<AsOrdinaryUser> user;
  user.emplace(std::initializer_list<fs::path>{dir_.path(), dir_.path() / "settings"});
  Click("BTN_INSTALL");
  ASSERT_TRUE(YieldUntil([&] { return !seen.empty() && seen.back().id == DownloadThreadEvent::kFinished; }));
  ASSERT_TRUE(YieldUntil([&] { return Enabled("BTN_CHECK"); }));
  user.reset();
  const auto dialogs = testsupport::TakeShownDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].message, L"Updates were successfully installed");

  // The gauge as each stage began, by the stage's status text.
  std::map<std::wstring, int> atStart;
  bool reportWentBack = false;
  int highestReport = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    const Seen& s = seen[i];
    if (!s.text.empty() && !atStart.count(s.text)) atStart[s.text] = s.gauge;
    if (s.id == DownloadThreadEvent::kStatus && s.percent >= 0) {
      reportWentBack = reportWentBack || s.percent < highestReport;
      highestReport = std::max(highestReport, s.percent);
    }
    if (i > 0) {
      EXPECT_GE(s.gauge, seen[i - 1].gauge) << "event " << i << " of " << seen.size();
    }
    if (s.id != DownloadThreadEvent::kFinished) {
      EXPECT_LT(s.gauge, 100) << "full before the run ended, at event " << i << " of " << seen.size();
    }
  }
  EXPECT_TRUE(reportWentBack) << "the run never reported a smaller share";
  EXPECT_EQ(highestReport, 100) << "a download reports its whole";
  for (const wchar_t* text : {L"Downloading update 1 of 3", L"Downloading update 2 of 3", L"Downloading update 3 of 3",
                              L"Installing update 1", L"Installing update 2", L"Installing update 3"})
    ASSERT_TRUE(atStart.count(text)) << testing::PrintToString(text);
  EXPECT_EQ(atStart[L"Downloading update 1 of 3"], 0);
  EXPECT_LE(atStart[L"Downloading update 2 of 3"], 100 / 6) << "one download of three is a sixth of the run";
  EXPECT_GE(atStart[L"Downloading update 3 of 3"], 100 / 6);
  EXPECT_LE(atStart[L"Downloading update 3 of 3"], 200 / 6);
  EXPECT_GE(atStart[L"Installing update 1"], 200 / 6);
  EXPECT_LE(atStart[L"Installing update 1"], 50) << "the downloads are half of the run";
  EXPECT_GE(atStart[L"Installing update 3"], 4 * 100 / 6);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.back().gauge, 100) << "the gauge as the run ended";
  EXPECT_EQ(gauge->GetValue(), 0) << "after the run";

  // The task bar showed the same rise, full at the end, and then no progress.
  std::vector<testsupport::LauncherUpdate> signals;
  for (int i = 0; i < 1000; ++i) {
    const auto more = taskbar.Take(1);
    if (more.empty()) break;
    signals.insert(signals.end(), more.begin(), more.end());
    if (signals.back().progressVisible == std::optional<bool>(false)) break;
  }
  std::vector<double> shares;
  for (const auto& signal : signals)
    if (signal.progress && signal.progressVisible != std::optional<bool>(true)) shares.push_back(*signal.progress);
  ASSERT_GE(shares.size(), 6u);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end())) << testing::PrintToString(shares);
  EXPECT_EQ(shares.back(), 1.0);
  EXPECT_LT(shares[shares.size() - 2], 1.0);
  EXPECT_EQ(signals.back().progressVisible, std::optional<bool>(false));
}

// Real keys, which reach whichever window holds the X keyboard focus.
class UpdaterKeyboard : public UpdaterWindowsTest {
 protected:
  bool Focus(wxWindow* control) { return focus_.Focus(control); }
  wxUIActionSimulator keys_;
  FocusWaiter focus_;
};

TEST_F(UpdaterKeyboard, TheInstalledWindowGivesTheFocusBackAndEscapeThenExits) {
  ShowMain();
  wxWindow* window = form_->GetWindow();
  wxWindow* check = form_->FindWindowById(form_->GetControlId("BTN_CHECK"));
  ASSERT_TRUE(Focus(check));
  bool closedByEscape = false;
  testsupport::LetDialogRun run(L"Installed Applications", [&](wxDialog& dialog) {
    // Once the window is on screen, Ctrl goes up and Escape closes it.
    dialog.CallAfter([&] {
      keys_.KeyUp(WXK_CONTROL);
      YieldUntil([&] { return !wxGetKeyState(WXK_CONTROL); }, 5);
      YieldUntil([&] { return dialog.IsShownOnScreen(); }, 10);
      keys_.Char(WXK_ESCAPE);
      closedByEscape = YieldUntil([&] { return !dialog.IsModal(); }, 10);
    });
  });
  keys_.KeyDown(WXK_CONTROL);
  ASSERT_TRUE(YieldUntil([] { return wxGetKeyState(WXK_CONTROL); }, 5));
  Click("BTN_CHECK");
  if (wxGetKeyState(WXK_CONTROL)) keys_.KeyUp(WXK_CONTROL);
  ASSERT_TRUE(closedByEscape);
  testsupport::TakeShownDialogs();
  Flush();
  EXPECT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == check; }, 10)) << "no control has the focus";
  // Escape presses Exit, which closes the window.
  wxWeakRef<wxWindow> alive(window);
  keys_.Char(WXK_ESCAPE);
  EXPECT_TRUE(YieldUntil([&] {
    Flush();
    return !alive;
  }, 10)) << "Escape did nothing";
}

// With every row tickable, Tab walks the rows and leaves the list after the last one; Shift+Tab
// leaves it before the first. Return in the last row stays in the list and reports its end.
TEST_F(UpdaterKeyboard, TabLeavesTheListAtEitherEndAndReturnStays) {
  server_.SetCheckReply(testsupport::Reply::Ok(
      "<update><names>" + std::string(kNames) + "</names>"
      "<app app=\"books\" ver=\"2.1.0.0\" md5=\"0\" name=\"Books 2.1\">Faster reconciliation.</app>"
      "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"0\" name=\"Ledger 1.0.0.1\">Month-end close.</app>"
      "<client app=\"ledger\" client=\"reports\" ver=\"2.0.0.0\" md5=\"0\" name=\"Reports 2.0\">Monthly summary.</client>"
      "</update>"));
  ShowMain();
  ASSERT_EQ(Source()->GetRowCount(), 3);
  gui::SuperListBox* body = List()->GetListBox();
  gui::ThinContainerListBox* cells = body->GetCellContainer();
  auto inList = [&] {
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
      if (w == List()) return true;
    return false;
  };
  auto startAt = [&](int row) {
    if (!Focus(body)) return false;
    body->FocusCell(row, 0);
    return cells->GetFocusRow() == row && !cells->GetFocusKey().empty();
  };
  // One press, and until it has acted (the focus row or the focused window moved).
  auto press = [&](int code, int modifiers) {
    const int row = cells->GetFocusRow();
    wxWindow* focus = wxWindow::FindFocus();
    keys_.Char(code, modifiers);
    return YieldUntil([&] { return cells->GetFocusRow() != row || wxWindow::FindFocus() != focus; }, 10);
  };

  ASSERT_TRUE(startAt(0));
  for (int row = 1; row < 3; ++row) {
    ASSERT_TRUE(press(WXK_TAB, wxMOD_NONE)) << row;
    EXPECT_EQ(cells->GetFocusRow(), row);
    EXPECT_TRUE(inList());
  }
  ASSERT_TRUE(press(WXK_TAB, wxMOD_NONE)) << "Tab in the last row";
  EXPECT_FALSE(inList()) << "the focus stays in the list";
  // On to the buttons.
  wxWindow* install = form_->FindWindowById(form_->GetControlId("BTN_INSTALL"));
  for (int i = 0; i < 5 && wxWindow::FindFocus() != install; ++i) press(WXK_TAB, wxMOD_NONE);
  EXPECT_EQ(wxWindow::FindFocus(), install);

  ASSERT_TRUE(startAt(0));
  ASSERT_TRUE(press(WXK_TAB, wxMOD_SHIFT)) << "Shift+Tab in the first row";
  EXPECT_FALSE(inList());

  // Return keeps what it did: past the last row it reports the end and the focus stays.
  wxString pastEnd;
  List()->Bind(gui::EVT_SUPERLIST_PAST_END(), [&](gui::SuperListEvent& event) {
    pastEnd = event.text;
    event.Skip();
  });
  ASSERT_TRUE(startAt(2));
  keys_.Char(WXK_RETURN);
  ASSERT_TRUE(YieldUntil([&] { return !pastEnd.empty(); }, 10));
  EXPECT_EQ(pastEnd, "2");
  wxTheApp->Yield(true);
  EXPECT_EQ(wxWindow::FindFocus(), body);
}

}  // namespace
