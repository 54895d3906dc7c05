// The one clock that "now" and "today" are read from, so tests can set the time.
#pragma once

#include <wx/datetime.h>

namespace util {

using ClockFunction = wxDateTime (*)();

// The current local time through the installed clock (wxDateTime::Now by default).
wxDateTime Now();
// Today at 00:00:00.
wxDateTime Today();
// Installs a clock (null restores the system clock) and returns the previous one.
ClockFunction SetClock(ClockFunction clock);

}  // namespace util
