// What both of the updater's application objects do: the command line, start-up, the
// command-line modes and shutdown. The program runs it in a console application object; a run
// with windows runs it in `App`, which lives in the window module.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/update_request.h"

class UpdateEngine;
class wxAppConsole;
class wxCmdLineParser;
class wxSingleInstanceChecker;

// An install parameter "application=file", lower-cased.
using InstallFile = std::pair<std::wstring, std::wstring>;

// The pair of a positional parameter, or false when it has no usable "=": one at position 1 or
// later with at least six characters after it.
bool ParseInstallParameter(const std::wstring& parameter, InstallFile* pair);

// The request an install pair asks for, or null when the pair is unusable. The file's presence
// in the settings folder is the caller's affair.
UpdateRequest* MakeInstallRequest(const InstallFile& pair);

// The settings folder, created when missing. A run as root keeps the machine's, below the common
// application-data folder (a folder kept under the maker's earlier name takes its place when the
// new one is empty); an ordinary user's run keeps a folder of its own below the user's data folder.
// Either is used only when no other user can change it or a folder above it
// (platform::WhyOthersCanChange); the working folder serves when it cannot be made, under the same
// rule. Empty when the run must not go on (the line is said).
std::wstring PrepareSettingsFolder();

// The settings folder of the user's own runs, as a run as root finds it for that user (the
// account's home); empty when the account has none.
std::wstring RequesterSettingsFolder(uid_t requester);

// Why a run as root must not install from the folder's archives ("it ..."): another user than the
// requester could change it (platform::WhyOthersCanChange). Empty when it may.
std::string WhyNotInstallFromAsRoot(const std::wstring& folder);

enum class WindowNeed { kNone, kWindowMode, kProgressDialog };

// The command line as it reads before any application object exists.
struct CommandLineLook {
  // What windows it asks for; one that does not parse needs none: the console reports it.
  WindowNeed windows = WindowNeed::kNone;
  // The usage text when it asks for help (-h, --help, /h), else empty.
  std::string usage;
};
CommandLineLook LookAtCommandLine(int argc, char** argv);

// Why a check failed, as one line on standard error.
void ReportCheckFailure(const std::wstring& error);
// "Vostrel Update: " and the text as one line on standard error.
void ReportFailureLine(std::wstring line);
// "the update of ledger to 1.0.0.1", "the data file rates of ledger": a request in a line.
std::wstring DescribeRequest(const UpdateRequest& request);
// Hands the reason a request was not installed elsewhere; false when it did not go.
using InstallFailureTeller = std::function<bool(const UpdateRequest& request, const std::wstring& why)>;
// One such line for each request that ended neither installed nor passed over: what it was and
// why ("<request> was not installed: <why>"), unless `tell` takes the reason.
void ReportInstallFailures(const UpdateRequestList& requests, const InstallFailureTeller& tell = {});

// Whether the environment names a display to open windows on.
bool HasDisplayVariable();

class AppCore {
 public:
  explicit AppCore(wxAppConsole& app);
  ~AppCore();
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;

  // The updater's options, after the standard ones of the application object.
  static void DescribeCommandLine(wxCmdLineParser& parser);
  void ReadCommandLine(const wxCmdLineParser& parser);
  // `auto` without `silent`: the run shows its progress in a dialog.
  bool ShowsProgress() const { return auto_mode_ && !silent_; }
  // No command-line mode was asked for: the run has its main window.
  bool IsWindowMode() const { return !install_mode_ && !auto_mode_ && !cmd_mode_ && data_request_.empty(); }

  // The single-instance check and the settings folder; false ends the run. A copy that finds
  // another running asks it to show its windows before it ends.
  bool Init();
  // This copy passed the single-instance check and holds it.
  bool HoldsInstance() const { return instance_checker_ != nullptr; }
  // The command-line mode the command line asked for; the result is the exit code. With a
  // display, waiting for downloads yields to the windows. The window mode runs in App's loop.
  int Run(bool display);
  // The window mode's engine, kept until Exit.
  void CreateEngine();
  // Shutdown; the windowing side's queued windows are deleted right after the function handlers
  // are cleared.
  void Exit(const std::function<void()>& deletePendingWindows = {});

 private:
  int RunInstallMode();
  int RunCheckModes(bool display);
  // One pass of the check modes; false asks for nothing more.
  bool RunCheckPass(bool display, bool* result);
  // Where install mode finds its archives and their recorded digests (see GetDownloadsFolder).
  void ChooseDownloadsFolder();
  // A line on standard error for each file problem of the engine not yet reported.
  void ReportFileProblems();
  // Whether the archive named for install mode is the one the last check offered: its MD5 digest
  // equals the one "recent.xml" records for that update. Otherwise *refused says why.
  bool MatchesRecordedDigest(const UpdateRequest& request, const std::wstring& archive, std::wstring* refused) const;
  void WaitForDownloads(bool display);

  wxAppConsole& app_;
  UpdateEngine* engine_ = nullptr;
  std::vector<InstallFile> install_files_;
  bool install_mode_ = false;
  std::wstring data_request_;
  bool cmd_mode_ = false;
  bool auto_mode_ = false;
  bool silent_ = false;
  size_t reported_problems_ = 0;
  std::wstring subkey_;
  bool skip_instance_check_ = false;
  std::wstring settings_dir_;
  // Install mode's archives and their check; `downloads_option_` is the command line's choice.
  std::wstring downloads_option_;
  std::wstring downloads_dir_;
  std::wstring downloads_refused_;
  std::unique_ptr<wxSingleInstanceChecker> instance_checker_;
  // An ordinary user's command-line run found an install only root may finish in the machine's
  // folder: said at the end if it is still unfinished (this run's elevated copy may finish it).
  bool administrator_later_ = false;
};
