/*
 * Passes short messages between processes of one machine over Unix sockets. SendPipeMessage makes
 * a connection, checks who listens and sends one message; PipeServer binds its name once, and each
 * Serve call takes one client and hands its messages to a callback. Both ends build the address
 * through MakeAddress, so they agree on its exact bytes, and both check the other's user id before
 * a message is sent or read.
 */
#include "platform/status_pipe.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/elevation.h"

namespace platform {

namespace {

// Abstract-namespace address: a leading NUL, then the name (no file, nothing to clean up).
bool MakeAddress(const std::string& name, sockaddr_un& address, socklen_t& length) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (name.empty() || name.size() + 1 > sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // In an abstract name every byte within the length counts, so the unused zeros after the name
  // must stay outside it. On Linux "abc" gives 2 + 1 + 3 = 6.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  // A peer that hung up also makes poll return above 0, so the recv that follows gets to see the
  // end of the connection.
  return r > 0;
}

// Root, or `user`: for a client the one who connected, for a server the one who listens.
bool PeerIsRootOr(int fd, uid_t user) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == 0 || cred.uid == user;
}

}  // namespace

std::string StatusPipeName(uid_t user) {
  const char* name = std::getenv("VOSTREL_STATUS_PIPE");
  // A variable set to nothing counts as unset: user 1000 then gets "hbl_tindrove-1000".
  return std::string(name && *name ? name : "hbl_tindrove") + "-" + std::to_string(user);
}

std::string OwnStatusPipeName() { return StatusPipeName(::geteuid()); }

uid_t StatusRequester() { return ElevationRequester().value_or(::geteuid()); }

std::string RequesterStatusPipeName() { return StatusPipeName(StatusRequester()); }

bool SendPipeMessage(const std::string& name, const std::string& message, uid_t listener, int busyWaitMs) {
  sockaddr_un address;
  socklen_t length;
  if (!MakeAddress(name, address, length)) return false;
  // A server whose queue is full, or that does not take the message at once, loses it rather
  // than holding the sender, unless the caller allows a short wait for a full queue.
  for (int waited = 0;; waited += 5) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool sent = false;
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    // errno has to be read before close can change it. EAGAIN is a non-blocking connect meeting a
    // full queue; other failures are not retried.
    const bool busy = !connected && errno == EAGAIN;
    if (connected && PeerIsRootOr(fd, listener)) {
      const ssize_t n = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      sent = n >= 0 && static_cast<size_t>(n) == message.size();
    }
    ::close(fd);
    // With busyWaitMs 10 a full queue is tried at most three times, at waited 0, 5 and 10, each
    // time with a new socket; with 0 it is tried once.
    if (sent || !busy || waited >= busyWaitMs) return sent;
    ::poll(nullptr, 0, 5);
  }
}

PipeServer::PipeServer(const std::string& name) {
  sockaddr_un address;
  socklen_t length;
  if (!MakeAddress(name, address, length)) return;
  fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0) {
    ::close(fd_);
    // The -1 keeps the destructor from closing the descriptor a second time and makes Serve return
    // false at once.
    fd_ = -1;
  }
}

PipeServer::~PipeServer() {
  if (fd_ >= 0) ::close(fd_);
}

bool PipeServer::Serve(int timeoutMs, const std::function<void(const std::string&)>& onMessage) {
  if (fd_ < 0 || !WaitReadable(fd_, timeoutMs)) return false;
  const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return false;
  const bool trusted = PeerIsRootOr(client, ::geteuid());
  if (trusted) {
    char buffer[kMaxMessage];
    // The time-out starts afresh for each message: it bounds the silence between messages, not the
    // whole connection.
    while (WaitReadable(client, timeoutMs)) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      onMessage(std::string(buffer, static_cast<size_t>(n)));
    }
  }
  ::close(client);
  return trusted;
}

}  // namespace platform
