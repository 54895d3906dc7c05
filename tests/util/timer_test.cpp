#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "util/timer.h"

namespace {

// Records the timer events it is sent.
class Owner : public wxEvtHandler {
 public:
  Owner() {
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
      ids.push_back(event.GetId());
      objects.push_back(event.GetEventObject());
    });
  }
  std::vector<int> ids;
  std::vector<wxObject*> objects;
};

// Handles what was posted to the timer and what that posted on to the owner.
void Deliver() {
  wxAppConsole* app = wxAppConsole::GetInstance();
  while (app->HasPendingEvents()) app->ProcessPendingEvents();
}

// Passes events on until the owner has count events; gives up after a long while so a broken
// thread fails the test instead of hanging it.
bool DeliverUntil(Owner& owner, size_t count) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (owner.ids.size() < count) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    wxMilliSleep(2);
    Deliver();
  }
  return true;
}

void PostTimerEvent(util::Timer& timer) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  wxTimerEvent event;
#pragma GCC diagnostic pop
  timer.AddPendingEvent(event);
}

// Hands a thread to the timers for the scope and stops it at the end.
class ScopedTimerThread {
 public:
  ScopedTimerThread() { util::SetTimerThread(&thread); }
  ~ScopedTimerThread() {
    thread.Finish();
    util::SetTimerThread(nullptr);
  }
  util::TimerThread thread;
};

TEST(Timer, WithoutTimerThreadStartsAndStopsButIsNeverScheduled) {
  ASSERT_EQ(util::GetTimerThread(), nullptr);
  Owner owner;
  util::Timer timer(&owner, 7);
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_TRUE(timer.Start(25, true));
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_EQ(timer.GetInterval(), 25);
  EXPECT_TRUE(timer.IsOneShot());
  Deliver();
  EXPECT_TRUE(owner.ids.empty());
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
}

TEST(Timer, TimerEventReachesTheOwnerOnlyWhileRunning) {
  struct Case {
    const char* what;
    bool running;
    size_t delivered;
  };
  const std::vector<Case> cases = {{"running", true, 1}, {"stopped", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Owner owner;
    util::Timer timer(&owner, 7);
    timer.Start(10);
    if (!c.running) timer.Stop();
    PostTimerEvent(timer);
    Deliver();
    ASSERT_EQ(owner.ids.size(), c.delivered);
    if (c.delivered) {
      // The owner's event carries id -1, whatever the timer's id, and the timer as its object.
      EXPECT_EQ(owner.ids[0], -1);
      EXPECT_EQ(owner.objects[0], &timer);
    }
  }
  // Without an owner, Notify has nowhere to post and does nothing.
  util::Timer orphan;
  orphan.Start(10);
  orphan.Notify();
  EXPECT_EQ(orphan.GetOwner(), nullptr);
}

TEST(TimerThread, OneShotTimerFiresOnceAndLeavesTheSchedule) {
  ScopedTimerThread worker;
  Owner owner;
  util::Timer timer(&owner);
  timer.Start(1, true);
  ASSERT_TRUE(DeliverUntil(owner, 1));
  EXPECT_EQ(owner.objects[0], &timer);
  EXPECT_FALSE(worker.thread.IsScheduled(&timer));
}

TEST(TimerThread, PeriodicTimerFiresAgainUntilStopped) {
  ScopedTimerThread worker;
  Owner owner;
  util::Timer timer(&owner);
  timer.Start(1, false);
  ASSERT_TRUE(DeliverUntil(owner, 3));
  timer.Stop();
  EXPECT_FALSE(worker.thread.IsScheduled(&timer));
}

TEST(TimerThread, DestroyedTimerIsTakenOutOfTheSchedule) {
  ScopedTimerThread worker;
  auto timer = std::make_unique<util::Timer>();
  const util::Timer* address = timer.get();
  timer->Start(60 * 60 * 1000);
  ASSERT_TRUE(worker.thread.IsScheduled(address));
  timer.reset();
  EXPECT_FALSE(worker.thread.IsScheduled(address));
}

TEST(TimerThread, HandedOverObjectsAreDeletedByTheWorker) {
  struct Marker : wxObject {
    explicit Marker(bool* deleted) : deleted_(deleted) {}
    ~Marker() override { *deleted_ = true; }
    bool* deleted_;
  };
  bool deleted = false;
  {
    ScopedTimerThread worker;
    util::Timer timer;
    timer.Start(60 * 60 * 1000);  // starts the worker
    worker.thread.DeleteOnWorker(new Marker(&deleted));
  }
  EXPECT_TRUE(deleted);
}

}  // namespace
