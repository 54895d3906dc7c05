/*
 * Follows an email from the parsing of its addresses to its delivery. A message collects
 * recipients and attachments and deletes the attached files when it is destroyed. MapiDriver hands
 * it to the program named in an environment variable, here a script that records its arguments.
 * EmailSender queues messages and passes them to a user or a system driver in the background, so
 * its tests share a locked log and wait for entries to appear in it.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "test_support.h"
#include "util/email.h"

namespace {

namespace fs = std::filesystem;

// ---- addresses and message contents ----

struct AddressCase {
  const char* name;
  std::wstring text;
  std::wstring expectedName;
  std::wstring expectedAddress;
};

// gtest finds this overload by argument-dependent lookup and shows the case name; without it a
// failure would print the struct as raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class ParseAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseAddress, SplitsNameAndAddress) {
  const AddressCase& c = GetParam();
  // The old contents prove that both outputs are overwritten, even when the name comes out empty.
  std::wstring name = L"stale";
  std::wstring address = L"stale";
  util::ParseEmailAddress(c.text, &name, &address);
  EXPECT_EQ(name, c.expectedName);
  EXPECT_EQ(address, c.expectedAddress);
  const util::EmailRecipient recipient(c.text);
  EXPECT_EQ(recipient.Name(), c.expectedName);
  EXPECT_EQ(recipient.Address(), c.expectedAddress);
  EXPECT_EQ(recipient.Class(), 1);
}

// Brackets that are missing, unclosed or empty make the whole trimmed text the address and leave
// the name empty. Trimming removes blanks and tabs but not the no-break space.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseAddress,
    ::testing::Values(
        AddressCase{"NameAndAddress", L"Support Desk <support@vostrel.com>", L"Support Desk", L"support@vostrel.com"},
        AddressCase{"AddressAloneTrimmed", L"  user@example.com \t", L"", L"user@example.com"},
        AddressCase{"InnerBlanksTrimmed", L" Ann  < ann@x.org > ", L"Ann", L"ann@x.org"},
        AddressCase{"NoName", L"<ann@x.org>", L"", L"ann@x.org"},
        AddressCase{"NothingAfterOpen", L"Ann <", L"", L"Ann <"},
        AddressCase{"NoClose", L"Ann <ann@x.org", L"", L"Ann <ann@x.org"},
        AddressCase{"CloseAtOnce", L"Ann <>ann@x.org", L"", L"Ann <>ann@x.org"},
        AddressCase{"FirstBracketsWin", L"Ann <a@x.org> <b@x.org>", L"Ann", L"a@x.org"},
        AddressCase{"NoBreakSpaceKept", L"\u00a0a@x.org ", L"", L"\u00a0a@x.org"}));

TEST(Email, AddsOnlyAddressesWithAtAndNonEmptyAttachments) {
  // The constructor applies the same test for "@" as AddRecipient but has no result to report it
  // with, so the recipient is simply left out.
  util::Email noRecipient(L"s", L"t", util::EmailRecipient(L"Support Desk <support>"));
  EXPECT_TRUE(noRecipient.Recipients().empty());
  EXPECT_EQ(noRecipient.UserMessage(), 1);

  util::Email email(L"Subject", L"Body", util::EmailRecipient(L"Support Desk <support@vostrel.com>"));
  ASSERT_EQ(email.Recipients().size(), 1u);
  EXPECT_FALSE(email.AddRecipient(util::EmailRecipient(L"nobody")));
  EXPECT_TRUE(email.AddRecipient(util::EmailRecipient(L"cc@x.org", L"", 2)));
  ASSERT_EQ(email.Recipients().size(), 2u);
  EXPECT_EQ(email.Recipients()[1].Class(), 2);

  EXPECT_FALSE(email.AddAttachment(L"", L"name.txt"));
  // The path must not be empty, but the file need not exist and the display name may be empty.
  EXPECT_TRUE(email.AddAttachment(L"/nonexistent/a.txt", L""));
  ASSERT_EQ(email.Attachments().size(), 1u);
  EXPECT_EQ(email.Attachments()[0].path, L"/nonexistent/a.txt");
  // Destroying a message whose attachment is already gone is silent.
}

// ---- the driver, through a mail program that records its arguments ----

fs::path WriteMailProgram(const testsupport::TempDir& dir, int code) {
  return testsupport::WriteRecordingProgram(dir, "mail.sh", code);
}

TEST(MapiDriver, HandsMessageToMailProgramAndKeepsCopiesOfAttachments) {
  testsupport::TempDir dir;
  // The driver puts its copies under TMPDIR, so this keeps them in the test's directory, where the
  // path check below expects them.
  testsupport::ScopedEnv tmp("TMPDIR", dir.path().c_str());
  testsupport::ScopedEnv mail("VOSTREL_MAIL", WriteMailProgram(dir, 0).c_str());
  const fs::path first = dir.Write("report/dump.dmp", "dump bytes");
  const fs::path second = dir.Write("report/log.txt", "log text");

  std::vector<std::string> args;
  {
    util::Email email(L"Crash report", L"What happened:\nit stopped.",
                      util::EmailRecipient(L"Support Desk <support@vostrel.com>"));
    EXPECT_TRUE(email.AddRecipient(util::EmailRecipient(L" user@example.com ")));
    EXPECT_TRUE(email.AddAttachment(first.wstring(), L"tindrove.dmp"));
    EXPECT_TRUE(email.AddAttachment(second.wstring(), L"r\u00e9sum\u00e9.txt"));
    util::MapiDriver driver;
    EXPECT_TRUE(driver.Send(&email));
    args = testsupport::RecordedArgs(dir);
  }

  // Five arguments for the option, subject and body, then two pairs for the attachments and two
  // for the recipients: 5 + 4 + 4 = 13.
  ASSERT_EQ(args.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 5),
            (std::vector<std::string>{"--utf8", "--subject", "Crash report", "--body", "What happened:\nit stopped."}));
  EXPECT_EQ(args[5], "--attach");
  EXPECT_EQ(args[7], "--attach");
  // A display name is put in single quotes before the bracketed address; without a name the
  // trimmed address stands alone.
  EXPECT_EQ(std::vector<std::string>(args.begin() + 9, args.end()),
            (std::vector<std::string>{"--to", "'Support Desk' <support@vostrel.com>", "--to", "user@example.com"}));

  // The program got copies under the display names; they outlive the message, whose own
  // files are deleted with it.
  const fs::path copy1 = args[6];
  const fs::path copy2 = args[8];
  EXPECT_EQ(copy1.filename(), "tindrove.dmp");
  EXPECT_EQ(copy2.filename(), "r\xc3\xa9sum\xc3\xa9.txt");
  // With a directory for each copy, two attachments of the same display name can't overwrite each
  // other.
  EXPECT_NE(copy1.parent_path(), copy2.parent_path());
  // The copy lies two directories below TMPDIR.
  EXPECT_EQ(copy1.parent_path().parent_path().parent_path(), dir.path());
  EXPECT_EQ(testsupport::ReadFile(copy1), "dump bytes");
  EXPECT_EQ(testsupport::ReadFile(copy2), "log text");
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

struct ResultCase {
  const char* name;
  const char* program;  // "ok", "fails" or a missing path
  bool withRecipient;
  bool expected;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class MapiDriverResult : public ::testing::TestWithParam<ResultCase> {};

// With a recipient, Send returns true even if the program is missing or exits with 1, so true does
// not prove that the message was handed over. Without one the failure reaches the caller.
TEST_P(MapiDriverResult, FailureCountsOnlyWithoutRecipients) {
  const ResultCase& c = GetParam();
  testsupport::TempDir dir;
  testsupport::ScopedEnv tmp("TMPDIR", dir.path().c_str());
  std::string program = c.program;
  if (program == "ok") program = WriteMailProgram(dir, 0).string();
  if (program == "fails") program = WriteMailProgram(dir, 1).string();
  // A path inside the fresh directory, where nothing creates that file, so starting it must fail.
  if (program == "missing") program = (dir.path() / "no-such-mail-program").string();
  testsupport::ScopedEnv mail("VOSTREL_MAIL", program.c_str());

  // The empty text has no "@", which leaves the message without recipients.
  util::Email email(L"s", L"t", util::EmailRecipient(c.withRecipient ? L"a@x.org" : L""));
  EXPECT_EQ(email.Recipients().size(), c.withRecipient ? 1u : 0u);
  util::MapiDriver driver;
  EXPECT_EQ(driver.Send(&email), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MapiDriverResult,
                         ::testing::Values(ResultCase{"HandedOver", "ok", false, true},
                                           ResultCase{"MissingProgram", "missing", false, false},
                                           ResultCase{"MissingProgramWithRecipient", "missing", true, true},
                                           ResultCase{"ProgramFails", "fails", false, false},
                                           ResultCase{"ProgramFailsWithRecipient", "fails", true, true}));

TEST(MapiDriver, NullMessageFails) {
  util::MapiDriver driver;
  EXPECT_FALSE(driver.Send(nullptr));
}

// ---- the background sender ----

// What the drivers were asked to send, in order, with their subjects.
struct SendLog {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::wstring> user;
  std::vector<std::wstring> system;

  // Blocks until both logs are at least this long, so the counts must be ones the sender is sure
  // to reach. The condition is tested under the lock before the first wait, so sends logged
  // earlier are not missed.
  void WaitFor(size_t userCount, size_t systemCount) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return user.size() >= userCount && system.size() >= systemCount; });
  }
};

class LoggingDriver : public util::EmailDriver {
 public:
  // failures is the number of sends to refuse before the first success.
  LoggingDriver(SendLog* log, bool system, int failures) : log_(log), system_(system), failures_(failures) {}
  bool Send(util::Email* email) override {
    std::lock_guard<std::mutex> guard(log_->lock);
    (system_ ? log_->system : log_->user).push_back(email->Subject());
    log_->changed.notify_all();
    // The old count is compared and then lowered: starting from 1, the first call returns false
    // and the second true.
    return failures_-- <= 0;
  }

 private:
  SendLog* log_;
  bool system_;
  int failures_;
};

// A userMessage of 1 sends the message to the user driver and 0 to the system driver, if there is
// one.
std::unique_ptr<util::Email> Message(const std::wstring& subject, int userMessage) {
  auto email = std::make_unique<util::Email>(subject, L"", util::EmailRecipient(L"a@x.org"));
  email->SetUserMessage(userMessage);
  return email;
}

TEST(EmailSender, RoutesByKindAndRetriesFailedMessageFirst) {
  // Declared before the sender so that it outlives the drivers, which keep a pointer to it.
  SendLog log;
  util::EmailSender sender(std::make_unique<LoggingDriver>(&log, false, 1),
                           std::make_unique<LoggingDriver>(&log, true, 0));
  sender.Queue(Message(L"A", 1));
  sender.Queue(Message(L"B", 0));
  sender.Start();
  sender.Queue(Message(L"C", 1));
  // The three user sends are A refused, A again and then C: the retry goes ahead of C, while B
  // takes its own way to the system driver.
  log.WaitFor(3, 1);
  // The logs are read below without the lock, which relies on the background work having ended
  // here.
  sender.Stop();
  EXPECT_EQ(log.user, (std::vector<std::wstring>{L"A", L"A", L"C"}));
  EXPECT_EQ(log.system, (std::vector<std::wstring>{L"B"}));
}

TEST(EmailSender, SystemMessagesUseUserDriverWhenThereIsNoSystemDriver) {
  SendLog log;
  util::EmailSender sender(std::make_unique<LoggingDriver>(&log, false, 0));
  sender.Start();
  sender.Queue(Message(L"S", 0));
  sender.Queue(Message(L"U", 1));
  log.WaitFor(2, 0);
  sender.Stop();
  EXPECT_EQ(log.user, (std::vector<std::wstring>{L"S", L"U"}));
}

TEST(EmailSender, UnsentMessagesAreDestroyedWithTheSender) {
  testsupport::TempDir dir;
  const fs::path file = dir.Write("attachment.txt", "x");
  SendLog log;
  {
    // Start is not called, so the message is still queued when the block ends and its attachment
    // goes with it.
    util::EmailSender sender(std::make_unique<LoggingDriver>(&log, false, 0));
    auto email = Message(L"never sent", 1);
    email->AddAttachment(file.wstring(), L"attachment.txt");
    sender.Queue(std::move(email));
    // Queueing moves the message without destroying it, so the file must still be there.
    EXPECT_TRUE(fs::exists(file));
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(log.user.empty());
}

}  // namespace
