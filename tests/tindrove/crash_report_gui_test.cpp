// Crash reports: the preview, the mail to the maker and the end of the process. The tests that
// end their process run as death tests, each in a fresh copy of this program.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/event.h>

#include "window/app.h"
#include "window/crash_report.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A mail program that writes each argument on a line of its own to standard error, where the
// death tests read it, and to "args" for the tests that live on.
class CrashReport : public ::testing::Test {
 protected:
  CrashReport()
      : mail_("VOSTREL_MAIL", WriteMailProgram().c_str()), tmp_("TMPDIR", dir_.path().c_str()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TakeShownDialogs();
  }
  ~CrashReport() override { testsupport::SetDialogAnswer(wxID_OK); }

  std::string WriteMailProgram() const {
    const fs::path program = dir_.Write(
        "bin/mail", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >&2; printf '[%s]\\n' \"$a\" >> '" +
                        (dir_.path() / "args").string() + "'; done\n");
    fs::permissions(program, fs::perms::owner_all);
    return program.string();
  }
  std::string MailArgs() const { return testsupport::ReadFile(dir_.path() / "args"); }

  testsupport::TempDir dir_;
  testsupport::ScopedEnv mail_, tmp_;
};

TEST_F(CrashReport, AcceptedReportIsMailedWithItsArchive) {
  testsupport::SetDialogAnswer(wxID_OK);
  SendCrashReport(L"Exception", false, L"Handled Exception: boom");
  EXPECT_FALSE(testsupport::TakeShownDialogs().empty()) << "the preview was not shown";
  const std::string args = MailArgs();
  EXPECT_NE(args.find("[--subject]\n[Vostrel Update Exception (0.0.0.0)]\n"), std::string::npos) << args;
  EXPECT_NE(args.find("[--body]\n[Please find debugging information attached.\n\nHandled Exception: boom]\n"),
            std::string::npos)
      << args;
  EXPECT_NE(args.find("support@vostrel.com>]"), std::string::npos) << args;
  // The mail program got a copy of the packed report; the report's own files are gone.
  const size_t attach = args.find("[--attach]\n[");
  ASSERT_NE(attach, std::string::npos) << args;
  const std::string path = args.substr(attach + 12, args.find("]\n", attach + 12) - attach - 12);
  EXPECT_EQ(fs::path(path).extension(), ".zip");
  EXPECT_EQ(testsupport::ReadFile(path).substr(0, 2), "PK");
}

// The shared temporary folder is open to every user: the packed report is made in a folder made
// for it that only this user can enter, never under a name in the shared folder that another
// user could have placed first (as a link). Every name made in the shared folder is watched.
TEST_F(CrashReport, NothingButFreshFoldersIsMadeInTheSharedTemporaryFolder) {
  testsupport::SetDialogAnswer(wxID_OK);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir_.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
  SendCrashReport(L"Exception", false, L"Handled Exception: boom");
  ASSERT_NE(MailArgs().find("[--attach]"), std::string::npos) << "the report was not mailed";

  std::vector<std::string> folders;
  alignas(inotify_event) char buffer[64 * 1024];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      const std::string name = event->len ? event->name : "";
      if (event->mask & IN_ISDIR)
        folders.push_back(name);
      else if (name != "args")
        ADD_FAILURE() << "a file was made in the shared folder under a name known beforehand: " << name;
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  // The report's folder is gone with the report; what stays is the mail program's copy.
  for (const auto& name : folders) {
    if (name.rfind("vostrel-mail-", 0) == 0) continue;
    EXPECT_FALSE(fs::exists(dir_.path() / name)) << name << " was left behind";
  }
}

TEST_F(CrashReport, DeclinedReportIsNotMailed) {
  testsupport::SetDialogAnswer(wxID_CANCEL);
  SendCrashReport(L"Fatal Exception", true, L"");
  EXPECT_FALSE(testsupport::TakeShownDialogs().empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "args"));
}

TEST_F(CrashReport, FatalErrorBoxThatIsNotAcceptedReturns) {
  testsupport::SetDialogAnswer(wxID_CANCEL);
  ShowFatalError();
  const auto shown = testsupport::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Application Termination");
  EXPECT_EQ(shown[0].message, L"Vostrel Update cannot recover from this error and will now exit.");
}

TEST_F(CrashReport, StandardExceptionFromAHandlerIsReportedAndEndsTheProcess) {
  EXPECT_EXIT(RunGuarded([] { throw std::runtime_error("boom"); }), ::testing::KilledBySignal(SIGKILL),
              "\\[Vostrel Update Exception \\(0\\.0\\.0\\.0\\)\\].*\\[Please find debugging information "
              "attached\\.\n\nHandled Exception: boom\\]");
}

TEST_F(CrashReport, OtherExceptionsPassOnToTheUnhandledReport) {
  EXPECT_THROW(RunGuarded([] { throw 7; }), int);
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "args"));

  EXPECT_EXIT(
      {
        wxAppConsole* running = wxAppConsole::GetInstance();
        App app;
        wxAppConsole::SetInstance(running);  // keep the test's windowing
        try {
          throw 7;
        } catch (...) {
          try {
            app.OnExceptionInMainLoop();
          } catch (int) {
            app.OnUnhandledException();
          }
        }
      },
      ::testing::KilledBySignal(SIGKILL), "\\[Vostrel Update Unhandled Exception \\(0\\.0\\.0\\.0\\)\\].*\\[--body\\]\n"
                                          "\\[Please find debugging information attached\\.\n\n\\]");
}

}  // namespace
