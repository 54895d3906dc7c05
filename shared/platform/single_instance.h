// A second copy of the program hands over to the copy that runs already: it asks that copy, over a
// local channel of the user's own, to show its windows. X11 and Wayland let no process raise
// another's window, but every process may raise its own.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace platform {

// The channel of this process's effective user: the status channel's name (see status_pipe.h)
// and "-instance".
std::string InstanceChannelName();

// Asks the running copy to show its windows; false when no copy of this user listens.
bool AskRunningInstanceToShow();

// The running copy's end. Requests are heard through GLib's default main context, so `onShow`
// runs on the thread that runs the toolkit's main loop; only clients running as root or as this
// process's user are heard.
class InstanceListener {
 public:
  explicit InstanceListener(std::function<void()> onShow);
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  // False when the name was taken or the socket could not be made.
  bool IsOpen() const { return fd_ >= 0; }

 private:
  friend struct InstanceListenerEvents;
  void Accept();
  void Read(int client);

  std::function<void()> on_show_;
  int fd_ = -1;
  unsigned source_ = 0;
  // Connected clients whose request has not arrived yet, and their watches.
  std::map<int, unsigned> clients_;
};

}  // namespace platform
