#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <wx/app.h>
#include <wx/event.h>

#include "util/debug_output.h"

namespace {

TEST(SafeYield, NestedCallReturnsWithoutYielding) {
  int outerRuns = 0;
  int innerRuns = 0;
  wxEvtHandler handler;
  // The first queued call runs inside the outer yield and yields again; the second call,
  // queued meanwhile, must wait for the outer loop rather than run inside the nested one.
  handler.CallAfter([&] {
    ++outerRuns;
    handler.CallAfter([&] { ++innerRuns; });
    util::SafeYield();
    EXPECT_EQ(innerRuns, 0) << "the nested SafeYield processed events";
  });
  util::SafeYield();
  EXPECT_EQ(outerRuns, 1);
  util::SafeYield();
  EXPECT_EQ(innerRuns, 1);
}

TEST(SafeYield, DoesNothingOffTheMainThread) {
  int runs = 0;
  wxEvtHandler handler;
  handler.CallAfter([&] { ++runs; });
  std::thread worker([] { util::SafeYield(); });
  worker.join();
  EXPECT_EQ(runs, 0);
  util::SafeYield();
  EXPECT_EQ(runs, 1);
}

}  // namespace
