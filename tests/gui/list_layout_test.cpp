// Column widths, header and footer heights, cell colour mixing and the footer's sums, worked
// out by hand.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <memory>
#include <string>

#include <wx/xml/xml.h>

#include "column_text.h"
#include "gui/list/list_footer.h"
#include "gui/list/list_layout.h"
#include "util/currency.h"

namespace {

using gui::SuperListColumn;
using gui::SuperListField;

// The constant formula needs no data source, so width and flags are the only things that differ
// between the columns built here. A width up to 1.0 is a share of the room, anything above is
// pixels.
SuperListColumn Column(double width, int flags = 0) {
  SuperListColumn column("c", SuperListField(nullptr, L"=1"), 0, width);
  column.flags = flags;
  return column;
}

// The columns and the numbers the layout depends on, with one expected width per column. The whole
// vector is compared, so a hidden column needs its own entry of 0.
struct WidthCase {
  const char* name;
  std::vector<SuperListColumn> columns;
  int available;
  int image_side;
  int vscroll;
  std::vector<int> expected;
};

// A share column gets its part of the room left after the fixed widths and the gutter, plus the 30
// pixels already set aside for it. The last visible column then takes whatever is missing to the
// full width, less 1. A pixel width such as 1.5 enters the fixed sum as 2 but is laid out as 1,
// which is why that case subtracts 32 and not 31.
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
    // The sums come from the same columns instead of being typed into the table, so each case also
    // checks that SumColumns and ColumnWidths agree on how fixed widths and shares are counted.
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

// Pixel widths are rounded up in the fixed sum, so 100.2 counts as 101, and each of the two shares
// adds its base of 30, giving 161. The hidden 40 adds nothing. The shares sum to 0.25 + 0.5 =
// 0.75, and only those two count as proportional.
TEST(ListColumnWidths, SumsCountVisibleColumns) {
  const gui::ColumnSums sums =
      gui::SumColumns({Column(100.2), Column(0.25), Column(0.5), Column(40, gui::kColumnHidden)});
  EXPECT_EQ(sums.fixed_width, 101 + 30 + 30);
  EXPECT_DOUBLE_EQ(sums.share_total, 0.75);
  EXPECT_EQ(sums.proportional_count, 2);
  // Without an image there is no gutter at all, not even its margin; with one, the margin of 10 is
  // added to the image side, 16 + 10 = 26.
  EXPECT_EQ(gui::GutterWidth(0), 0);
  EXPECT_EQ(gui::GutterWidth(16), 26);
}

// The header is 20 pixels for its first text line and 15 for each further one, so three lines give
// 20 + 15 + 15 = 50. Without the header style it is 0 whatever the line count, and the status
// style leaves it unchanged.
TEST(ListHeights, HeaderAndFooterPerStyle) {
  const int status = gui::kListStatusBar, keep = gui::kListNoCollapseStatus, headers = gui::kListColumnHeaders;
  struct Case {
    int style, lines;
    int header;
  } headerCases[] = {{0, 1, 0}, {headers, 1, 20}, {headers, 2, 35}, {headers | status, 3, 50}};
  for (const Case& c : headerCases) EXPECT_EQ(gui::HeaderHeight(c.style, c.lines), c.header) << c.style << " " << c.lines;
  // Footer lines are 20 pixels high and number groups times kinds, where 0 groups with one kind
  // still make one line. The status text shares an existing line, so it adds height only when
  // there are no totals or when the keep style gives it a line of its own: 2 x 2 lines are 80 with
  // status alone and 100 with both styles.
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

// Style colours are averaged with each other and then with the cell's own colour, in integer
// arithmetic: red and blue give 255 / 2 = 127. A white or invalid cell colour takes no part in the
// mix, and the window colour is used only when nothing else is left.
TEST(ListColours, MixingTable) {
  const wxColour white(255, 255, 255), window(255, 255, 255), editable(240, 245, 255);
  const wxColour green(144, 238, 144), red(255, 0, 0), blue(0, 0, 255);
  // The selection colour is one part of the given colour and three parts of white, so 53 becomes
  // (53 + 765) / 4 = 204. It is checked before the table uses it, because the highlighted rows
  // build their expected values from it.
  const wxColour selection = gui::SelectionColour(wxColour(53, 132, 228));
  EXPECT_EQ(selection, wxColour((53 + 765) / 4, (132 + 765) / 4, (228 + 765) / 4));
  // An invalid wxColour stands for a cell without a colour. In the highlighted rows the selection
  // weighs three to one against the cell: for red that is (3 x 204 + 240) / 4 = 213.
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
  // The last two lines sit on either side of the limit: a grey of 153 counts as light, and one
  // step less in red alone is enough to make it dark.
  EXPECT_TRUE(gui::IsDarkColour(wxColour(0, 0, 0)));
  EXPECT_TRUE(gui::IsDarkColour(wxColour(152, 153, 153)));
  EXPECT_FALSE(gui::IsDarkColour(wxColour(153, 153, 153)));
}

// AddFooterValue collects into one cell and notes each currency it meets in the id set;
// FooterLineValue then reads the total or the average for one currency. Plain numbers are kept
// under kNoCurrency and must leave the id set empty.
TEST(ListFooter, TotalsAndAveragesPerCurrency) {
  gui::FooterCell cell;
  std::set<int> ids;
  gui::AddFooterValue(cell, util::Variant(1), ids);
  gui::AddFooterValue(cell, util::Variant(2), ids);
  gui::AddFooterValue(cell, util::Variant(), ids);  // an empty cell is not counted
  gui::AddFooterValue(cell, util::Variant(4), ids);
  EXPECT_TRUE(ids.empty());
  // The values 1, 2 and 4 add up to 7. The average is 7 / 3 = 2.33, so it divides by the three
  // values counted and not by the 4 passed last, which would give 1.75. Passing 0 there gives an
  // average of 0.00 although the cell holds values.
  EXPECT_EQ(gui::FooterLineValue(cell, gui::kNoCurrency, false, 4).ToString(0, 2), L"7.00");
  EXPECT_EQ(gui::FooterLineValue(cell, gui::kNoCurrency, true, 4).ToString(0, 2), L"2.33");
  EXPECT_EQ(gui::FooterLineValue(cell, gui::kNoCurrency, true, 0).ToString(0, 2), L"0.00");

  gui::FooterCell money;
  const auto amount = [](int value, int id) {
    util::Variant v;
    v.SetCurrency(util::Currency(util::Decimal(value), id));
    return v;
  };
  // The two currencies are mixed on purpose: their sums must stay apart within one cell. Currency
  // 5 occurs twice but enters the id set once, and the set hands the ids out in ascending order, 2
  // before 5.
  gui::AddFooterValue(money, amount(10, 5), ids);
  gui::AddFooterValue(money, amount(3, 2), ids);
  gui::AddFooterValue(money, amount(20, 5), ids);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{2, 5}));
  // The result must still be a currency value that carries its id, not a bare number. Currency 5
  // totals 10 + 20 = 30 and averages 30 / 2 = 15, while currency 2 has a single value, so its
  // average is 3; the 3 passed last is not the divisor.
  const util::Variant five = gui::FooterLineValue(money, 5, false, 3);
  EXPECT_EQ(five.GetType(), util::VariantCurrency);
  EXPECT_EQ(five.ToCurrency().GetCurrencyId(), 5);
  EXPECT_EQ(five.ToDecimal().ToString(2, 0), L"30.00");
  EXPECT_EQ(gui::FooterLineValue(money, 5, true, 3).ToDecimal().ToString(2, 0), L"15.00");
  EXPECT_EQ(gui::FooterLineValue(money, 2, true, 3).ToDecimal().ToString(2, 0), L"3.00");
}

