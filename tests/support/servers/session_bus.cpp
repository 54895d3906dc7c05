/*
 * Runs a private dbus-daemon as a child process and records the launcher signals sent on it. The
 * daemon prints its address on standard output, and a recorder given that address connects as an
 * ordinary bus client. Signals are delivered on the recorder's own main context, so OnSignal runs
 * only while Take or the destructor iterates it; the two share received_ without a lock.
 */
#include "servers/session_bus.h"

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>

#include <gio/gio.h>

namespace testsupport {

SessionBus::SessionBus(const std::string& listen) {
  GError* error = nullptr;
  const std::string address = "--address=" + listen;
  // Its stderr is silenced: as root it warns that it cannot raise its file limit.
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  // A test that crashes takes its daemon with it.
  g_subprocess_launcher_set_child_setup(
      launcher, [](gpointer) { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
  // An empty listen puts the null in the address's place, which ends the argument list right after
  // --print-address. With --nofork the daemon stays our direct child, so signals and waits reach
  // it.
  daemon_ = g_subprocess_launcher_spawn(launcher, &error, "dbus-daemon", "--session", "--nofork", "--nopidfile",
                                        "--print-address", listen.empty() ? nullptr : address.c_str(), nullptr);
  g_object_unref(launcher);
  if (!daemon_) {
    const std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error("cannot start dbus-daemon: " + message);
  }
  // Reading the line blocks until the daemon has printed its address, so it is already listening
  // when the constructor returns.
  GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
  gchar* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
  g_object_unref(out);
  // The destructor does not run when a constructor throws, so the child is killed, reaped and
  // released here.
  if (!line || !*line) {
    g_free(line);
    g_subprocess_force_exit(daemon_);
    g_subprocess_wait(daemon_, nullptr, nullptr);
    g_object_unref(daemon_);
    throw std::runtime_error("dbus-daemon printed no address");
  }
  address_ = line;
  g_free(line);
}

SessionBus::~SessionBus() {
  g_subprocess_send_signal(daemon_, SIGTERM);
  g_subprocess_wait(daemon_, nullptr, nullptr);
  g_object_unref(daemon_);
}

LauncherRecorder::LauncherRecorder(const std::string& address) {
  context_ = g_main_context_new();
  GError* error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection_) {
    const std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    g_main_context_unref(context_);
    throw std::runtime_error("cannot connect to the test bus: " + message);
  }
  // GDBus delivers a subscription's signals on the context that is thread-default when
  // subscribing, so the push is needed for this one call only.
  g_main_context_push_thread_default(context_);
  subscription_ = g_dbus_connection_signal_subscribe(connection_, nullptr, "com.canonical.Unity.LauncherEntry", "Update",
                                                     nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &LauncherRecorder::OnSignal,
                                                     this, nullptr);
  g_main_context_pop_thread_default(context_);
  // The bus handles our requests in order: once this answer is back, the match rule is in force.
  GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
}

LauncherRecorder::~LauncherRecorder() {
  // After this no new signal is queued for this object, which must stay alive while the loop below
  // drains the context.
  g_dbus_connection_signal_unsubscribe(connection_, subscription_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
  // Let the subscription's pending callbacks and clean-up run before the context goes.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_main_context_unref(context_);
}

void LauncherRecorder::OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                                void* self) {
  LauncherUpdate update;
  const gchar* uri = nullptr;
  GVariant* properties = nullptr;
  // The & borrows the string from parameters, so it is copied at once; the @ returns a new
  // reference to the dictionary, released below.
  g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
  update.appUri = uri;
  gboolean flag = FALSE;
  double share = 0;
  // The lookup also fails when the value has another type, so such a property stays empty like an
  // absent one.
  if (g_variant_lookup(properties, "progress-visible", "b", &flag)) update.progressVisible = flag != FALSE;
  if (g_variant_lookup(properties, "urgent", "b", &flag)) update.urgent = flag != FALSE;
  if (g_variant_lookup(properties, "progress", "d", &share)) update.progress = share;
  g_variant_unref(properties);
  static_cast<LauncherRecorder*>(self)->received_.push_back(update);
}

// Take(2) with three signals received returns all three; Take(0) returns what is already recorded
// without dispatching anything.
std::vector<LauncherUpdate> LauncherRecorder::Take(size_t count) {
  bool lost = false;
  GSource* guard = g_timeout_source_new_seconds(20);
  g_source_set_callback(
      guard,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &lost, nullptr);
  // The guard sits on the same context, so it wakes the blocking iteration below; after it fires,
  // fewer than count signals may be returned.
  g_source_attach(guard, context_);
  while (received_.size() < count && !lost) g_main_context_iteration(context_, TRUE);
  // The callback holds a pointer to the local flag, so the source must be gone before this
  // function returns.
  g_source_destroy(guard);
  g_source_unref(guard);
  std::vector<LauncherUpdate> out;
  out.swap(received_);
  return out;
}

}  // namespace testsupport
