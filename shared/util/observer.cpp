/*
 * Carries change events from senders to the receivers that observe them. Notify builds an event
 * and passes it to the installed controller's Post, which normally goes on to Dispatch; that asks
 * each receiver through Wants and calls its OnNotify through Deliver, all before Notify returns.
 * Receivers register with their first sender, and their removal is only noted until no pass is
 * running. Separate locks guard the queue, the receiver sets, the purge and the pass depth, and
 * each receiver has its own.
 */
#include "util/observer.h"

#include <atomic>
#include <vector>

#include "util/debug_output.h"

namespace util {

wxDEFINE_EVENT(EVT_OBSERVER, ObserverEvent);
wxDEFINE_EVENT(EVT_FORM_DATA_NOTIFY, DataNotifyEvent);

namespace {

// Allocated and never freed, so senders and receivers destroyed at process exit can still read the
// pointer.
std::atomic<ObserverController*>& TheController() {
  static std::atomic<ObserverController*>* controller = new std::atomic<ObserverController*>(nullptr);
  return *controller;
}

}  // namespace

ObserverController* GetObserverController() { return TheController().load(); }

ObserverController* SetObserverController(ObserverController* controller) {
  return TheController().exchange(controller);
}

// ---- Events --------------------------------------------------------------------------------

ObserverEvent::ObserverEvent(int id, Observee* sender, const std::wstring& key, const EventDataPtr& payload)
    : wxEvent(0, EVT_OBSERVER), id(id), sender(sender), key(key), payload(payload) {}

// delivered and sender_check take no part, so events that differ only in these count as equal in
// the queue. Less is called only for payloads with the same type name.
bool ObserverEventOrder::operator()(const ObserverEvent& a, const ObserverEvent& b) const {
  if (a.id != b.id) return a.id < b.id;
  // std::less gives a total order over unrelated pointers, which the built-in < does not promise.
  if (a.sender != b.sender) return std::less<Observee*>()(a.sender, b.sender);
  if (a.key != b.key) return a.key < b.key;
  if (!a.payload || !b.payload) return a.payload && !b.payload;
  const std::wstring& typeA = a.payload->GetTypeName();
  const std::wstring& typeB = b.payload->GetTypeName();
  if (typeA != typeB) return typeA < typeB;
  return a.payload->Less(*b.payload);
}

DataNotifyEvent::DataNotifyEvent(int windowId) : wxEvent(windowId, EVT_FORM_DATA_NOTIFY) {}

// ---- Senders -------------------------------------------------------------------------------

Observee::~Observee() { Notify(EventSenderDestroyed); }

bool Observee::Notify(int id, EventData* payload) {
  // Takes ownership before the controller is looked up, so the payload is released on the early
  // return too.
  const EventDataPtr handle(payload);
  ObserverController* controller = GetObserverController();
  if (!controller) return false;
  ObserverEvent event(id, this, L"", handle);
  return controller->Post(event);
}

bool Observee::Notify(int id, const std::wstring& key, const EventDataPtr& payload) {
  ObserverController* controller = GetObserverController();
  if (!controller) return false;
  ObserverEvent event(id, this, key, payload);
  return controller->Post(event);
}

// ---- Receivers -----------------------------------------------------------------------------

Observer::~Observer() {
  // The removal below is only scheduled, so the closing mark is set first for a pass that tests
  // this receiver meanwhile.
  SetClosing();
  // RemoveObserver reads the stored priority_. The virtual GetPriority would answer with the base
  // class's 50 in this destructor and miss an entry registered under 25.
  if (ObserverController* controller = GetObserverController()) controller->RemoveObserver(this);
}

// A pass started by Post sets senderCheck, so observing the sender is enough. A pass from
// OnObserverEvent does not, and then the event's own flag or its key must decide.
bool Observer::Wants(const ObserverEvent& event, bool senderCheck) const {
  if (event.delivered.count(const_cast<Observer*>(this))) return false;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if ((senderCheck || event.sender_check) && observed_.count(event.sender)) return true;
  if (event.key.empty()) return false;
  return keys_.count(event.key) != 0;
}

bool Observer::Observe(Observee* sender) {
  // Priority and address together are the key under which the controller finds the receiver again,
  // so GetPriority must not change while the receiver is registered.
  priority_ = GetPriority();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Only the first sender leads to registration, so a controller must be installed before that
  // call to learn of this receiver.
  if (observed_.empty() && keys_.empty())
    if (ObserverController* controller = GetObserverController()) controller->AddObserver(this);
  observed_.insert(sender);
  return true;
}

bool Observer::Unobserve(Observee* sender) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // erase returns 0 for a sender that was not observed, so a repeated call schedules no second
  // removal.
  if (observed_.erase(sender) && observed_.empty() && keys_.empty())
    if (ObserverController* controller = GetObserverController()) controller->RemoveObserver(this);
  return true;
}

bool Observer::IsObserving(Observee* sender) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return observed_.count(sender) != 0;
}

