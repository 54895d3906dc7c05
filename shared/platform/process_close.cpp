// The polite close of another process: what a window manager's close box sends, to that
// process's own top-level windows. Spoken through XCB rather than Xlib: Xlib's error handler is
// one for the whole process, and GTK keeps its own there while this may run on another thread.
// libxcb is opened on the first request, so that the command-line program does not load the X
// libraries at every start.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/process.h"

namespace platform {

namespace {

#define VOSTREL_XCB_FUNCTIONS(X) \
  X(xcb_connect) \
  X(xcb_disconnect) \
  X(xcb_connection_has_error) \
  X(xcb_intern_atom) \
  X(xcb_intern_atom_reply) \
  X(xcb_get_property) \
  X(xcb_get_property_reply) \
  X(xcb_get_property_value) \
  X(xcb_get_property_value_length) \
  X(xcb_query_tree) \
  X(xcb_query_tree_reply) \
  X(xcb_query_tree_children) \
  X(xcb_query_tree_children_length) \
  X(xcb_get_window_attributes) \
  X(xcb_get_window_attributes_reply) \
  X(xcb_generate_id) \
  X(xcb_create_window) \
  X(xcb_change_property) \
  X(xcb_flush) \
  X(xcb_wait_for_event) \
  X(xcb_destroy_window) \
  X(xcb_setup_roots_iterator) \
  X(xcb_get_setup) \
  X(xcb_screen_next) \
  X(xcb_request_check) \
  X(xcb_send_event_checked)

struct XcbLibrary {
#define VOSTREL_XCB_POINTER(name) decltype(&::name) name = nullptr;
  VOSTREL_XCB_FUNCTIONS(VOSTREL_XCB_POINTER)
#undef VOSTREL_XCB_POINTER
};

// Null when libxcb cannot be opened; then no window can be asked.
const XcbLibrary* LoadXcb() {
  static const XcbLibrary* library = []() -> const XcbLibrary* {
    void* handle = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto* xcb = new XcbLibrary;  // kept for the life of the process, like the library
    bool complete = true;
#define VOSTREL_XCB_RESOLVE(name) \
  xcb->name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  complete = complete && xcb->name;
    VOSTREL_XCB_FUNCTIONS(VOSTREL_XCB_RESOLVE)
#undef VOSTREL_XCB_RESOLVE
    if (complete) return xcb;
    delete xcb;
    return nullptr;
  }();
  return library;
}

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// ICCCM's WM_STATE values.
constexpr uint32_t kWithdrawnState = 0;
// How deep below a window manager's frame the client window may lie.
constexpr int kFrameDepth = 3;

class Connection {
 public:
  Connection(const XcbLibrary& library, const char* display)
      : xcb(library), c_(xcb.xcb_connect(display, nullptr)) {}
  ~Connection() { xcb.xcb_disconnect(c_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool IsOpen() const { return xcb.xcb_connection_has_error(c_) == 0; }
  xcb_connection_t* get() const { return c_; }

  // An atom only when some client made it: a name nobody uses cannot be on any window.
  xcb_atom_t Atom(const char* name) const {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb.xcb_intern_atom_reply(c_, xcb.xcb_intern_atom(c_, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  // The property's values; nothing when it is missing or of another format.
  std::vector<uint32_t> Cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    Reply<xcb_get_property_reply_t> reply(
        xcb.xcb_get_property_reply(c_, xcb.xcb_get_property(c_, 0, window, property, type, 0, 64), nullptr));
    std::vector<uint32_t> values;
    if (!reply || reply->format != 32 || reply->type != type) return values;
    const auto* data = static_cast<const uint32_t*>(xcb.xcb_get_property_value(reply.get()));
    values.assign(data, data + xcb.xcb_get_property_value_length(reply.get()) / 4);
    return values;
  }

  bool HasProperty(xcb_window_t window, xcb_atom_t property) const {
    Reply<xcb_get_property_reply_t> reply(
        xcb.xcb_get_property_reply(c_, xcb.xcb_get_property(c_, 0, window, property, XCB_ATOM_ANY, 0, 0), nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
  }

  std::string Text(xcb_window_t window, xcb_atom_t property) const {
    Reply<xcb_get_property_reply_t> reply(
        xcb.xcb_get_property_reply(c_, xcb.xcb_get_property(c_, 0, window, property, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!reply || reply->format != 8) return {};
    const auto* data = static_cast<const char*>(xcb.xcb_get_property_value(reply.get()));
    return std::string(data, strnlen(data, static_cast<size_t>(xcb.xcb_get_property_value_length(reply.get()))));
  }

  std::vector<xcb_window_t> Children(xcb_window_t window) const {
    Reply<xcb_query_tree_reply_t> reply(xcb.xcb_query_tree_reply(c_, xcb.xcb_query_tree(c_, window), nullptr));
    if (!reply) return {};
    const xcb_window_t* children = xcb.xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(children, children + xcb.xcb_query_tree_children_length(reply.get()));
  }

  bool IsViewable(xcb_window_t window) const {
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb.xcb_get_window_attributes_reply(c_, xcb.xcb_get_window_attributes(c_, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  // The server's time now, from a property change on a window of our own (ICCCM's way): a close
  // request carries the time of the user's action, and GTK takes it as the time of the last one.
  xcb_timestamp_t ServerTime(xcb_window_t root) const {
    const xcb_window_t window = xcb.xcb_generate_id(c_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb.xcb_create_window(c_, 0, window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &events);
    xcb.xcb_change_property(c_, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb.xcb_flush(c_);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t* event = xcb.xcb_wait_for_event(c_)) {
      const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
      if (found) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
      std::free(event);
      if (found) break;
    }
    xcb.xcb_destroy_window(c_, window);
    return time;
  }

  const XcbLibrary& xcb;

 private:
  xcb_connection_t* c_;
};

// The client window at or below `window`: the first carrying WM_STATE, which a window manager
// puts on the windows it manages inside its frames. None when there is none.
xcb_window_t FindClient(const Connection& x, xcb_window_t window, xcb_atom_t wmState, int depth) {
  if (x.HasProperty(window, wmState)) return window;
  if (depth == kFrameDepth) return XCB_WINDOW_NONE;
  for (xcb_window_t child : x.Children(window))
    if (xcb_window_t client = FindClient(x, child, wmState, depth + 1)) return client;
  return XCB_WINDOW_NONE;
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

bool AskProcessToClose(int pid) {
  const char* display = std::getenv("DISPLAY");
  if (pid <= 0 || !display || !*display) return false;
  const XcbLibrary* library = LoadXcb();
  if (!library) return false;
  const XcbLibrary& xcb = *library;
  Connection x(xcb, display);
  if (!x.IsOpen()) return false;
  const xcb_atom_t netWmPid = x.Atom("_NET_WM_PID");
  const xcb_atom_t protocols = x.Atom("WM_PROTOCOLS");
  const xcb_atom_t deleteWindow = x.Atom("WM_DELETE_WINDOW");
  const xcb_atom_t wmState = x.Atom("WM_STATE");
  const xcb_atom_t clientMachine = x.Atom("WM_CLIENT_MACHINE");
  // No window can name a process or take a close request without these.
  if (netWmPid == XCB_ATOM_NONE || protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) return false;
  const std::string host = HostName();

  bool asked = false;
  for (auto screens = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(x.get())); screens.rem; xcb.xcb_screen_next(&screens)) {
    const xcb_window_t root = screens.data->root;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    for (xcb_window_t top : x.Children(root)) {
      // Without a window manager the root's children are the clients themselves.
      const xcb_window_t managed = wmState == XCB_ATOM_NONE ? xcb_window_t{XCB_WINDOW_NONE} : FindClient(x, top, wmState, 0);
      const xcb_window_t window = managed ? managed : top;
      const auto owner = x.Cardinals(window, netWmPid, XCB_ATOM_CARDINAL);
      if (owner.size() != 1 || owner[0] != static_cast<uint32_t>(pid)) continue;
      // A process id names a process of this machine only.
      const std::string machine = clientMachine == XCB_ATOM_NONE ? std::string() : x.Text(window, clientMachine);
      if (!machine.empty() && !host.empty() && machine != host) continue;
      // Dialogs and other owned windows close with their owner.
      if (x.HasProperty(window, XCB_ATOM_WM_TRANSIENT_FOR)) continue;
      // Hidden windows (and the toolkit's unmapped helpers) are not the user's to close.
      if (managed) {
        const auto state = x.Cardinals(window, wmState, wmState);
        if (state.empty() || state[0] == kWithdrawnState) continue;
      } else if (!x.IsViewable(window)) {
        continue;
      }
      // A window that does not take the request is left alone: closing it otherwise is a kill.
      bool takesDelete = false;
      for (uint32_t atom : x.Cardinals(window, protocols, XCB_ATOM_ATOM)) takesDelete = takesDelete || atom == deleteWindow;
      if (!takesDelete) continue;

      if (time == XCB_CURRENT_TIME) time = x.ServerTime(root);
      xcb_client_message_event_t message;
      std::memset(&message, 0, sizeof message);
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 32;
      message.window = window;
      message.type = protocols;
      message.data.data32[0] = deleteWindow;
      message.data.data32[1] = time;
      xcb_generic_error_t* error = xcb.xcb_request_check(
          x.get(), xcb.xcb_send_event_checked(x.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message)));
      // A window that went meanwhile was not asked.
      if (error)
        std::free(error);
      else
        asked = true;
    }
  }
  return asked;
}

}  // namespace platform
