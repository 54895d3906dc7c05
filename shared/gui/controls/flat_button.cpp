#include "gui/controls/flat_button.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "gui/draw/owner_draw.h"
#include "util/tokeniser.h"

namespace gui {

namespace {

constexpr int kLineEnds = 2;  // the tokeniser's line-end delimiter set

long ClickModifiers(const wxMouseEvent& event) {
  return (event.ControlDown() ? kClickCtrl : 0) + (event.ShiftDown() ? kClickShift : 0);
}

}  // namespace

wxBEGIN_EVENT_TABLE(FlatButton, wxPanel)
  EVT_MOUSE_EVENTS(FlatButton::OnMouse)
  EVT_PAINT(FlatButton::OnPaintEvent)
  EVT_SET_FOCUS(FlatButton::OnFocus)
  EVT_KILL_FOCUS(FlatButton::OnFocus)
  EVT_KEY_DOWN(FlatButton::OnKey)
  EVT_KEY_UP(FlatButton::OnKey)
  EVT_ERASE_BACKGROUND(FlatButton::OnEraseBackground)
  EVT_MOUSE_CAPTURE_LOST(FlatButton::OnCaptureLost)
wxEND_EVENT_TABLE()

FlatButton::FlatButton(wxWindow* parent, int id, const wxString& label, const wxPoint& position, const wxSize& size,
                       long style)
    : fixedWidth_(size.x), fixedHeight_(size.y) {
  Init(parent, id, position, size, style, "panel");
  SetLabel(label);
}

FlatButton::FlatButton(wxWindow* parent, int id, const ButtonBitmaps& images, const wxString& label,
                       const wxPoint& position, const wxSize& size, long style)
    : fixedWidth_(size.x), fixedHeight_(size.y) {
  Init(parent, id, position, size, style, wxString());
  SetBitmaps(images);
  SetLabel(label);
}

void FlatButton::Init(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style,
                      const wxString& name) {
  // Set before Create: the toolkit asks AcceptsFocus while it makes the window.
  if (!(style & kFlatNoFocus)) state_ |= kFlatFocusable;
  if (style & kFlatAlignLeft) state_ |= kFlatLeftAligned;
  if (style & kFlatKeepFocus) state_ |= kFlatKeepsFocus;
  Create(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, name);
  font_ = *wxNORMAL_FONT;
  if ((state_ & kFlatFocusable) && FindFocus() == this) state_ |= kFlatFocused;
}

void FlatButton::SetLabel(const wxString& label) {
  label_ = label;
  const wxSize best = CalcBestSize();
  SetSizeHints(best.x, best.y, -1, -1, -1, -1);
  if (wxSizer* sizer = GetContainingSizer()) sizer->Layout();
  Refresh();
}

void FlatButton::SetBitmaps(const ButtonBitmaps& images) {
  images_ = images;
  const wxSize best = CalcBestSize();
  SetSizeHints(best.x, best.y, -1, -1, -1, -1);
  Refresh();
}

void FlatButton::SetBitmap(const wxBitmap& bitmap) {
  images_.normal = bitmap;
  SetLabel(label_);
}

bool FlatButton::Enable(bool enable) {
  const bool changed = wxPanel::Enable(enable);
  Refresh();
  return changed;
}

bool FlatButton::AcceptsFocus() const { return (state_ & kFlatFocusable) && IsThisEnabled() && IsShown(); }

wxSize FlatButton::MeasureLabel() {
  wxClientDC dc(this);
  dc.SetFont(font_);
  if (label_.Find('\n') == wxNOT_FOUND) return dc.GetTextExtent(label_);
  int width = 0;
  wxSize last;
  util::StringTokeniser lines(label_.ToStdWstring(), kLineEnds);
  while (lines.HasMoreTokens()) {
    last = dc.GetTextExtent(lines.NextToken());
    width = std::max(width, last.x);
  }
  return wxSize(width, last.y * (static_cast<int>(label_.Freq('\n')) + 1));
}

wxSize FlatButton::CalcBestSize() {
  const int imageWidth = images_.normal.IsOk() ? images_.normal.GetWidth() : 0;
  const int imageHeight = images_.normal.IsOk() ? images_.normal.GetHeight() : 0;
  if (label_.empty()) {
    return wxSize(fixedWidth_ != -1 ? fixedWidth_ : imageWidth + 8,
                  fixedHeight_ != -1 ? fixedHeight_ : std::max(imageHeight + 4, 23));
  }
  wxSize text = MeasureLabel();
  text.x += imageWidth;
  return wxSize(fixedWidth_ != -1 ? fixedWidth_ : text.x + 16, fixedHeight_ != -1 ? fixedHeight_ : text.y + 10);
}

int FlatButton::DrawFlags() const {
  int flags = 0;
  if (state_ & (kFlatHover | kFlatFocused)) flags |= kButtonHover;
  if (((state_ & (kFlatLeftPressed | kFlatRightPressed)) && (state_ & kFlatHover)) || (state_ & kFlatKeyPressed))
    flags |= kButtonPressed;
  if (!IsThisEnabled()) flags |= kButtonDisabled;
  return flags;
}

void FlatButton::Paint(wxDC& dc) {
  const wxSize size = GetSize();
  if (size.x <= 0 || size.y <= 0) return;
  int flags = DrawFlags();
  if (state_ & kFlatLeftAligned) flags |= kButtonAlignLeft;
  const wxRect rect(0, 0, size.x, size.y);
  if (images_.normal.IsOk())
    DrawFlatButton(dc, rect, images_, flags, label_, font_);
  else
    DrawButtonLabel(dc, rect, label_, font_, flags);
}

void FlatButton::OnPaintEvent(wxPaintEvent&) {
  const wxSize size = GetSize();
  if (size.x <= 0 || size.y <= 0) {
    wxPaintDC dc(this);
    return;
  }
  wxBitmap buffer(size.x, size.y, 24);
  wxBufferedPaintDC dc(this, buffer, wxBUFFER_CLIENT_AREA);
  Paint(dc);
}

void FlatButton::Post(wxEventType type, long extra) {
  wxCommandEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetExtraLong(extra);
  GetEventHandler()->AddPendingEvent(event);
}

void FlatButton::OnMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  const wxSize size = GetClientSize();
  const bool inside = event.GetX() >= 0 && event.GetX() < size.x && event.GetY() >= 0 && event.GetY() < size.y;
  if (type == wxEVT_ENTER_WINDOW) {
    state_ |= kFlatHover;
  } else if (type == wxEVT_LEAVE_WINDOW) {
    state_ &= ~kFlatHover;
  } else if (type == wxEVT_LEFT_DOWN) {
    if (!(state_ & kFlatRightPressed)) {
      wxWindow* focus = FindFocus();
      focusToRestore_ = focus && !(state_ & kFlatKeepsFocus) ? focus->GetId() : -1;
      CaptureMouse();
      state_ |= kFlatLeftPressed;
      OnPress();
      SetFocus();
    }
  } else if (type == wxEVT_LEFT_UP) {
    if (state_ & kFlatLeftPressed) {
      if (HasCapture()) ReleaseMouse();
      if (focusToRestore_ != -1) {
        if (wxWindow* window = FindWindowById(focusToRestore_)) window->SetFocus();
        focusToRestore_ = -1;
      }
      state_ &= ~kFlatLeftPressed;
      if (inside) Post(wxEVT_BUTTON, ClickModifiers(event));
    }
  } else if (type == wxEVT_RIGHT_DOWN) {
    if (!(state_ & kFlatLeftPressed)) {
      CaptureMouse();
      state_ |= kFlatRightPressed;
    }
  } else if (type == wxEVT_RIGHT_UP) {
    if (state_ & kFlatRightPressed) {
      if (HasCapture()) ReleaseMouse();
      state_ &= ~kFlatRightPressed;
      if (inside) Post(wxEVT_COMMAND_RIGHT_CLICK, ClickModifiers(event));
    }
  } else {
    // Motion, double clicks, the other buttons, the wheel: nothing. A double click's second
    // press thus finds no press to finish.
    return;
  }
  Refresh();
}

void FlatButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The toolkit took the capture away (another grab): the press is over without a click.
  state_ &= ~(kFlatLeftPressed | kFlatRightPressed);
  focusToRestore_ = -1;
  Refresh();
}

void FlatButton::OnFocus(wxFocusEvent& event) {
  if (event.GetEventType() == wxEVT_SET_FOCUS) {
    if (state_ & kFlatFocusable) state_ |= kFlatFocused;
  } else {
    state_ &= ~kFlatFocused;
  }
  Refresh();
}

void FlatButton::OnKey(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  const bool down = event.GetEventType() == wxEVT_KEY_DOWN;
  if (code == WXK_SPACE || code == WXK_RETURN) {
    if (down && !(state_ & kFlatKeyPressed)) {
      state_ |= kFlatKeyPressed;
      Refresh();
    } else if (!down && (state_ & kFlatKeyPressed)) {
      state_ &= ~kFlatKeyPressed;
      Post(wxEVT_BUTTON, 0);
      Refresh();
    }
  } else if (code == WXK_TAB && down) {
    int flags = event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward;
    if (event.ControlDown()) flags |= wxNavigationKeyEvent::WinChange;
    Navigate(flags);
    // Passed on, the key would move GTK's focus a second time.
    return;
  } else {
    event.ResumePropagation(5);
  }
  event.Skip();
}

