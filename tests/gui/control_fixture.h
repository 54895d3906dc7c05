// Shared by the tests of the input controls: real focus tracking and key and mouse events sent
// straight to a window.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <wx/window.h>

#include "canvas.h"
#include "forms_fixture.h"

// The window that really holds the focus: FindFocus answers a pending request at once, so the
// watched windows report their focus events here.
class FocusWatch {
 public:
  template <class T>
  T* Watch(T* window) {
    window->Bind(wxEVT_SET_FOCUS, [this, window](wxFocusEvent& event) {
      focused_ = window;
      event.Skip();
    });
    return window;
  }
  void Focus(wxWindow* window) { ASSERT_TRUE(TryFocus(window)); }
  // Other tests' windows on the shared display may hold the X focus, and without it GTK reports no
  // focus at all: raising the frame takes it back.
  bool TryFocus(wxWindow* window) {
    wxGetTopLevelParent(window)->Raise();
    window->SetFocus();
    return YieldUntil([&] { return focused_ == window; });
  }
  // Once the requests have settled.
  wxWindow* Focused() {
    for (int attempt = 0; attempt < 3 && focused_ != wxWindow::FindFocus(); ++attempt) {
      if (wxWindow* wanted = wxWindow::FindFocus()) wxGetTopLevelParent(wanted)->Raise();
      YieldUntil([&] { return focused_ == wxWindow::FindFocus(); });
    }
    return focused_;
  }
  void Forget() { focused_ = nullptr; }

 private:
  wxWindow* focused_ = nullptr;
};

// Real key presses (XTest) reach whichever window holds the X focus, and other tests' windows on
// the shared display may take it at any moment: a press is made again when the frame did not stay
// active throughout.
class RealKeys {
 public:
  explicit RealKeys(wxTopLevelWindow* frame) : lost_(std::make_shared<int>(0)) {
    frame->Bind(wxEVT_ACTIVATE, [lost = lost_](wxActivateEvent& event) {
      if (!event.GetActive()) ++*lost;
      event.Skip();
    });
  }
  // prepare puts the windows in their state before the press (false when it could not), press
  // makes it, settled tells when its effect has come. False when no attempt was undisturbed.
  bool Press(const std::function<bool()>& prepare, const std::function<void(wxUIActionSimulator&)>& press,
             const std::function<bool()>& settled) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      *lost_ = 0;
      if (!prepare()) continue;
      press(sim_);
      const bool done = YieldUntil(settled);
      wxTheApp->Yield(true);
      if (*lost_ == 0) return done;
    }
    return false;
  }

 private:
  std::shared_ptr<int> lost_;
  wxUIActionSimulator sim_;
};

// A key event of the type sent to the window; true when no handler consumed it.
inline bool SendKey(wxWindow* window, wxEventType type, int code, int modifiers = wxMOD_NONE) {
  wxKeyEvent event(type);
  event.m_keyCode = code;
  event.m_uniChar = code < WXK_START ? code : WXK_NONE;
  event.SetControlDown(modifiers & wxMOD_CONTROL);
  event.SetShiftDown(modifiers & wxMOD_SHIFT);
  event.SetAltDown(modifiers & wxMOD_ALT);
  event.SetEventObject(window);
  return !window->GetEventHandler()->ProcessEvent(event);
}

inline void SendMouse(wxWindow* window, wxEventType type, const wxPoint& at, int modifiers = wxMOD_NONE) {
  wxMouseEvent event(type);
  event.SetPosition(at);
  event.SetControlDown(modifiers & wxMOD_CONTROL);
  event.SetShiftDown(modifiers & wxMOD_SHIFT);
  event.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(event);
}
