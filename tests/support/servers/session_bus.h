// A private session D-Bus for tests, and a recorder of the task-bar signals sent on it.
#pragma once

#include <optional>
#include <string>
#include <vector>

typedef struct _GSubprocess GSubprocess;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

namespace testsupport {

// dbus-daemon started for the scope and stopped at its end. Throws when it does not start.
class SessionBus {
 public:
  // listen: a D-Bus address for the daemon to listen on; empty takes the session default.
  explicit SessionBus(const std::string& listen = {});
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  const std::string& address() const { return address_; }

 private:
  GSubprocess* daemon_ = nullptr;
  std::string address_;
};

// One launcher-entry Update signal; a property the signal did not carry is empty.
struct LauncherUpdate {
  std::string appUri;
  std::optional<bool> progressVisible;
  std::optional<bool> urgent;
  std::optional<double> progress;
};

// Subscribes to launcher-entry signals on the bus at construction (the subscription is in force
// when the constructor returns).
class LauncherRecorder {
 public:
  explicit LauncherRecorder(const std::string& address);
  ~LauncherRecorder();
  LauncherRecorder(const LauncherRecorder&) = delete;
  LauncherRecorder& operator=(const LauncherRecorder&) = delete;

  // Waits until at least count signals arrived in all (a generous guard ends a lost wait) and
  // returns every signal received so far, oldest first; the list is emptied.
  std::vector<LauncherUpdate> Take(size_t count);

 private:
  static void OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*, void*);
  GMainContext* context_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  unsigned subscription_ = 0;
  std::vector<LauncherUpdate> received_;
};

}  // namespace testsupport
