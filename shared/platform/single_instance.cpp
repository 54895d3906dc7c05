#include "platform/single_instance.h"

#include <cstddef>
#include <cstring>

#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/status_pipe.h"

namespace platform {

namespace {

constexpr char kShow[] = "show";
// Clients that connected but have not spoken yet; more are turned away.
constexpr size_t kMaxWaitingClients = 8;

bool ClientIsRootOrOwnUser(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == 0 || cred.uid == ::geteuid();
}

}  // namespace

// GLib calls back through plain functions.
struct InstanceListenerEvents {
  static gboolean OnConnection(gint, GIOCondition, gpointer listener) {
    static_cast<InstanceListener*>(listener)->Accept();
    return G_SOURCE_CONTINUE;
  }
  static gboolean OnClient(gint fd, GIOCondition, gpointer listener) {
    static_cast<InstanceListener*>(listener)->Read(fd);
    return G_SOURCE_REMOVE;
  }
};

std::string InstanceChannelName() { return OwnStatusPipeName() + "-instance"; }

bool AskRunningInstanceToShow() { return SendPipeMessage(InstanceChannelName(), kShow, ::geteuid()); }

InstanceListener::InstanceListener(std::function<void()> onShow) : on_show_(std::move(onShow)) {
  const std::string name = InstanceChannelName();
  sockaddr_un address;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (name.size() + 1 > sizeof address.sun_path) return;
  // The abstract namespace: a leading NUL, no file to clean up.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  source_ = g_unix_fd_add(fd_, G_IO_IN, &InstanceListenerEvents::OnConnection, this);
}

InstanceListener::~InstanceListener() {
  for (const auto& [client, source] : clients_) {
    g_source_remove(source);
    ::close(client);
  }
  if (source_) g_source_remove(source_);
  if (fd_ >= 0) ::close(fd_);
}

void InstanceListener::Accept() {
  for (;;) {
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) return;
    // The request arrives after the connection: each client gets a watch of its own, so a client
    // that never speaks holds up nothing.
    if (!ClientIsRootOrOwnUser(client) || clients_.size() >= kMaxWaitingClients) {
      ::close(client);
      continue;
    }
    clients_[client] =
        g_unix_fd_add(client, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &InstanceListenerEvents::OnClient, this);
  }
}

void InstanceListener::Read(int client) {
  char buffer[PipeServer::kMaxMessage];
  const ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
  // The watch ends with this call: GLib drops it when the callback says so.
  clients_.erase(client);
  ::close(client);
  if (n == static_cast<ssize_t>(sizeof kShow - 1) && std::memcmp(buffer, kShow, sizeof kShow - 1) == 0 && on_show_)
    on_show_();
}

}  // namespace platform
