/*
 * Runs timers off one worker thread. Starting a timer puts it in a schedule ordered by due time;
 * each pass of the worker takes the due entries out and posts every live timer an event, and
 * handling that event calls Notify, which posts the owner's. A timer joins the live set in its
 * constructor, so the thread must be installed with SetTimerThread before the timer is made, or
 * its entries are dropped without firing. Where the live and schedule locks are both held, the
 * live lock is taken first; keep that order.
 */
#include "util/timer.h"

#include <vector>

namespace util {

namespace {

std::atomic<TimerThread*>& SharedThread() {
  static std::atomic<TimerThread*> thread{nullptr};
  return thread;
}

// wxTimerEvent offers no public constructor without a wxTimer; its default one is kept
// for compatibility and is what posting on our own timers needs.
wxTimerEvent MakeTimerEvent(wxObject* object) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  wxTimerEvent event;
#pragma GCC diagnostic pop
  event.SetEventType(wxEVT_TIMER);
  event.SetId(-1);
  event.SetEventObject(object);
  return event;
}

}  // namespace

TimerThread* GetTimerThread() { return SharedThread(); }
void SetTimerThread(TimerThread* thread) { SharedThread() = thread; }

wxBEGIN_EVENT_TABLE(Timer, wxEvtHandler)
  EVT_TIMER(wxID_ANY, Timer::OnTimer)
wxEND_EVENT_TABLE()

Timer::Timer(wxEvtHandler* owner, int id) : owner_(owner), id_(id) {
  // Not running until started.
  SetEvtHandlerEnabled(false);
  if (TimerThread* thread = GetTimerThread()) thread->AddLiveTimer(this);
}

Timer::~Timer() {
  SetEvtHandlerEnabled(false);
  TimerThread* thread = GetTimerThread();
  // Once the worker is stopping it runs no more passes and clears the live set itself, so there is
  // nothing left to remove.
  if (thread && !thread->IsStopping()) {
    thread->RemoveLiveTimer(this);
    // Leave nothing in the schedule that points at a dead timer.
    thread->RemoveTimer(this);
  }
}

bool Timer::Start(int milliseconds, bool oneShot) {
  // Both values are set before scheduling, because ScheduleTimer reads the interval at once and a
  // pass may read either soon after.
  interval_ = milliseconds;
  oneShot_ = oneShot;
  SetEvtHandlerEnabled(true);
  if (TimerThread* thread = GetTimerThread()) thread->ScheduleTimer(this);
  return true;
}

void Timer::Stop() {
  SetEvtHandlerEnabled(false);
  if (TimerThread* thread = GetTimerThread()) thread->RemoveTimer(this);
}

void Timer::Notify() {
  if (owner_) owner_->AddPendingEvent(MakeTimerEvent(this));
}

void Timer::OnTimer(wxTimerEvent&) { Notify(); }

TimerThread::TimerThread() : wxThread(wxTHREAD_JOINABLE) {}

TimerThread::~TimerThread() { DeleteHandedOver(); }

void TimerThread::ScheduleTimer(Timer* timer) {
  if (stopping_) return;
  wxCriticalSectionLocker lock(scheduleLock_);
  // The map is keyed by due time, so finding a timer means scanning it all. Dropping its old entry
  // keeps a restart from firing twice: Start(200) at 500 gives key 700, and again at 600 leaves
  // only 800.
  for (auto it = schedule_.begin(); it != schedule_.end();)
    it = it->second == timer ? schedule_.erase(it) : std::next(it);
  schedule_.emplace(clock_.Time() + timer->GetInterval(), timer);
  // The thread starts with the first scheduled timer; if Run fails, started_ stays false and the
  // next call tries again.
  if (!started_) started_ = Run() == wxTHREAD_NO_ERROR;
}

void TimerThread::RemoveTimer(Timer* timer) {
  if (stopping_) return;
  wxCriticalSectionLocker lock(scheduleLock_);
  for (auto it = schedule_.begin(); it != schedule_.end();)
    it = it->second == timer ? schedule_.erase(it) : std::next(it);
}

bool TimerThread::IsScheduled(const Timer* timer) const {
  wxCriticalSectionLocker lock(scheduleLock_);
  for (const auto& entry : schedule_)
    if (entry.second == timer) return true;
  return false;
}

void TimerThread::AddLiveTimer(Timer* timer) {
  wxCriticalSectionLocker lock(liveLock_);
  live_.insert(timer);
}

void TimerThread::RemoveLiveTimer(Timer* timer) {
  wxCriticalSectionLocker lock(liveLock_);
  live_.erase(timer);
}

void TimerThread::DeleteOnWorker(wxObject* object) {
  wxCriticalSectionLocker lock(deleteLock_);
  toDelete_.insert(object);
}

void TimerThread::Finish() {
  stopRequested_ = true;
  bool started;
  {
    wxCriticalSectionLocker lock(scheduleLock_);
    started = started_;
  }
  // The schedule lock is released by now, since the worker still takes it in its loop and could
  // not end while it was held here.
  if (started) Wait();
}

void TimerThread::FirePass() {
  // The live lock is held for the whole pass, so a timer being destroyed waits until no
  // event can be posted to it any more; the schedule lock keeps Stop from racing a re-queue.
  wxCriticalSectionLocker live(liveLock_);
  wxCriticalSectionLocker lock(scheduleLock_);
  const long now = clock_.Time();
  std::vector<Timer*> due;
  // Only keys strictly below now are due: with now at 700, key 690 fires and key 700 waits for the
  // next pass.
  auto end = schedule_.lower_bound(now);
  for (auto it = schedule_.begin(); it != end; ++it) due.push_back(it->second);
  schedule_.erase(schedule_.begin(), end);
  for (Timer* timer : due) {
    if (!live_.count(timer)) continue;
    timer->AddPendingEvent(MakeTimerEvent(timer));
    // The next due time counts from this pass, not from the old key, so delays are not made up:
    // key 700 with interval 200, served at 708, returns at 908.
    if (!timer->IsOneShot()) schedule_.emplace(now + timer->GetInterval(), timer);
  }
}

void TimerThread::DeleteHandedOver() {
  std::set<wxObject*> objects;
  {
    wxCriticalSectionLocker lock(deleteLock_);
    objects.swap(toDelete_);
  }
  // The objects are deleted outside the lock, so other threads can hand over more meanwhile; those
  // wait for the next call.
  for (wxObject* object : objects) delete object;
}

wxThread::ExitCode TimerThread::Entry() {
  while (!stopRequested_) {
    FirePass();
    bool pending;
    {
      wxCriticalSectionLocker lock(scheduleLock_);
      pending = !schedule_.empty();
    }
    wxMilliSleep(pending ? 10 : 100);
    DeleteHandedOver();
  }
  // Set before the live set is cleared, so that scheduling and removal turn into no-ops and timers
  // destroyed later leave the sets alone.
  stopping_ = true;
  DeleteHandedOver();
  wxCriticalSectionLocker lock(liveLock_);
  live_.clear();
  return nullptr;
}

}  // namespace util
