// The parent's end of the status pipe while an elevated copy installs: every message the copy
// sends is passed on to this copy's own status reporting.
#pragma once

#include <atomic>
#include <memory>

#include <wx/thread.h>

#include "platform/status_pipe.h"

class wxPipeThread : public wxThread {
 public:
  // Joinable: the installer waits for it, so that everything the copy said is shown before the
  // installer goes on.
  explicit wxPipeThread(std::unique_ptr<platform::PipeServer> server);

  // Asks the thread to end: it stops within about 250 ms, after hearing every client that had
  // already connected.
  void Stop() { stop_ = true; }

 protected:
  ExitCode Entry() override;

 private:
  std::unique_ptr<platform::PipeServer> server_;
  std::atomic<bool> stop_{false};
};
