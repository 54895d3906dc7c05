// Runs Install for the main window: queue, wait, verify, install and report, off the main thread.
#pragma once

#include <string>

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

// The whole install run as one gauge. The engine reports each download and each archive's
// unpacking from 0 to 100 on its own; here every download and every install is an equal share of
// the run, announced by the status text that starts it ("Downloading update 2 of 3",
// "Installing update 1", the elevated copy's installs included).
class RunProgress {
 public:
  // `installs`: the updates ticked for the run, each installed once.
  explicit RunProgress(int installs = 0) : installs_(installs) {}

  // The run's percent after a status report (its text, which may be empty, and its percent of
  // the share under way, negative for none). It never goes back, and stays below 100 until Finish.
  int Report(const std::wstring& text, int percent);
  // The run is over: 100.
  int Finish() { return percent_ = 100; }
  int Percent() const { return percent_; }

 private:
  int downloads_ = 0;
  int installs_;
  int share_ = -1;  // the share under way, counted from 0; none before the first announcement
  int percent_ = 0;
};
