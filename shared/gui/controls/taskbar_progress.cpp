/*
 * Passes progress to the task bar through one signal object, which the first value or
 * indeterminate request opens and the later calls share.
 */
#include "gui/controls/taskbar_progress.h"

#include <cstdint>

using platform::TaskbarState;

TaskbarProgress::TaskbarProgress(wxWindow* window) : window_(window) {}

TaskbarProgress::~TaskbarProgress() {
  if (signal_) signal_->SetState(TaskbarState::None);
}

bool TaskbarProgress::Connect() {
  if (!signal_) signal_ = platform::TaskbarSignal::Open();
  return signal_ != nullptr;
}

void TaskbarProgress::SetValue(int value, int maximum) {
  if (!window_ || !Connect()) return;
  // Sent with every value, so new progress also ends a paused or error state; a value of 0 changes
  // only the state.
  signal_->SetState(TaskbarState::Normal);
  // Widened as they come, like the native call: a negative maximum shows as a tiny share.
  if (value > 0) signal_->SetValue(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)),
                                   static_cast<std::uint64_t>(static_cast<std::int64_t>(maximum)));
}

void TaskbarProgress::SetIndeterminate() {
  if (!window_ || !Connect()) return;
  signal_->SetState(TaskbarState::Indeterminate);
}

void TaskbarProgress::SetPaused(bool paused) {
  // False gives the normal state, not the one before: it also ends an error or an indeterminate
  // bar.
  if (signal_) signal_->SetState(paused ? TaskbarState::Paused : TaskbarState::Normal);
}

void TaskbarProgress::SetError(bool error) {
  if (signal_) signal_->SetState(error ? TaskbarState::Error : TaskbarState::Normal);
}

void TaskbarProgress::Clear() {
  if (signal_) signal_->SetState(TaskbarState::None);
}
