// Where a drop-down popup opens: below, flipped above, kept inside the right edge, widened.
#include <gtest/gtest.h>

#include "gui/controls/popup_placement.h"

namespace {

TEST(PopupPlacement, Table) {
  const wxRect area(0, 0, 1000, 800);
  // The popup's top is owner.y + height - 1: 690 + 20 - 1 = 709, and 709 + 60 leaves 31 of 800. At
  // 691 only 30 are left, so it flips to 691 - 60 + 1 = 632. Near the right edge x becomes 1000 -
  // 120 - 1 = 879.
  const struct {
    const char* what;
    wxRect owner;
    wxRect work;
    wxSize popup;
    wxRect expected;
  } cases[] = {
      {"below, top over the owner's bottom row", {100, 100, 80, 20}, area, {120, 60}, {100, 119, 120, 60}},
      {"widened to the owner", {100, 100, 200, 20}, area, {120, 60}, {100, 119, 200, 60}},
      {"exactly 31 pixels left stays below", {100, 690, 80, 20}, area, {120, 60}, {100, 709, 120, 60}},
      {"one pixel less flips above", {100, 691, 80, 20}, area, {120, 60}, {100, 632, 120, 60}},
      {"shifted in from the right edge", {950, 100, 40, 20}, area, {120, 60}, {879, 119, 120, 60}},
      {"a work area that does not start at 0", {1950, 1700, 40, 20}, {1000, 900, 1000, 850}, {120, 60},
       {1879, 1641, 120, 60}},
  };
  for (const auto& c : cases) EXPECT_EQ(gui::PlacePopup(c.owner, c.work, c.popup), c.expected) << c.what;
}

}  // namespace