// ---- FlatToggleButton -------------------------------------------------------------------------

FlatToggleButton::FlatToggleButton(wxWindow* parent, int id, const wxString& label, const wxPoint& position,
                                   const wxSize& size, long style, bool down)
    : FlatButton(parent, id, label, position, size, style | kFlatNoFocus), down(down) {
  const wxSize best = CalcBestSize();
  SetSizeHints(best.x, best.y, -1, -1, -1, -1);
}

void FlatToggleButton::SetValue(bool value) {
  down = value;
  Refresh();
}

wxSize FlatToggleButton::CalcBestSize() {
  // Measured bold, so the button keeps its size when it goes down.
  const wxFontWeight weight = font_.GetWeight();
  font_.SetWeight(wxFONTWEIGHT_BOLD);
  const wxSize best = FlatButton::CalcBestSize();
  font_.SetWeight(weight);
  return best;
}

void FlatToggleButton::Paint(wxDC& dc) {
  const wxSize size = GetSize();
  if (size.x <= 0 || size.y <= 0) return;
  int flags = 0;
  if (down) {
    flags = kButtonHover | kButtonPressed;
  } else {
    if (state_ & (kFlatHover | kFlatFocused)) flags |= kButtonHover;
    if (state_ & (kFlatLeftPressed | kFlatRightPressed | kFlatKeyPressed)) flags |= kButtonPressed;
  }
  if (!IsThisEnabled()) flags |= kButtonDisabled;
  const wxRect rect(0, 0, size.x, size.y);
  if (label_.empty()) {
    DrawFlatButton(dc, rect, images_, flags, wxString(), wxNullFont);
    return;
  }
  font_.SetWeight(down ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  DrawButtonLabel(dc, rect, label_, font_, flags);
}

// ---- FlatHeaderButton -------------------------------------------------------------------------

FlatHeaderButton::FlatHeaderButton(wxWindow* parent, const ButtonBitmaps& images, const wxPoint& position,
                                   const wxSize& size)
    : FlatButton(parent, kId, images, wxString(), position, size, 0) {}

}  // namespace gui
