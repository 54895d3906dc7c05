// Handlers pushed onto a child window: one that lets a composite window see the child's focus
// (and key) events too, one that holds every event back. Both go with their window.
#pragma once

#include <wx/event.h>

class wxWindow;

namespace gui {

// True when the handler sits in the window's handler chain.
bool IsInHandlerChain(wxWindow* window, const wxEvtHandler* handler);
// For a destroy event of the handler's own window: lets the rest of the chain (the window
// included) see the event, then takes the handler off the window. The caller deletes it.
void PassOnAndDetach(wxEvtHandler* handler, wxWindow* window, wxEvent& event);

// Hands the focus events (and, when asked, key events) of the window it is pushed on to the
// target's handler first, then lets the window handle them as well. The window owns it through
// its chain once pushed.
class PassingEventHandler : public wxEvtHandler {
 public:
  PassingEventHandler(wxWindow* target, bool withKeys);
  ~PassingEventHandler() override = default;

 private:
  void Forward(wxEvent& event);
  void OnDestroy(wxWindowDestroyEvent& event);

  wxWindow* target_;
};

// Pushes itself onto the window and stops every event there but the window's own destroy,
// which removes and deletes it.
class BlockingEventHandler : public wxEvtHandler {
 public:
  explicit BlockingEventHandler(wxWindow* window);
  ~BlockingEventHandler() override;

 protected:
  bool TryBefore(wxEvent& event) override;

 private:
  wxWindow* window_;
};

}  // namespace gui
