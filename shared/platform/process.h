// Running processes, read from /proc.
#pragma once

#include <string>

namespace platform {

// The id of the first process whose executable is the file at `path`: the whole path, with links
// resolved, compared without regard to ASCII case and with "\" and "/" alike; 0 when there is
// none. Only processes of root or of the file's owner count, so a copy of the program that
// another user runs from a folder of their own is never taken for it. A process whose executable
// link this process may not read (another user's) is never found.
int FindProcessByExecutable(const std::wstring& path);

// Asks the process to close as a user closing its windows would: on the X display of $DISPLAY,
// each shown top-level window of the process that has no owner and takes WM_DELETE_WINDOW is
// sent that message, so the application may still ask to save its work. No signal is sent: a
// process without such windows, or without a display, is not asked. True when a window was asked.
bool AskProcessToClose(int pid);

}  // namespace platform
