#include "gui/controls/image_select.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "gui/controls/file_dialog.h"

namespace gui {

// Before any load: files come in whatever format the toolkit reads, data bytes as JPEG.
void EnsureImageHandlers() {
  if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG) && wxImage::FindHandler(wxBITMAP_TYPE_PNG)) return;
  // Handlers already there are refused with a debug line.
  wxLogNull quiet;
  wxInitAllImageHandlers();
}

namespace {

// A file that does not load gives an invalid image, with no late error box.
wxImage ReadImageFile(const wxString& path) {
  EnsureImageHandlers();
  wxLogNull quiet;
  wxImage image;
  if (!image.LoadFile(path, wxBITMAP_TYPE_ANY)) return wxImage();
  return image;
}

}  // namespace

wxBEGIN_EVENT_TABLE(ImageSelect, wxScrolledWindow)
  EVT_LEFT_DCLICK(ImageSelect::OnDoubleClick)
  EVT_PAINT(ImageSelect::OnPaint)
  EVT_ERASE_BACKGROUND(ImageSelect::OnEraseBackground)
wxEND_EVENT_TABLE()

ImageSelect::ImageSelect(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, void*,
                         bool editable)
    : SmallPicker(parent, id, position, size, wxHSCROLL | wxVSCROLL | wxBORDER_SUNKEN | wxWANTS_CHARS, "panel"),
      editable_(editable) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (editable_) SetDropTarget(new ImageDropTarget(this));
}

void ImageSelect::SetImage(const wxImage& image) {
  if (image.IsOk()) {
    bitmap_ = wxBitmap(image, wxBITMAP_SCREEN_DEPTH);
    SetVirtualSize(bitmap_.GetSize());
    SetScrollbars(1, 1, bitmap_.GetWidth(), bitmap_.GetHeight(), 0, 0);
  } else {
    bitmap_ = wxBitmap();
    SetScrollbars(0, 0, 0, 0, 0, 0);
    // No scrolling leaves "no size" (-1) as the virtual size; the view has none.
    SetVirtualSize(0, 0);
  }
  Refresh();
}

bool ImageSelect::SetImageData(const void* data, size_t length) {
  if (length == 0) {
    SetImage(wxImage());
    return false;
  }
  EnsureImageHandlers();
  wxLogNull quiet;
  wxMemoryInputStream in(data, length);
  wxImage image;
  if (!image.LoadFile(in, wxBITMAP_TYPE_JPEG)) image = wxImage();
  SetImage(image);
  return true;
}

void ImageSelect::ChooseImageFile() {
  // The wildcard lists the extensions of the registered handlers.
  EnsureImageHandlers();
  VslFileDialog dialog(this, "Select an image", wxEmptyString, wxEmptyString, wxImage::GetImageExtWildcard(),
                       wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  SetImage(ReadImageFile(dialog.GetPath()));
}

void ImageSelect::OnDoubleClick(wxMouseEvent& event) {
  if (editable_) ChooseImageFile();
  event.Skip();
}

void ImageSelect::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this, wxBUFFER_CLIENT_AREA);
  Draw(dc, GetClientSize());
}

void ImageSelect::Draw(wxDC& dc, const wxSize& area) const {
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (!bitmap_.IsOk()) return;
  int vx = 0, vy = 0;
  GetViewStart(&vx, &vy);
  // Only the part of the image from the view start on: the rest of the area keeps the background.
  const int w = std::min(bitmap_.GetWidth() - vx, area.x), h = std::min(bitmap_.GetHeight() - vy, area.y);
  if (w <= 0 || h <= 0) return;
  wxMemoryDC source;
  source.SelectObjectAsSource(bitmap_);
  dc.Blit(0, 0, w, h, &source, vx, vy, wxCOPY);
}

bool ImageDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
  if (files.size() != 1) return false;
  owner_->SetImage(ReadImageFile(files[0]));
  return true;
}

}  // namespace gui
