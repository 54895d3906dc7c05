// Whether the process runs under Wine, and the adjustments made there.
#pragma once

namespace util {

// Detects Wine and, when found, points TMPDIR at a folder Wine's Windows side can reach.
bool DetectWine();
// DetectWine once per process; the cached answer after that.
bool IsRunningOnWine();

}  // namespace util
