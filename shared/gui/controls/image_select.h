// A scrolling image view. Made editable, a double click picks its image from a file, and a single
// image file dropped on it replaces the image.
#pragma once

#include <cstddef>

#include <wx/bitmap.h>
#include <wx/dnd.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

#include "gui/controls/small_picker.h"

namespace gui {

// The toolkit's image handlers, added before any image is read; adding them again is quiet.
void EnsureImageHandlers();

class ImageSelect : public SmallPicker<wxScrolledWindow> {
 public:
  // `reserved` is not used. An editable picker takes file drops.
  ImageSelect(wxWindow* parent, int id, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, void* reserved = nullptr, bool editable = false);

  // A valid image scrolls one pixel per unit over its own size; an invalid one clears the view.
  void SetImage(const wxImage& image);
  // JPEG bytes. False (and the view cleared) for no bytes; bytes that do not read clear the view.
  bool SetImageData(const void* data, size_t length);
  // Asks for an image file; Cancel keeps the image.
  void ChooseImageFile();

 protected:
  virtual void OnDoubleClick(wxMouseEvent& event);
  virtual void OnPaint(wxPaintEvent& event);
  // The image from the view start on, over the background where it does not reach.
  void Draw(wxDC& dc, const wxSize& area) const;

  wxBitmap bitmap_;
  bool editable_;

 private:
  void OnEraseBackground(wxEraseEvent&) {}

  wxDECLARE_EVENT_TABLE();
};

class ImageDropTarget : public wxFileDropTarget {
 public:
  explicit ImageDropTarget(ImageSelect* owner) : owner_(owner) {}
  // Exactly one file: loaded (a file that is no image clears the view) and accepted.
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

 private:
  ImageSelect* owner_;
};

}  // namespace gui
