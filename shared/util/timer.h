// The framework's timers: plain event handlers driven by one shared worker thread, when the
// program makes one. Without that thread a timer can be started and stopped but never fires.
#pragma once

#include <atomic>
#include <map>
#include <set>

#include <wx/event.h>
#include <wx/stopwatch.h>
#include <wx/thread.h>
#include <wx/timer.h>

namespace util {

class Timer : public wxEvtHandler {
 public:
  explicit Timer(wxEvtHandler* owner = nullptr, int id = -1);
  ~Timer() override;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Schedules the timer; always true.
  bool Start(int milliseconds, bool oneShot = false);
  void Stop();
  // Running is the handler's enabled flag: events still queued for a stopped timer are ignored.
  bool IsRunning() const { return GetEvtHandlerEnabled(); }
  // Posts the owner a wxEVT_TIMER event (id -1) with this timer as its object.
  virtual void Notify();

  void SetOwner(wxEvtHandler* owner, int id = -1) {
    owner_ = owner;
    id_ = id;
  }
  wxEvtHandler* GetOwner() const { return owner_; }
  int GetId() const { return id_; }
  int GetInterval() const { return interval_; }
  bool IsOneShot() const { return oneShot_; }

 private:
  void OnTimer(wxTimerEvent& event);

  wxEvtHandler* owner_;
  int id_;
  // Read by the timer thread when it queues the timer again.
  std::atomic<int> interval_{0};
  std::atomic<bool> oneShot_{false};

  wxDECLARE_EVENT_TABLE();
};

// The worker that drives every timer: it posts each due timer an event, which the timer
// handles on the main thread.
class TimerThread : public wxThread {
 public:
  TimerThread();
  ~TimerThread() override;

  // (Re)schedules the timer at now + its interval and starts the thread when needed.
  void ScheduleTimer(Timer* timer);
  // Takes every schedule entry of the timer out.
  void RemoveTimer(Timer* timer);
  bool IsScheduled(const Timer* timer) const;
  // The live set: entries of timers outside it are skipped.
  void AddLiveTimer(Timer* timer);
  void RemoveLiveTimer(Timer* timer);
  // Hands an object over to be deleted on the worker.
  void DeleteOnWorker(wxObject* object);
  // Asks the worker to stop and waits for it when it was started.
  void Finish();
  bool IsStopping() const { return stopping_; }

 protected:
  ExitCode Entry() override;

 private:
  void FirePass();
  void DeleteHandedOver();

  wxStopWatch clock_;
  mutable wxCriticalSection scheduleLock_;
  std::multimap<long, Timer*> schedule_;
  bool started_ = false;
  wxCriticalSection liveLock_;
  std::set<Timer*> live_;
  wxCriticalSection deleteLock_;
  std::set<wxObject*> toDelete_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> stopping_{false};
};

// The shared timer thread, null unless one is installed; the caller keeps ownership.
TimerThread* GetTimerThread();
void SetTimerThread(TimerThread* thread);

}  // namespace util
