// Progress on the program's task-bar button: the desktop's launcher entry, over the session D-Bus.
// docs/platform.md ("Taskbar progress") is the contract.
#pragma once

#include <cstdint>
#include <memory>

typedef struct _GDBusConnection GDBusConnection;

namespace platform {

// The progress states of a task-bar button, numbered as the callers number them.
enum class TaskbarState : int { None = 0, Indeterminate = 1, Normal = 2, Error = 4, Paused = 8 };

// The launcher entry of "tindrove.desktop". Each call sends one signal; nothing waits for an answer.
class TaskbarSignal {
 public:
  // A connection of its own to the session bus; null when no session bus can be reached.
  static std::unique_ptr<TaskbarSignal> Open();
  // Sends what is still queued, then closes the connection.
  ~TaskbarSignal();
  TaskbarSignal(const TaskbarSignal&) = delete;
  TaskbarSignal& operator=(const TaskbarSignal&) = delete;

  void SetState(TaskbarState state);
  // completed of total, sent as a share from 0 to 1; nothing is sent for a total of 0.
  void SetValue(std::uint64_t completed, std::uint64_t total);

 private:
  explicit TaskbarSignal(GDBusConnection* connection) : connection_(connection) {}
  GDBusConnection* connection_;
};

}  // namespace platform
