// Expected task-bar signals for the window tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "servers/session_bus.h"

namespace taskbarexpect {

using testsupport::LauncherUpdate;

// Leaving out progress expects an update with no progress entry, which ExpectSignals does not
// accept as equal to 0.0.
inline LauncherUpdate State(bool visible, bool urgent, std::optional<double> progress = std::nullopt) {
  return {"application://tindrove.desktop", visible, urgent, progress};
}
inline LauncherUpdate Normal() { return State(true, false); }
// Equal to Normal(), so an expected list cannot tell the two states apart.
inline LauncherUpdate Paused() { return State(true, false); }
inline LauncherUpdate Error() { return State(true, true); }
inline LauncherUpdate Indeterminate() { return State(true, false, 0.0); }
inline LauncherUpdate None() { return State(false, false); }
// Visibility and urgency stay empty, so Share(0.25) does not match State(true, false, 0.25).
inline LauncherUpdate Share(double share) { return {"application://tindrove.desktop", std::nullopt, std::nullopt, share}; }

// Compares in order. A failed ASSERT leaves only this helper; the calling test runs on.
inline void ExpectSignals(const std::vector<LauncherUpdate>& got, const std::vector<LauncherUpdate>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].appUri, want[i].appUri);
    EXPECT_EQ(got[i].progressVisible, want[i].progressVisible);
    EXPECT_EQ(got[i].urgent, want[i].urgent);
    // Presence must agree before both optionals are dereferenced below; a mismatch also skips the
    // remaining signals.
    ASSERT_EQ(got[i].progress.has_value(), want[i].progress.has_value());
    if (want[i].progress) {
      EXPECT_NEAR(*got[i].progress, *want[i].progress, 1e-12);
    }
  }
}

}  // namespace taskbarexpect
