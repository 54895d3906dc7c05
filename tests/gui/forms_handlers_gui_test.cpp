// Passing and blocking handlers on real windows: forwarding order, keys on request, removal with
// their own window only.
#include <gtest/gtest.h>

#include <string>

#include <wx/frame.h>
#include <wx/panel.h>

#include "gui/base/event_handlers.h"

namespace {

// Counts its own deletions in an int owned by the test. The count lies outside the handler, so it
// can still be read once the handler has gone.
class CountedPassing : public gui::PassingEventHandler {
 public:
  CountedPassing(wxWindow* target, bool keys, int* deleted) : PassingEventHandler(target, keys), deleted_(deleted) {}
  ~CountedPassing() override { ++*deleted_; }

 private:
  int* deleted_;
};

// The same deletion counter for the blocking handler, whose constructor takes just the window it
// blocks.
class CountedBlocking : public gui::BlockingEventHandler {
 public:
  CountedBlocking(wxWindow* window, int* deleted) : BlockingEventHandler(window), deleted_(deleted) {}
  ~CountedBlocking() override { ++*deleted_; }

 private:
  int* deleted_;
};

// Target and child are siblings under one frame, so no event reaches one from the other by way of
// parents; whatever the target sees was forwarded by a handler. Both write into order_, which thus
// records who saw an event and in which sequence. The frame owns both panels.
class HandlerTest : public ::testing::Test {
 protected:
  HandlerTest()
      : frame_(new wxFrame(nullptr, wxID_ANY, "handlers")),
        target_(new wxPanel(frame_)),
        child_(new wxPanel(frame_)) {
    for (wxEventType type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS}) {
      target_->Bind(wxEventTypeTag<wxFocusEvent>(type), [this](wxFocusEvent& e) {
        order_ += "target ";
        // Skip lets processing go on after the note is taken, so these listeners never end an
        // event themselves.
        e.Skip();
      });
      child_->Bind(wxEventTypeTag<wxFocusEvent>(type), [this](wxFocusEvent& e) {
        order_ += "child ";
        e.Skip();
      });
    }
    target_->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
      order_ += "target-key ";
      e.Skip();
    });
    child_->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
      order_ += "child-key ";
      e.Skip();
    });
  }
  ~HandlerTest() override { delete frame_; }

  // Takes the event by value so a temporary can be passed, sends it through the head of the
  // window's handler chain, and returns the trace of this one event, leaving order_ empty for the
  // next.
  template <class E>
  std::string Send(wxWindow* window, E event) {
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    std::string seen = order_;
    order_.clear();
    return seen;
  }

  wxFrame* frame_;
  wxPanel* target_;
  wxPanel* child_;
  std::string order_;
};

TEST_F(HandlerTest, FocusReachesTheTargetFirstAndKeysOnlyOnRequest) {
  int deleted = 0;
  for (const bool keys : {false, true}) {
    SCOPED_TRACE(keys);
    auto* handler = new CountedPassing(target_, keys, &deleted);
    child_->PushEventHandler(handler);
    EXPECT_EQ(Send(child_, wxFocusEvent(wxEVT_SET_FOCUS)), "target child ");
    EXPECT_EQ(Send(child_, wxFocusEvent(wxEVT_KILL_FOCUS)), "target child ");
    EXPECT_EQ(Send(child_, wxKeyEvent(wxEVT_CHAR)), keys ? "target-key child-key " : "child-key ");
    // Pops and deletes the handler. Left in place, it would forward in the second round as well,
    // and the target would be noted twice.
    child_->PopEventHandler(true);
  }
  EXPECT_EQ(deleted, 2);
}

TEST_F(HandlerTest, APassingHandlerGoesWithItsOwnWindowOnly) {
  int deleted = 0;
  auto* grandchild = new wxPanel(child_);
  auto* handler = new CountedPassing(target_, false, &deleted);
  child_->PushEventHandler(handler);
  int childDestroys = 0;
  child_->Bind(wxEVT_DESTROY, [&childDestroys](wxWindowDestroyEvent& e) {
    ++childDestroys;
    e.Skip();
  });
  // A destroy event travels up to the parents, so the grandchild's one passes through the handler
  // on child_. The handler must tell whose destroy it is, or it would remove itself too early.
  delete grandchild;
  EXPECT_EQ(deleted, 0) << "a descendant's destroy travels through and is ignored";
  EXPECT_EQ(child_->GetEventHandler(), handler);
  delete child_;
  EXPECT_EQ(deleted, 1);
  // One destroy came from the grandchild and one from the child itself.
  EXPECT_EQ(childDestroys, 2) << "the window still saw its own destroy";
}

TEST_F(HandlerTest, ABlockingHandlerStopsEverythingButItsWindowsDestroy) {
  int deleted = 0;
  int clicks = 0, destroys = 0;
  auto* grandchild = new wxPanel(child_);
  child_->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent&) { ++clicks; });
  child_->Bind(wxEVT_DESTROY, [&destroys](wxWindowDestroyEvent& e) {
    ++destroys;
    e.Skip();
  });
  // The pointer is not kept: the constructor installs the handler on the window by itself, with no
  // PushEventHandler call, and the handler is deleted with that window.
  new CountedBlocking(child_, &deleted);
  EXPECT_EQ(Send(child_, wxFocusEvent(wxEVT_SET_FOCUS)), "");
  wxCommandEvent click(wxEVT_BUTTON, child_->GetId());
  // The blocked click counts as processed although no listener ran, so it does not go on to the
  // parents either.
  EXPECT_TRUE(child_->GetEventHandler()->ProcessEvent(click));
  EXPECT_EQ(clicks, 0);
  delete grandchild;
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(destroys, 1) << "a descendant's destroy passes";
  delete child_;
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(destroys, 2);
}

}  // namespace
