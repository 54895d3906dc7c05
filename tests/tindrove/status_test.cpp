/*
 * Checks how a status reported on the main thread or on a worker reaches one of three targets: the
 * main window, the progress dialog or, without either, a pipe. The fixture sets the targets and
 * then resets what the status function remembers, since it reads them on its next call and keeps
 * them. What a worker reports is only queued for a window, so those tests join the worker, process
 * the pending events and only then look at what the recorders hold. The last test sends failure
 * reasons down the same pipe and joins their pieces again.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/thread.h>

#include "engine/app_access.h"
#include "window/download_thread_event.h"
#include "platform/status_pipe.h"
#include "engine/status.h"
#include "test_support.h"
#include "util/progress.h"

namespace {

// No event loop runs in these tests, so queued events wait until this is called. It needs the wx
// application object to exist already.
void ProcessPending() { wxAppConsole::GetInstance()->ProcessPendingEvents(); }

struct Shown {
  std::wstring text;
  int position;
  // Taken inside Update, so it tells which thread ran the update, not which one reported the
  // status.
  bool onMainThread;
};

// Stands in for the progress dialog: records every update.
class RecordingProgress : public util::Progress {
 public:
  RecordingProgress() : util::Progress(101) {}
  // Only the text is passed in. The position comes from the base class, so it must be set before
  // Update is called.
  void Update(const std::wstring& text) override { shown.push_back({text, position, wxThread::IsMain()}); }
  std::vector<Shown> shown;
};

struct Posted {
  int id;
  std::wstring text;
  // Length as UTF-16, two bytes a unit: 300 letters give 600.
  size_t bytes;
  int percent;
};

// Stands in for the main window.
class RecordingForm : public wxEvtHandler {
 public:
  RecordingForm() {
    // Bound without an id, so ids 2 and 3 both arrive here. The values are copied out because wx
    // deletes a queued event once it is handled.
    Bind(DownloadThreadEventType(), [this](DownloadThreadEvent& e) {
      posted.push_back({e.GetId(), e.GetText(), e.GetTextLength(), e.GetPercent()});
    });
  }
  std::vector<Posted> posted;
};

// Each test chooses its own targets; the status function reads them on its next call.
class ReportStatusTest : public ::testing::Test {
 protected:
  // The targets outlive a test, but the recorders are locals of its body and are gone before
  // TearDown. Clearing on both sides keeps later reports away from destroyed objects.
  void SetUp() override { Reset(nullptr, nullptr); }
  void TearDown() override { Reset(nullptr, nullptr); }
  static void Reset(wxEvtHandler* form, util::Progress* progress) {
    SetMainForm(form);
    SetProgressWindow(progress);
    // Comes with every change of targets made here: without it the status function would go on
    // using those it remembers.
    ResetStatusTargets();
  }
};

TEST(DownloadThreadEvent, CarriesUtf16TextAndPercentThroughClone) {
  DownloadThreadEvent event(DownloadThreadEvent::kStatus);
  EXPECT_EQ(event.GetEventType(), DownloadThreadEventType());
  EXPECT_EQ(event.GetId(), 2);
  EXPECT_EQ(event.GetPercent(), 255);
  EXPECT_EQ(event.GetTextLength(), 0u);
  EXPECT_EQ(event.GetClassInfo(), wxCLASSINFO(wxCommandEvent));

  event.SetText(L"Caf\u00e9 \U0001F600");
  event.SetPercent(42);
  // Counted in bytes: 7 units of two bytes give 14.
  EXPECT_EQ(event.GetTextLength(), 14u);  // 5 units, then a surrogate pair
  std::unique_ptr<wxEvent> copy(event.Clone());
  // Changed after the clone was made, to show that the clone has a text of its own.
  event.SetText(L"changed");
  // The wx class info is that of wxCommandEvent, so the C++ cast is what shows that the clone kept
  // its full type.
  auto* clone = dynamic_cast<DownloadThreadEvent*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetText(), L"Caf\u00e9 \U0001F600");
  EXPECT_EQ(clone->GetPercent(), 42);
  EXPECT_EQ(clone->GetId(), 2);
}

TEST(StatusPipeMessage, EncodesHeaderAndUtf16LeText) {
  struct Case {
    const char* what;
    StatusPipeMessage message;
    std::string bytes;
  };
  // The first byte is 0x33 for a final status and 0x32 otherwise, the second is the percent, and
  // the text follows low byte first: U+1F600 is the pair D83D DE00, sent as 3d d8 00 de. The
  // explicit lengths keep zero bytes that would otherwise end the string.
  const std::vector<Case> cases = {
      {"empty text", {L"", 50, false}, std::string("\x32\x32", 2)},
      {"final status", {L"Hi", 255, true}, std::string("\x33\xff" "H\0i\0", 6)},
      {"percent kept as given", {L"\u20ac", 200, false}, std::string("\x32\xc8\xac\x20", 4)},
      {"surrogate pair", {L"\U0001F600", 7, false}, std::string("\x32\x07\x3d\xd8\x00\xde", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.message.Encode(), c.bytes);
    const auto back = StatusPipeMessage::Decode(c.bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->text, c.message.text);
    EXPECT_EQ(back->percent, c.message.percent);
    EXPECT_EQ(back->final, c.message.final);
  }
  // Decode needs both header bytes; with nothing after them the text is empty, as in the first
  // case.
  EXPECT_FALSE(StatusPipeMessage::Decode("\x33").has_value());
  EXPECT_FALSE(StatusPipeMessage::Decode("\x34\x01")->final);  // only 0x33 is final
}

TEST_F(ReportStatusTest, MainWindowGetsEventsFromAnyThread) {
  RecordingForm form;
  Reset(&form, nullptr);
  const std::wstring longText(300, L'w');
  // Queued although it comes from the main thread, which keeps it ahead of the worker's report.
  ReportStatus(L"Downloading updates", 255, false);
  std::thread worker([&] { ReportStatus(longText, 200, true); });
  worker.join();
  EXPECT_TRUE(form.posted.empty()) << "events must wait for the main thread";
  ProcessPending();
  ASSERT_EQ(form.posted.size(), 2u);
  EXPECT_EQ(form.posted[0].id, 2);
  EXPECT_EQ(form.posted[0].text, L"Downloading updates");
  EXPECT_EQ(form.posted[0].percent, 255);
  // The final flag travels as the event's id: 3 when it is set, 2 when not.
  EXPECT_EQ(form.posted[1].id, 3);
  EXPECT_EQ(form.posted[1].text, longText);  // whole: only the pipe cuts
  EXPECT_EQ(form.posted[1].bytes, 600u);
  EXPECT_EQ(form.posted[1].percent, 200);
}

TEST_F(ReportStatusTest, ProgressDialogGetsPositionTextAndLastShown) {
  struct Case {
    std::wstring text;
    unsigned char percent;
    int position;
  };
  // The cut lies between 127 and 128: 127 is still a position, while 128, 200 and 255 become -1.
  const Case cases[] = {{L"Installing update 1", 255, -1}, {L"", 30, 30}, {L"x", 127, 127}, {L"y", 128, -1}, {L"z", 200, -1}};
  RecordingProgress progress;
  Reset(nullptr, &progress);
  for (const auto& c : cases) {
    // On the main thread the dialog is updated within the call, so no pending events need
    // processing.
    ReportStatus(c.text, c.percent, false);
    ASSERT_FALSE(progress.shown.empty());
    EXPECT_EQ(progress.shown.back().text, c.text);
    EXPECT_EQ(progress.shown.back().position, c.position);
    EXPECT_EQ(progress.lastShown, c.position);
  }
  EXPECT_EQ(progress.shown.size(), std::size(cases));
}

TEST_F(ReportStatusTest, WorkerUpdatesReachTheDialogOnTheMainThread) {
  RecordingProgress progress;
  Reset(nullptr, &progress);
  // The first report after the reset, so here the targets are read on the worker.
  std::thread worker([] { ReportStatus(L"Downloading update 1 of 2", 64, false); });
  worker.join();
  EXPECT_TRUE(progress.shown.empty()) << "the worker touched the dialog";
  ProcessPending();
  ASSERT_EQ(progress.shown.size(), 1u);
  EXPECT_TRUE(progress.shown[0].onMainThread);
  EXPECT_EQ(progress.shown[0].text, L"Downloading update 1 of 2");
  EXPECT_EQ(progress.lastShown, 64);
}

TEST_F(ReportStatusTest, AClosedDialogIsNoLongerReached) {
  // On the heap, so that the test can destroy it while an update is still queued.
  auto progress = std::make_unique<RecordingProgress>();
  Reset(nullptr, progress.get());
  std::thread worker([] { ReportStatus(L"late", 10, false); });
  worker.join();
  // ResetStatusTargets is left out on purpose: the queued update must find out by itself that the
  // window is gone.
  SetProgressWindow(nullptr);  // the dialog goes away before the main thread handles the update
  progress.reset();
  ProcessPending();  // would touch freed memory under the sanitizer
  ReportStatus(L"later still", 20, false);  // falls through to the pipe, where nobody listens
}

TEST_F(ReportStatusTest, TargetsAreReadOnlyOnTheFirstCall) {
  RecordingProgress progress;
  RecordingForm form;
  Reset(nullptr, &progress);
  ReportStatus(L"first", 255, false);
  SetMainForm(&form);  // a window made later is not seen
  ReportStatus(L"second", 255, false);
  ProcessPending();
  EXPECT_TRUE(form.posted.empty());
  ASSERT_EQ(progress.shown.size(), 2u);
  EXPECT_EQ(progress.shown[1].text, L"second");
}

TEST_F(ReportStatusTest, WithoutWindowsTheStatusGoesDownThePipe) {
  const std::string name = "vostrel-test-" + std::to_string(::getpid()) + "-report";
  testsupport::ScopedEnv pipeName("VOSTREL_STATUS_PIPE", name.c_str());
  std::wstring text;
  // Longer than one message holds, and the repeating alphabet shows which part was kept.
  for (int i = 0; i < 300; ++i) text += static_cast<wchar_t>(L'A' + i % 26);

  ReportStatus(text, 120, true);  // nobody listens yet: dropped at once
  platform::PipeServer server(platform::OwnStatusPipeName());
  ASSERT_TRUE(server.IsOpen());
  std::vector<std::string> received;
  auto collect = [&](const std::string& m) { received.push_back(m); };
  // Nothing is waiting: the report made before the server existed was not kept for it.
  EXPECT_FALSE(server.Serve(0, collect));
  // After one report that was not taken, the run's later reports are not tried.
  ReportStatus(L"after the drop", 1, false);
  EXPECT_FALSE(server.Serve(0, collect));
  // Also forgets the failed delivery; otherwise the next two reports would not be tried either.
  ResetStatusTargets();

  // Both reports are made before this same thread serves the pipe, so they have to wait there and
  // keep their order.
  ReportStatus(text, 120, true);
  ReportStatus(L"", 37, false);
  ASSERT_TRUE(server.Serve(10000, collect));
  ASSERT_TRUE(server.Serve(10000, collect));
  std::string expected = "\x33\x78";
  // A full message is 256 bytes: 2 of header and 127 units of two bytes. The other 173 letters are
  // cut.
  for (int i = 0; i < 127; ++i) {
    expected += static_cast<char>('A' + i % 26);
    expected += '\0';
  }
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].size(), 256u);
  EXPECT_EQ(received[0], expected);
  EXPECT_EQ(received[1], std::string("\x32\x25", 2));
}

// An elevated copy's reason for a failed install, longer than one message, comes back whole,
// with a character outside the BMP where a piece would end; a status between is still a status.
TEST(InstallFailures, AReasonInPiecesComesBackWholeForItsFile) {
  const std::string name = "vostrel-test-" + std::to_string(::getpid()) + "-failure";
  testsupport::ScopedEnv pipeName("VOSTREL_STATUS_PIPE", name.c_str());
  // Nobody listens: said at once, so the copy prints the line itself.
  EXPECT_FALSE(SendInstallFailure(L"ledger-1.0.0.1.zip", L"why"));

  // After the file name and a newline (19 units), the pair's first half would end the first piece.
  std::wstring why(107, L'x');
  // A message has room for 127 units after its header. The 19 before the reason and these 107 fill
  // 126, leaving space for just one half of the pair.
  why += L"\U0001F600 and the rest, in a second and a third piece " + std::wstring(120, L'y');
  platform::PipeServer server(platform::OwnStatusPipeName());
  ASSERT_TRUE(server.IsOpen());
  // Sent from a second thread so that this one can serve the pipe meanwhile.
  std::thread sender([&] {
    EXPECT_TRUE(SendInstallFailure(L"LEDGER-1.0.0.1.zip", why));
    EXPECT_TRUE(SendInstallFailure(L"ledger+reports-2.0.0.0.zip", L"short"));
  });
  InstallFailures failures;
  std::vector<std::wstring> statuses;
  int pieces = 0;
  // The long reason has 107 + 2 + 45 + 120 = 274 units and takes three pieces; the short one is
  // the fourth.
  while (pieces < 4) {
    ASSERT_TRUE(server.Serve(10000, [&](const std::string& bytes) {
      const auto message = StatusPipeMessage::Decode(bytes);
      ASSERT_TRUE(message.has_value());
      EXPECT_LE(bytes.size(), StatusPipeMessage::kMaxBytes);
      // Take returns true for a piece of a failure reason and false for an ordinary status, which
      // is left to the caller.
      if (failures.Take(*message))
        ++pieces;
      else
        statuses.push_back(message->text);
    }));
  }
  sender.join();
  // Sent as LEDGER-1.0.0.1.zip: the file name is matched without regard to case.
  EXPECT_EQ(failures.For(L"ledger-1.0.0.1.zip"), why);
  EXPECT_EQ(failures.For(L"ledger+reports-2.0.0.0.zip"), L"short");
  // A file without a recorded failure gives an empty text.
  EXPECT_EQ(failures.For(L"ledger-1.0.0.2.zip"), L"");
  EXPECT_TRUE(statuses.empty());
  EXPECT_FALSE(failures.Take(StatusPipeMessage{L"Installing update 1", 255, false}));
}

}  // namespace
