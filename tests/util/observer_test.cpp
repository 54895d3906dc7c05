/*
 * Checks event delivery from senders (Observee) to receivers (Observer) through a controller
 * installed for the whole process. Notify hands an event with an optional payload to the
 * controller, which calls the observing receivers in priority order before Notify returns; without
 * a controller the payload is just released. Receivers here write to a journal, so a test can
 * compare the exact order of calls, and can run a callback in the middle of a delivery. Payload
 * ordering and the separate help text receiver are tested as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "util/event_data.h"
#include "util/help_text.h"
#include "util/observer.h"

namespace {

// Counts its deletions.
class Payload : public util::RowColEventData {
 public:
  Payload(int row, int* deleted) : RowColEventData(row, 0), deleted_(deleted) {}
  // The counter belongs to the test and must outlive the payload, which may be deleted inside
  // Notify.
  ~Payload() override { ++*deleted_; }

 private:
  int* deleted_;
};

// Writes "name:id" into a shared journal for every event it is handed.
class Receiver : public util::Observer {
 public:
  Receiver(std::string name, int priority, std::vector<std::string>* journal)
      : name_(std::move(name)), priority_(priority), journal_(journal) {}
  int GetPriority() const override { return priority_; }
  void OnNotify(util::ObserverEvent& event) override {
    // The journal is written before the callback runs, so nested deliveries would appear after the
    // event that caused them.
    journal_->push_back(name_ + ":" + std::to_string(event.id));
    // Good only for comparing addresses: the payload may be gone once the delivery is over.
    last_payload = event.payload.get();
    if (during) during(event);
  }

  // Lets a test send events or destroy objects while this receiver is still handling one.
  std::function<void(util::ObserverEvent&)> during;
  const util::EventData* last_payload = nullptr;

 private:
  std::string name_;
  int priority_;
  std::vector<std::string>* journal_;
};

TEST(EventPayloads, OrderAndTypeName) {
  // Rows are compared first and columns only when the rows are equal, so (2, 5) comes before both
  // (2, 6) and (3, 0).
  const util::RowColEventData a(2, 5), b(2, 6), c(3, 0), d(-1, 9);
  EXPECT_TRUE(a.Less(b));
  EXPECT_TRUE(a.Less(c));
  EXPECT_TRUE(d.Less(a));
  EXPECT_FALSE(b.Less(a));
  EXPECT_FALSE(a.Less(a));
  EXPECT_TRUE(a.IsType(L"RowColEventData"));
  EXPECT_FALSE(a.IsType(L"rowcoleventdata"));
  EXPECT_EQ(&a.GetTypeName(), &b.GetTypeName());  // one shared text

  // The value decides last: t2 comes before t3 although 2 is greater than 0, because key "7" sorts
  // before "8".
  const util::TableEventData t1(L"orders", L"7", util::Variant(1)), t2(L"orders", L"7", util::Variant(2)),
      t3(L"orders", L"8", util::Variant(0));
  EXPECT_TRUE(t1.Less(t2));
  EXPECT_TRUE(t2.Less(t3));
  EXPECT_FALSE(t3.Less(t1));

  util::RowColEventData x(0, 0), y(0, 0);
  x.values[L"k"] = util::Variant(1);
  y.values[L"k"] = util::Variant(2);
  // The qualified call skips the override and compares the values map of the base class, since row
  // and column are equal here.
  EXPECT_TRUE(x.util::EventData::Less(y));
  EXPECT_FALSE(y.util::EventData::Less(x));
}

TEST(EventPayloads, EventOrderFieldByField) {
  util::Observee s1, s2;
  // The two senders are unrelated objects, and only std::less guarantees a consistent order for
  // such pointers.
  util::Observee* low = std::less<util::Observee*>()(&s1, &s2) ? &s1 : &s2;
  util::Observee* high = low == &s1 ? &s2 : &s1;
  auto rc = [](int row) { return std::make_shared<util::RowColEventData>(row, 0); };
  auto table = std::make_shared<util::TableEventData>(L"", L"", util::Variant());
  using E = util::ObserverEvent;
  struct Case {
    E a, b;
  };
  // Fields count in the order id, sender, key, payload. In the first four cases a later field
  // points the other way or differs, so the earlier one must be what decides. An event with a
  // payload sorts before one without, and different payload types sort by type name before their
  // contents matter.
  const Case cases[] = {
      {E(1, high, L"z", rc(9)), E(2, low, L"a", nullptr)},
      {E(1, low, L"z", rc(9)), E(1, high, L"a", nullptr)},
      {E(1, low, L"a", nullptr), E(1, low, L"b", rc(0))},
      {E(1, low, L"a", rc(9)), E(1, low, L"a", nullptr)},
      {E(1, low, L"a", rc(9)), E(1, low, L"a", table)},  // by type name
      {E(1, low, L"a", rc(1)), E(1, low, L"a", rc(2))},
  };
  const util::ObserverEventOrder less;
  for (const Case& c : cases) {
    EXPECT_TRUE(less(c.a, c.b));
    EXPECT_FALSE(less(c.b, c.a));
  }
  const E copy(cases[0].a);
  EXPECT_EQ(copy.payload, cases[0].a.payload);
  EXPECT_FALSE(less(copy, cases[0].a));
  std::unique_ptr<wxEvent> clone(cases[0].a.Clone());
  // The original, the copy and the clone share one payload, hence three owners.
  EXPECT_EQ(static_cast<E*>(clone.get())->payload.use_count(), 3);
}

TEST(NoDispatcher, NotifyOnlyReleasesThePayload) {
  ASSERT_EQ(util::GetObserverController(), nullptr);
  std::vector<std::string> journal;
  int deleted = 0;
  {
    util::Observee sender;
    Receiver receiver("r", 50, &journal);
    EXPECT_TRUE(receiver.Observe(&sender));
    EXPECT_TRUE(receiver.IsObserving(&sender));
    // The raw pointer form takes ownership, so the payload is deleted even though nothing was
    // delivered and the result is false.
    EXPECT_FALSE(sender.Notify(util::EventRowAdded, new Payload(1, &deleted)));
    EXPECT_EQ(deleted, 1);
    auto shared = std::make_shared<Payload>(2, &deleted);
    EXPECT_FALSE(sender.Notify(util::EventRowAdded, L"key", shared));
    // The shared form keeps no reference after the call, so the caller is again the only owner.
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_TRUE(receiver.Unobserve(&sender));
    EXPECT_FALSE(receiver.IsObserving(&sender));
  }
  EXPECT_TRUE(journal.empty());
}

class Dispatcher : public ::testing::Test {
 protected:
  Dispatcher() { util::SetObserverController(&controller_); }
  // The controller is withdrawn before the member it points to is destroyed.
  ~Dispatcher() override { util::SetObserverController(nullptr); }

  util::ObserverController controller_;
  std::vector<std::string> journal_;
};

TEST_F(Dispatcher, ReceiversInPriorityOrderAndOnlyForTheirSenders) {
  util::Observee a, b;
  Receiver tree("tree", 75, &journal_), list("list", 50, &journal_), view("view", 25, &journal_),
      other("other", 10, &journal_);
  // Registered from the highest number to the lowest, so the journal order below can come only
  // from the priorities: 25, then 50, then 75.
  for (Receiver* r : {&tree, &list, &view}) r->Observe(&a);
  other.Observe(&b);
  int deleted = 0;
  // Delivery is complete when Notify returns, so the journal and the deletion can be checked right
  // away.
  EXPECT_TRUE(a.Notify(util::EventCellChanged, new Payload(4, &deleted)));
  EXPECT_EQ(journal_, (std::vector<std::string>{"view:3200", "list:3200", "tree:3200"}));
  EXPECT_EQ(deleted, 1);  // nothing kept the event
  journal_.clear();
  EXPECT_TRUE(b.Notify(util::EventRefresh));
  EXPECT_EQ(journal_, std::vector<std::string>{"other:3000"});
  journal_.clear();
  // The key form delivers to observers of the sender too and leaves the caller's payload alone.
  auto shared = std::make_shared<Payload>(5, &deleted);
  EXPECT_TRUE(a.Notify(7, L"", shared));
  EXPECT_EQ(journal_.size(), 3u);
  EXPECT_EQ(view.last_payload, shared.get());
  EXPECT_EQ(shared.use_count(), 1);
}

TEST_F(Dispatcher, ABusyReceiverDropsEventsAndLogsADestroyEvent) {
  testsupport::DebugLines log;
  util::Observee sender;
  // Held by pointer so that it can be destroyed from inside the handler.
  auto doomed = std::make_unique<util::Observee>();
  Receiver r("r", 50, &journal_);
  r.Observe(&sender);
  r.Observe(doomed.get());
  r.during = [&](util::ObserverEvent& event) {
    if (event.id != 1) return;
    sender.Notify(2);  // comes back to this busy receiver
    doomed.reset();    // and so does the destroy event
  };
  sender.Notify(1);
  // Event 2 arrives while the receiver is still inside event 1 and is dropped without a log line.
  // The destroy event is dropped too, but it leaves a line in the log.
  EXPECT_EQ(journal_, std::vector<std::string>{"r:1"});
  EXPECT_EQ(log.Take(), std::vector<std::wstring>{L"Ignored a destroy event"});
  sender.Notify(3);
  EXPECT_EQ(journal_.back(), "r:3");  // busy no longer
}

TEST_F(Dispatcher, ADestroyedSenderIsUnobservedBeforeTheReceiverHearsOfIt) {
  Receiver r("r", 50, &journal_);
  auto sender = std::make_unique<util::Observee>();
  // Kept for comparison only; it is not dereferenced after the reset.
  util::Observee* address = sender.get();
  r.Observe(address);
  bool observingDuring = true;
  r.during = [&](util::ObserverEvent& event) {
    EXPECT_EQ(event.sender, address);
    observingDuring = r.IsObserving(address);
  };
  sender.reset();
  // Destroying a sender notifies its observers with id -2. By then the link is already removed, so
  // IsObserving answers false inside the handler.
  EXPECT_EQ(journal_, std::vector<std::string>{"r:-2"});
  EXPECT_FALSE(observingDuring);
}

TEST_F(Dispatcher, AReceiverDestroyedMidPassIsSkippedAndLeaves) {
  util::Observee sender;
  Receiver first("first", 25, &journal_);
  auto second = std::make_unique<Receiver>("second", 50, &journal_);
  Receiver third("third", 75, &journal_);
  for (Receiver* r : {&first, second.get(), &third}) r->Observe(&sender);
  // The lowest priority number runs first, so this destroys the second receiver before its turn in
  // the same pass.
  first.during = [&](util::ObserverEvent&) { second.reset(); };
  sender.Notify(1);
  EXPECT_EQ(journal_, (std::vector<std::string>{"first:1", "third:1"}));
  journal_.clear();
  first.during = nullptr;
  sender.Notify(2);  // the next pass walks only the receivers still there
  EXPECT_EQ(journal_, (std::vector<std::string>{"first:2", "third:2"}));
}

TEST_F(Dispatcher, ClosingReceiversAndEventsOutsideTheQueue) {
  testsupport::DebugLines log;
  util::Observee sender;
  Receiver r("r", 50, &journal_);
  r.Observe(&sender);
  // A closing receiver stays registered but gets no events; ClearClosing resumes delivery without
  // another Observe.
  r.SetClosing();
  sender.Notify(1);
  EXPECT_TRUE(journal_.empty());
  r.ClearClosing();
  sender.Notify(2);
  EXPECT_EQ(journal_, std::vector<std::string>{"r:2"});

  // Built by hand and passed straight to ProcessEvent, so it never went through Notify. The
  // controller logs it and calls no receiver, although the sender has one.
  util::ObserverEvent stray(5, &sender, L"", nullptr);
  controller_.ProcessEvent(stray);
  EXPECT_EQ(log.Take(), std::vector<std::wstring>{L"Received Event not in queue - rejecting"});
  EXPECT_EQ(journal_.size(), 1u);
}

TEST(HelpText, ReachesAnInstalledReceiverWithoutLeadingDigits) {
  class Shown : public util::HelpTextReceiver {
   public:
    void DisplayHelpText(const std::wstring& text) override { texts.push_back(text); }
    std::vector<std::wstring> texts;
  } shown;
  // Without a receiver the text is dropped, not saved up: it is absent from the expected list
  // below.
  util::ShowHelpText(L"12Nobody listens");
  ASSERT_EQ(util::SetHelpTextReceiver(&shown), nullptr);
  // Stripping stops at the first character that is not a digit: "1 2" leaves " 2", and "123"
  // leaves empty text, which is still delivered.
  for (const wchar_t* text : {L"12Customer name", L"Plain", L"123", L"", L"1 2"}) util::ShowHelpText(text);
  // The setter returns the receiver it replaces. This one is a local object, so it must be
  // withdrawn before the test ends.
  EXPECT_EQ(util::SetHelpTextReceiver(nullptr), &shown);
  EXPECT_EQ(shown.texts, (std::vector<std::wstring>{L"Customer name", L"Plain", L"", L"", L" 2"}));
}

}  // namespace
