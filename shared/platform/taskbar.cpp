#include "platform/taskbar.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include <gio/gio.h>

namespace platform {

namespace {

constexpr const char* kAppUri = "application://tindrove.desktop";
constexpr const char* kObjectPath = "/com/canonical/unity/launcherentry/tindrove";
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

// Only a bus that is already there: GIO's own lookup may autolaunch a daemon, which we never want.
std::string SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st {};
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string result = std::string("unix:path=") + escaped;
  g_free(escaped);
  return result;
}

}  // namespace

std::unique_ptr<TaskbarSignal> TaskbarSignal::Open() {
  const std::string address = SessionBusAddress();
  if (address.empty()) return nullptr;
  GError* error = nullptr;
  // A private connection: the shared one would end the process when the bus goes away.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection) {
    g_clear_error(&error);
    return nullptr;
  }
  return std::unique_ptr<TaskbarSignal>(new TaskbarSignal(connection));
}

TaskbarSignal::~TaskbarSignal() {
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

namespace {

void Emit(GDBusConnection* connection, GVariantBuilder* properties) {
  g_dbus_connection_emit_signal(connection, nullptr, kObjectPath, kInterface, "Update",
                                g_variant_new("(sa{sv})", kAppUri, properties), nullptr);
}

}  // namespace

void TaskbarSignal::SetState(TaskbarState state) {
  // The launcher entry knows only a visible bar and an urgent mark: an indeterminate bar shows
  // empty, an error marks the entry urgent, and a paused bar looks like a running one.
  const bool visible = state != TaskbarState::None;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(visible));
  g_variant_builder_add(&properties, "{sv}", "urgent", g_variant_new_boolean(state == TaskbarState::Error));
  if (state == TaskbarState::Indeterminate) g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(0.0));
  Emit(connection_, &properties);
}

void TaskbarSignal::SetValue(std::uint64_t completed, std::uint64_t total) {
  if (total == 0) return;
  const double share = std::min(1.0, static_cast<double>(completed) / static_cast<double>(total));
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(share));
  Emit(connection_, &properties);
}

}  // namespace platform
