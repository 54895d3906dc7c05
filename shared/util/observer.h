// Change notification between senders (data sources, list bodies) and receivers (views, lists,
// trees) through one process-wide dispatcher. The program installs no dispatcher, so a sender's
// Notify only releases its payload and no receiver is ever called; the dispatcher's rules still
// hold for whoever installs one.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <wx/event.h>

#include "util/event_data.h"

namespace util {

class Observee;
class Observer;

// A payload shared by every copy of an event; the last copy deletes it.
using EventDataPtr = std::shared_ptr<EventData>;

// Event ids.
enum {
  EventSenderDestroyed = -2,
  EventRefresh = 3000,
  EventColumnsChanged = 3050,
  EventRowAdded = 3100,
  EventCellChanged = 3200,
  EventRowDeleted = 3300,
  EventCallback = 4001,
};

class ObserverEvent : public wxEvent {
 public:
  ObserverEvent(int id, Observee* sender, const std::wstring& key, const EventDataPtr& payload);
  ObserverEvent(const ObserverEvent& other) = default;
  ObserverEvent& operator=(const ObserverEvent& other) = default;
  wxEvent* Clone() const override { return new ObserverEvent(*this); }

  void SetSenderCheck() { sender_check = 1; }

  int id;
  Observee* sender;
  std::wstring key;
  unsigned char sender_check = 0;
  EventDataPtr payload;
  std::set<Observer*> delivered;  // receivers that already got this event
};

// The order of the dispatcher's queue: id, sender address, key, then payload (one with a payload
// first; two by type name, then by their own order).
struct ObserverEventOrder {
  bool operator()(const ObserverEvent& a, const ObserverEvent& b) const;
};

wxDECLARE_EVENT(EVT_OBSERVER, ObserverEvent);

// A data notice addressed to a window id; forms bind it on the application object.
class DataNotifyEvent : public wxEvent {
 public:
  explicit DataNotifyEvent(int windowId = 0);
  wxEvent* Clone() const override { return new DataNotifyEvent(*this); }
};

wxDECLARE_EVENT(EVT_FORM_DATA_NOTIFY, DataNotifyEvent);

class Observee {
 public:
  Observee() = default;
  Observee(const Observee&) = default;
  Observee& operator=(const Observee&) = default;
  // Announces EventSenderDestroyed.
  virtual ~Observee();

  // Takes the payload (may be null) and posts the event when a dispatcher exists; false without
  // one. The payload is deleted unless the dispatcher kept a copy of the event.
  bool Notify(int id, EventData* payload = nullptr);
  // Posts with a key and a payload the caller keeps sharing; views pass events on this way.
  bool Notify(int id, const std::wstring& key, const EventDataPtr& payload);
};

class Observer {
 public:
  Observer() = default;
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;
  // Marks the receiver closing; a dispatcher drops it when its outermost pass ends.
  virtual ~Observer();

  // Whether the receiver takes the event: not when it already got it; yes when a sender check is
  // asked for (here or by the event) and the sender is observed; else by the event's key.
  virtual bool Wants(const ObserverEvent& event, bool senderCheck) const;
  // Lower priorities are served first: views 25, lists 50, trees 75.
  virtual int GetPriority() const { return 50; }
  virtual void OnNotify(ObserverEvent& event) = 0;

  // Starts receiving the sender's events; joins the dispatcher with the first sender.
  bool Observe(Observee* sender);
  // Stops; leaves the dispatcher with the last sender.
  bool Unobserve(Observee* sender);
  bool IsObserving(Observee* sender) const;

  // Hands the event to OnNotify unless the receiver is busy with another one (then it is
  // dropped, and a destroy event logged). A destroy event first unobserves its sender.
  void Deliver(ObserverEvent& event);

  void SetClosing();
  void ClearClosing();
  bool IsClosing() const;
  // The priority Observe read.
  int GetObserverPriority() const { return priority_; }

 private:
  std::set<Observee*> observed_;
  std::set<std::wstring> keys_;  // nothing subscribes keys yet
  bool closing_ = false;
  bool busy_ = false;
  int priority_ = 50;
  mutable std::recursive_mutex lock_;
};

class ObserverController : public wxEvtHandler {
 public:
  ObserverController();
  ~ObserverController() override;
  ObserverController(const ObserverController&) = delete;
  ObserverController& operator=(const ObserverController&) = delete;

  bool AddObserver(Observer* observer);
  // Schedules the removal; it takes effect when the outermost delivery pass ends.
  bool RemoveObserver(Observer* observer);
  // Delivers the event at once (or, for an event waiting in the queue, to the receivers that
  // want it now). Always true.
  bool Post(ObserverEvent& event);
  // Delivers to every registered receiver that wants the event, lowest priority first.
  void Dispatch(ObserverEvent& event, bool senderCheck);
  // An event that reached the dispatcher through wxWidgets: delivered only when it is queued.
  void OnObserverEvent(ObserverEvent& event);

 private:
  using Entry = std::pair<int, Observer*>;

  std::set<Entry> registered_;
  std::set<Entry> removals_;
  std::recursive_mutex purge_lock_;
  std::recursive_mutex queue_lock_;
  std::recursive_mutex receivers_lock_;
  std::mutex depth_lock_;
  int depth_ = 0;
  std::set<ObserverEvent, ObserverEventOrder> queue_;
};

// The process-wide dispatcher; null unless one was installed.
ObserverController* GetObserverController();
// Installs a dispatcher (not owned; null removes it) and returns the previous one. Only tests
// install one.
ObserverController* SetObserverController(ObserverController* controller);

// Nothing constructs it; event id 4001 belongs to it.
class CallbackHelper {
 public:
  virtual ~CallbackHelper() = default;
};

}  // namespace util
