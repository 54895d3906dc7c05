// Runs Install for the main window: queue, wait, verify, install and report, off the main thread.
#pragma once

#include <wx/thread.h>

class wxEvtHandler;

// Detached: it deletes itself when done. Reports go through ReportStatus; the finished (1) and
// restart (4) events go straight to the form.
class DownloadGuiThread : public wxThread {
 public:
  explicit DownloadGuiThread(wxEvtHandler* form);

 protected:
  ExitCode Entry() override;

 private:
  wxEvtHandler* form_;  // not owned
};
