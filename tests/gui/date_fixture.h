// A fixed "now" for the date controls' tests, and dates built in local time.
#pragma once

#include <wx/datetime.h>

#include "util/clock.h"

// Local time of a day (month 1-12).
inline wxDateTime LocalDate(int day, int month, int year, int hour = 0, int minute = 0) {
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                    static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}

// Sets the clock to that day at the hour while it lives; the system clock comes back at its end.
class ScopedToday {
 public:
  ScopedToday(int day, int month, int year, int hour = 12) {
    Now() = LocalDate(day, month, year, hour);
    util::SetClock([] { return Now(); });
  }
  ~ScopedToday() { util::SetClock(nullptr); }
  ScopedToday(const ScopedToday&) = delete;
  ScopedToday& operator=(const ScopedToday&) = delete;

 private:
  static wxDateTime& Now() {
    static wxDateTime now;
    return now;
  }
};
