// The four images of an owner-drawn button, by state. Any of them may be empty.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

namespace gui {

class ButtonBitmaps {
 public:
  ButtonBitmaps() = default;
  ButtonBitmaps(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& disabled, const wxBitmap& pressed)
      : normal(normal), hover(hover), disabled(disabled), pressed(pressed) {}
  explicit ButtonBitmaps(const wxBitmap& normal) : normal(normal) {}
  explicit ButtonBitmaps(const wxString& imageName) { LoadImage(imageName); }
  explicit ButtonBitmaps(const wchar_t* imageName) { LoadImage(imageName); }

  // An image of the image database gives the normal and hover images and a greyscale disabled
  // one; otherwise a file of that name under the "image" search path gives the normal image.
  // Anything else, and the empty name, leaves the set empty.
  void LoadImage(const wxString& imageName);

  wxBitmap normal;
  wxBitmap hover;
  wxBitmap disabled;
  wxBitmap pressed;
};

}  // namespace gui
