// The window header's gradient and its tint by the caption colour.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"
#include "gui/forms/window_header.h"

namespace {

using gui::TintRow;

TEST(HeaderTint, RowsTakeTheCaptionHueAtTheirGreyLevel) {
  // The results fit one rule: the caption times the row's red value, divided by the caption's
  // average. For row 100 and caption 10, 50, 90 the average is 50, so each part doubles. For row
  // 146 and 10, 20, 40 the factor is 438/70, about 6.26, giving 62, 125 and 250. A black caption
  // has average 0, and the row is left alone.
  const struct {
    const char* what;
    wxColour row;
    wxColour caption;
    wxColour tinted;
  } cases[] = {
      {"hue kept, level of the grey", {100, 100, 100}, {10, 50, 90}, {20, 100, 180}},
      {"truncated toward zero", {146, 146, 146}, {10, 20, 40}, {62, 125, 250}},
      {"a saturated caption is clamped", {146, 146, 146}, {255, 0, 0}, {255, 0, 0}},
      {"a grey caption leaves the grey", {100, 100, 100}, {100, 100, 100}, {100, 100, 100}},
      {"the row without red turns black", {0, 78, 78}, {30, 60, 90}, {0, 0, 0}},
      {"a black caption leaves a grey row", {94, 94, 94}, {0, 0, 0}, {94, 94, 94}},
      {"a black caption leaves the last row", {0, 78, 78}, {0, 0, 0}, {0, 78, 78}},
  };
  for (const auto& c : cases) EXPECT_EQ(Rgb(TintRow(c.row, c.caption)), Rgb(c.tinted)) << c.what;
}

TEST(HeaderTint, GradientRows) {
  const auto plain = gui::MakeHeaderGradient(false, wxColour(30, 60, 90));
  const int greys[] = {146, 133, 114, 104, 98, 96, 94, 94, 94, 95, 97, 100, 102, 104, 112, 114, 112, 109, 107, 104, 90};
  for (int i = 0; i < 21; ++i) EXPECT_EQ(Rgb(plain[i]), Rgb(wxColour(greys[i], greys[i], greys[i]))) << i;
  // The last row is the one that is not grey. Having no red, it turns black in the tinted
  // gradient.
  EXPECT_EQ(Rgb(plain[21]), "0,78,78");
  const auto tinted = gui::MakeHeaderGradient(true, wxColour(30, 60, 90));
  for (int i = 0; i < 22; ++i) EXPECT_EQ(Rgb(tinted[i]), Rgb(TintRow(plain[i], wxColour(30, 60, 90)))) << i;
}

}  // namespace
