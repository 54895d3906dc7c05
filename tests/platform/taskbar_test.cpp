/*
 * Checks what the taskbar signal puts on a session bus, with a bus started for the test and a
 * recorder listening on it. The bus address and runtime folder are set before Open is called, as
 * Open looks for the bus and returns null when it reaches none. What the recorder took is compared
 * in sending order, and a property that an update did not carry shows as an empty optional.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/taskbar.h"
#include "servers/session_bus.h"
#include "test_support.h"

namespace {

using platform::TaskbarSignal;
using platform::TaskbarState;

constexpr const char* kUri = "application://tindrove.desktop";

TEST(TaskbarSignal, NoSessionBusGivesNoSignal) {
  testsupport::TempDir dir;
  // A plain file with the name a bus socket would have: the path exists, but nothing can be
  // connected to.
  dir.Write("file/bus", "not a socket");
  const std::string noSocket = "unix:path=" + (dir.path() / "none").string();
  const std::string runtimeWithFile = (dir.path() / "file").string();
  struct Case {
    const char* name;
    const char* address;
    const char* runtime;
  } cases[] = {
      {"nothing set", nullptr, nullptr},
      {"empty address, no runtime folder", "", nullptr},
      {"address of a missing socket", noSocket.c_str(), nullptr},
      {"runtime folder without a bus", nullptr, dir.path().c_str()},
      {"runtime folder whose bus is a file", nullptr, runtimeWithFile.c_str()},
  };
  for (const auto& c : cases) {
    testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(TaskbarSignal::Open(), nullptr) << c.name;
  }
}

class TaskbarSignalOnBus : public ::testing::Test {
 protected:
  // The order matters: the two members below take their address from bus_, and they are destroyed
  // before it.
  testsupport::SessionBus bus_;
  testsupport::ScopedEnv address_{"DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str()};
  testsupport::LauncherRecorder recorder_{bus_.address()};
};

TEST_F(TaskbarSignalOnBus, EachStateSendsTheLauncherProperties) {
  struct Case {
    TaskbarState state;
    bool visible;
    bool urgent;
    // Indeterminate is the one state that sends a progress figure, 0.0. For the others the
    // property must be absent, which is not the same as zero.
    std::optional<double> progress;
  } cases[] = {
      {TaskbarState::Normal, true, false, std::nullopt},
      {TaskbarState::Error, true, true, std::nullopt},
      {TaskbarState::Paused, true, false, std::nullopt},
      {TaskbarState::Indeterminate, true, false, 0.0},
      {TaskbarState::None, false, false, std::nullopt},
  };
  auto signal = TaskbarSignal::Open();
  ASSERT_NE(signal, nullptr);
  for (const auto& c : cases) signal->SetState(c.state);
  const auto got = recorder_.Take(std::size(cases));
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].state));
    EXPECT_EQ(got[i].appUri, kUri);
    EXPECT_EQ(got[i].progressVisible, cases[i].visible);
    EXPECT_EQ(got[i].urgent, cases[i].urgent);
    EXPECT_EQ(got[i].progress, cases[i].progress);
  }
}

TEST_F(TaskbarSignalOnBus, ValuesAreSentAsSharesOfTheTotal) {
  struct Case {
    std::uint64_t completed;
    std::uint64_t total;
    std::optional<double> share;  // empty: nothing is sent
  } cases[] = {
      {30, 100, 0.3},
      {0, 100, 0.0},
      {101, 101, 1.0},
      {150, 100, 1.0},  // never past full
      {5, 0, std::nullopt},
      {1, 3, 1.0 / 3.0},
  };
  auto signal = TaskbarSignal::Open();
  ASSERT_NE(signal, nullptr);
  // Counts the updates to ask the recorder for: five from six cases, as a total of 0 gives no
  // share to send.
  size_t expected = 0;
  for (const auto& c : cases) {
    signal->SetValue(c.completed, c.total);
    if (c.share) ++expected;
  }
  signal.reset();  // what was sent just before closing still arrives
  const auto got = recorder_.Take(expected);
  ASSERT_EQ(got.size(), expected);
  // Follows the updates received, while the loop follows the cases. It stays put at {5, 0}, so the
  // last case, 1 of 3, is compared with got[4].
  size_t i = 0;
  for (const auto& c : cases) {
    if (!c.share) continue;
    SCOPED_TRACE(c.completed);
    // No share is negative, so the -1 makes a missing progress fail even where 0.0 is expected.
    EXPECT_DOUBLE_EQ(got[i].progress.value_or(-1), *c.share);
    EXPECT_FALSE(got[i].progressVisible.has_value());
    EXPECT_FALSE(got[i].urgent.has_value());
    ++i;
  }
}

TEST(TaskbarSignal, FindsTheBusInTheRuntimeFolder) {
  testsupport::TempDir runtime;
  testsupport::SessionBus bus("unix:path=" + (runtime.path() / "bus").string());
  testsupport::LauncherRecorder recorder(bus.address());
  // With no address set, Open has to fall back on the socket named "bus" in the runtime folder.
  // The 0.25 reaching this recorder shows that it found that one.
  testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
  testsupport::ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().c_str());
  auto signal = TaskbarSignal::Open();
  ASSERT_NE(signal, nullptr);
  signal->SetValue(1, 4);
  const auto got = recorder.Take(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_DOUBLE_EQ(got[0].progress.value_or(-1), 0.25);
}

}  // namespace
