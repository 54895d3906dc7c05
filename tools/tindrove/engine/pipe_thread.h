// The parent's end of the status pipe while an elevated copy installs: every status the copy
// sends is passed on to this copy's own status reporting, and the reasons it gives for failed
// installs are kept.
#pragma once

#include <atomic>
#include <memory>

#include <wx/thread.h>

#include "engine/status.h"
#include "platform/status_pipe.h"

class wxPipeThread : public wxThread {
 public:
  // Joinable: the installer waits for it, so that everything the copy said is shown before the
  // installer goes on.
  explicit wxPipeThread(std::unique_ptr<platform::PipeServer> server);

  // Asks the thread to end: it stops within about 250 ms, after hearing every client that had
  // already connected.
  void Stop() { stop_ = true; }
  // What the copy said about the installs that failed; read once the thread has ended.
  const InstallFailures& Failures() const { return failures_; }

 protected:
  ExitCode Entry() override;

 private:
  std::unique_ptr<platform::PipeServer> server_;
  std::atomic<bool> stop_{false};
  InstallFailures failures_;
};
