// Shared by the tests of the input controls: real focus tracking and key and mouse events sent
// straight to a window.
#pragma once

#include <gtest/gtest.h>

#include <string>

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
  void Focus(wxWindow* window) {
    window->SetFocus();
    ASSERT_TRUE(YieldUntil([&] { return focused_ == window; }));
  }
  // Once the requests have settled.
  wxWindow* Focused() {
    YieldUntil([&] { return focused_ == wxWindow::FindFocus(); });
    return focused_;
  }
  void Forget() { focused_ = nullptr; }

 private:
  wxWindow* focused_ = nullptr;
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
