// Column widths, header and footer heights, cell colour mixing and the footer's sums, worked
// out by hand.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "gui/list/list_footer.h"
#include "gui/list/list_layout.h"
#include "util/currency.h"

namespace {

using gui::SuperListColumn;
using gui::SuperListField;

SuperListColumn Column(double width, int flags = 0) {
  SuperListColumn column("c", SuperListField(nullptr, L"=1"), 0, width);
  column.flags = flags;
  return column;
}

struct WidthCase {
  const char* name;
  std::vector<SuperListColumn> columns;
  int available;
  int image_side;
  int vscroll;
  std::vector<int> expected;
};

TEST(ListColumnWidths, WorkedByHand) {
  const int hidden = gui::kColumnHidden;
  const std::vector<WidthCase> cases = {
      // (0.5 / 1.0) x (400 - 60) + 30 = 200; the last 200 + 400 - 400 - 1.
      {"two halves", {Column(0.5), Column(0.5)}, 400, 0, 0, {200, 199}},
      // Pixels stay; the share gets 400 - (100 + 30) = 270 + 30; the last absorbs 400 - 400 - 1.
      {"pixels and a share", {Column(100), Column(1.0)}, 400, 0, 0, {100, 299}},
      // 1.0 is a share, 1.5 one pixel: 1.0 x (210 - 32) + 30 = 208; the last 1 + 210 - 209 - 1.
      {"1.0 against 1.5", {Column(1.0), Column(1.5)}, 210, 0, 0, {208, 1}},
      // A 16-px image: 0.5 x (400 - 60 - 26) + 30 = 187; the last 187 + 400 - 374 - 1 - 16 - 10.
      {"gutter", {Column(0.5), Column(0.5)}, 400, 16, 0, {187, 186}},
      // A hidden last column: the last visible one takes the rest.
      {"hidden last", {Column(0.5), Column(0.5), Column(0.2, hidden)}, 400, 0, 0, {200, 199, 0}},
      // Pixels only, rows taller than the window: the scroll bar counts into the last width.
      {"pixels and a scroll bar", {Column(50), Column(60)}, 200, 0, 15, {50, 60 + 200 - 110 - 15 - 1}},
      // With shares the scroll bar does not count.
      {"shares ignore the scroll bar", {Column(0.5), Column(0.5)}, 400, 0, 15, {200, 199}},
      {"width 0", {Column(0), Column(0.5)}, 400, 0, 0, {0, 399}},
  };
  for (const WidthCase& c : cases) {
    const gui::ColumnSums sums = gui::SumColumns(c.columns);
    gui::ColumnWidthInput input;
    input.available = c.available;
    input.fixed_width = sums.fixed_width;
    input.share_total = sums.share_total;
    input.image_side = c.image_side;
    input.vscroll_width = c.vscroll;
    EXPECT_EQ(gui::ColumnWidths(c.columns, input), c.expected) << c.name;
  }
}

TEST(ListColumnWidths, SumsCountVisibleColumns) {
  const gui::ColumnSums sums =
      gui::SumColumns({Column(100.2), Column(0.25), Column(0.5), Column(40, gui::kColumnHidden)});
  EXPECT_EQ(sums.fixed_width, 101 + 30 + 30);
  EXPECT_DOUBLE_EQ(sums.share_total, 0.75);
  EXPECT_EQ(sums.proportional_count, 2);
  EXPECT_EQ(gui::GutterWidth(0), 0);
  EXPECT_EQ(gui::GutterWidth(16), 26);
}

TEST(ListHeights, HeaderAndFooterPerStyle) {
  const int status = gui::kListStatusBar, keep = gui::kListNoCollapseStatus, headers = gui::kListColumnHeaders;
  struct Case {
    int style, lines;
    int header;
  } headerCases[] = {{0, 1, 0}, {headers, 1, 20}, {headers, 2, 35}, {headers | status, 3, 50}};
  for (const Case& c : headerCases) EXPECT_EQ(gui::HeaderHeight(c.style, c.lines), c.header) << c.style << " " << c.lines;
  struct FooterCase {
    int style, groups, kinds;
    int height;
  } footerCases[] = {
      {0, 0, 0, 0},         {status, 0, 0, 20},       {0, 0, 1, 20},          {0, 2, 2, 80},
      {status, 1, 1, 20},   {status | keep, 1, 1, 40}, {status, 2, 2, 80},     {status | keep, 2, 2, 100},
  };
  for (const FooterCase& c : footerCases) {
    EXPECT_EQ(gui::FooterHeight(c.style, c.groups, c.kinds), c.height) << c.style << " " << c.groups << " " << c.kinds;
  }
}

TEST(ListColours, MixingTable) {
  const wxColour white(255, 255, 255), window(255, 255, 255), editable(240, 245, 255);
  const wxColour green(144, 238, 144), red(255, 0, 0), blue(0, 0, 255);
  const wxColour selection = gui::SelectionColour(wxColour(53, 132, 228));
  EXPECT_EQ(selection, wxColour((53 + 765) / 4, (132 + 765) / 4, (228 + 765) / 4));
  struct Case {
    const char* name;
    std::vector<wxColour> styles;
    wxColour cell;
    bool highlight;
    wxColour expected;
  } cases[] = {
      {"editable under green", {green}, editable, false, wxColour((144 + 240) / 2, (238 + 245) / 2, (144 + 255) / 2)},
      {"white cell shows the style", {green}, white, false, green},
      {"red and blue", {red, blue}, wxColour(), false, wxColour(127, 0, 127)},
      {"no styles: the cell colour", {}, editable, false, editable},
      {"nothing: the window colour", {}, wxColour(), false, window},
      {"selected white", {}, white, true, selection},
      {"selected editable", {}, editable, true,
       wxColour((3 * selection.Red() + 240) / 4, (3 * selection.Green() + 245) / 4, (3 * selection.Blue() + 255) / 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gui::CellBackground(c.styles, c.cell, c.highlight, selection, window), c.expected) << c.name;
  }
  EXPECT_TRUE(gui::IsDarkColour(wxColour(0, 0, 0)));
  EXPECT_TRUE(gui::IsDarkColour(wxColour(152, 153, 153)));
  EXPECT_FALSE(gui::IsDarkColour(wxColour(153, 153, 153)));
}

TEST(ListFooter, TotalsAndAveragesPerCurrency) {
  gui::FooterCell cell;
  std::set<int> ids;
  gui::AddFooterValue(cell, util::Variant(1), ids);
  gui::AddFooterValue(cell, util::Variant(2), ids);
  gui::AddFooterValue(cell, util::Variant(), ids);  // an empty cell is not counted
  gui::AddFooterValue(cell, util::Variant(4), ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(gui::FooterLineValue(cell, gui::kNoCurrency, false, 4).ToString(0, 2), L"7.00");
  EXPECT_EQ(gui::FooterLineValue(cell, gui::kNoCurrency, true, 4).ToString(0, 2), L"2.33");
  EXPECT_EQ(gui::FooterLineValue(cell, gui::kNoCurrency, true, 0).ToString(0, 2), L"0.00");

  gui::FooterCell money;
  const auto amount = [](int value, int id) {
    util::Variant v;
    v.SetCurrency(util::Currency(util::Decimal(value), id));
    return v;
  };
  gui::AddFooterValue(money, amount(10, 5), ids);
  gui::AddFooterValue(money, amount(3, 2), ids);
  gui::AddFooterValue(money, amount(20, 5), ids);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{2, 5}));
  const util::Variant five = gui::FooterLineValue(money, 5, false, 3);
  EXPECT_EQ(five.GetType(), util::VariantCurrency);
  EXPECT_EQ(five.ToCurrency().GetCurrencyId(), 5);
  EXPECT_EQ(five.ToDecimal().ToString(2, 0), L"30.00");
  EXPECT_EQ(gui::FooterLineValue(money, 5, true, 3).ToDecimal().ToString(2, 0), L"15.00");
  EXPECT_EQ(gui::FooterLineValue(money, 2, true, 3).ToDecimal().ToString(2, 0), L"3.00");
}

TEST(ListFooter, StatusTexts) {
  struct Case {
    int rows, current;
    bool filtered;
    const char* text;
  } cases[] = {
      {0, -1, false, "No records"}, {12, -1, false, "12 records"}, {12, 2, false, "3 of 12"},
      {12, 2, true, "3 of 12 (filtered)"}, {0, -1, true, "No records (filtered)"},
  };
  for (const Case& c : cases) EXPECT_EQ(gui::FooterStatusText(c.rows, c.current, c.filtered), c.text);
}

}  // namespace
