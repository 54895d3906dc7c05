/*
 * Runs platform::SendMail against a small program, named through VOSTREL_MAIL or found on PATH,
 * that records its arguments. The tests then compare the recorded command line, the returned code
 * and the folders left under the temporary folder. Environment variables and files are set up
 * before the call, since SendMail gets nothing but the message itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/mail.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string WriteMailProgram(const testsupport::TempDir& dir, int code) {
  return testsupport::WriteRecordingProgram(dir, "bin/mail", code).string();
}

// Folders SendMail left in the temporary folder.
std::vector<fs::path> MailFolders(const testsupport::TempDir& dir) {
  std::vector<fs::path> out;
  // Matching at position 0 makes rfind a prefix test. The listing is not recursive, so this finds
  // SendMail's folders only when TMPDIR is the test's own folder.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind("vostrel-mail-", 0) == 0) out.push_back(entry.path());
  return out;
}

TEST(Mail, EmptyTextsLeftOutAndRecipientClassesChooseTheOption) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv mail("VOSTREL_MAIL", WriteMailProgram(dir, 0).c_str());
  platform::MailMessage message;
  // The first address begins with a dash and must still arrive unchanged as the value after --to.
  // Class 0 is expected to give --to, as class 1 does. Subject and text are empty, so no option
  // for them may appear.
  message.recipients = {{1, L"-to@x.org"}, {2, L"cc@x.org"}, {3, L"bcc@x.org"}, {0, L"zero@x.org"}};
  EXPECT_EQ(platform::SendMail(message), platform::kMailSuccess);
  EXPECT_EQ(testsupport::RecordedArgs(dir), (std::vector<std::string>{"--utf8", "--to", "-to@x.org", "--cc", "cc@x.org", "--bcc",
                                                         "bcc@x.org", "--to", "zero@x.org"}));
}

TEST(Mail, ProgramFoundOnPathAndDefaultName) {
  testsupport::TempDir dir;
  const std::string program = WriteMailProgram(dir, 0);
  fs::copy_file(program, dir.path() / "bin" / "xdg-email");
  // The test's bin comes first, so that a mail or xdg-email installed on the machine is not
  // started instead.
  const std::string path = (dir.path() / "bin").string() + ":/usr/bin:/bin";
  testsupport::ScopedEnv searchPath("PATH", path.c_str());
  platform::MailMessage message;
  message.subject = L"S";
  // "mail" is a bare name to look up on PATH; an empty or unset variable must lead to the default
  // name, xdg-email.
  for (const char* value : {"mail", "", static_cast<const char*>(nullptr)}) {
    testsupport::ScopedEnv mail("VOSTREL_MAIL", value);
    // Without this, a round that starts nothing would pass on the arguments recorded by the round
    // before. In the first round there is no file, which fs::remove accepts.
    fs::remove(dir.path() / "args");
    EXPECT_EQ(platform::SendMail(message), platform::kMailSuccess) << (value ? value : "unset");
    EXPECT_EQ(testsupport::RecordedArgs(dir), (std::vector<std::string>{"--utf8", "--subject", "S"}));
  }
}

struct NameCase {
  const char* name;
  std::wstring display;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase; without it a failure would print the raw bytes of the case.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class MailAttachmentName : public ::testing::TestWithParam<NameCase> {};

TEST_P(MailAttachmentName, CopyStaysInItsOwnFolder) {
  const NameCase& c = GetParam();
  testsupport::TempDir dir;
  // SendMail's copies go below TMPDIR, which puts them where MailFolders looks.
  testsupport::ScopedEnv tmp("TMPDIR", dir.path().c_str());
  testsupport::ScopedEnv mail("VOSTREL_MAIL", WriteMailProgram(dir, 0).c_str());
  const fs::path file = dir.Write("src/original.log", "content");
  platform::MailMessage message;
  message.attachments = {{file.wstring(), c.display}};
  ASSERT_EQ(platform::SendMail(message), platform::kMailSuccess);

  const auto args = testsupport::RecordedArgs(dir);
  // Expected are --utf8, --attach and the path. The assertion ends the test before args[2] could
  // be read out of range.
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[1], "--attach");
  const fs::path copy = args[2];
  const auto folders = MailFolders(dir);
  ASSERT_EQ(folders.size(), 1u);
  // The folder part of the display name must not count: "../../escape.txt" ends up as
  // "1/escape.txt" inside the mail folder. After a successful send that folder is still there,
  // whereas MailFailure expects it gone.
  EXPECT_EQ(copy, folders[0] / "1" / c.expected);
  EXPECT_EQ(testsupport::ReadFile(copy), "content");
  EXPECT_TRUE(fs::exists(file));  // the caller's file is the caller's business
}

// For "sub/.." the last part is "..", which names no file, so the attached file's own name is
// used, as for an empty display name.
INSTANTIATE_TEST_SUITE_P(Table, MailAttachmentName,
                         ::testing::Values(NameCase{"DisplayName", L"report.txt", "report.txt"},
                                           NameCase{"FolderPartDropped", L"../../escape.txt", "escape.txt"},
                                           NameCase{"EmptyTakesFileName", L"", "original.log"},
                                           NameCase{"DotsTakeFileName", L"sub/..", "original.log"}));

struct FailureCase {
  const char* name;
  int exitCode;          // of the mail program
  bool attachmentThere;  // whether the attached file exists
  int expected;
  bool programRan;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class MailFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MailFailure, ReportsCodeAndLeavesNoCopies) {
  const FailureCase& c = GetParam();
  testsupport::TempDir dir;
  testsupport::ScopedEnv tmp("TMPDIR", dir.path().c_str());
  testsupport::ScopedEnv mail("VOSTREL_MAIL", WriteMailProgram(dir, c.exitCode).c_str());
  const fs::path good = dir.Write("src/good.txt", "x");
  platform::MailMessage message;
  message.attachments = {{good.wstring(), L"good.txt"}};
  // The attachment that may be missing comes second, after a good one, so that a copy already made
  // for the first would show up as a leftover folder.
  message.attachments.push_back({c.attachmentThere ? good.wstring() : (dir.path() / "src/gone.txt").wstring(), L"b"});
  EXPECT_EQ(platform::SendMail(message), c.expected);
  // The recording program is what creates "args", so its presence tells whether the program was
  // started.
  EXPECT_EQ(fs::exists(dir.path() / "args"), c.programRan);
  EXPECT_TRUE(MailFolders(dir).empty());
}

// The missing attachment is paired with exit code 0: the failure can then come only from SendMail,
// which must report it without starting the program.
INSTANTIATE_TEST_SUITE_P(Table, MailFailure,
                         ::testing::Values(FailureCase{"ProgramFails", 3, true, platform::kMailFailure, true},
                                           FailureCase{"AttachmentMissing", 0, false,
                                                       platform::kMailAttachmentNotFound, false}));

TEST(Mail, ProgramThatCannotStart) {
  testsupport::TempDir dir;
  const fs::path notExecutable = dir.Write("mail", "#!/bin/sh\nexit 0\n");
  for (const std::string& program : {(dir.path() / "missing").string(), notExecutable.string()}) {
    testsupport::ScopedEnv mail("VOSTREL_MAIL", program.c_str());
    EXPECT_EQ(platform::SendMail({}), platform::kMailFailure) << program;
  }
}

}  // namespace
