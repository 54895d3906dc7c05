/*
 * Looks for a Wine version and, when there is one, may rewrite TMPDIR in the process environment.
 */
#include "util/wine.h"

#include <wx/filefn.h>
#include <wx/utils.h>

#include "platform/platform.h"
#include "util/debug_output.h"

namespace util {

bool DetectWine() {
  const auto version = platform::WineVersion();
  if (!version) return false;
  DebugOutput(L"Running on Wine version: " + platform::FromUtf8(*version));

  wxString tmpdir;
  wxGetEnv("TMPDIR", &tmpdir);
  // Wine by default maps Z: to the Unix root, so /tmp becomes Z:/tmp.
  wxString candidate = "Z:" + tmpdir;
  if (wxDirExists(candidate)) {
    wxSetEnv("TMPDIR", candidate);
  } else {
    wxString tmp;
    wxGetEnv("TMP", &tmp);
    if (!tmp.empty() && wxDirExists(tmp)) wxSetEnv("TMPDIR", tmp);
  }
  DebugOutput(L"Wine temp dir: " + candidate.ToStdWstring());
  return true;
}

bool IsRunningOnWine() {
  // Concurrent first callers wait here for a single detection.
  static const bool onWine = DetectWine();
  return onWine;
}

}  // namespace util
