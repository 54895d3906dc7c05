/*
 * Checks that the clock behind util::Now and util::Today can be swapped and put back. The
 * installed clock is shared state, so each test undoes its own change, either with the pointer
 * SetClock returned or with null.
 */
#include <gtest/gtest.h>

#include "util/clock.h"

namespace {

wxDateTime FixedClock() { return wxDateTime(29, wxDateTime::Mar, 2026, 1, 30, 15); }

TEST(Clock, InstalledClockDrivesNowAndToday) {
  const util::ClockFunction previous = util::SetClock(&FixedClock);
  EXPECT_EQ(util::Now(), FixedClock());
  // The fixed time is 01:30:15, so equality with the bare date shows that the time of day is
  // dropped.
  EXPECT_EQ(util::Today(), wxDateTime(29, wxDateTime::Mar, 2026));
  EXPECT_EQ(util::SetClock(previous), &FixedClock);

  // Back on the system clock.
  const wxDateTime before = wxDateTime::Now();
  const wxDateTime now = util::Now();
  EXPECT_TRUE(now.IsValid());
  EXPECT_GE(now, before - wxTimeSpan::Seconds(1));
}

TEST(Clock, NullRestoresSystemClock) {
  util::SetClock(&FixedClock);
  util::SetClock(nullptr);
  EXPECT_NE(util::Now().GetYear(), 0);
  EXPECT_NE(util::Now(), FixedClock());
}

}  // namespace
