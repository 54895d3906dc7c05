/*
 * Drives the debug output through its replaceable sink: a recording sink shows which lines arrive
 * and when it is deleted, the default sink is checked for UTF-8 on stdout, and the file sink is
 * written to directly without being installed. The installed sink is shared state, so the fixture
 * puts the default back after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "util/debug_output.h"

namespace {

// Records what it is given and counts its own destruction.
class RecordingSink : public util::DbgOut {
 public:
  RecordingSink(std::vector<std::wstring>* lines, int* deleted) : lines_(lines), deleted_(deleted) {}
  ~RecordingSink() override { ++*deleted_; }
  void Write(const std::wstring& text) override { lines_->push_back(text); }

 private:
  std::vector<std::wstring>* lines_;
  int* deleted_;
};

class DebugOutputTest : public ::testing::Test {
 protected:
  void TearDown() override { util::SetDebugOutput(nullptr); }
};

TEST_F(DebugOutputTest, InstalledSinkReceivesLinesAndIsDeletedWhenReplaced) {
  std::vector<std::wstring> lines;
  int deleted = 0;
  util::SetDebugOutput(new RecordingSink(&lines, &deleted));
  util::DebugOutput(L"first");
  util::DebugOutputIf(L"shown", 1, 1);
  util::DebugOutputIf(L"disabled", 0, 0);
  util::DebugOutputIf(L"too detailed", 1, 2);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"first", L"shown"}));

  // Must happen while deleted is still in scope: the old sink's destructor increments that local,
  // and TearDown runs after the body has returned.
  util::SetDebugOutput(new NullOutput);
  EXPECT_EQ(deleted, 1);
  util::DebugOutput(L"discarded");
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(DebugOutputTest, NullRestoresDefaultSinkWritingUtf8ToStdout) {
  util::SetDebugOutput(new NullOutput);
  util::SetDebugOutput(nullptr);
  ::testing::internal::CaptureStdout();
  util::DebugOutput(L"caf\u00e9 \u20ac");
  // A stream switched to wide orientation would refuse this narrow output.
  std::printf("narrow still works\n");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "caf\xc3\xa9 \xe2\x82\xac\nnarrow still works\n");
}

TEST_F(DebugOutputTest, FileSinkWritesStampedCrLfLines) {
  testsupport::TempDir dir;
  const auto path = dir.path() / "debug.log";
  {
    util::DbgOutFile sink(path.wstring());
    ASSERT_TRUE(sink.IsOpen());
    sink.Write(L"two\nlines");
  }
  const std::string text = testsupport::ReadFile(path);
  // "dd/mm/yyyy hh:mm:ss.mmm : " then the text with CR LF line ends.
  ASSERT_GE(text.size(), 26u);
  EXPECT_EQ(text.substr(2, 1), "/");
  EXPECT_EQ(text.substr(19, 1), ".");
  // The stamp fills 23 characters: 10 of date, a blank, 8 of time, a dot and 3 of milliseconds.
  EXPECT_EQ(text.substr(23), " : two\r\nlines\r\n");

  util::DbgOutFile closed((dir.path() / "missing" / "x.log").wstring());
  EXPECT_FALSE(closed.IsOpen());
  closed.Write(L"ignored");
}

}  // namespace
