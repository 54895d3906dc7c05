// In-cell controls that show a value without a text editor: an image read from the value, and a
// flat button shown in cells whose value is true.
#pragma once

#include <memory>

#include <wx/image.h>

#include "gui/list/thin_control.h"

namespace gui {

class ButtonBitmaps;

// An image held in the value: encoded bytes in a blob, or XPM text.
class ThinControlImage : public ThinControl {
 public:
  void Draw(wxDC& dc) override;
  void OnChanged(int kind) override;
  // A double click opens the zoom window.
  void OnMouseEvent(wxMouseEvent& event) override;
  // The image at full size in a modal window.
  void Zoom();

  wxImage image;
};

// The image of a value: a blob's bytes read as any known image type (a first byte of 0 means
// none), any other value's text read as XPM; an alpha channel is added. Invalid when nothing reads.
wxImage ImageFromValue(const util::Variant& value);

// A flat button in the cells whose value is true; a press and release on one cell reports a
// control event to the container.
class ThinControlButton : public ThinControl {
 public:
  ThinControlButton();
  ~ThinControlButton() override;

  void Draw(wxDC& dc) override;
  // Reloads the images when the image name (the text) changed.
  void OnChanged(int kind) override;
  void OnFocusLost(bool quiet) override;
  void OnMouseEvent(wxMouseEvent& event) override;
  void OnKeyEvent(wxKeyEvent& event) override;
  // Whether this cell shows a button: not hidden and the cell's value is true.
  bool IsShown();

  std::unique_ptr<ButtonBitmaps> images;
  wxString loaded_name;
  int hover_index = -1;

 private:
  void Leave();
};

}  // namespace gui
