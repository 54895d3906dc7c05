#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/status_pipe.h"
#include "test_support.h"

namespace {

constexpr uid_t kStranger = 65534;  // "nobody"

std::string UniqueName(const char* what) { return "vostrel-test-" + std::to_string(::getpid()) + "-" + what; }

std::vector<std::string> ServeOnce(platform::PipeServer& server, bool* heard = nullptr) {
  std::vector<std::string> messages;
  const bool served = server.Serve(10000, [&](const std::string& m) { messages.push_back(m); });
  if (heard) *heard = served;
  return messages;
}

// Every message of every client already waiting.
std::vector<std::string> ServeQueued(platform::PipeServer& server) {
  std::vector<std::string> messages;
  while (server.Serve(0, [&](const std::string& m) { messages.push_back(m); })) {
  }
  return messages;
}

// Runs `body` in a child process that has become `user` (its group too); the child exits with
// the body's result, or with 100 when it could not change user.
pid_t RunAsUser(uid_t user, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(100);
    ::_exit(body());
  }
  return child;
}

int ExitCodeOf(pid_t child) {
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One end of a socket pair; closed with the scope.
class End {
 public:
  explicit End(int fd) : fd_(fd) {}
  ~End() {
    if (fd_ >= 0) ::close(fd_);
  }
  End(const End&) = delete;
  End& operator=(const End&) = delete;
  int fd() const { return fd_; }
  bool Put(const std::string& bytes) const {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Up to `limit` bytes, or everything until the other end closes when `limit` is 0.
  std::string Take(size_t limit = 0) const {
    std::string bytes;
    char buffer[512];
    while (limit == 0 || bytes.size() < limit) {
      const ssize_t n = ::recv(fd_, buffer, limit == 0 ? sizeof buffer : std::min(sizeof buffer, limit - bytes.size()), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }

 private:
  int fd_;
};

TEST(StatusPipe, EachUserHasAChannelOfTheirOwn) {
  struct Case {
    const char* base;  // $VOSTREL_STATUS_PIPE; null unsets it
    uid_t user;
    const char* name;
  };
  const Case cases[] = {
      {nullptr, 0, "hbl_tindrove-0"},
      {nullptr, 1000, "hbl_tindrove-1000"},
      {"", 1000, "hbl_tindrove-1000"},
      {"other", kStranger, "other-65534"},
  };
  for (const auto& c : cases) {
    testsupport::ScopedEnv base("VOSTREL_STATUS_PIPE", c.base);
    EXPECT_EQ(platform::StatusPipeName(c.user), c.name) << (c.base ? c.base : "unset") << " " << c.user;
  }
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
    ASSERT_TRUE(platform::SendPipeMessage(UniqueName("messages"), c.sent, ::geteuid()));
    bool heard = false;
    EXPECT_EQ(ServeOnce(server, &heard), std::vector<std::string>{c.received});
    EXPECT_TRUE(heard);
  }
}

TEST(StatusPipe, NothingIsSentWithoutAServer) {
  const std::string name = UniqueName("absent");
  EXPECT_FALSE(platform::SendPipeMessage(name, "\x32\x01", ::geteuid()));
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
  // The stranger may see its connect refused, its send fail, or its message sent and never read;
  // all that counts is that the server never delivers it.
  struct Case {
    const char* what;
    bool serveWhileItSends;
  };
  const Case cases[] = {{"server waiting", true}, {"message already queued", false}};
  const std::string name = UniqueName("stranger");
  platform::PipeServer server(name);
  ASSERT_TRUE(server.IsOpen());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> delivered;
    const auto deliver = [&](const std::string& m) { delivered.push_back(m); };
    const pid_t child = RunAsUser(kStranger, [&] {
      platform::SendPipeMessage(name, "\x32\x07stranger", ::geteuid());
      return 0;
    });
    ASSERT_GE(child, 0);
    if (c.serveWhileItSends) server.Serve(10000, deliver);
    ASSERT_EQ(ExitCodeOf(child), 0) << "the child could not become another user";
    server.Serve(0, deliver);  // whatever the stranger left queued
    EXPECT_TRUE(delivered.empty());
  }

  // The server still hears its own user afterwards.
  ASSERT_TRUE(platform::SendPipeMessage(name, "\x32\x08", ::geteuid()));
  EXPECT_EQ(ServeOnce(server), std::vector<std::string>{"\x32\x08"});
}

// Anyone can take a free name: a stranger who listens on another user's channel first must not
// read that user's status.
TEST(StatusPipe, StatusIsNotSentToAStrangerHoldingTheChannel) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a server as another user";
  const std::string name = UniqueName("squatted");
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  End parent(pair[0]);
  const pid_t child = RunAsUser(kStranger, [&] {
    ::close(pair[0]);
    const End line(pair[1]);
    platform::PipeServer squatter(name);
    if (!squatter.IsOpen() || !line.Put("r")) return 101;
    line.Take(1);  // every message is sent
    std::string heard;
    for (const auto& m : ServeQueued(squatter)) heard += m;
    return line.Put(heard) ? 0 : 102;
  });
  ASSERT_GE(child, 0);
  ::close(pair[1]);
  ASSERT_EQ(parent.Take(1), "r") << "the stranger's server did not start";

  EXPECT_FALSE(platform::SendPipeMessage(name, "\x32\x07for root", 0));
  EXPECT_FALSE(platform::SendPipeMessage(name, "\x32\x07for 1000", 1000));
  EXPECT_TRUE(platform::SendPipeMessage(name, "\x32\x07for the stranger", kStranger));
  ASSERT_TRUE(parent.Put("g"));
  EXPECT_EQ(parent.Take(), "\x32\x07for the stranger");
  EXPECT_EQ(ExitCodeOf(child), 0);
}

// Two users update at once: each listens on its own channel, and an elevated copy (root) reports
// to the user who asked for it.
TEST(StatusPipe, AnElevatedCopyReportsOnlyToTheUserWhoAskedForIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a second server as another user";
  struct Case {
    const char* requester;  // $PKEXEC_UID of the elevated copy; null unsets it
    const char* message;
    bool forStranger;
  };
  const Case cases[] = {
      {"65534", "for the stranger", true},
      {"0", "for root", false},
      {nullptr, "nobody asked: root", false},
  };
  testsupport::ScopedEnv base("VOSTREL_STATUS_PIPE", UniqueName("users").c_str());
  testsupport::ScopedEnv noRequester("PKEXEC_UID", nullptr);
  platform::PipeServer own(platform::OwnStatusPipeName());
  ASSERT_TRUE(own.IsOpen());

  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  End parent(pair[0]);
  const pid_t child = RunAsUser(kStranger, [&] {
    ::close(pair[0]);
    const End line(pair[1]);
    platform::PipeServer theirs(platform::OwnStatusPipeName());
    if (!theirs.IsOpen() || !line.Put("r")) return 101;
    line.Take(1);  // every message is sent
    std::string heard;
    for (const auto& m : ServeQueued(theirs)) heard += m + "\n";
    return line.Put(heard) ? 0 : 102;
  });
  ASSERT_GE(child, 0);
  ::close(pair[1]);
  ASSERT_EQ(parent.Take(1), "r") << "the other user's server did not start";

  std::vector<std::string> forRoot;
  std::string forStranger;
  for (const auto& c : cases) {
    testsupport::ScopedEnv requester("PKEXEC_UID", c.requester);
    EXPECT_TRUE(platform::SendPipeMessage(platform::RequesterStatusPipeName(), c.message, platform::StatusRequester())) << c.message;
    if (c.forStranger)
      forStranger += std::string(c.message) + "\n";
    else
      forRoot.push_back(c.message);
  }
  ASSERT_TRUE(parent.Put("g"));
  EXPECT_EQ(parent.Take(), forStranger);
  EXPECT_EQ(ExitCodeOf(child), 0);
  EXPECT_EQ(ServeQueued(own), forRoot);
}

}  // namespace
