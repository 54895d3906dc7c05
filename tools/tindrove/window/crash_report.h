// What happens when something escapes the updater's own code: a debug report the user may
// mail to the maker, a last message, and the end of the process.
#pragma once

#include <functional>
#include <string>

// The address crash reports are mailed to.
extern const wchar_t kSupportAddress[];

// Builds the debug report (the call stack of the exception being handled, or of the current
// point), shows it for the user to accept, packs it and, when accepted, hands it to the mail
// program. Without a display nobody can accept, so nothing is mailed.
void SendCrashReport(const std::wstring& title, bool exceptionContext, const std::wstring& details);

// Tells the user the program must end and ends it, with its children. Without a display the
// message goes to standard error.
void ShowFatalError();

// Runs an event handler. A std::exception escaping it is reported as "Exception" with its
// text and ends the process; anything else is thrown on.
void RunGuarded(const std::function<void()>& handler);
