#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/status_pipe.h"
#include "test_support.h"

namespace {

std::string UniqueName(const char* what) { return "vostrel-test-" + std::to_string(::getpid()) + "-" + what; }

std::vector<std::string> ServeOnce(platform::PipeServer& server, bool* heard = nullptr) {
  std::vector<std::string> messages;
  const bool served = server.Serve(10000, [&](const std::string& m) { messages.push_back(m); });
  if (heard) *heard = served;
  return messages;
}

TEST(StatusPipe, NameComesFromTheEnvironmentOrDefault) {
  {
    testsupport::ScopedEnv name("VOSTREL_STATUS_PIPE", nullptr);
    EXPECT_EQ(platform::StatusPipeName(), "hbl_tindrove");
  }
  testsupport::ScopedEnv name("VOSTREL_STATUS_PIPE", "other");
  EXPECT_EQ(platform::StatusPipeName(), "other");
}

TEST(StatusPipe, EachSendArrivesAsOneMessage) {
  struct Case {
    const char* what;
    std::string sent;
    std::string received;
  };
  const std::string big(300, 'q');
  const std::vector<Case> cases = {
      {"short", std::string("\x32\x05" "a\0b\0", 6), std::string("\x32\x05" "a\0b\0", 6)},
      {"header only", "\x33\xff", "\x33\xff"},
      {"longer than a message", big, big.substr(0, platform::PipeServer::kMaxMessage)},
  };
  platform::PipeServer server(UniqueName("messages"));
  ASSERT_TRUE(server.IsOpen());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform::SendPipeMessage(UniqueName("messages"), c.sent));
    bool heard = false;
    EXPECT_EQ(ServeOnce(server, &heard), std::vector<std::string>{c.received});
    EXPECT_TRUE(heard);
  }
}

TEST(StatusPipe, NothingIsSentWithoutAServer) {
  const std::string name = UniqueName("absent");
  EXPECT_FALSE(platform::SendPipeMessage(name, "\x32\x01"));
  // The dropped message does not wait for a server that starts later.
  platform::PipeServer server(name);
  ASSERT_TRUE(server.IsOpen());
  EXPECT_FALSE(server.Serve(0, [](const std::string&) { ADD_FAILURE() << "a dropped message arrived"; }));
}

TEST(StatusPipe, ANameIsServedOnce) {
  platform::PipeServer first(UniqueName("twice"));
  platform::PipeServer second(UniqueName("twice"));
  EXPECT_TRUE(first.IsOpen());
  EXPECT_FALSE(second.IsOpen());
  EXPECT_FALSE(platform::PipeServer("").IsOpen());
}

TEST(StatusPipe, ClientsOfOtherUsersAreTurnedAway) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  const std::string name = UniqueName("stranger");
  platform::PipeServer server(name);
  ASSERT_TRUE(server.IsOpen());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(platform::SendPipeMessage(name, "\x32\x07stranger") ? 0 : 1);
  }
  bool heard = true;
  EXPECT_TRUE(ServeOnce(server, &heard).empty());
  EXPECT_FALSE(heard);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the stranger could not even connect";

  // The server still hears its own user afterwards.
  ASSERT_TRUE(platform::SendPipeMessage(name, "\x32\x08"));
  EXPECT_EQ(ServeOnce(server), std::vector<std::string>{"\x32\x08"});
}

}  // namespace
