/*
 * Checks the aggregate functions of the formula language, such as sums, averages, extremes and
 * joined texts, over a small in-memory table. Each test starts from the same three rows, which the
 * fixture loads after registering the standard functions. Most tests hand a table of cases to a
 * helper, which evaluates each formula with a row and a range and compares the type and text of
 * the result. The others call the library directly to look at currencies, evaluation counts,
 * unevaluated arguments and unchanged cells.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp/data_source_manual.h"
#include "comp/expression.h"
#include "comp/function_registry.h"
#include "comp/standard_functions.h"
#include "platform/platform.h"
#include "test_functions.h"
#include "util/currency.h"
#include "util/decimal.h"
#include "util/variant.h"

namespace {

std::string U(const std::wstring& text) { return platform::ToUtf8(text); }

// The type number in front separates results that print alike: an integer 5 gives "1:5", while an
// empty text gives "4:" with nothing behind it.
std::wstring Show(const util::Variant& v) { return std::to_wstring(v.GetType()) + L":" + v.ToString(0, -1); }

// Rows: a, name, flag, amount, id, price, qty, code, c, money.
struct Row {
  // Rows are brace-initialised by position, so a member moved here must also move in the field
  // list and in the AddRow call of Fill.
  int a;
  const wchar_t* name;
  bool flag;
  int amount, id;
  const wchar_t* price;
  int qty;
  const wchar_t* code;
  const wchar_t* c;
  const wchar_t* money;
};

// A formula evaluated over the source with the outer row and range; Show() of the result.
struct Case {
  std::wstring formula;
  // Both ends of the range are inclusive, so 0 to 2 covers all three standard rows. A -1 in all
  // three means that no outer row or range is given.
  int row, first, last;
  std::wstring shown;
};

class Aggregates : public ::testing::Test {
 protected:
  void SetUp() override {
    comp::ClearFunctionHandlers();
    comp::RegisterFunctionHandler(new comp::StandardFunctionHandler);
    Fill({{1, L"Ann", true, 10, 1, L"10", 1, L"A", L"a", L"10"},
          {2, L"", false, 20, 1, L"20", 3, L"x7", L"b", L"20"},
          {3, L"Bob", true, 5, 2, L"30", 0, L"B", L"a", L"30"}});
  }
  void TearDown() override { comp::ClearFunctionHandlers(); }

  // Replaces the whole table, so a test can call it again to swap the rows from SetUp for its own.
  // Prices and money go through text into Decimal, and all money gets currency id 4, which a later
  // test looks for.
  void Fill(const std::vector<Row>& rows) {
    using util::DataSourceField;
    source_.SetFields({DataSourceField(L"a", util::VariantInt), DataSourceField(L"name", util::VariantString),
                       DataSourceField(L"flag", util::VariantBool), DataSourceField(L"amount", util::VariantInt),
                       DataSourceField(L"id", util::VariantInt), DataSourceField(L"price", util::VariantDecimal),
                       DataSourceField(L"qty", util::VariantInt), DataSourceField(L"code", util::VariantString),
                       DataSourceField(L"c", util::VariantString), DataSourceField(L"money", util::VariantCurrency)});
    source_.ClearRows();
    for (const Row& r : rows)
      source_.AddRow({util::Variant(r.a), util::Variant(r.name), util::Variant(r.flag), util::Variant(r.amount),
                      util::Variant(r.id), util::Variant(util::Decimal(std::wstring(r.price))), util::Variant(r.qty),
                      util::Variant(r.code), util::Variant(r.c),
                      util::Variant(util::Currency(util::Decimal(std::wstring(r.money)), 4))});
  }

  std::wstring Eval(const std::wstring& formula, int row, int first, int last) {
    return Show(comp::Expression(formula).Evaluate(&data_, row, first, last));
  }

  void Check(const std::vector<Case>& cases) {
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the message
    // names the formula and range that failed.
    for (const Case& c : cases)
      EXPECT_EQ(U(Eval(c.formula, c.row, c.first, c.last)), U(c.shown))
          << U(c.formula) << " at row " << c.row << " over " << c.first << ".." << c.last;
  }

  util::DataSourceManual source_;
  // Holds the address of source_, so it must stay declared after it: members are built in order
  // and destroyed in reverse.
  comp::DataSourceData data_{&source_};
};

TEST_F(Aggregates, RangeTexts) {
  // The range text follows the function's other arguments, so it comes second for sum and third
  // for sum_str or avg_weight. At row 1 over 0 to 2, '<' reads only row 0 and gives 1, while '>='
  // reads rows 1 and 2 and gives 2 + 3 = 5. 'all' ignores the outer range in any letter case.
  Check({
      {L"sum([a])", 1, 0, 2, L"1:6"},
      {L"sum([a])", 1, 1, 2, L"1:5"},
      {L"sum([a], '<')", 1, 0, 2, L"1:1"},
      {L"sum([a], '<=')", 1, 0, 2, L"1:3"},
      {L"sum([a], '>')", 1, 0, 2, L"1:3"},
      {L"sum([a], '>=')", 1, 0, 2, L"1:5"},
      {L"sum([a], 'all')", 1, 1, 1, L"1:6"},
      {L"sum([a], 'ALL')", 1, 1, 1, L"1:6"},
      {L"sum([a], 'aLl')", 2, 2, 2, L"1:6"},
      {L"sum([a], ' all')", 1, 1, 1, L"1:2"},  // any other text: the outer range
      {L"sum([a], '')", 1, 0, 1, L"1:3"},
      {L"sum([a], '=<')", 1, 0, 1, L"1:3"},
      {L"sum([a], '<')", 0, 0, 2, L"4:"},       // nothing visited
      {L"sum([a], '>')", 2, 0, 2, L"4:"},
      {L"sum([a])", 0, 2, 1, L"4:"},            // last below first
      {L"sum([a], '>=')", -1, -1, -1, L"1:6"},  // no row given: from row 0, no row twice
      {L"sum(5)", 0, 0, 2, L"1:15"},            // a constant is still per row
      {L"sum_str([name], '/', '<=')", 1, 0, 2, L"4:Ann"},
      {L"max_str([a], 'ignored', '<')", 2, 0, 2, L"1:2"},
      {L"min_str([a], 'ignored', '>')", 0, 0, 2, L"1:2"},
      {L"sum_unique([amount], [id], '>')", 0, 0, 2, L"1:25"},
      {L"avg_weight([price], [qty], '<')", 2, 0, 2, L"9:17.500000000"},
      {L"data.contains([code], 'A', '>')", 0, 0, 2, L"2:0"},
  });
}

TEST_F(Aggregates, NoOuterRangeReadsTheCurrentRow) {
  // Row 2 holds a = 3 and a true flag, which gives the sum 3 and the count 1 below. Only 'all'
  // still reaches the other rows.
  source_.SetCurrentRow(2);
  Check({
      {L"sum([a])", -1, -1, -1, L"1:3"},
      {L"count([flag])", -1, -1, -1, L"3:1.000000"},
      {L"sum([a], 'all')", -1, -1, -1, L"1:6"},
  });
  // The source's own evaluation gives every visible row.
  EXPECT_EQ(U(Show(source_.EvaluateExpression(comp::Expression(L"sum([a])")))), "1:6");
}

TEST_F(Aggregates, NestedAggregatesSeeOneRow) {
  // While the outer aggregate visits a row, a plain inner one sees just that row, so the first sum
  // is 1 + 2 + 3 and not three times 6. An inner 'all' still reads the whole table each time: 3 *
  // 6 = 18.
  Check({
      {L"sum(sum([a]))", 0, 0, 2, L"1:6"},
      {L"sum(count([a]))", 0, 0, 2, L"3:3.000000"},
      {L"sum(sum([a], 'all'))", 0, 0, 2, L"1:18"},
      {L"sum([a] * sum([a], '<'))", 2, 0, 2, L"1:11"},  // row 1: 2 * 1; row 2: 3 * (1 + 2)
  });
}

TEST_F(Aggregates, CombinationRules) {
  // Two results need tracing. sum_unique takes the first amount for each id, so id 1 adds 10 and
  // skips 20, and id 2 adds 5, giving 15. avg_weight divides (10 * 1 + 20 * 3 + 30 * 0) by the
  // weight 4, giving 17.5; with all weights zero it gives 0. Over an empty range count gives zero,
  // but count_unique gives an empty text.
  Check({
      {L"avg([a])", 0, 0, 2, L"1:2"},
      {L"avg([a], '<=')", 1, 0, 2, L"1:1"},  // integers divide as integers: 3 / 2
      {L"avg([price])", 0, 0, 2, L"9:20.000000000"},
      {L"avg([a], '<')", 0, 0, 2, L"4:"},
      {L"max([a])", 0, 0, 2, L"1:3"},
      {L"min([a])", 0, 0, 2, L"1:1"},
      {L"min([a], '<')", 0, 0, 2, L"4:"},  // an empty range reads no row
      {L"max([a], '>')", 2, 0, 2, L"4:"},
      {L"min([name])", 0, 0, 2, L"4:Ann"},  // the empty text is passed over
      {L"max([name])", 0, 0, 2, L"4:Bob"},
      {L"min(iifn([a] > 1, [a], [nothing]))", 0, 0, 2, L"1:2"},  // so is the empty value
      {L"max(iifn([a] < 3, [a], [nothing]))", 0, 0, 2, L"1:2"},
      {L"max(iifn([a] = 1, 5.0, 5))", 0, 0, 2, L"9:5.0"},  // the first of equal values
      {L"min(iifn([a] = 1, 5.0, 5))", 0, 0, 2, L"1:5"},    // the last of equal values
      {L"count([flag])", 0, 0, 2, L"3:2.000000"},
      {L"count([a] - 1)", 0, 0, 2, L"3:2.000000"},  // zero is not counted
      {L"count([name])", 0, 0, 2, L"3:2.000000"},
      {L"count([a], '<')", 0, 0, 2, L"3:0.000000"},
      {L"count_unique([c])", 0, 0, 2, L"1:2"},
      {L"count_unique([a])", 0, 0, 2, L"1:3"},
      {L"count_unique([c], '<')", 0, 0, 2, L"4:"},
      {L"sum_str([name])", 0, 0, 2, L"4:Ann, Bob"},
      {L"sum_str([name], '/')", 0, 0, 2, L"4:Ann/Bob"},
      {L"sum_str(iifs([a] = 2, [nothing], [name]), '/')", 0, 0, 2, L"4:Ann/Bob"},
      {L"sum_unique([amount], [id])", 0, 0, 2, L"1:15"},
      {L"avg_weight([price], [qty])", 0, 0, 2, L"9:17.500000000"},
      {L"avg_weight([price], [qty] * 0)", 0, 0, 2, L"9:0"},
      {L"data.contains([code], 'X7')", 0, 0, 2, L"2:1"},
      {L"data.contains([code], 'Z')", 0, 0, 2, L"2:0"},
  });
  // Money weighted to zero keeps its currency.
  const util::Variant zero = comp::Expression(L"avg_weight([money], [qty] * 0)").Evaluate(&data_, 0, 0, 2);
  // The type is asserted first because the next lines read the value as a currency.
  ASSERT_EQ(zero.GetType(), util::VariantCurrency);
  EXPECT_TRUE(zero.ToCurrency().IsZero());
  EXPECT_EQ(zero.ToCurrency().GetCurrencyId(), 4);
  const util::Variant money = comp::Expression(L"avg_weight([money], [qty])").Evaluate(&data_, 0, 0, 2);
  ASSERT_EQ(money.GetType(), util::VariantCurrency);
  EXPECT_EQ(U(money.ToDecimal().ToString(2, 0)), "17.50");
}

TEST_F(Aggregates, DataContainsStopsAtItsFirstMatch) {
  auto* counter = new TestFunctions;
  // Joins the standard handler from SetUp, which the formulas still need. The pointer is kept to
  // read the number of tick() calls.
  comp::RegisterFunctionHandler(counter);
  Fill({{1, L"", true, 0, 0, L"0", 0, L"A", L"", L"0"},
        {2, L"", true, 0, 0, L"0", 0, L"x7", L"", L"0"},
        {3, L"", true, 0, 0, L"0", 0, L"X7", L"", L"0"},
        {4, L"", true, 0, 0, L"0", 0, L"B", L"", L"0"}});
  EXPECT_EQ(U(Eval(L"data.contains(iifs(tick() > 0, [code], ''), 'X7')", 0, 0, 3)), "2:1");
  // Rows are read in order and letter case is ignored, so "x7" in the second row already matches
  // and the last two rows are not evaluated.
  EXPECT_EQ(counter->ticks, 2);
  EXPECT_EQ(U(Eval(L"data.contains(iifs(tick() > 0, [code], ''), 'none')", 0, 0, 3)), "2:0");
  // The counter keeps running: without a match all four rows are evaluated, 2 + 4 = 6.
  EXPECT_EQ(counter->ticks, 6);
}

TEST_F(Aggregates, ConcatInlineIgnoresTheRange) {
  // A range of one row still joins the names of the whole table, passing over the empty one.
  // Without a separator the values are joined directly, unlike sum_str, which falls back to a
  // comma and a space.
  Check({
      {L"concat_inline([name], '; ')", 1, 1, 1, L"4:Ann; Bob"},
      {L"concat_inline([name], '; ')", -1, -1, -1, L"4:Ann; Bob"},
      {L"concat_inline([a])", 0, 0, 0, L"4:123"},
  });
}

TEST_F(Aggregates, WithoutASubExpressionTheResultIsEmpty) {
  for (const wchar_t* name : {L"sum", L"avg", L"min", L"max", L"count", L"count_unique", L"sum_str", L"sum_unique",
                              L"min_str", L"max_str", L"avg_weight", L"data.contains"}) {
    // CallFunction gets finished values here, so there is no expression to evaluate per row. Two
    // values are passed because some of these functions take two expressions.
    std::vector<util::Variant> args{util::Variant(5), util::Variant(5)};
    EXPECT_EQ(comp::CallFunction(name, args, &data_, 0).GetType(), util::VariantNone) << U(name);
  }
  std::vector<util::Variant> args{util::Variant(5)};
  // concat_inline differs from the rest: it gives an empty text, not a value of type VariantNone.
  EXPECT_EQ(U(Show(comp::CallFunction(L"concat_inline", args, &data_, 0))), "4:");
}

TEST_F(Aggregates, CellsStayAsTheyWere) {
  // Takes a snapshot of every cell as type and text, so a cell that changed only its type would be
  // noticed too.
  auto cells = [this] {
    std::vector<std::wstring> all;
    for (int r = 0; r < source_.GetRowCount(); ++r)
      for (int c = 0; c < source_.GetColumnCount(); ++c) all.push_back(Show(source_.GetValue(c, r)));
    return all;
  };
  const std::vector<std::wstring> before = cells();
  for (const wchar_t* formula : {L"sum([a])", L"avg([a])", L"avg_weight([price], [qty])", L"sum_str([name])",
                                 L"sum_unique([amount], [id])", L"max([money])", L"concat_inline([code], ',')"})
    comp::Expression(formula).Evaluate(&data_, 0, 0, 2);
  // One comparison after all the formulas is enough to show a change, but it does not tell which
  // formula caused it.
  EXPECT_EQ(cells(), before);
}

}  // namespace