void Observer::Deliver(ObserverEvent& event) {
  // Held during OnNotify. The mutex is recursive, so the handler may call Observe or Unobserve on
  // itself; another thread's event waits here, and only a nested one on the same thread finds
  // busy_ set.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (busy_) {
    // An event raised by this receiver's own OnNotify comes back to it here.
    if (event.id == EventSenderDestroyed) DebugOutput(L"Ignored a destroy event");
    return;
  }
  busy_ = true;
  // Clears busy_ even when OnNotify throws; it is destroyed before the guard, so the flag is still
  // changed under the lock.
  struct Idle {
    bool& busy;
    ~Idle() { busy = false; }
  } idle{busy_};
  // ~Observee posts this event, when the derived parts of the sender are already gone: OnNotify
  // may use the pointer as an identity only.
  if (event.id == EventSenderDestroyed) {
    Unobserve(event.sender);
    OnNotify(event);
  } else if (!closing_) {
    OnNotify(event);
  }
}

void Observer::SetClosing() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  closing_ = true;
}

void Observer::ClearClosing() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  closing_ = false;
}

bool Observer::IsClosing() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return closing_;
}

// ---- Dispatcher ----------------------------------------------------------------------------

ObserverController::ObserverController() { Bind(EVT_OBSERVER, &ObserverController::OnObserverEvent, this); }

ObserverController::~ObserverController() = default;

bool ObserverController::AddObserver(Observer* observer) {
  if (!observer) return false;
  // Keeps a purge from running while a receiver joins. Dispatch takes these two locks in the same
  // order.
  std::lock_guard<std::recursive_mutex> purge(purge_lock_);
  std::lock_guard<std::recursive_mutex> receivers(receivers_lock_);
  const Entry entry(observer->GetObserverPriority(), observer);
  registered_.insert(entry);
  // Cancels a pending removal. Without this, a receiver that rejoins, or a new one at the same
  // address with the same priority, would be skipped and then purged.
  removals_.erase(entry);
  return true;
}

// Leaves registered_ alone: passes check removals_ before they touch a receiver, which may be
// destroyed right after this call.
bool ObserverController::RemoveObserver(Observer* observer) {
  if (!observer) return false;
  std::lock_guard<std::recursive_mutex> receivers(receivers_lock_);
  removals_.insert(Entry(observer->GetObserverPriority(), observer));
  return true;
}

bool ObserverController::Post(ObserverEvent& event) {
  std::unique_lock<std::recursive_mutex> queue(queue_lock_);
  auto queued = queue_.find(event);
  if (queued == queue_.end()) {
    if (event.id == EventSenderDestroyed) {
      for (auto it = queue_.begin(); it != queue_.end();)
        it = it->sender == event.sender ? queue_.erase(it) : std::next(it);
    }
    // Released before receivers run, so a slow OnNotify does not hold up other threads that post.
    queue.unlock();
    Dispatch(event, true);
    return true;
  }
  if (event.id == EventSenderDestroyed) return true;

  ObserverEvent copy(*queued);
  queue_.erase(queued);
  copy.SetSenderCheck();
  {
    std::lock_guard<std::recursive_mutex> receivers(receivers_lock_);
    const std::vector<Entry> entries(registered_.begin(), registered_.end());
    for (const Entry& entry : entries) {
      if (removals_.count(entry) || entry.second->IsClosing()) continue;
      if (!entry.second->Wants(event, true)) continue;
      entry.second->Deliver(event);
      copy.delivered.insert(entry.second);
    }
  }
  queue_.insert(std::move(copy));
  return true;
}

void ObserverController::Dispatch(ObserverEvent& event, bool senderCheck) {
  {
    std::lock_guard<std::mutex> depth(depth_lock_);
    ++depth_;
  }
  // A copy, so receivers may join or leave while the pass runs; each is checked against the
  // pending removals before it is touched, as it may be gone.
  std::vector<Entry> entries;
  {
    std::lock_guard<std::recursive_mutex> receivers(receivers_lock_);
    entries.assign(registered_.begin(), registered_.end());
  }
  for (const Entry& entry : entries) {
    {
      std::lock_guard<std::recursive_mutex> receivers(receivers_lock_);
      if (removals_.count(entry)) continue;
    }
    Observer* observer = entry.second;
    if (observer->IsClosing() || !observer->Wants(event, senderCheck)) continue;
    observer->Deliver(event);
  }
  {
    // Passes may nest or overlap. If OnNotify posts another event, the depth goes from 1 to 2; the
    // inner pass ends at 1 and returns, and the outer one reaches 0 and purges.
    std::lock_guard<std::mutex> depth(depth_lock_);
    if (--depth_ != 0) return;
  }
  // If another thread is adding a receiver, the purge is put off; the entries stay in removals_,
  // are still skipped, and go with a later pass.
  if (!purge_lock_.try_lock()) return;
  {
    std::lock_guard<std::recursive_mutex> receivers(receivers_lock_);
    for (const Entry& entry : removals_) registered_.erase(entry);
    removals_.clear();
  }
  purge_lock_.unlock();
}

void ObserverController::OnObserverEvent(ObserverEvent& event) {
  std::unique_lock<std::recursive_mutex> queue(queue_lock_);
  auto queued = queue_.find(event);
  if (queued == queue_.end()) {
    DebugOutput(L"Received Event not in queue - rejecting");
    return;
  }
  // Equal events may differ in these two fields, so they are taken from the queued one; Wants
  // needs delivered to pass over receivers already served.
  event.sender_check = queued->sender_check;
  event.delivered = queued->delivered;
  queue_.erase(queued);
  queue.unlock();
  Dispatch(event, false);
}

}  // namespace util
