/*
 * Checks how an install pass divides its work between the user's own process and an elevated copy
 * started through the program named in VOSTREL_ELEVATE. The tests put a shell script there, so the
 * arguments passed, the statuses sent back and the way the process ends can all be set per case.
 * Requests marked protected go to that launcher before the local ones are installed, and its
 * ending decides whether the local ones run at all. Statuses return over a pipe named after a user
 * id and reach the form as queued events, so a test must process pending events before it reads
 * what was posted. The last tests drive that pipe and its relay thread directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "install_fixture.h"
#include "ordinary_user.h"
#include "engine/pipe_thread.h"
#include "platform/elevation.h"
#include "platform/status_pipe.h"

namespace {

namespace fs = std::filesystem;

// Splits at newlines, keeping empty lines in the middle but adding none for a final newline:
// "a\n\nb\n" gives "a", "" and "b". For a last line without a newline, `end` is npos and the
// oversized count is cut to the text's end by substr.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Ledger is the application that needs the elevated copy and Books the one the user can install
// alone. A test queues them in that order, so requests[0] is the protected one and requests[1] the
// local one.
class HandOver : public InstallMachine {
 protected:
  HandOver() {
    // As an ordinary user: Ledger's folder is closed, Books' is open to everyone.
    ledger_ = AddProgram("Ledger", "Ledger", "1.0.0.0");
    // Both applications are registered under the main key and under "Beta" with the same folders,
    // so a test can switch subkeys without laying out more files.
    AddKey(kCurrent, "Ledger", ledger_);
    fs::permissions(ledger_, fs::perms(0755));
    books_ = AddProgram("Books", "Books", "1.0.0.0");
    AddKey(kCurrent, "Books", books_);
    AddKey(kCurrent, "Books", books_, "Beta");
    AddKey(kCurrent, "Ledger", ledger_, "Beta");
    fs::permissions(books_, fs::perms(0777));
    // The program file is opened up as well as its folder, since write access to a folder does not
    // give write access to a file already in it.
    fs::permissions(books_ + "/Books", fs::perms(0666));
    engine_.names.entries[{0, L"Books"}] = L"Books";
    Write("settings/recent.xml", "<update/>");
  }

  // A launcher that records its arguments, runs the stand-in copy with the messages (as asked
  // for by `requester`, a user id, when given) and exits with the code.
  void Launcher(int code, const std::vector<std::string>& messages = {}, const std::string& requester = "") {
    // The arguments are written one per line before the stub runs, and ">" replaces those of an
    // earlier run. Messages are put between single quotes further down, so they must not contain
    // one.
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir_.path() / "args.txt").string() + "'\n";
    // The assignment stands in front of the stub's command, so it holds for that one process and
    // not for the rest of the script.
    if (!requester.empty()) script += "PKEXEC_UID=" + requester + " ";
    script += "'" VOSTREL_ELEVATED_COPY_STUB "'";
    for (const auto& m : messages) script += " '" + m + "'";
    script += "\nexit " + std::to_string(code) + "\n";
    const auto path = Write("launcher.sh", script);
    fs::permissions(path, fs::perms(0755));
    launcher_.reset();  // restores the old value first
    launcher_ = std::make_unique<testsupport::ScopedEnv>("VOSTREL_ELEVATE", path.c_str());
  }
  // An empty list means the launcher was never started, or that nothing has been recorded yet.
  std::vector<std::string> Arguments() const {
    return Exists("args.txt") ? Lines(Read("args.txt")) : std::vector<std::string>();
  }

  // Requests marked protected as the check marks them: from the applications' elevation flags.
  void ReadyFor(const std::wstring& app, const std::wstring& ver) {
    // An application that is not installed adds no request and raises no error, which is why
    // callers check the size of engine_.requests where it matters.
    for (const auto& installed : GetInstalledApps(L""))
      if (installed.name == app) Ready(new UpdateRequestApp(app, L"", ver), installed.needs_elevation);
  }

  std::string ledger_, books_;
  std::unique_ptr<testsupport::ScopedEnv> launcher_;
};

TEST_F(HandOver, TheLauncherGetsTheCopysExactArguments) {
  struct Case {
    std::wstring subkey;
    std::vector<std::string> expected;
  };
  // The copy is told where this user's downloads are: pkexec gives it an environment of its own.
  const std::string downloads = "--downloads=" + settings().string();
  // The subkey option appears only when a subkey is set, and then sits between "/i" and the
  // downloads folder; the request itself is always passed last as name=archive.
  const Case cases[] = {
      {L"", {platform::OwnExecutable(), "/multirun", "/i", downloads, "Ledger=Ledger-2.1.0.4.zip"}},
      {L"Beta", {platform::OwnExecutable(), "/multirun", "/i", "--subkey=Beta", downloads, "Ledger=Ledger-2.1.0.4.zip"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.subkey));
    // Requests of the previous case must go first, or the copy would be handed them too and the
    // size check below would fail.
    DeleteRequests(engine_.requests);
    SetSubkey(c.subkey);
    const auto launcher = testsupport::WriteRecordingProgram(dir_, "recorder", 0);
    testsupport::ScopedEnv elevate("VOSTREL_ELEVATE", launcher.c_str());
    ReadyFor(L"Ledger", L"2.1.0.4");
    ASSERT_EQ(engine_.requests.size(), 1u);
    ASSERT_TRUE(engine_.requests[0]->is_protected);
    EXPECT_TRUE(engine_.InstallReadyRequests());
    EXPECT_EQ(testsupport::RecordedArgs(dir_), c.expected);
    EXPECT_EQ(engine_.requests[0]->status, UpdateRequest::StatusInstalled);
  }
}

TEST_F(HandOver, TheCopysStatusReachesTheParentBeforeItsOwnInstalls) {
  Archive("Books-2.0.0.0.zip", {{"marker.txt", "unpacked"}});
  // Books, open to every user, is installed by that user's own run; the copy runs as root.
  Launcher(0, {"Installing update 1", "%40", "!Waiting for Ledger Pro to close.", "x"}, AsOrdinaryUser::Requester());
  ReadyFor(L"Ledger", L"2.0.0.0");
  ReadyFor(L"Books", L"2.0.0.0");
  ASSERT_EQ(engine_.requests.size(), 2u);
  ASSERT_FALSE(engine_.requests[1]->is_protected);

  {
    const AsOrdinaryUser user({dir_.path(), settings()});
    EXPECT_TRUE(engine_.InstallReadyRequests());
  }
  EXPECT_EQ(engine_.requests[0]->status, UpdateRequest::StatusInstalled);
  EXPECT_EQ(engine_.requests[1]->status, UpdateRequest::StatusInstalled);
  EXPECT_EQ(Read("apps/Books/marker.txt"), "unpacked");
  // The last argument is Ledger's, so Books, queued after it, was not handed to the copy.
  EXPECT_EQ(Arguments().back(), "Ledger=Ledger-2.0.0.0.zip");

  // Statuses that came over the pipe are still queued as events here; without this call the form
  // would not have received them.
  wxAppConsole::GetInstance()->ProcessPendingEvents();
  std::vector<std::wstring> seen;
  // Statuses without text are left out, so the bare "%40" leaves no entry in the list.
  for (const auto& p : form_.posted)
    if (p.text != L"" || p.id != DownloadThreadEvent::kStatus) seen.push_back(std::to_wstring(p.id) + L":" + p.text);
  // The prefix is the event id: 2 for a running status, 3 for the final one sent with "!".
  // "Installing update 2" is not among the launcher's messages, so it is the parent's own, and its
  // last place shows that the local install began after the copy had reported.
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"2:Installing update 1", L"3:Waiting for Ledger Pro to close.", L"2:x",
                                             L"2:Installing update 2"}));
  EXPECT_NE(Read("settings/recent.xml").find("install="), std::string::npos);
}

TEST_F(HandOver, TheCopysStatusGoesOnlyToTheUserWhoAskedForIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: only an elevated copy reports to another user";
  const uid_t other = 65534;
  struct Case {
    std::string requester;
    bool toThisUser;
  };
  const Case cases[] = {{std::to_string(::geteuid()), true}, {std::to_string(other), false}};
  // The other user's updater, listening at the same time.
  platform::PipeServer otherUser(platform::StatusPipeName(other));
  ASSERT_TRUE(otherUser.IsOpen());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requester);
    DeleteRequests(engine_.requests);
    const std::string message = "Installing for " + c.requester;
    Launcher(0, {message}, c.requester);
    ReadyFor(L"Ledger", L"2.0.0.0");
    EXPECT_TRUE(engine_.InstallReadyRequests());
    const auto reports = Reports();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), platform::FromUtf8(message)), c.toThisUser ? 1 : 0);
    std::vector<std::string> elsewhere;
    // Takes messages until none is waiting, so nothing from this case is counted in the next.
    while (otherUser.Serve(0, [&](const std::string& m) { elsewhere.push_back(m); })) {
    }
    const auto sent = StatusPipeMessage{platform::FromUtf8(message), 255, false}.Encode();
    EXPECT_EQ(elsewhere, c.toThisUser ? std::vector<std::string>{} : std::vector<std::string>{sent});
  }
}

TEST_F(HandOver, ADeclinedElevationFailsThePassAndInstallsNothing) {
  struct Case {
    const char* name;
    int code;  // -1: no launcher at all
  };
  const Case cases[] = {{"dismissed", 126}, {"refused", 127}, {"no launcher", -1}};
  Archive("Books-2.0.0.0.zip", {{"marker.txt", "unpacked"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteRequests(engine_.requests);
    // A record left by an earlier case would make the "no launcher" case look as if something had
    // been started.
    fs::remove(dir_.path() / "args.txt");
    if (c.code >= 0) {
      Launcher(c.code, {"Installing update 1"});
    } else {
      launcher_.reset();
      launcher_ = std::make_unique<testsupport::ScopedEnv>("VOSTREL_ELEVATE", (dir_.path() / "none").c_str());
    }
    ReadyFor(L"Ledger", L"2.0.0.0");
    ReadyFor(L"Books", L"2.0.0.0");
    EXPECT_FALSE(engine_.InstallUpdates(nullptr));
    EXPECT_EQ(engine_.requests[0]->status, UpdateRequest::StatusInstalling);
    // Books needs no elevation, yet it stays ready: a declined elevation ends the pass before the
    // local installs. Ledger had already been moved to installing when the launcher was tried.
    EXPECT_EQ(engine_.requests[1]->status, UpdateRequest::StatusReady);
    // Each says why, for the line /auto /silent prints.
    EXPECT_EQ(engine_.requests[0]->error, L"it needs administrator rights, and the elevation was declined or could not start");
    EXPECT_EQ(engine_.requests[1]->error, L"the elevation the other updates need was declined");
    EXPECT_FALSE(Exists("apps/Books/marker.txt"));
    EXPECT_EQ(Read("settings/recent.xml").find("install="), std::string::npos);
    EXPECT_EQ(Exists("args.txt"), c.code >= 0);
  }
}

TEST_F(HandOver, AFailedCopyLeavesItsRequestsButLocalOnesGoAhead) {
  Archive("Books-2.0.0.0.zip", {{"marker.txt", "unpacked"}});
  // Exit code 1 is a failure of the copy, not a refusal like 126 or 127, so the pass goes on to
  // Books but still returns false.
  Launcher(1);
  ReadyFor(L"Ledger", L"2.0.0.0");
  ReadyFor(L"Books", L"2.0.0.0");
  {
    const AsOrdinaryUser user({dir_.path(), settings()});
    EXPECT_FALSE(engine_.InstallReadyRequests());
  }
  EXPECT_EQ(engine_.requests[0]->status, UpdateRequest::StatusInstalling);
  EXPECT_EQ(engine_.requests[1]->status, UpdateRequest::StatusInstalled);
  EXPECT_EQ(Read("apps/Books/marker.txt"), "unpacked");
}

// Without a reason from the copy, the line says how the copy ended: a signal, or an exit code
// (install mode's negative codes read 256 - N, beyond any signal).
TEST_F(HandOver, ACopyThatGaveNoReasonIsDescribedByHowItEnded) {
  struct Case {
    const char* ending;  // the launcher's last command
    std::string ended;
  };
  // In the last case the shell kills itself, so the process really ends by a signal instead of
  // returning a code. These scripts never run the stub, so no status arrives that could serve as
  // the reason.
  const Case cases[] = {
      {"exit 1", "the elevated copy ended with exit code 1"},
      {"exit 255", "the elevated copy ended with exit code 255"},
      {"kill -9 $$", "the elevated copy was stopped by signal 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    const auto path = Write("launcher.sh", std::string("#!/bin/sh\n") + c.ending + "\n");
    fs::permissions(path, fs::perms(0755));
    launcher_.reset();
    launcher_ = std::make_unique<testsupport::ScopedEnv>("VOSTREL_ELEVATE", path.c_str());
    for (auto* request : engine_.requests) delete request;
    engine_.requests.clear();
    ReadyFor(L"Ledger", L"2.0.0.0");
    {
      const AsOrdinaryUser user({dir_.path(), settings()});
      EXPECT_FALSE(engine_.InstallReadyRequests());
    }
    ASSERT_EQ(engine_.requests.size(), 1u);
    EXPECT_EQ(platform::ToUtf8(engine_.requests[0]->error), c.ended + "; " + ledger_ + " is as it was");
  }
}

TEST_F(HandOver, ARestartIsAskedOnlyWhenTheCopyReplacedTheUpdater) {
  const std::string updater = AddProgram("Vostrel", "tindrove", "1.0.0.0");
  AddKey(kCurrent, "Vostrel Update", updater);
  fs::permissions(updater, fs::perms(0755));
  struct Case {
    const char* name;
    const char* versionAfter;  // what the copy leaves installed
    bool restart;
  };
  const Case cases[] = {{"replaced", "1.1.0.0", true}, {"left alone", "1.0.0.0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteRequests(engine_.requests);
    // Puts the old program back, because the "replaced" case has overwritten it by the time the
    // next one starts.
    Write("apps/Vostrel/tindrove", InstalledMachine::ProgramBytes("1.0.0.0"));
    // The stand-in copy does not install; the launcher plays its part on the program file.
    const auto script = Write("launcher.sh", "#!/bin/sh\ncp '" + (dir_.path() / "new").string() + "' '" + updater +
                                                 "/tindrove'\nexit 0\n");
    Write("new", InstalledMachine::ProgramBytes(c.versionAfter));
    fs::permissions(script, fs::perms(0755));
    testsupport::ScopedEnv launcher("VOSTREL_ELEVATE", script.c_str());
    auto* request = new UpdateRequestApp(L"tindrove", L"", L"1.0.0.0");
    request->ver = L"1.1.0.0";
    Ready(request, true);
    // Starts as the opposite of the expected answer, so the check fails if InstallUpdates leaves
    // the value unset, for true and false alike.
    bool restart = !c.restart;
    EXPECT_TRUE(engine_.InstallUpdates(&restart));
    EXPECT_EQ(request->status, UpdateRequest::StatusInstalled);
    EXPECT_EQ(restart, c.restart);
  }
}

class PipeRelay : public InstallMachine {};

TEST_F(PipeRelay, RelaysEachMessageAndIgnoresShortOnes) {
  // The pipe is opened before the thread starts and then handed over to it, so the sends below
  // cannot come before there is a listener.
  auto server = std::make_unique<platform::PipeServer>(platform::OwnStatusPipeName());
  ASSERT_TRUE(server->IsOpen());
  wxPipeThread thread(std::move(server));
  ASSERT_EQ(thread.Create(), wxTHREAD_NO_ERROR);
  ASSERT_EQ(thread.Run(), wxTHREAD_NO_ERROR);
  const std::string name = platform::OwnStatusPipeName();
  EXPECT_TRUE(platform::SendPipeMessage(name, StatusPipeMessage{L"one", 255, false}.Encode(), ::geteuid()));
  EXPECT_TRUE(platform::SendPipeMessage(name, std::string("\x33", 1), ::geteuid()));  // too short to mean anything
  EXPECT_TRUE(platform::SendPipeMessage(name, StatusPipeMessage{L"", 37, false}.Encode(), ::geteuid()));
  EXPECT_TRUE(platform::SendPipeMessage(name, StatusPipeMessage{L"last", 255, true}.Encode(), ::geteuid()));
  // The thread is stopped and waited for before events are processed, so nothing can still be
  // posted while the list is read.
  thread.Stop();
  thread.Wait();
  wxAppConsole::GetInstance()->ProcessPendingEvents();
  std::vector<std::wstring> seen;
  for (const auto& p : form_.posted) seen.push_back(std::to_wstring(p.id) + L":" + p.text);
  // Four messages were sent but three are seen: the one-byte message leaves no trace, while the
  // percentage of 37 arrives as a status with empty text.
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"2:one", L"2:", L"3:last"}));
}

TEST_F(PipeRelay, WithoutWindowOrDialogARelayedMessageIsDropped) {
  SetMainForm(nullptr);
  ResetStatusTargets();
  platform::PipeServer server(platform::OwnStatusPipeName());
  ASSERT_TRUE(server.IsOpen());
  std::vector<std::string> heard;
  const auto hear = [&](const std::string& bytes) { heard.push_back(bytes); };

  EXPECT_FALSE(RelayStatus(L"relayed", 255, false));
  // A relayed message must not go back out to the pipe, where this same process could receive it
  // again; only a status of its own does, as the next report shows.
  EXPECT_FALSE(server.Serve(0, hear));
  ReportStatus(L"own", 255, false);  // the copy's own reports still go out
  EXPECT_TRUE(server.Serve(1000, hear));
  EXPECT_EQ(heard, (std::vector<std::string>{StatusPipeMessage{L"own", 255, false}.Encode()}));
}

}  // namespace