// The current row counts from 0 and -1 means none, so row 2 reads as "3 of 12". The filter note is
// appended to whichever text was chosen, including the one for no records.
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

// ---- Saved layouts ---------------------------------------------------------------------------

SuperListColumn Titled(const wchar_t* title, double width, int flags = 0) {
  // Unlike Column, this takes a title, because saved layouts, carry-over and defaults find their
  // columns by title.
  SuperListColumn column(title, SuperListField(nullptr, L"=1"), 0, width);
  column.flags = flags;
  return column;
}

// Four decimals make a width that was cut to two visible: 0.333 prints as 0.3330 when untouched
// and as 0.3300 when rounded.
std::string Describe(const std::vector<SuperListColumn>& columns) { return DescribeColumns(columns, 4); }

// Builds a saved layout by hand, so that tests can leave out a name or a width or use odd
// spellings that MakeLayoutNode does not write. The returned node owns its children and frees them
// with itself.
std::unique_ptr<wxXmlNode> Layout(const std::vector<std::vector<std::pair<const char*, const char*>>>& children) {
  auto node = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "superlist");
  node->AddAttribute("name", "orders");
  for (const auto& attributes : children) {
    auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, "column");
    for (const auto& [name, value] : attributes) child->AddAttribute(name, wxString::FromUTF8(value));
    node->AddChild(child);
  }
  return node;
}

