// Draws the updater's images and packs them as "images.dat", a ZIP of "<name>.png":
//   make_images OUTPUT
// Every pixel is computed here from simple shapes, so the images are the project's own. The
// archive's entries carry a fixed date, so the same source always gives the same file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <wx/datetime.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace {

struct Rgb {
  double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// An RGBA canvas of doubles; colours 0..255, alpha 0..1.
class Canvas {
 public:
  Canvas(int width, int height) : w_(width), h_(height), rgb_(width * height, {0, 0, 0}), alpha_(width * height, 0) {}

  int Width() const { return w_; }
  int Height() const { return h_; }

  void Fill(const std::function<Rgb(int, int)>& colour) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        rgb_[y * w_ + x] = colour(x, y);
        alpha_[y * w_ + x] = 1;
      }
  }

  // Paints the shape's coverage (4 x 4 samples a pixel) in the colour at the opacity.
  void Paint(const std::function<bool(double, double)>& inside, const Rgb& colour, double opacity) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
        if (!hits) continue;
        const double a = opacity * hits / 16.0;
        Rgb& under = rgb_[y * w_ + x];
        double& under_alpha = alpha_[y * w_ + x];
        const double out_alpha = a + under_alpha * (1 - a);
        if (out_alpha > 0) {
          const double keep = under_alpha * (1 - a) / out_alpha;
          under = Mix(colour, under, keep);
        }
        under_alpha = out_alpha;
      }
  }

  wxImage ToImage() const {
    wxImage image(w_, h_);
    image.SetAlpha();
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const Rgb& c = rgb_[y * w_ + x];
        auto byte = [](double v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); };
        image.SetRGB(x, y, byte(c.r), byte(c.g), byte(c.b));
        image.SetAlpha(x, y, byte(alpha_[y * w_ + x] * 255));
      }
    return image;
  }

 private:
  int w_, h_;
  std::vector<Rgb> rgb_;
  std::vector<double> alpha_;
};

std::function<bool(double, double)> Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

std::function<bool(double, double)> Ring(double cx, double cy, double outer, double inner) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d <= outer * outer && d >= inner * inner;
  };
}

// Inside the triangle (a, b, c), either winding.
std::function<bool(double, double)> Triangle(double ax, double ay, double bx, double by, double cx, double cy) {
  return [=](double x, double y) {
    auto side = [](double px, double py, double qx, double qy, double x, double y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
  };
}

std::function<bool(double, double)> Box(double left, double top, double right, double bottom) {
  return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

// Within half the thickness of the segment from (ax, ay) to (bx, by).
std::function<bool(double, double)> Stroke(double ax, double ay, double bx, double by, double thickness) {
  return [=](double x, double y) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double px = ax + t * dx - x, py = ay + t * dy - y;
    return px * px + py * py <= thickness * thickness / 4;
  };
}

// The tall side image: a night-blue to teal sky with soft discs of colour, faint diagonal
// stripes, and an emblem of an arrow rising through a ring near the top.
wxImage Sidebar(int width, int height, double emblemY) {
  Canvas canvas(width, height);
  const Rgb top{14, 38, 88}, bottom{16, 118, 134};
  canvas.Fill([&](int x, int y) {
    const Rgb sky = Mix(top, bottom, static_cast<double>(y) / (height - 1));
    // Stripes every 14 pixels across the lower two thirds, a little lighter.
    const bool stripe = y > height / 3 && ((x + y) / 7) % 2 == 0;
    const double light = 1.0 + 0.05 * x / width + (stripe ? 0.04 : 0.0);
    return Rgb{std::min(sky.r * light, 255.0), std::min(sky.g * light, 255.0), std::min(sky.b * light, 255.0)};
  });
  canvas.Paint(Disc(width * 0.2, height * 0.80, width * 0.50), {46, 178, 196}, 0.35);
  canvas.Paint(Disc(width * 0.88, height * 0.63, width * 0.32), {248, 160, 58}, 0.35);
  canvas.Paint(Disc(width * 0.55, height * 0.94, width * 0.26), {126, 206, 92}, 0.40);
  canvas.Paint(Disc(width * 0.80, height * 0.36, width * 0.12), {196, 120, 220}, 0.30);

  const double cx = width / 2.0, r = width * 0.30;
  canvas.Paint(Disc(cx, emblemY, r), {255, 255, 255}, 0.10);
  canvas.Paint(Ring(cx, emblemY, r, r - 5), {255, 255, 255}, 0.90);
  // The arrow: a shaft and a head, pointing up.
  canvas.Paint(Box(cx - 5, emblemY - 4, cx + 5, emblemY + r * 0.62), {255, 214, 90}, 1.0);
  canvas.Paint(Triangle(cx, emblemY - r * 0.70, cx - r * 0.52, emblemY, cx + r * 0.52, emblemY), {255, 214, 90}, 1.0);
  // A bright edge towards the window's content.
  canvas.Paint(Box(width - 2, 0, width, height), {206, 226, 244}, 0.8);
  return canvas.ToImage();
}

// The tick of a ticked cell: 7 x 7, drawn at +3,+3 inside the 13 x 13 box.
wxImage Check() {
  Canvas canvas(7, 7);
  canvas.Paint(Stroke(0.7, 3.4, 2.6, 5.4, 1.9), {0, 0, 0}, 1.0);
  canvas.Paint(Stroke(2.6, 5.4, 6.3, 1.2, 1.9), {0, 0, 0}, 1.0);
  return canvas.ToImage();
}

// Sort arrows for the 20-pixel column header, 9 x 5.
wxImage SortArrow(bool up) {
  Canvas canvas(9, 5);
  if (up)
    canvas.Paint(Triangle(4.5, 0, 0, 5, 9, 5), {72, 72, 80}, 1.0);
  else
    canvas.Paint(Triangle(0, 0, 9, 0, 4.5, 5), {72, 72, 80}, 1.0);
  return canvas.ToImage();
}

// As wide as the arrows and empty: a column that may be sorted but is not.
wxImage Blank(int width, int height) { return Canvas(width, height).ToImage(); }

bool AddPng(wxZipOutputStream& zip, const wxString& name, const wxImage& image) {
  wxMemoryOutputStream png;
  if (!image.SaveFile(png, wxBITMAP_TYPE_PNG)) return false;
  auto* entry = new wxZipEntry(name + ".png", wxDateTime(1, wxDateTime::Jan, 2024, 0, 0, 0));
  if (!zip.PutNextEntry(entry)) return false;
  const size_t size = png.GetSize();
  std::vector<char> bytes(size);
  png.CopyTo(bytes.data(), size);
  zip.Write(bytes.data(), size);
  return zip.IsOk();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_images OUTPUT\n");
    return 2;
  }
  wxInitializer init;
  if (!init.IsOk()) return 1;
  wxImage::AddHandler(new wxPNGHandler);

  wxFFileOutputStream file(wxString::FromUTF8(argv[1]));
  if (!file.IsOk()) return 1;
  wxZipOutputStream zip(file);
  const std::pair<const char*, wxImage> images[] = {
      {"sidebar_full", Sidebar(140, 500, 80)}, {"sidebar", Sidebar(140, 420, 74)},
      {"check", Check()},                      {"sort_asc", SortArrow(true)},
      {"sort_desc", SortArrow(false)},         {"sort_none", Blank(9, 5)},
      {"menu_null", Blank(16, 16)},
  };
  for (const auto& [name, image] : images) {
    if (!AddPng(zip, name, image)) {
      std::fprintf(stderr, "make_images: cannot write %s\n", name);
      return 1;
    }
  }
  return zip.Close() && file.Close() ? 0 : 1;
}
