// Shared by the tests of the input controls: real focus tracking, key and mouse events sent
// straight to a window, and a canvas to paint into.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

#include "forms_fixture.h"

// Colours compared as text, so that a failure shows the channels.
inline std::string Rgb(const wxColour& c) {
  return c.IsOk() ? std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue())
                  : "none";
}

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

// A bitmap painted through a memory DC and read back.
class Canvas {
 public:
  Canvas(int w, int h, const wxColour& fill = wxColour(10, 20, 30)) : bitmap_(w, h, 24), dc_(bitmap_) {
    dc_.SetBackground(wxBrush(fill));
    dc_.Clear();
  }
  wxDC& dc() { return dc_; }
  wxColour At(int x, int y) {
    if (!read_) {
      dc_.SelectObject(wxNullBitmap);
      image_ = bitmap_.ConvertToImage();
      read_ = true;
    }
    return wxColour(image_.GetRed(x, y), image_.GetGreen(x, y), image_.GetBlue(x, y));
  }
  // Pixels of exactly that colour.
  int Count(const wxColour& colour) {
    int count = 0;
    for (int y = 0; y < bitmap_.GetHeight(); ++y) {
      for (int x = 0; x < bitmap_.GetWidth(); ++x) count += At(x, y) == colour;
    }
    return count;
  }

 private:
  wxBitmap bitmap_;
  wxMemoryDC dc_;
  wxImage image_;
  bool read_ = false;
};
