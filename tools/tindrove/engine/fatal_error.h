// The last words of a process that cannot go on.
#pragma once

extern const wchar_t kFatalErrorText[];

// Ends the process at once, taking its children along when it leads its process group.
[[noreturn]] void EndProcess();
