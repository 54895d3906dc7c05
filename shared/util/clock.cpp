/*
 * Reads the time through one replaceable function pointer, kept in an atomic so that a thread may
 * call Now while another swaps the clock.
 */
#include "util/clock.h"

#include <atomic>

namespace util {

namespace {
wxDateTime SystemClock() { return wxDateTime::Now(); }
std::atomic<ClockFunction>& Current() {
  static std::atomic<ClockFunction> clock{&SystemClock};
  return clock;
}
}  // namespace

wxDateTime Now() { return Current().load()(); }

wxDateTime Today() {
  wxDateTime now = Now();
  now.ResetTime();
  return now;
}

ClockFunction SetClock(ClockFunction clock) { return Current().exchange(clock ? clock : &SystemClock); }

}  // namespace util
