/*
 * Manages extra handlers in a window's event chain, above all their removal when the window is
 * destroyed. Both classes recognise their own window's destroy event, let PassOnAndDetach finish
 * it and unhook them, and then delete themselves. They must therefore be created with new.
 */
#include "gui/base/event_handlers.h"

#include <wx/window.h>

namespace gui {

bool IsInHandlerChain(wxWindow* window, const wxEvtHandler* handler) {
  if (!window) return false;
  // The chain ends with the window itself, so its own pointer is found too.
  for (wxEvtHandler* h = window->GetEventHandler(); h; h = h->GetNextHandler()) {
    if (h == handler) return true;
  }
  return false;
}

void PassOnAndDetach(wxEvtHandler* handler, wxWindow* window, wxEvent& event) {
  event.Skip();
  if (wxEvtHandler* next = handler->GetNextHandler()) next->ProcessEvent(event);
  // The rest of the chain has already seen the event. Left skipped, it would be sent on again from
  // a handler that is about to be deleted.
  event.Skip(false);
  if (window) window->RemoveEventHandler(handler);
}

// ---- PassingEventHandler ----------------------------------------------------------------------

PassingEventHandler::PassingEventHandler(wxWindow* target, bool withKeys) : target_(target) {
  Bind(wxEVT_DESTROY, &PassingEventHandler::OnDestroy, this);
  Bind(wxEVT_SET_FOCUS, &PassingEventHandler::Forward, this);
  Bind(wxEVT_KILL_FOCUS, &PassingEventHandler::Forward, this);
  if (withKeys) {
    Bind(wxEVT_KEY_DOWN, &PassingEventHandler::Forward, this);
    Bind(wxEVT_KEY_UP, &PassingEventHandler::Forward, this);
    Bind(wxEVT_CHAR, &PassingEventHandler::Forward, this);
  }
}

void PassingEventHandler::Forward(wxEvent& event) {
  if (target_) target_->GetEventHandler()->ProcessEvent(event);
  // Skipping keeps the event going to the window, whatever the target did with it.
  event.Skip();
}

void PassingEventHandler::OnDestroy(wxWindowDestroyEvent& event) {
  auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  // Destroy events of the window's descendants travel up through it: not ours.
  if (!IsInHandlerChain(window, this)) {
    event.Skip();
    return;
  }
  PassOnAndDetach(this, window, event);
  delete this;
}

// ---- BlockingEventHandler ---------------------------------------------------------------------

BlockingEventHandler::BlockingEventHandler(wxWindow* window) : window_(window) {
  if (window_) window_->PushEventHandler(this);
}

BlockingEventHandler::~BlockingEventHandler() {
  // When deleted early, the handler must unhook itself, or the chain would keep a dangling
  // pointer.
  if (window_ && IsInHandlerChain(window_, this)) window_->RemoveEventHandler(this);
}

bool BlockingEventHandler::TryBefore(wxEvent& event) {
  // Returning true tells wxWidgets that the event is dealt with, so nothing further down sees it.
  if (event.GetEventType() != wxEVT_DESTROY) return true;
  event.Skip();
  if (!window_ || event.GetEventObject() != window_) return false;
  PassOnAndDetach(this, window_, event);
  // Keeps the destructor from touching the window again.
  window_ = nullptr;
  delete this;
  return true;
}

}  // namespace gui
