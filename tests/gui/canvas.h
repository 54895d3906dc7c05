// Painting into memory in tests: a canvas read back pixel by pixel, colours shown as text.
#pragma once

#include <cstdlib>
#include <string>

#include <wx/dcmemory.h>
#include <wx/image.h>

// Colours compared as text, so that a failure shows the channels.
inline std::string Rgb(const wxColour& c) {
  return c.IsOk() ? std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue())
                  : "none";
}

// A bitmap filled with one colour, drawn on through a memory DC and read back as an image.
class Canvas {
 public:
  Canvas(int w, int h, const wxColour& fill = wxColour(10, 20, 30)) : bitmap_(w, h, 24), dc_(bitmap_) {
    dc_.SetBackground(wxBrush(fill));
    dc_.Clear();
  }
  wxDC& dc() { return dc_; }
  const wxImage& Image() {
    if (!read_) {
      dc_.SelectObject(wxNullBitmap);
      image_ = bitmap_.ConvertToImage();
      read_ = true;
    }
    return image_;
  }
  wxColour At(int x, int y) {
    const wxImage& image = Image();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
  // Pixels of exactly the colour anywhere.
  int Count(const wxColour& colour) { return Count(colour, wxRect(0, 0, bitmap_.GetWidth(), bitmap_.GetHeight())); }
  // Pixels of exactly the colour inside the rectangle.
  int Count(const wxColour& colour, const wxRect& area) {
    int count = 0;
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
      for (int x = area.x; x < area.GetRight() + 1; ++x) count += At(x, y) == colour;
    }
    return count;
  }
  // The colour farthest from the given one inside the rectangle: the core of drawn text.
  wxColour Farthest(const wxColour& from, const wxRect& area) {
    wxColour best = from;
    int distance = -1;
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
      for (int x = area.x; x < area.GetRight() + 1; ++x) {
        const wxColour c = At(x, y);
        const int d = std::abs(c.Red() - from.Red()) + std::abs(c.Green() - from.Green()) +
                      std::abs(c.Blue() - from.Blue());
        if (d > distance) {
          distance = d;
          best = c;
        }
      }
    }
    return best;
  }

 private:
  wxBitmap bitmap_;
  wxMemoryDC dc_;
  wxImage image_;
  bool read_ = false;
};
