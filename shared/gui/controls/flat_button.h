// Owner-drawn push buttons: the flat button, its toggle and the small image button of the window
// header. They light up under the pointer, look pressed while held and post wxEVT_BUTTON.
#pragma once

#include <wx/panel.h>

#include "gui/draw/button_bitmaps.h"

class wxDC;

namespace gui {

// Flat-button style bits (not wx window styles).
enum FlatButtonStyle : long {
  kFlatNoFocus = 0x1,
  kFlatAlignLeft = 0x2,
  kFlatKeepFocus = 0x4,
};

// State bits of a flat button; the owner may read them.
enum FlatButtonState : unsigned {
  kFlatHover = 0x01,
  kFlatLeftPressed = 0x02,
  kFlatRightPressed = 0x04,
  kFlatFocused = 0x08,
  kFlatKeyPressed = 0x10,
  kFlatFocusable = 0x20,
  kFlatLeftAligned = 0x40,
  kFlatKeepsFocus = 0x80,
};

// The extra long value of a click: 4 with Ctrl, plus 8 with Shift.
constexpr long kClickCtrl = 4;
constexpr long kClickShift = 8;

class FlatButton : public wxPanel {
 public:
  FlatButton(wxWindow* parent, int id, const wxString& label, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0);
  FlatButton(wxWindow* parent, int id, const ButtonBitmaps& images, const wxString& label,
             const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

  // Stores the label, takes the best size as minimum, re-lays out the containing sizer, repaints.
  void SetLabel(const wxString& label) override;
  wxString GetLabel() const override { return label_; }
  // Copies the images, takes the best size as minimum and repaints.
  void SetBitmaps(const ButtonBitmaps& images);
  // The normal image only.
  void SetBitmap(const wxBitmap& bitmap);
  const ButtonBitmaps& GetBitmaps() const { return images_; }
  // The owner calls SetLabel afterwards so that the size follows.
  void SetButtonFont(const wxFont& font) { font_ = font; }
  const wxFont& GetButtonFont() const { return font_; }
  unsigned GetState() const { return state_; }

  bool Enable(bool enable = true) override;
  bool AcceptsFocus() const override;

  virtual wxSize CalcBestSize();
  // Called when the left button goes down, after the capture and before the focus moves.
  virtual void OnPress() {}
  // Draws the button into dc, which covers the whole window.
  virtual void Paint(wxDC& dc);

 protected:
  // The text extent of the label in the button's font, lines stacked.
  wxSize MeasureLabel();
  // Hot, pressed, disabled as the base draws them.
  int DrawFlags() const;

  ButtonBitmaps images_;
  wxString label_;
  wxFont font_;
  int fixedWidth_;
  int fixedHeight_;
  int focusToRestore_ = -1;
  unsigned state_ = 0;

 private:
  void Init(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style, const wxString& name);
  void Post(wxEventType type, long extra);
  void OnMouse(wxMouseEvent& event);
  void OnPaintEvent(wxPaintEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnKey(wxKeyEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  wxDECLARE_EVENT_TABLE();
};

// A toggle whose label turns bold while it is down. Never focusable; a click only posts the
// event, the owner decides the state.
class FlatToggleButton : public FlatButton {
 public:
  FlatToggleButton(wxWindow* parent, int id, const wxString& label, const wxPoint& position = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0, bool down = false);

  void SetValue(bool down);
  bool GetValue() const { return down; }

  wxSize CalcBestSize() override;
  void Paint(wxDC& dc) override;

  bool down;
};

// The 14 x 14 image button of the window header; id 4802, never reached by the keyboard.
class FlatHeaderButton : public FlatButton {
 public:
  static constexpr int kId = 4802;
  FlatHeaderButton(wxWindow* parent, const ButtonBitmaps& images, const wxPoint& position, const wxSize& size);

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }
};

}  // namespace gui
