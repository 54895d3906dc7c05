// Waits for a program's report of its first paint (VOSTREL_FIRST_PAINT naming a FIFO: a line with
// the window's name and the process id) and asks that process's window to close, as a window
// manager's close box does.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib's macros would rename the tests' own words.
#undef Status
#undef None
#undef Bool
#undef Success

namespace firstpaint {

// A FIFO at the path, open for reading without waiting for a writer.
class Fifo {
 public:
  explicit Fifo(const std::filesystem::path& path) : path_(path) {
    ::mkfifo(path.c_str(), 0600);
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~Fifo() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  // The first line written, or empty when none came within the time.
  std::string ReadLine(int timeoutMs) {
    std::string line;
    pollfd p{fd_, POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, timeoutMs) > 0) {
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) line.append(buffer, static_cast<size_t>(n));
      else if (n == 0 && (p.revents & POLLHUP)) break;
    }
    return line;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// The process that made the window, from _NET_WM_PID; 0 when it is not set.
inline long WindowPid(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) == 0 && data) {
    if (items == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

inline Window FindWindow(Display* display, Window window, const std::string& title, long pid) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool found = title == name && WindowPid(display, window) == pid;
    XFree(name);
    if (found) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(display, children[i], title, pid);
    if (children) XFree(children);
  }
  return found;
}

// Sends WM_DELETE_WINDOW to the process's top-level window of that title; false when there is none.
inline bool CloseWindow(const std::string& displayName, const std::string& title, long pid) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  const Window window = FindWindow(display, DefaultRootWindow(display), title, pid);
  if (window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  }
  XCloseDisplay(display);
  return window != 0;
}

}  // namespace firstpaint