// A line break in a title is stored as a space and a display text is trimmed. The hidden and
// display attributes appear only when there is something to say. Attributes are joined in the
// order they were added, so that order is checked too.
TEST(ListLayoutXml, WrittenAttributes) {
  std::vector<SuperListColumn> columns = {Titled(L"Due\nDate", 0.25), Titled(L"Amount", 120, gui::kColumnHidden),
                                          Titled(L"Note", 0.3)};
  columns[2].display = "  Remark ";
  std::unique_ptr<wxXmlNode> node(gui::MakeLayoutNode("orders", columns));
  EXPECT_EQ(node->GetName(), "superlist");
  EXPECT_EQ(node->GetAttribute("name"), "orders");
  std::vector<std::string> written;
  for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
    std::string line(child->GetName().utf8_str());
    for (wxXmlAttribute* a = child->GetAttributes(); a; a = a->GetNext()) {
      line += " " + std::string(a->GetName().utf8_str()) + "=" + std::string(a->GetValue().utf8_str());
    }
    written.push_back(line);
  }
  EXPECT_EQ(written, (std::vector<std::string>{"column name=Due Date width=0.250000",
                                                "column name=Amount width=120.000000 hidden=true",
                                                "column name=Note display=Remark width=0.300000"}));
}

TEST(ListLayoutXml, AppliedToColumns) {
  using Attributes = std::vector<std::pair<const char*, const char*>>;
  // C starts out hidden, yet a layout entry for it without a hidden attribute makes it visible.
  // The attribute is read without regard to case, so "TRUE" hides, while "no" does not.
  const struct {
    const char* name;
    std::vector<Attributes> layout;
    std::string expected;
  } cases[] = {
      {"order, widths, hidden and display",
       {{{"name", "C"}, {"width", "80"}, {"hidden", "TRUE"}},
        {{"name", "A"}, {"width", "0.4"}, {"display", "First"}},
        {{"name", "B"}, {"width", "0.6"}, {"hidden", "no"}}},
       "C@0 80.0000 hidden | A@1 0.4000 'First' | B@2 0.6000"},
      {"a width of 0 is read as 0.01, a missing one keeps 2 decimals",
       {{{"name", "A"}, {"width", "0"}}, {{"name", "B"}}, {{"name", "C"}, {"width", "12.5"}}},
       "A@0 0.0100 | B@1 0.3300 | C@2 12.5000"},
      {"a line-break title matches its stored form",
       {{{"name", "C"}}, {{"name", "Two Lines"}, {"width", "0.2"}}, {{"name", "A"}}},
       "C@0 50.0000 | Two\nLines@1 0.2000 | A@2 0.2500"},
      {"unknown children are ignored, new columns follow their neighbour",
       {{{"name", "Gone"}, {"width", "10"}}, {{"name", "C"}}, {{"width", "9"}}, {{"name", "A"}}},
       "C@0 50.0000 | A@1 0.2500 | B@2 0.3330"},
  };
  // The columns are built anew for each case because ApplyLayoutNode changes and reorders them in
  // place. B starts at 0.333 to tell two outcomes apart: listed without a width it becomes 0.3300,
  // not listed at all it stays 0.3330.
  for (const auto& c : cases) {
    std::vector<SuperListColumn> columns = {Titled(L"A", 0.25), Titled(L"B", 0.333), Titled(L"C", 50, gui::kColumnHidden)};
    // This case is picked by its name, so the words "line-break" must stay in it; otherwise its
    // second column would be called B and would not match the stored "Two Lines".
    if (std::string(c.name).find("line-break") != std::string::npos) columns[1] = Titled(L"Two\nLines", 0.5);
    gui::ApplyLayoutNode(*Layout(c.layout), columns);
    EXPECT_EQ(Describe(columns), c.expected) << c.name;
  }
  // A new first column leads; a later new one follows its neighbour in the given order (B).
  std::vector<SuperListColumn> columns = {Titled(L"New", 1), Titled(L"A", 1), Titled(L"B", 1), Titled(L"Later", 1)};
  // The layout alone would put B at 0 and A at 1. New going in front and Later going in behind B
  // push A to position 3.
  gui::ApplyLayoutNode(*Layout({{{"name", "B"}}, {{"name", "A"}}}), columns);
  EXPECT_EQ(Describe(columns), "New@0 1.0000 | B@1 1.0000 | Later@2 1.0000 | A@3 1.0000");
}

