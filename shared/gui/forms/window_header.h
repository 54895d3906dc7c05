// The caption strip of a region window: a grey gradient with the title in bold capitals, and
// small image buttons that collapse or expand the window, close it or save a snapshot of it.
#pragma once

#include <array>

#include <wx/panel.h>

#include "gui/draw/button_bitmaps.h"

class wxDC;

namespace gui {

class FlatButton;
class FlatHeaderButton;
struct RegionWindow;

// Header bits.
enum WindowHeaderStyle : unsigned {
  kHeaderLeftButton = 0x0001,   // the caption leaves room for a button at the left
  kHeaderCollapsible = 0x0004,  // a collapse button, and the caption after it
  kHeaderCollapsed = 0x8000,
};

constexpr int kHeaderRows = 22;
using HeaderGradient = std::array<wxColour, kHeaderRows>;

// The gradient rows, each tinted with the caption colour unless untinted.
HeaderGradient MakeHeaderGradient(bool tinted, const wxColour& caption);
// One row's colour with the caption colour's hue at the row's grey level; channels are clamped
// to 0..255, a row without red turns black and a black caption leaves the row as it is.
wxColour TintRow(const wxColour& row, const wxColour& caption);

class WindowHeader : public wxPanel {
 public:
  static constexpr int kCloseId = 4801;
  static constexpr int kSnapshotId = 4803;
  static constexpr int kHeight = 24;

  // The close button stands at the right edge, the snapshot button beside it.
  WindowHeader(wxWindow* parent, int id, const wxString& title, unsigned style, RegionWindow* window);

  // One of the six shared sets "close", "up", "down", "left", "right", "print"; any other name
  // gives "close". Built together at the first call; a missing image is an empty bitmap.
  static const ButtonBitmaps& GetButtonBitmaps(const wxString& name);
  // The bold 12-point caption font (Verdana where the system has it).
  static wxFont CaptionFont();

  // Makes or updates the collapse button at x and moves x on for the next button.
  void UpdateCollapseButton(int& x);
  // Draws the header into dc, which covers the window.
  void Paint(wxDC& dc);

  unsigned GetStyle() const { return style_; }
  const wxString& GetTitle() const { return title_; }
  FlatHeaderButton* GetCollapseButton() const { return collapse_; }
  FlatButton* GetCloseButton() const { return close_; }
  FlatButton* GetSnapshotButton() const { return snapshot_; }

 private:
  int Orientation() const;
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnCloseButton(wxCommandEvent& event);
  void OnCollapseButton(wxCommandEvent& event);
  void OnSnapshotButton(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);

  unsigned style_;
  RegionWindow* window_;
  wxString title_;
  FlatHeaderButton* collapse_ = nullptr;
  FlatButton* close_ = nullptr;
  FlatButton* snapshot_ = nullptr;
  wxWindow* rightEdge_ = nullptr;

  wxDECLARE_CLASS(WindowHeader);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
