/*
 * Handles two kinds of list cell that have no text editor: a picture decoded from the cell's
 * value, and a flat push button shown where the value is true. The picture is decoded when
 * OnChanged reports a new value, so that Draw only has to scale it; Zoom decodes the value afresh.
 * The button carries pressed and hover_index from one mouse event to the next: a press takes the
 * container's capture, and a release or a leave gives it back. A control event is sent only if the
 * release finds the button still pressed and shown.
 */
#include "gui/list/thin_image_button.h"

#include <string>

#include <wx/dc.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/event.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/window.h>

#include "gui/controls/image_select.h"
#include "gui/draw/button_bitmaps.h"
#include "gui/draw/owner_draw.h"
#include "gui/list/thin_container.h"
#include "platform/platform.h"
#include "util/variant_data.h"

namespace gui {

namespace {

wxImage ReadImage(const void* bytes, size_t length, wxBitmapType type) {
  EnsureImageHandlers();
  wxLogNull quiet;  // a value that is no image shows nothing, without a log line
  wxMemoryInputStream stream(bytes, length);
  wxImage image;
  if (!image.LoadFile(stream, type)) return wxImage();
  // InitAlpha must not be called on an image that already has alpha. It makes pixels opaque,
  // except those of a mask colour, which become transparent.
  if (!image.HasAlpha()) image.InitAlpha();
  return image;
}

}  // namespace

wxImage ImageFromValue(const util::Variant& value) {
  if (value.GetType() == util::VariantBlob) {
    const util::VariantData* data = value.GetData();
    const auto* bytes = data ? static_cast<const unsigned char*>(data->GetPointer()) : nullptr;
    const int size = value.GetSize();
    // The size is signed, so it is checked before the cast below, where a negative one would turn
    // into a huge length.
    if (!bytes || size <= 0 || bytes[0] == 0) return wxImage();
    return ReadImage(bytes, static_cast<size_t>(size), wxBITMAP_TYPE_ANY);
  }
  const std::wstring text = value.ToString(0, 2);
  if (text.empty()) return wxImage();
  const std::string xpm = platform::ToUtf8(text);
  return ReadImage(xpm.data(), xpm.size(), wxBITMAP_TYPE_XPM);
}

// ---- Image -----------------------------------------------------------------------------------

void ThinControlImage::OnChanged(int kind) {
  if (kind == kThinChangedValue) image = ImageFromValue(value);
}

void ThinControlImage::Draw(wxDC& dc) {
  if (!image.IsOk() || image.GetHeight() <= 0) return;
  // The height alone sets the scale, which keeps the proportions: a 40 by 80 image in a cell 22
  // high gets 20 / 80 = 0.25 and is drawn 10 by 20.
  const double scale = static_cast<double>(rect.height - 2) / image.GetHeight();
  const int width = static_cast<int>(image.GetWidth() * scale);
  const int height = static_cast<int>(image.GetHeight() * scale);
  const wxRect inner = wxRect(rect).Deflate(1);
  dc.SetPen(wxPen(background_colour));
  dc.SetBrush(wxBrush(background_colour));
  dc.DrawRectangle(inner);
  // Scale needs sizes of at least 1. A cell 2 pixels high gives 0, and a very narrow image can
  // truncate to 0 as well.
  if (width < 1 || height < 1) return;
  const wxBitmap bitmap(image.Scale(width, height, wxIMAGE_QUALITY_NORMAL));
  dc.DrawBitmap(bitmap, rect.x, rect.y, false);
}

void ThinControlImage::OnMouseEvent(wxMouseEvent& event) {
  if (event.GetEventType() == wxEVT_LEFT_DCLICK) Zoom();
}

void ThinControlImage::Zoom() {
  // Destroyed when the modal loop ends; it shows the image as the cell reads it, of any type.
  wxDialog dialog(GetWindow(), wxID_ANY, "Zoom", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_DIALOG_STYLE,
                  "dialog");
  // The dialog owns the sizer and, as its parent window, the picker, so neither is deleted here.
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  auto* picker = new ImageSelect(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, nullptr, false);
  sizer->Add(picker, 1, wxEXPAND | wxALL, 0);
  dialog.SetSizer(sizer);
  picker->SetImage(value.GetSize() > 0 ? ImageFromValue(value) : wxImage());
  dialog.ShowModal();
}

// ---- Button ----------------------------------------------------------------------------------

ThinControlButton::ThinControlButton() = default;

// Defined here because the header only declares ButtonBitmaps, and the unique_ptr needs the full
// type to delete it.
ThinControlButton::~ThinControlButton() = default;

// Asks the container for the value at the current row and index instead of reading the value field
// that Draw uses.
bool ThinControlButton::IsShown() {
  if (hidden || !container) return false;
  util::Variant cell;
  container->GetControlValue(cell, this, row, index, nullptr);
  return cell.ToBool();
}

void ThinControlButton::OnChanged(int) {
  // A new control with an empty name stops here too, so images can stay null; Draw then passes an
  // empty ButtonBitmaps.
  if (text == loaded_name) return;
  loaded_name = text;
  images = std::make_unique<ButtonBitmaps>(text);
}

void ThinControlButton::Draw(wxDC& dc) {
  if (hidden || !value.ToBool()) return;
  wxString label = (text_flags & kThinWrapWords) ? wxString(value.ToString(0, 2)) : text;
  if (images && images->normal.IsOk()) label.clear();
  int state = hover_index == index ? kButtonHover : 0;
  if (pressed) state |= kButtonPressed;
  if (read_only) state |= kButtonDisabled;
  DrawFlatButton(dc, rect, images ? *images : ButtonBitmaps(), state, label, wxNullFont);
}

// Drops the hover and an unfinished press, so that a release arriving later finds pressed false
// and sends nothing.
void ThinControlButton::Leave() {
  hover_index = -1;
  if (pressed) {
    pressed = false;
    if (container) container->SetCapture(key, row, index, false, true);
  }
  if (!container) return;
  container->RefreshControl(key, row);
  if (wxWindow* window = container->GetWindow()) window->Update();
}

void ThinControlButton::OnFocusLost(bool) { Leave(); }

void ThinControlButton::OnMouseEvent(wxMouseEvent& event) {
  if (read_only) return;
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEAVE_WINDOW) {
    Leave();
    return;
  }
  if (type == wxEVT_LEFT_DOWN) {
    if (IsShown()) {
      pressed = true;
      if (container) container->SetCapture(key, row, index, true, true);
    }
  } else if (type == wxEVT_LEFT_UP) {
    if (!pressed) return;
    pressed = false;
    if (container) {
      container->SetCapture(key, row, index, false, true);
      // Asked again at the release, since the cell's value may have changed after the press.
      if (IsShown()) container->SendControlEvent(key);
    }
  } else if (type == wxEVT_ENTER_WINDOW) {
    hover_index = index;
  } else if (type == wxEVT_MOTION) {
    // Motion moves a hover that an enter event began: from 2 to 3 it repaints, from -1 it does
    // nothing.
    if (hover_index < 0 || hover_index == index) return;
    hover_index = index;
  } else {
    return;
  }
  if (container) container->RefreshControl(key, row);
}

void ThinControlButton::OnKeyEvent(wxKeyEvent& event) {
  event.Skip();
  const int code = event.GetKeyCode();
  if ((code != WXK_LEFT && code != WXK_RIGHT) || !container) return;
  container->MoveFocus(code == WXK_RIGHT);
  container->RefreshControl(key, row);
}

}  // namespace gui
