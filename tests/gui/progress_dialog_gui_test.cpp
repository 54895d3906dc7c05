/*
 * Checks a progress dialog through what it changes outside itself as well as inside: its label and
 * gauge, the enabled state of a second window, and the launcher signals recorded from a session
 * bus. Most tests build the dialog over a shared fixture, push a position and text through it, and
 * read the widgets straight away. Signals are gathered over a whole test and compared after the
 * dialog is destroyed, because its destruction adds a last one. Reports made on a worker thread
 * take effect only when the main thread processes its pending events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "gui/controls/progress_dialog.h"
#include "servers/session_bus.h"
#include "taskbar_expect.h"
#include "test_support.h"
#include "util/debug_output.h"
#include "util/toolkit_hooks.h"

namespace {

using namespace taskbarexpect;

class ProgressDialogTest : public ::testing::Test {
 protected:
  // The second window is up before a test builds its dialog, so there is something for the dialog
  // to disable.
  ProgressDialogTest() { other_->Show(); }

  // The dialog is held by a unique_ptr, so reset() runs its destructor at once and the tests can
  // check the effects on the next line.
  std::unique_ptr<gui::ProgressDialog> Make(int maximum, const wxString& message = "Performing updates") {
    return std::make_unique<gui::ProgressDialog>(other_.get(), "Vostrel Update", message, maximum, 0);
  }
  // The lookup goes by window name and starts at the dialog, so widgets of other windows cannot
  // match. The result is null if the name is absent or belongs to another type.
  static wxGauge* GaugeOf(wxWindow* dialog) { return dynamic_cast<wxGauge*>(wxWindow::FindWindowByName("gauge", dialog)); }
  static wxStaticText* LabelOf(wxWindow* dialog) {
    return dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("staticText", dialog));
  }
  // As the status function reports: position, Update, then lastShown.
  static void Report(util::Progress& progress, int position, const std::wstring& text) {
    // On entry to Update, position is already the new one while lastShown still holds that of the
    // previous report.
    progress.position = position;
    progress.Update(text);
    progress.lastShown = progress.position;
  }

  // Declaration order matters: address_ and recorder_ both read the bus address while they are
  // constructed, and both are destroyed before bus_.
  testsupport::SessionBus bus_;
  testsupport::ScopedEnv address_{"DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str()};
  testsupport::LauncherRecorder recorder_{bus_.address()};
  std::unique_ptr<wxFrame> other_ = std::make_unique<wxFrame>(nullptr, wxID_ANY, "other window");
};

TEST_F(ProgressDialogTest, BuildsAStandaloneCaptionOnlyWindowAndDisablesTheOthers) {
  auto dialog = Make(101);
  // other_ was handed to the constructor, yet it does not become the parent.
  EXPECT_EQ(dialog->GetParent(), nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Vostrel Update");
  EXPECT_EQ(dialog->GetName(), "dialog");
  EXPECT_TRUE(dialog->HasFlag(wxCAPTION));
  EXPECT_TRUE(dialog->HasFlag(wxFRAME_TOOL_WINDOW));
  EXPECT_FALSE(dialog->HasFlag(wxCLOSE_BOX));
  EXPECT_FALSE(dialog->HasFlag(wxSYSTEM_MENU));
  EXPECT_EQ(dialog->GetClientSize().x, 320);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_TRUE(dialog->IsEnabled());
  EXPECT_FALSE(other_->IsEnabled());
  ASSERT_NE(LabelOf(dialog.get()), nullptr);
  ASSERT_NE(GaugeOf(dialog.get()), nullptr);
  EXPECT_EQ(LabelOf(dialog.get())->GetLabelText(), "Performing updates");
  EXPECT_EQ(GaugeOf(dialog.get())->GetRange(), 101);
  EXPECT_EQ(GaugeOf(dialog.get())->GetValue(), 0);
  EXPECT_EQ(dialog->position, 0);
  EXPECT_EQ(dialog->lastShown, 0);
  EXPECT_FALSE(dialog->cancelled);
  EXPECT_FALSE(dialog->GetTaskbar()->IsConnected());  // nothing to show yet
  // The other window must be released by the destructor itself, as no event is processed before
  // the next check.
  dialog.reset();
  EXPECT_TRUE(other_->IsEnabled());
}

TEST_F(ProgressDialogTest, ReportsMoveLabelGaugeAndTaskbarUntilTheMaximumHidesTheDialog) {
  // The steps run in order on one dialog, so each starts from the state the previous one left.
  // Reaching 101 hides the dialog and clears the launcher entry; the later report of 50 signals
  // again but does not bring the dialog back. 250 is held to the range: gauge 101, share 1.0.
  struct Step {
    int position;
    const wchar_t* text;
    const wchar_t* label;  // shown afterwards
    int gauge;
    bool shown;
    bool othersEnabled;
    std::vector<LauncherUpdate> signals;
  } steps[] = {
      {10, L"Downloading", L"Downloading", 10, true, false, {Normal(), Share(10.0 / 101)}},
      {10, L"Still downloading", L"Still downloading", 10, true, false, {}},  // same position: gauge and taskbar stay
      {-1, L"", L"Still downloading", 10, true, false, {}},                   // no position, empty text: nothing
      {20, L"", L"Still downloading", 20, true, false, {Normal(), Share(20.0 / 101)}},
      {100, L"Tom & Jerry", L"Tom & Jerry", 100, true, false, {Normal(), Share(100.0 / 101)}},
      {101, L"Done", L"Done", 101, false, true, {Normal(), Share(1.0), None()}},
      {50, L"Afterwards", L"Afterwards", 50, false, true, {Normal(), Share(50.0 / 101)}},
      {250, L"", L"Afterwards", 101, false, true, {Normal(), Share(1.0), None()}},  // past the range
  };
  auto dialog = Make(101);
  std::vector<LauncherUpdate> signals;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.position);
    Report(*dialog, s.position, s.text);
    EXPECT_EQ(LabelOf(dialog.get())->GetLabelText(), s.label);
    EXPECT_EQ(GaugeOf(dialog.get())->GetValue(), s.gauge);
    EXPECT_EQ(dialog->IsShown(), s.shown);
    EXPECT_EQ(other_->IsEnabled(), s.othersEnabled);
    signals.insert(signals.end(), s.signals.begin(), s.signals.end());
  }
  // "&" shows as itself, not as a mnemonic.
  Report(*dialog, -1, L"A & B");
  // GetLabel returns the stored string with the ampersand doubled, while GetLabelText in the loop
  // undoes that, which is why the table can expect a plain "Tom & Jerry".
  EXPECT_EQ(LabelOf(dialog.get())->GetLabel(), "A && B");
  dialog.reset();
  // The steps add up to 14 signals and the report of "A & B" sends none. Destroying the dialog
  // sends one more None, although the last step already ended with one.
  signals.push_back(None());
  ExpectSignals(recorder_.Take(signals.size()), signals);
}

TEST_F(ProgressDialogTest, OthersAreDisabledByOneDisablerAtATime) {
  auto dialog = Make(100);
  // Repeated calls must not stack. After two disables in a row a single enable frees the other
  // window; with nested disablers it would stay disabled.
  struct Step {
    bool enable;
    bool othersEnabled;
  } steps[] = {{true, true}, {true, true}, {false, false}, {false, false}, {true, true}};
  for (const auto& s : steps) {
    dialog->SetOthersEnabled(s.enable);
    EXPECT_EQ(other_->IsEnabled(), s.othersEnabled);
  }
  // The others are left disabled on purpose, so that the destructor has something to undo.
  dialog->SetOthersEnabled(false);
  dialog.reset();
  EXPECT_TRUE(other_->IsEnabled());
}

TEST_F(ProgressDialogTest, CancelCommandMarksCancelledAndHides) {
  auto dialog = Make(101);
  // A button event with another id must not count as a cancel.
  wxCommandEvent other(wxEVT_BUTTON, wxID_OK);
  dialog->ProcessWindowEvent(other);
  EXPECT_FALSE(dialog->cancelled);
  // Cancelling hides the dialog but does not delete it, so the caller can still read the cancelled
  // flag.
  wxCommandEvent cancel(wxEVT_BUTTON, gui::ProgressDialog::kCancelId);
  dialog->ProcessWindowEvent(cancel);
  EXPECT_TRUE(dialog->cancelled);
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_TRUE(other_->IsEnabled());
}

TEST_F(ProgressDialogTest, PausedAndErrorReachTheTaskbarOnlyOnceItShowsProgress) {
  auto dialog = Make(100);
  // Nothing has been reported yet, so these two calls send no signal, and they are not remembered
  // either: the first report below starts with Normal, not Error.
  dialog->SetPaused(true);
  dialog->SetError(true);
  Report(*dialog, 30, L"");
  dialog->SetPaused(true);
  dialog->SetPaused(false);
  dialog->SetError(true);
  dialog->SetError(false);
  dialog.reset();
  // Seven signals: two from the report, one from each of the four calls after it, and None from
  // the destructor.
  ExpectSignals(recorder_.Take(7), {Normal(), Share(0.3), Paused(), Normal(), Error(), Normal(), None()});
}

TEST_F(ProgressDialogTest, WorkerThreadReportsRunOnTheMainThreadWithTheirOwnPositions) {
  auto dialog = Make(101);
  // Both reports are queued before the main thread handles either, and by then the dialog's
  // position is already 60. The signals still have to show 40 and then 60, so each queued report
  // must carry its own position.
  std::thread worker([&] {
    Report(*dialog, 40, L"Downloading a & b");
    Report(*dialog, 60, L"Installing");
    dialog->SetOthersEnabled(true);
  });
  worker.join();
  // Nothing was touched off the main thread.
  EXPECT_EQ(LabelOf(dialog.get())->GetLabelText(), "Performing updates");
  EXPECT_EQ(GaugeOf(dialog.get())->GetValue(), 0);
  EXPECT_FALSE(other_->IsEnabled());

  // This runs the queued calls in the order they were posted, including the one that enables the
  // other windows.
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(LabelOf(dialog.get())->GetLabelText(), "Installing");
  EXPECT_EQ(GaugeOf(dialog.get())->GetValue(), 60);
  EXPECT_TRUE(other_->IsEnabled());
  EXPECT_TRUE(dialog->IsShown());
  dialog.reset();
  ExpectSignals(recorder_.Take(5), {Normal(), Share(40.0 / 101), Normal(), Share(60.0 / 101), None()});
}

TEST_F(ProgressDialogTest, ReportsStillQueuedWhenTheDialogGoesAreDropped) {
  auto dialog = Make(101);
  // The report is still pending when the dialog is deleted.
  std::thread worker([&] { Report(*dialog, 70, L"Installing"); });
  worker.join();
  dialog.reset();
  wxTheApp->ProcessPendingEvents();  // must not reach the deleted dialog
  EXPECT_TRUE(other_->IsEnabled());
}

TEST_F(ProgressDialogTest, WorksWithoutADesktopTaskbar) {
  // These locals replace the fixture's address for this test. They stand before the dialog so that
  // they are in force when it is built and outlive it.
  testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
  testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  auto dialog = Make(101);
  Report(*dialog, 30, L"Checking");
  dialog->SetPaused(true);
  EXPECT_FALSE(dialog->GetTaskbar()->IsConnected());
  EXPECT_EQ(GaugeOf(dialog.get())->GetValue(), 30);
  // Reaching the maximum must hide the dialog and free the other window without a taskbar
  // connection too.
  Report(*dialog, 101, L"");
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_TRUE(other_->IsEnabled());
}

// The work the dialog reports yields to it: the yield disables the other windows, not the dialog,
// which would then be drawn grey with an empty gauge.
TEST_F(ProgressDialogTest, YieldsLeaveTheDialogEnabled) {
  auto dialog = Make(101);
  // Optionals tell "the callback never ran" apart from "it ran and saw a disabled window".
  std::optional<bool> dialogEnabled, gaugeEnabled, otherEnabled;
  // The callback is run by the yield below, so it sees the windows as they are while the yield is
  // in progress.
  wxTheApp->CallAfter([&] {
    dialogEnabled = dialog->IsEnabled();
    // IsThisEnabled reads the gauge's own flag; IsEnabled also takes its parents into account.
    gaugeEnabled = GaugeOf(dialog.get())->IsThisEnabled() && GaugeOf(dialog.get())->IsEnabled();
    otherEnabled = other_->IsEnabled();
  });
  ASSERT_TRUE(util::SafeYield());
  ASSERT_TRUE(dialogEnabled.has_value());
  EXPECT_TRUE(*dialogEnabled);
  EXPECT_TRUE(*gaugeEnabled);
  EXPECT_FALSE(*otherEnabled);
  EXPECT_TRUE(dialog->IsEnabled());
  // Once the dialog has gone, a yield spares nothing.
  dialog.reset();
  EXPECT_EQ(util::GetYieldSparedWindow(), nullptr);
}

// The dialog grows to show every line of its message, wrapping lines wider than itself, up to
// half the screen, and shrinks back for a short one.
TEST_F(ProgressDialogTest, TheDialogGrowsToShowTheWholeMessageAndShrinksBack) {
  auto dialog = Make(101);
  wxStaticText* label = LabelOf(dialog.get());
  wxGauge* gauge = GaugeOf(dialog.get());
  // The heights with a one-line message are the baseline for all later comparisons.
  const int oneLine = dialog->GetClientSize().y;
  const int lineHeight = label->GetSize().y;
  std::wstring manyLines;
  for (int i = 0; i < 200; ++i) manyLines += L"Line\n";
  const struct {
    std::wstring text;
    // The least number of lines the label must have room for: two line breaks make 3, and the long
    // sentence has to wrap at least once in a width of 320.
    int lines;
  } cases[] = {
      {L"Waiting for Ledger & Co to close.\n\nPlease exit Ledger and click OK.", 3},
      {L"Downloading the update of Vostrel Ledger Enterprise Edition for every account of this computer", 2},
      {L"Performing updates", 1},
  };
  for (const auto& c : cases) {
    Report(*dialog, -1, c.text);
    const wxSize client = dialog->GetClientSize();
    EXPECT_EQ(client.x, 320);
    EXPECT_GE(label->GetSize().y, c.lines * lineHeight) << c.lines;
    EXPECT_LE(label->GetRect().GetRight(), client.x - 1) << c.lines;
    EXPECT_GT(gauge->GetRect().y, label->GetRect().GetBottom()) << c.lines;
    EXPECT_LE(gauge->GetRect().GetBottom(), client.y - 1) << c.lines;
    // For the last case both height checks together demand exactly oneLine. As it follows taller
    // messages, this proves that the dialog shrinks again.
    EXPECT_EQ(client.y > oneLine, c.lines > 1) << c.lines;
    EXPECT_GE(client.y, oneLine) << c.lines;
  }
  Report(*dialog, -1, manyLines);
  EXPECT_LE(dialog->GetClientSize().y, wxDisplay(dialog.get()).GetClientArea().height / 2);
  // The lower bound makes sure the 200 lines really enlarged the dialog, so that the limit above
  // is put to the test.
  EXPECT_GT(dialog->GetClientSize().y, 10 * lineHeight);
}

// The gauge as the screen shows it once a report has returned, before the caller lets anything
// else run (the window's check runs on the main thread behind "Loading").
class ProgressDialogOnScreen : public ProgressDialogTest {};

TEST_F(ProgressDialogOnScreen, AReportedPositionIsOnScreenWhenTheReportReturns) {
  auto dialog = std::make_unique<gui::ProgressDialog>(nullptr, "Loading", "Loading updater", 100, 0);
  // Two different positions are reported so that a gauge still painted at 20 would fail the check
  // for 30.
  Report(*dialog, 20, L"");
  Report(*dialog, 30, L"Performing check");
  wxGauge* gauge = GaugeOf(dialog.get());
  const wxRect area = gauge->GetRect();
  wxBitmap bitmap(area.width, area.height, 24);
  {
    // The inner scope ends the memory DC before the bitmap is converted, since a bitmap should not
    // be read while it is selected into a DC.
    wxClientDC screen(dialog.get());
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
  }
  const wxImage shot = bitmap.ConvertToImage();
  // The coloured fill along the gauge's middle row.
  int filled = 0;
  for (int x = 0; x < area.width; ++x) {
    const int r = shot.GetRed(x, area.height / 2), g = shot.GetGreen(x, area.height / 2),
              b = shot.GetBlue(x, area.height / 2);
    // A pixel counts as filled when its strongest and weakest channels differ by more than 60.
    // Grey (200, 200, 200) has a spread of 0 and is left out; blue (50, 130, 230) has 180 and
    // counts.
    filled += std::max({r, g, b}) - std::min({r, g, b}) > 60;
  }
  EXPECT_NEAR(static_cast<double>(filled) / area.width, 0.30, 0.04);
}

}  // namespace
