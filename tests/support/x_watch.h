// A connection of the test's own to the X display ($DISPLAY), spoken through XCB: it finds other
// processes' windows by their _NET_WM_PID and waits for what happens to them as X events.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>

namespace testsupport {

class XWatch {
 public:
  struct FreeReply {
    void operator()(void* p) const { std::free(p); }
  };
  using Event = std::unique_ptr<xcb_generic_event_t, FreeReply>;

  XWatch() : c_(xcb_connect(nullptr, nullptr)) {
    if (IsOpen()) root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~XWatch() { xcb_disconnect(c_); }
  XWatch(const XWatch&) = delete;
  XWatch& operator=(const XWatch&) = delete;

  bool IsOpen() const { return xcb_connection_has_error(c_) == 0; }
  xcb_connection_t* get() const { return c_; }
  xcb_window_t root() const { return root_; }

  // Reports the maps and unmaps of the windows directly below `window` (the root: top-level
  // windows without a window manager), or, with `own`, of the window itself.
  void Watch(xcb_window_t window, bool own = false) {
    const uint32_t mask = own ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    Sync();
  }

  xcb_atom_t Atom(const char* name) const {
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  // The window's _NET_WM_PID, 0 when it has none.
  uint32_t Pid(xcb_window_t window) const {
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return 0;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  }

  // A text property of the window (such as WM_NAME), empty when it has none.
  std::string Text(xcb_window_t window, const char* name) const {
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(xcb_get_property_value_length(reply.get())));
  }

  // The first top-level window of the process that is on the screen; none when there is none.
  xcb_window_t ShownWindowOf(uint32_t pid) const {
    for (xcb_window_t window : Stack()) {
      std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
          xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
      if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && Pid(window) == pid) return window;
    }
    return XCB_WINDOW_NONE;
  }

  // The root's children, bottom of the stack first.
  std::vector<xcb_window_t> Stack() const {
    std::unique_ptr<xcb_query_tree_reply_t, FreeReply> reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!reply) return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
  }

  // A plain window of the test's own, with the given properties set (32-bit values).
  xcb_window_t MakeWindow(const std::vector<std::pair<const char*, std::vector<uint32_t>>>& properties,
                          xcb_atom_t type = XCB_ATOM_CARDINAL) {
    const xcb_window_t window = xcb_generate_id(c_);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    for (const auto& [name, values] : properties) {
      const xcb_atom_t property = Atom(name);
      xcb_atom_t kind = type;
      if (std::strcmp(name, "WM_PROTOCOLS") == 0) kind = XCB_ATOM_ATOM;
      if (std::strcmp(name, "WM_TRANSIENT_FOR") == 0) kind = XCB_ATOM_WINDOW;
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, property, kind, 32, static_cast<uint32_t>(values.size()),
                          values.data());
    }
    Sync();
    return window;
  }

  // Waits for the first event `match` accepts; null when the connection failed or nothing came
  // within the failure bound.
  Event WaitFor(const std::function<bool(const xcb_generic_event_t&)>& match, int timeoutMs = 60000) {
    for (;;) {
      while (Event event{xcb_poll_for_event(c_)})
        if (match(*event)) return event;
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      if (xcb_connection_has_error(c_) || ::poll(&p, 1, timeoutMs) <= 0) return nullptr;
    }
  }

  // A map (or unmap) of `window`, seen through a watch of its own or of its parent.
  static bool Is(const xcb_generic_event_t& event, uint8_t type, xcb_window_t window) {
    if ((event.response_type & 0x7f) != type) return false;
    if (type == XCB_MAP_NOTIFY) return reinterpret_cast<const xcb_map_notify_event_t&>(event).window == window;
    if (type == XCB_UNMAP_NOTIFY) return reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == window;
    return false;
  }

  // Every request so far has been handled by the server.
  void Sync() const {
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
};

}  // namespace testsupport
