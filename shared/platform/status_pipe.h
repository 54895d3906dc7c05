// The local message channel an elevated copy reports its progress over.
// A SOCK_SEQPACKET socket in the abstract namespace: one send is one message.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace platform {

// The channel of one user: the base name ($VOSTREL_STATUS_PIPE when set, else "hbl_tindrove"),
// "-" and the user's id. The abstract namespace is shared by the whole machine, so each user
// needs a channel of their own.
std::string StatusPipeName(uid_t user);

// The channel this process listens on: its own effective user's.
std::string OwnStatusPipeName();

// The user this process's status goes to: in an elevated copy the requesting user (root when
// none is known), otherwise itself.
uid_t StatusRequester();

// That user's channel.
std::string RequesterStatusPipeName();

// Connects to the channel, sends `message` as one message and disconnects, without waiting:
// when the server's queue is full or it cannot take the message at once, nothing is sent. The listening end must run as root or
// as `listener`: any user can take a free name in the abstract namespace, and a stranger
// listening there must not read another user's status. False, with nothing sent, when no
// server listens, it runs as someone else or it is busy. With `busyWaitMs`, a server whose
// queue is full is tried again for up to that long; one that is not there is not waited for.
bool SendPipeMessage(const std::string& name, const std::string& message, uid_t listener, int busyWaitMs = 0);

// The listening end. Clients are served one at a time; only clients running as root or as
// this process's user are heard.
class PipeServer {
 public:
  static constexpr size_t kMaxMessage = 256;

  explicit PipeServer(const std::string& name);
  ~PipeServer();
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // False when the name was taken or the socket could not be made.
  bool IsOpen() const { return fd_ >= 0; }

  // Waits up to timeoutMs for a client, then hands each message it sends (cut to kMaxMessage
  // bytes) to onMessage until it disconnects or stays silent for timeoutMs. True when a
  // client was heard; false on time-out or when the client was turned away.
  bool Serve(int timeoutMs, const std::function<void(const std::string&)>& onMessage);

 private:
  int fd_ = -1;
};

}  // namespace platform
