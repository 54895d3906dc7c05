// Progress value and state on the task-bar button of one top-level window.
#pragma once

#include <memory>

#include "platform/taskbar.h"

class wxWindow;

class TaskbarProgress {
 public:
  // window: not owned; with none, every call does nothing.
  explicit TaskbarProgress(wxWindow* window);
  // Clears the state when the desktop was reached.
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // Switches to the normal state, then shows value of maximum when value is above 0.
  void SetValue(int value, int maximum);
  void SetIndeterminate();
  // These three act only once SetValue or SetIndeterminate reached the desktop.
  void SetPaused(bool paused);
  void SetError(bool error);
  void Clear();

  // Whether the desktop's task bar was reached.
  bool IsConnected() const { return signal_ != nullptr; }

 private:
  // Reaches the desktop when not yet done; false when it cannot be had (tried again next time).
  bool Connect();

  wxWindow* window_;
  std::unique_ptr<platform::TaskbarSignal> signal_;
};