TEST(ListLayoutXml, RoundTripKeepsTheArrangement) {
  std::vector<SuperListColumn> saved = {Titled(L"B\nx", 0.125, gui::kColumnHidden), Titled(L"A", 33), Titled(L"C", 0.5)};
  saved[2].display = "Third";
  std::unique_ptr<wxXmlNode> node(gui::MakeLayoutNode("orders", saved));
  // Order, widths, flags and display texts all differ from the saved set, so whatever matches at
  // the end has come through the node.
  std::vector<SuperListColumn> read = {Titled(L"A", 1), Titled(L"B\nx", 1), Titled(L"C", 1)};
  gui::ApplyLayoutNode(*node, read);
  EXPECT_EQ(Describe(read), "B\nx@0 0.1250 hidden | A@1 33.0000 | C@2 0.5000 'Third'");
}

TEST(ListLayout, SameNameCarriesTheUsersArrangementOver) {
  std::vector<SuperListColumn> current = {Titled(L"B", 0.7, gui::kColumnHidden), Titled(L"A", 90)};
  current[0].sort = 0;
  current[1].sort = 1;
  current[1].display = "Alpha";
  // The application's own frozen flag wins over the old flags; only the hidden flag carries over.
  std::vector<SuperListColumn> next = {Titled(L"A", 10, gui::kColumnFrozen), Titled(L"New", 20), Titled(L"B", 0.1)};
  // B and A take position, width and display text from the current set, while New keeps its own
  // width of 20 and lands behind A, its left neighbour in the new set. The vector itself is
  // reordered, which is why A is looked up at index 1 below.
  gui::CarryOverLayout(current, next);
  EXPECT_EQ(Describe(next), "B@0 0.7000 hidden | A@1 90.0000 'Alpha' | New@2 20.0000");
  EXPECT_EQ(next[1].flags, gui::kColumnFrozen);
}

// Each default holds a width, a position and whether the column is hidden. A gets its width back,
// loses its new display text and is shown again, while B becomes hidden. Extra has no entry, so it
// keeps width and position and is what the return value counts.
TEST(ListLayout, ResetGivesTheDefaultsBack) {
  gui::ColumnDefaults defaults = {{"A", {0.3, 0, false}}, {"B", {120, 1, true}}};
  std::vector<SuperListColumn> columns = {Titled(L"Extra", 40), Titled(L"B", 0.5), Titled(L"A", 60, gui::kColumnHidden)};
  columns[0].sort = 5;
  columns[1].sort = 0;
  columns[2].sort = 1;
  columns[2].display = "Renamed";
  EXPECT_EQ(gui::ResetColumns(defaults, columns), 1) << "one column without an entry";
  EXPECT_EQ(Describe(columns), "A@0 0.3000 | B@1 120.0000 hidden | Extra@5 40.0000");
}

// The share is pixels / room, kept between 0.005 and 0.9999: 100 / 400 = 0.25, and 1 / 1000 is
// raised to 0.005. The upper limit matters because 500 / 400 = 1.25 would be taken for a pixel
// width. No room or negative room also gives 0.9999.
TEST(ListLayout, PixelsToShare) {
  const struct {
    double pixels;
    int room;
    double share;
  } cases[] = {{100, 400, 0.25}, {100, 0, 0.9999}, {100, -50, 0.9999}, {1, 1000, 0.005}, {500, 400, 0.9999}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(gui::PixelsToShare(c.pixels, c.room), c.share) << c.pixels << "/" << c.room;
}

}  // namespace
