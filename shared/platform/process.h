// Running processes, read from /proc.
#pragma once

#include <string>

namespace platform {

// The id of the first process whose executable path ends with `path`, compared without regard
// to ASCII case and with "\" and "/" alike; 0 when there is none. A process whose executable
// link this process may not read (another user's) is never found.
int FindProcessByExecutable(const std::wstring& path);

// Asks the process to close as a user closing its window would: SIGTERM. False when the
// signal could not be sent.
bool AskProcessToClose(int pid);

}  // namespace platform
