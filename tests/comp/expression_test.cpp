/*
 * Checks formulas from single tokens up to evaluated results. A formula text becomes a postfix
 * token list, which Evaluate() then works through on a stack, taking names from a bound data
 * source. Tokens and Parsing pin the list and the argument counts, Evaluation pins the values and
 * the log lines, and the ParameterData tests pin the name lookup the formulas rely on. The
 * fixtures build on RegistryTest, because a word counts as a function only while a handler
 * declaring it is registered. Results are mostly compared through Show(), so that type and text
 * must both match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "comp/expression.h"
#include "platform/platform.h"
#include "test_functions.h"
#include "util/clock.h"
#include "util/currency.h"
#include "util/dates.h"
#include "util/decimal.h"
#include "util/variant.h"

namespace {

using comp::Expression;
using comp::Token;

std::string U(const std::wstring& text) { return platform::ToUtf8(text); }

// The postfix list as its token texts, a sub-expression as {its text}.
std::wstring Postfix(const Expression& e) {
  std::wstring out;
  for (const Token& t : e.GetTokens()) {
    if (!out.empty()) out += L' ';
    out += t.GetKind() == comp::TokenSubExpression ? L"{" + t.GetText() + L"}" : t.GetText();
  }
  return out;
}

// Type code and display text of a value.
std::wstring Show(const util::Variant& v) { return std::to_wstring(v.GetType()) + L":" + v.ToString(0, -1); }

// The time of day is deliberately not midnight: a date literal that falls back to today must show
// 00:00:00, which proves that the time was dropped.
wxDateTime FixedNow() { return wxDateTime(14, wxDateTime::Dec, 2026, 15, 30, 0); }

class Tokens : public RegistryTest {};

TEST_F(Tokens, ClassifiedByTheirFirstCharacter) {
  // "#abc#" is no readable date and takes today's, so the clock has to stand still for the
  // expected value to hold. The old clock is kept to be put back at the end.
  const util::ClockFunction old = util::SetClock(FixedNow);
  struct Case {
    std::wstring text;
    int kind, precedence;
    std::wstring name;   // the token's text afterwards
    std::wstring value;  // Show() of the literal value
  };
  // A literal keeps its text as written, quotes included, while its value has them removed and
  // doubled quotes halved: 'it''s' has the value it's. A bracketed name loses its brackets and a
  // leading caret. Words are matched by case, so sum is a function and in an operator, but Sum and
  // IN are plain names. A number has to start with a digit, which makes .5 a name.
  const Case cases[] = {
      {L"'it''s'", 7, 0, L"'it''s'", L"4:it's"},
      {L"''", 7, 0, L"''", L"4:"},
      {L"\"a\"\"b\"", 7, 0, L"\"a\"\"b\"", L"4:a\"b"},
      {L"''''", 7, 0, L"''''", L"4:'"},
      {L"\"it's\"", 7, 0, L"\"it's\"", L"4:it's"},
      {L"12", 7, 0, L"12", L"1:12"},
      {L"12.50", 7, 0, L"12.50", L"9:12.50"},
      {L"0x1F", 7, 0, L"0x1F", L"1:31"},
      {L"2147483646", 7, 0, L"2147483646", L"1:2147483646"},
      {L"2147483647", 7, 0, L"2147483647", L"9:2147483647"},  // INT_MAX is an Int's null marker
      {L"99999999999", 7, 0, L"99999999999", L"9:99999999999"},
      {L"0xFFFFFFFF", 7, 0, L"0xFFFFFFFF", L"9:4294967295"},
      {L"#abc#", 7, 0, L"#abc#", L"8:2026-12-14 00:00:00"},
      {L"#14/12/2026#", 7, 0, L"#14/12/2026#", L"8:2026-12-14 00:00:00"},
      {L"[^x]", 5, 0, L"x", L"0:"},
      {L"[unit price]", 5, 0, L"unit price", L"0:"},
      {L"qty", 5, 0, L"qty", L"0:"},
      {L".5", 5, 0, L".5", L"0:"},
      {L"Sum", 5, 0, L"Sum", L"0:"},
      {L"sum", 8, 7, L"sum", L"0:"},
      {L"{x}", 6, 0, L"{x}", L"0:"},
      {L"!", 3, 6, L"!", L"0:"},
      {L"@", 3, 6, L"@", L"0:"},
      {L"!=", 4, 3, L"!=", L"0:"},
      {L"*", 4, 5, L"*", L"0:"},
      {L"/", 4, 5, L"/", L"0:"},
      {L"+", 4, 4, L"+", L"0:"},
      {L"-", 4, 4, L"-", L"0:"},
      {L"<=", 4, 3, L"<=", L"0:"},
      {L"==", 4, 3, L"==", L"0:"},
      {L">", 4, 3, L">", L"0:"},
      {L"&", 4, 2, L"&", L"0:"},
      {L"||", 4, 2, L"||", L"0:"},
      {L"in", 4, 3, L"in", L"0:"},
      {L"not_in", 4, 3, L"not_in", L"0:"},
      {L"contains", 4, 3, L"contains", L"0:"},
      {L"anyword_begins_with", 4, 3, L"anyword_begins_with", L"0:"},
      {L"IN", 5, 0, L"IN", L"0:"},
      {L"(", 1, 7, L"(", L"0:"},
      {L")", 2, 7, L")", L"0:"},
      {L";x", 10, 0, L";x", L"0:"},
      {L"", 0, 0, L"", L"0:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U(c.text));
    const Token t(c.text);
    EXPECT_EQ(t.GetKind(), c.kind);
    EXPECT_EQ(t.GetPrecedence(), c.precedence);
    EXPECT_EQ(t.GetText(), c.name);
    EXPECT_EQ(Show(t.GetValue()), c.value);
    // -1 marks a count not yet worked out; the parser fills it in for functions and list
    // operators. A default token starts at 0 instead.
    EXPECT_EQ(t.GetArgCount(), -1);
  }
  EXPECT_EQ(Token().GetArgCount(), 0);
  // The clock is shared by the whole process, so leaving the fixed one in place would reach into
  // later tests.
  util::SetClock(old);
}

TEST_F(Tokens, CopiesOwnTheirSubExpressions) {
  std::unique_ptr<Expression> original(new Expression(L"sumrows([a] * 2)"));
  Expression copy(*original);
  Expression assigned;
  assigned = *original;
  // The source goes before the copies are evaluated. A copy that merely pointed at the source's
  // sub-expression would now read freed memory.
  original.reset();
  comp::ParameterData data;
  data.SetValue(L"a", util::Variant(5));
  // The last two arguments are the first and last row to sum over. Rows 0 to 1 give 5 * 2 twice,
  // so 20; rows 0 to 0 give 10.
  EXPECT_EQ(copy.Evaluate(&data, 0, 0, 1).ToInt(), 20);
  EXPECT_EQ(assigned.Evaluate(&data, 0, 0, 0).ToInt(), 10);
  EXPECT_EQ(copy.GetText(), L"sumrows([a] * 2)");
  EXPECT_TRUE(copy.IsParsed());

  Token token(L"([a]*3)");
  token.SetKind(comp::TokenSubExpression);
  Token tokenCopy(token);
  // Assigning over the source must leave the copy's sub-expression alone, which still gives 5 * 3
  // = 15 below.
  token = Token(L"x");  // the old sub-expression goes
  ASSERT_NE(tokenCopy.GetSubExpression(), nullptr);
  EXPECT_EQ(tokenCopy.GetSubExpression()->Evaluate(&data).ToInt(), 15);
  EXPECT_EQ(token.GetSubExpression(), nullptr);
  // SetContext() hands the row and range on to the sub-expression and returns it. A token without
  // one returns null, so callers have to check.
  EXPECT_EQ(tokenCopy.SetContext(&data, 3, 1, 2), tokenCopy.GetSubExpression());
  EXPECT_EQ(tokenCopy.GetSubExpression()->GetRow(), 3);
  EXPECT_EQ(token.SetContext(&data, 3, 1, 2), nullptr);
}

class Parsing : public RegistryTest {};

TEST_F(Parsing, TextAndPostfixOrder) {
  struct Case {
    std::wstring formula;
    std::wstring postfix;
  };
  // Right-hand operands come first in the list, so an operator finds its left operand on top of
  // the stack. Equal precedence therefore groups to the right: 10 - 2 - 3 is listed as 3 2 - 10 -,
  // which means 10 - (2 - 3). A minus with no left operand becomes @, the sign change, as in 2*-3.
  const Case cases[] = {
      {L"=[a]+1", L"1 a +"},
      {L"-5", L"5 @"},
      {L"@5", L"5 @"},
      {L"2*-3", L"3 @ 2 *"},
      {L"5-3", L"3 5 -"},
      {L"(-3)", L"3 @"},
      {L"10 - 2 - 3", L"3 2 - 10 -"},
      {L"2 * 3 + 4", L"4 3 2 * +"},
      {L"!!x", L"x ! !"},
      {L"[a] > 1 && [b] < 2", L"2 b < 1 a > &&"},
      {L"join(a, b)", L"b a join"},
      {L"3 in (1, 3, 5)", L"5 3 1 3 in"},
      {L"{x} ; [y]", L"y {x}"},
      {L"[a] + 1)", L"1 a + ( ("},
      {L"'a b' + \"c,d\"", L"\"c,d\" 'a b' +"},
      {L"[x]\t*\n[y]", L"y x *"},
  };
  for (const Case& c : cases) {
    const Expression e(c.formula);
    EXPECT_EQ(Postfix(e), c.postfix) << U(c.formula);
  }
}

TEST_F(Parsing, EmptyTextsAndTheNameTable) {
  EXPECT_FALSE(Expression(L"").IsParsed());
  // A leading = is dropped before parsing, so a lone = counts as empty text.
  EXPECT_FALSE(Expression(L"=").IsParsed());
  Expression e(L"=[a]");
  EXPECT_EQ(e.GetText(), L"[a]");
  EXPECT_TRUE(e.IsParsed());
  // Setting empty text has to discard the old token list too, or the former formula would still be
  // evaluated.
  e.SetText(L"");
  EXPECT_FALSE(e.IsParsed());
  EXPECT_TRUE(e.GetTokens().empty());

  const Expression names(L"[^x] + {y} + {^z} + qty");
  // The number tells how a name was written: 0 for brackets or a bare word, 1 for braces, 2 for
  // braces with a caret. The caret is not part of the name, and in brackets it makes no difference
  // here.
  const std::map<std::wstring, int> expected = {{L"x", 0}, {L"y", 1}, {L"z", 2}, {L"qty", 0}};
  EXPECT_EQ(names.GetNames(), expected);
}

TEST_F(Parsing, ArgumentCounts) {
  struct Case {
    std::wstring formula;
    std::wstring function;
    int count;
  };
  // Empty places are not counted, so concat(1,) has one argument, and commas inside nested
  // parentheses belong to the inner call. iifs(1) reports its three declared parameters although
  // one is written; the shortage shows up at evaluation. A list operator counts a parenthesis only
  // directly after it, hence 0 for x in 5 + (1).
  const Case cases[] = {
      {L"concat()", L"concat", 0},
      {L"concat(1,)", L"concat", 1},
      {L"concat(,1)", L"concat", 1},
      {L"concat('a','b','c')", L"concat", 3},
      {L"concat((1), (2 + 3))", L"concat", 2},
      {L"concat(join(1, 2), 3)", L"concat", 2},
      {L"iifs(1)", L"iifs", 3},
      {L"now()", L"now", 0},
      {L"substr('abc', 1)", L"substr", 2},
      {L"3 in (1, 3, 5)", L"in", 3},
      {L"3 not_in ()", L"not_in", 0},
      {L"x in 5", L"in", 0},
      {L"x in 5 + (1)", L"in", 0},
      {L"concat", L"concat", 0},
  };
  for (const Case& c : cases) {
    const Expression e(c.formula);
    // -2 is neither a count nor the -1 of a fresh token, so a function missing from the list shows
    // up as such.
    int found = -2;
    for (const Token& t : e.GetTokens())
      if (t.GetText() == c.function) found = t.GetArgCount();
    EXPECT_EQ(found, c.count) << U(c.formula);
  }
}

TEST_F(Parsing, PerRowArgumentsMeanWhatTheyWereWritten) {
  comp::ParameterData data;
  data.SetValue(L"a", util::Variant(4));
  data.SetValue(L"b", util::Variant(L"x,y"));
  struct Case {
    std::wstring formula;
    std::wstring texts;  // the compiled arguments' texts
    std::wstring value;  // Show() of the first argument evaluated alone
  };
  // An argument of subtext or sumrows is kept as a sub-expression, rebuilt as text from its
  // tokens. Spaces go except where they are still shown here, names gain brackets and the whole
  // gains parentheses. Quotes must survive this: without them 'a)(b' would be read as parentheses
  // and 'p,q' as two arguments.
  const Case cases[] = {
      {L"subtext([a] * 2)", L"([a]*2)", L"1:8"},
      {L"subtext(a * 2, b)", L"([a]*2)|([b])", L"1:8"},
      {L"subtext(join(a, 1))", L"(join([a],1))", L"4:4|1"},
      {L"subtext('it''s')", L"('it''s')", L"4:it's"},
      {L"subtext('a)(b')", L"('a)(b')", L"4:a)(b"},
      {L"subtext('((a))')", L"('((a))')", L"4:((a))"},
      {L"subtext('p,q', 1)", L"('p,q')|(1)", L"4:p,q"},
      {L"subtext([b] = 'x,y')", L"([b]='x,y')", L"2:1"},
      {L"subtext(5 in (1, 5))", L"(5 in(1,5))", L"2:1"},
      {L"subtext('aXb' contains 'x')", L"('aXb'contains 'x')", L"2:1"},
      {L"subtext([b] not_in ('p'))", L"([b]not_in('p'))", L"2:1"},
      {L"subtext(1 & 0)", L"(1 & 0)", L"2:0"},
      {L"subtext(sumrows(a))", L"(sumrows([a]))", L"1:4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U(c.formula));
    const Expression e(c.formula);
    // subtext joins the texts of its arguments with a bar, which shows how many there were and
    // where they were split.
    EXPECT_EQ(e.Evaluate(&data, 0, 0, 0).ToString(), c.texts);
    const Token* sub = nullptr;
    for (const Token& t : e.GetTokens())
      if (t.GetKind() == comp::TokenSubExpression) sub = &t;  // the first argument comes last
    ASSERT_NE(sub, nullptr);
    // Evaluating the compiled argument by itself proves that the rebuilt text still means the
    // same: [a] * 2 gives 8 with a = 4.
    EXPECT_EQ(Show(sub->GetSubExpression()->Evaluate(&data, 0, 0, 0)), c.value);
  }
}

TEST_F(Parsing, AMissingClosingBraceIsLoggedPerOpeningToken) {
  testsupport::DebugLines log;
  const Expression unclosed(L"([a] + 1");
  EXPECT_TRUE(unclosed.IsParsed());
  EXPECT_TRUE(unclosed.GetTokens().empty());
  const std::wstring line = L"Error: \"([a] + 1\" - missing closing brace";
  // The one parenthesis left open yields the line twice. Take() also empties the log, so each
  // check sees just the lines since the one before.
  EXPECT_EQ(log.Take(), (std::vector<std::wstring>{line, line}));

  const Expression extra(L"[a] + 1)");
  EXPECT_TRUE(log.Take().empty());
  comp::ParameterData data;
  data.SetValue(L"a", util::Variant(1));
  // A surplus closing parenthesis is tolerated without a log line: the stray ( tokens it leaves in
  // the list do not change the sum 1 + 1.
  EXPECT_EQ(extra.Evaluate(&data).ToInt(), 2);

  // An inner unclosed parenthesis keeps what reached the output before it.
  const Expression inner(L"1 + (2");
  EXPECT_EQ(log.Take().size(), 2u);
}

class Evaluation : public RegistryTest {
 protected:
  // "none" is set but holds the empty value, unlike a name that was not set at all. Both read as
  // empty text in a formula, yet they take different paths through the lookup.
  Evaluation() {
    data_.SetValue(L"a", util::Variant(5));
    data_.SetValue(L"n", util::Variant(3));
    data_.SetValue(L"s", util::Variant(L"Hello world"));
    data_.SetValue(L"m", util::Variant(util::Currency(util::Decimal(L"2.50"), 1)));
    data_.SetValue(L"none", util::Variant());
  }
  // An Int one below the null marker, a null Int and a Bool.
  void AddEdgeValues() {
    data_.SetValue(L"big", util::Variant(2147483646));
    // SetNull() is applied to an Int, so the value keeps its type and differs from the empty value
    // stored as "none".
    util::Variant null(0);
    null.SetNull();
    data_.SetValue(L"null", null);
    data_.SetValue(L"yes", util::Variant(true));
  }
  comp::ParameterData data_;
};

TEST_F(Evaluation, EveryOperator) {
  struct Case {
    std::wstring formula;
    std::wstring value;  // Show()
  };
  // Grouping to the right shows in the numbers: 10 - 2 - 3 is 10 - (-1) = 11 and 8 / 2 * 2 is 8 /
  // 4 = 2. Dividing by zero or by an empty value gives a decimal 0, not an error. A sign change
  // turns an Int into a decimal. When several values remain, the leftmost is the result, as in [a]
  // [n]. 5 in 5 is false because its list is empty, and text is compared without regard to case.
  const Case cases[] = {
      {L"7 * 6", L"1:42"},
      {L"7 / 2", L"1:3"},
      {L"1 / 0", L"9:0"},
      {L"[a] / [none]", L"9:0"},
      {L"[a] / [nosuch]", L"9:0"},
      {L"1.5 / 0.0", L"9:0"},
      {L"7 + 1", L"1:8"},
      {L"7 - 10", L"1:-3"},
      {L"10 - 2 - 3", L"1:11"},
      {L"8 / 2 * 2", L"1:2"},
      {L"2 * 3 + 4", L"1:10"},
      {L"2 + 3 * 4", L"1:14"},
      {L"(10 - 2) - 3", L"1:5"},
      {L"-[n]", L"9:-3"},
      {L"-5", L"9:-5"},
      {L"2*-3", L"9:-6"},
      {L"!0", L"2:1"},
      {L"!!7", L"2:1"},
      {L"![none]", L"2:1"},
      {L"1 < 2", L"2:1"},
      {L"2 <= 2", L"2:1"},
      {L"3 > 3", L"2:0"},
      {L"3 >= 3", L"2:1"},
      {L"1 = 1", L"2:1"},
      {L"1 == 2", L"2:0"},
      {L"1 != 2", L"2:1"},
      {L"'abc' = 'ABC'", L"2:1"},
      {L"1 & 0", L"2:0"},
      {L"1 && 2", L"2:1"},
      {L"0 | [none]", L"2:0"},
      {L"0 || 3", L"2:1"},
      {L"[a] > 1 && [n] < 2", L"2:0"},
      {L"'Hello world' contains 'WORLD'", L"2:1"},
      {L"[s] contains ''", L"2:1"},
      {L"'abc' begins_with ''", L"2:1"},
      {L"'abc' begins_with 'AB'", L"2:1"},
      {L"'ab' ends_with 'xab'", L"2:0"},
      {L"'xab' ends_with 'AB'", L"2:1"},
      {L"'red-apple' anyword_begins_with 'app'", L"2:1"},
      {L"'pineapple' anyword_begins_with 'app'", L"2:0"},
      {L"'apple pineapple' anyword_begins_with 'app'", L"2:1"},
      {L"'pineapple apple' anyword_begins_with 'APP'", L"2:1"},
      {L"1.5 contains '.50'", L"2:1"},
      {L"3 in (1, 3, 5)", L"2:1"},
      {L"4 in (1, 3, 5)", L"2:0"},
      {L"'x' not_in ('a', 'b')", L"2:1"},
      {L"'A' not_in ('a', 'b')", L"2:0"},
      {L"(3 in (3)) & (3 in (1, 2, 3))", L"2:1"},
      {L"5 in 5", L"2:0"},
      {L"[a]", L"1:5"},
      {L"[nosuch]", L"4:"},
      {L"[none]", L"4:"},
      {L"{x}; 1", L"1:1"},
      {L"[a] ; [n]", L"1:5"},
      {L"[a] [n]", L"1:5"},
      {L"'a' + 1", L"4:a1"},
      {L"#14/12/2026# + 1", L"8:2026-12-15 00:00:00"},
  };
  for (const Case& c : cases) {
    const Expression e(c.formula);
    EXPECT_EQ(Show(e.Evaluate(&data_, 0)), c.value) << U(c.formula);
  }
}

TEST_F(Evaluation, IntAndBoolResultsFollowTheValueRules) {
  // Intermediate Int and Bool results are kept without payloads: each must still give what the
  // operators of util::Variant give, the null marker and the left side's type included.
  AddEdgeValues();
  struct Case {
    std::wstring formula;
    util::Variant expected;
  };
  // The right side is converted to the type of the left. In [yes] - 5 the 5 becomes true, so 1 - 1
  // = 0, and [yes] * 5 is 1 * 1. For the same reason (1 < 2) = 7 holds while 7 = (1 < 2) compares
  // 7 with 1, and [a] != 5.5 compares 5 with 5. [big] + 1 reaches 2147483647, the null marker.
  const Case cases[] = {
      {L"[big] + 1", util::Variant(2147483646) + util::Variant(1)},
      {L"([big] + 1) + 1", util::Variant(2147483646) + util::Variant(1) + util::Variant(1)},
      {L"[big] * 4", util::Variant(2147483646) * util::Variant(4)},
      {L"[null] + 2", util::Variant(2)},
      {L"[null] = 0", util::Variant(true)},
      {L"[yes] + [yes]", util::Variant(2)},
      {L"[yes] - 5", util::Variant(0)},
      {L"[yes] * 5", util::Variant(1)},
      {L"(1 < 2) = 7", util::Variant(true)},
      {L"7 = (1 < 2)", util::Variant(false)},
      {L"[a] * 2 > 9 & [n] < 4", util::Variant(true)},
      {L"[a] * 2 > 10 | [n] >= 4", util::Variant(false)},
      {L"!([a] - 5)", util::Variant(true)},
      {L"[a] != 5.5", util::Variant(false)},
      {L"[a] * 1.5", util::Variant(5) * Expression(L"1.5").Evaluate(&data_)},
      {L"([a] > 1) + 0.5", util::Variant(2)},
      {L"[a] / 2", util::Variant(2)},
  };
  for (const Case& c : cases) {
    const util::Variant v = Expression(c.formula).Evaluate(&data_);
    EXPECT_EQ(Show(v), Show(c.expected)) << U(c.formula);
    // The null state is compared separately, so that a null result cannot pass on its type and
    // display text alone.
    EXPECT_EQ(v.IsNull(), c.expected.IsNull()) << U(c.formula);
  }
}

TEST(ParameterData, FindsEveryNameExactly) {
  comp::ParameterData data;
  // Names alike in length, first two characters and last one share their place in the table.
  const std::vector<std::wstring> names = {L"a",     L"b",     L"A",     L"ab_x_z", L"ab_y_z",
                                           L"ab_z_z", L"",      std::wstring(L"a\0b", 3),
                                           L"price", L"Price", L"pricE", L"n1",     L"n10",    L"n100"};
  for (int i = 0; i < 40; ++i) data.SetValue(L"v" + std::to_wstring(i), util::Variant(1000 + i));
  // Each name's value is its own index, so a lookup that ends at a neighbour in the same place
  // returns a wrong number.
  for (size_t i = 0; i < names.size(); ++i) data.SetValue(names[i], util::Variant(static_cast<int>(i)));
  data.SetValue(L"b", util::Variant(L"again"));  // a new value, no new name
  int column = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    util::Variant value;
    ASSERT_TRUE(data.GetValue(names[i], column, 0, value)) << U(names[i]);
    if (names[i] == L"b")
      EXPECT_EQ(value.ToString(), L"again");
    else
      EXPECT_EQ(value.ToInt(), static_cast<int>(i)) << U(names[i]);
  }
  for (int i = 0; i < 40; ++i) {
    util::Variant value;
    ASSERT_TRUE(data.GetValue(L"v" + std::to_wstring(i), column, 0, value));
    EXPECT_EQ(value.ToInt(), 1000 + i);
  }
  // An unknown name leaves the value alone.
  for (const wchar_t* unknown : {L"c", L"ab_w_z", L"pr", L"n1000", L"PRICE"}) {
    util::Variant value(L"kept");
    EXPECT_FALSE(data.GetValue(unknown, column, 0, value)) << U(unknown);
    EXPECT_EQ(value.ToString(), L"kept");
  }
  // The value found is shared, not copied; read in place it is the map's own.
  for (const bool inMap : {false, true}) {
    if (inMap) data.GetValues();  // from here on lookups go to the map
    // Addresses are compared, not values, so a copy would fail. Operator [] inserts a name it does
    // not find, which is why just names stored above are used with it.
    EXPECT_EQ(data.PeekValue(L"price", 0), &data.GetValues()[L"price"]);
    EXPECT_EQ(data.PeekValue(std::wstring(L"a\0b", 3), 0), &data.GetValues()[std::wstring(L"a\0b", 3)]);
    EXPECT_EQ(data.PeekValue(L"PRICE", 0), nullptr);
    EXPECT_EQ(data.PeekValue(L"c", 0), nullptr);
  }
  util::Variant shared;
  ASSERT_TRUE(data.GetValue(L"price", column, 0, shared));
  // Equal GetData() pointers show that the value handed out refers to the same payload as the one
  // in the map.
  EXPECT_EQ(shared.GetData(), data.GetValues()[L"price"].GetData());
}

TEST(ParameterData, CopiesAndTheMapItselfStayInStep) {
  int column = -1;
  util::Variant value;
  auto original = std::make_unique<comp::ParameterData>();
  original->SetValue(L"x", util::Variant(1));
  comp::ParameterData copy(*original);
  comp::ParameterData assigned;
  assigned.SetValue(L"y", util::Variant(2));
  // Assignment replaces the whole set: the y stored before must be gone, not merged with x.
  assigned = *original;
  // Changing and then destroying the source checks both ways a copy could still depend on it; x
  // has to stay 1.
  original->SetValue(L"x", util::Variant(9));
  original.reset();
  for (const comp::ParameterData* data : {&copy, &assigned}) {
    ASSERT_TRUE(data->GetValue(L"x", column, 0, value));
    EXPECT_EQ(value.ToInt(), 1);
    EXPECT_FALSE(data->GetValue(L"y", column, 0, value));
  }
  // Changes made through the map are found too.
  copy.GetValues().erase(L"x");
  copy.GetValues()[L"z"] = util::Variant(3);
  EXPECT_FALSE(copy.GetValue(L"x", column, 0, value));
  ASSERT_TRUE(copy.GetValue(L"z", column, 0, value));
  EXPECT_EQ(value.ToInt(), 3);
  // SetValue() has to work after the map was handed out as well, and its name must be found beside
  // those written directly.
  copy.SetValue(L"w", util::Variant(4));
  ASSERT_TRUE(copy.GetValue(L"w", column, 0, value));
  EXPECT_EQ(value.ToInt(), 4);
}

TEST_F(Evaluation, MinusOnMoneyGivesMoney) {
  const util::Variant v = Expression(L"-[m]").Evaluate(&data_);
  // Money keeps its type under a sign change, whereas -[n] turns an Int into a decimal.
  EXPECT_EQ(v.GetType(), util::VariantCurrency);
  EXPECT_EQ(v.ToString(0, 2), L"-2.50");
}

TEST_F(Evaluation, RowNumbersAndBindings) {
  class Rows : public comp::Data {
   public:
    int GetRowCount() const override { return 9; }
    bool GetValue(const std::wstring& name, int& column, int row, util::Variant& value) const override {
      // Records the column passed in, so the test can tell whether the evaluator hands over a
      // position it looked up earlier.
      columns.push_back(column);
      if (name != L"r") return false;
      value = util::Variant(row);
      return true;
    }
    int GetCurrentRow() const override { return 7; }
    mutable std::vector<int> columns;
  } rows;
  EXPECT_EQ(Show(Expression(L"dsrow").Evaluate(&rows, 4)), L"1:4");
  // Row -1 stands for the current row of the binding, here 7.
  EXPECT_EQ(Show(Expression(L"dsrow").Evaluate(&rows, -1)), L"1:7");
  EXPECT_EQ(Show(Expression(L"[r] + [r]").Evaluate(&rows, 2)), L"1:4");
  // There are two entries for the two [r] and none from the dsrow formulas before, so dsrow is
  // answered without asking the binding for a value. Keep this check ahead of the next formulas,
  // which would add entries.
  EXPECT_EQ(rows.columns, (std::vector<int>{-1, -1}));  // never resolved ahead
  EXPECT_EQ(Show(Expression(L"[q]").Evaluate(&rows, 2)), L"4:");
  EXPECT_EQ(Show(Expression(L"[dsrow]").Evaluate(&rows, 3)), L"1:3");

  // Without a binding names are empty and "dsrow" is the row given.
  EXPECT_EQ(Show(Expression(L"[a]").Evaluate(nullptr)), L"4:");
  EXPECT_EQ(Show(Expression(L"dsrow").Evaluate(nullptr, 3)), L"1:3");
  EXPECT_EQ(Show(Expression(L"dsrow").Evaluate(nullptr)), L"1:-1");
  // peek() returns the row held by its handler, still -1 here, so the sum is 0. A call with a
  // binding earlier in this test would leave its row behind and change the result.
  EXPECT_EQ(Show(Expression(L"peek() + 1").Evaluate(nullptr, 5)), L"1:0");  // row not handed over

  util::Variant out(L"old");
  Expression(L"[r] * 2").Evaluate(out, &rows, 6);
  EXPECT_EQ(Show(out), L"1:12");
  // The output must be overwritten even when there is nothing to evaluate, or the 12 from the
  // formula above would pass for a result.
  Expression().Evaluate(out, &rows);
  EXPECT_EQ(out.GetType(), 0);  // unparsed: the empty value
}

TEST_F(Evaluation, FunctionsAndOperatorsTakeTheirOperands) {
  EXPECT_EQ(Show(Expression(L"join('a', 2, 1.5)").Evaluate(&data_)), L"4:a|2|1.50");
  EXPECT_EQ(Show(Expression(L"join()").Evaluate(&data_)), L"4:");
  EXPECT_EQ(Show(Expression(L"peek()").Evaluate(&data_, 6)), L"1:6");
  // The handler saw the binding during the call and has none afterwards, so it keeps no pointer to
  // data that may be gone by the next call.
  EXPECT_EQ(functions_->seen_binding, &data_);
  EXPECT_EQ(functions_->GetData(), nullptr);
  // "contains" is the function where no left operand can stand, the operator elsewhere.
  EXPECT_EQ(Show(Expression(L"contains('abc', 'B')").Evaluate(&data_)), L"4:function");
  EXPECT_EQ(Show(Expression(L"(contains('abc', 'B'))").Evaluate(&data_)), L"4:function");
  EXPECT_EQ(Show(Expression(L"'x' + contains('abc', 'B')").Evaluate(&data_)), L"4:xfunction");
  EXPECT_EQ(Show(Expression(L"'abc' contains 'B'").Evaluate(&data_)), L"2:1");
  // No short-circuit: both sides run.
  EXPECT_EQ(Show(Expression(L"0 && tick() = 1").Evaluate(&data_)), L"2:0");
  EXPECT_EQ(Show(Expression(L"1 || tick()").Evaluate(&data_)), L"2:1");
  // One tick for each formula: the right side ran although 0 && and 1 || had already settled the
  // result.
  EXPECT_EQ(functions_->ticks, 2);
  // A function that is no longer registered gives the empty text.
  const Expression later(L"tick()");
  // Clearing deletes the registered handlers, so functions_ must not be used after this.
  comp::ClearFunctionHandlers();
  EXPECT_EQ(Show(later.Evaluate(&data_)), L"4:");
}

TEST_F(Evaluation, ValueExceptionsPassThroughWithTheBindingCleared) {
  const Expression e(L"1 + fail()");
  // The exception leaves Evaluate() instead of being logged like a stack underflow. The binding
  // still has to be removed from the handler on this way out.
  EXPECT_THROW(e.Evaluate(&data_, 3), std::runtime_error);
  EXPECT_EQ(functions_->seen_binding, &data_);
  EXPECT_EQ(functions_->GetData(), nullptr);
}

// The names of a parameter set, with the values read in place for some names only and the asks
// counted: a binding of any kind, as far as evaluation can tell.
class PartlyInPlace : public comp::Data {
 public:
  PartlyInPlace(const comp::ParameterData& values, std::vector<std::wstring> inPlace)
      : values_(values), in_place_(std::move(inPlace)) {}
  int GetRowCount() const override { return 1; }
  bool GetValue(const std::wstring& name, int& column, int row, util::Variant& value) const override {
    asked.push_back(name);
    return values_.GetValue(name, column, row, value);
  }
  int GetCurrentRow() const override { return values_.GetCurrentRow(); }
  // A null return means that the value cannot be read in place, and the evaluator then turns to
  // GetValue(). The name is recorded in either case.
  const util::Variant* PeekValue(const std::wstring& name, int row) const override {
    peeked.push_back(name);
    const bool shown = std::find(in_place_.begin(), in_place_.end(), name) != in_place_.end();
    return shown ? values_.PeekValue(name, row) : nullptr;
  }
  mutable std::vector<std::wstring> asked, peeked;

 private:
  // Held by reference: the parameter set has to outlive the binding.
  const comp::ParameterData& values_;
  std::vector<std::wstring> in_place_;
};

TEST_F(Evaluation, ValuesReadInPlaceGiveWhatValuesAskedForGive) {
  // Integer and truth formulas are worked out on plain numbers while every value read in place is
  // an Int or a Bool, and go on over full values from the first one that is not: a binding that
  // shows every value in place, one that shows some, and one that shows none must agree.
  AddEdgeValues();
  data_.SetValue(L"d", util::Variant(util::Decimal(L"1.25")));
  std::wstring deep = L"1";  // more values waiting at once than the plain pass holds
  for (int i = 2; i <= 40; ++i) deep += L" + " + std::to_wstring(i);
  const std::wstring formulas[] = {
      L"[a] * 3 + [n] > [a] && [n] < 100", L"[a] * 3", L"3 * [a]", L"[a] < 100", L"100 < [a]", L"[a] - 1 - [n]",
      L"[big] + 1", L"[big] * [big]", L"[null] + 2", L"[null] = 0", L"[null]", L"[yes] + [yes]",
      L"[yes] - 5", L"[yes] * [a] > 0 | ![n]", L"(1 < 2) = [a]", L"[a] = (1 < 2)", L"!([a] - 5)",
      L"[a] != 5.5", L"[a] * 1.5", L"([a] > 1) + 0.5", L"[a] / 2", L"[a] + [d] * [n]", L"[d] + [a]",
      L"[a] + [s]", L"[s] + [a] * 2", L"[a] * [n] contains '5'", L"[a] in (1, 5)", L"-[a] + [n]",
      L"[a] + [nosuch]", L"[nosuch] * 2 + [a]", L"[a] + [none] > 0", L"dsrow + [a]", L"[a] + dsrow * 2",
      L"[a] + join('abc')", L"[a] +", L"+ [a]", L"!", L"{x}; [a] * 2", deep, L"[a] * 2 + " + deep,
  };
  for (const std::wstring& formula : formulas) {
    const Expression e(formula);
    // The plain parameter set serves as the reference, and the two partial bindings are measured
    // against it.
    const util::Variant expected = e.Evaluate(&data_);
    const PartlyInPlace none(data_, {});
    // a, yes and big can be read in place while n, s, d and the null Int cannot, so mixed formulas
    // such as [a] + [d] * [n] have to change over partway.
    const PartlyInPlace some(data_, {L"a", L"yes", L"big"});
    for (const PartlyInPlace* binding : {&none, &some}) {
      const util::Variant v = e.Evaluate(binding);
      EXPECT_EQ(Show(v), Show(expected)) << U(formula);
      EXPECT_EQ(v.IsNull(), expected.IsNull()) << U(formula);
    }
    // Row 2 matters for the dsrow formulas, where dsrow + [a] is 2 + 5. Copying the expression
    // first checks that whatever evaluation needs is copied along.
    EXPECT_EQ(Show(Expression(e).Evaluate(&some, 2)), Show(e.Evaluate(&none, 2))) << U(formula);  // a copy
  }
}

TEST_F(Evaluation, EachNameIsAskedForOnce) {
  // A name read in place is not asked for again; from the first name that cannot be read in
  // place on, every name is asked for once, in order.
  const PartlyInPlace binding(data_, {L"a", L"n"});
  struct Case {
    std::wstring formula;
    std::vector<std::wstring> peeked, asked;
  };
  // Names follow the postfix order, right to left. For [a] + [s] + [n], n is read in place and s
  // fails, so s is asked for; a comes after that and is asked for at once, without a peek,
  // although it could be read in place.
  const Case cases[] = {
      {L"[a] * 3 + [n] > 2", {L"n", L"a"}, {}},
      {L"[a] + [s] + [n]", {L"n", L"s"}, {L"s", L"a"}},
      {L"[n] + [m] * 2", {L"m"}, {L"m", L"n"}},
      {L"join([a]) + [n]", {L"n", L"a"}, {}},
      {L"[q] > [a]", {L"a", L"q"}, {L"q"}},
  };
  for (const Case& c : cases) {
    // One binding serves all cases, so its records are emptied first. They are mutable, which lets
    // a const binding be cleared and lets the const lookups write to them.
    binding.asked.clear();
    binding.peeked.clear();
    const Expression e(c.formula);
    const util::Variant value = e.Evaluate(&binding);
    EXPECT_EQ(Show(value), Show(e.Evaluate(&data_))) << U(c.formula);
    EXPECT_EQ(binding.peeked, c.peeked) << U(c.formula) << " " << U(Postfix(e));
    EXPECT_EQ(binding.asked, c.asked) << U(c.formula) << " " << U(Postfix(e));
  }
}

TEST_F(Evaluation, ErrorsAreLoggedAndEvaluationGoesOn) {
  testsupport::DebugLines log;
  struct Case {
    std::wstring formula;
    std::wstring value;
    std::vector<std::wstring> lines;
  };
  // A binary operator with a single operand gives that operand without a line, while one with none
  // logs an underflow and gives empty text. A lone ! logs twice, at the operator and again in
  // Evaluate(), and ends with the empty value. An unknown name is no error: it makes the sum empty
  // text.
  const Case cases[] = {
      {L"[a] +", L"1:5", {}},
      {L"+ [a]", L"1:5", {}},
      {L"+", L"4:", {L"Stack underflow for expr +"}},
      {L"!", L"0:", {L"Stack underflow for expr !", L"Expression::Evaluate() Error: Stack underflow for expr !"}},
      {L"iifs(1)", L"1:1", {L"Expression::Evaluate() Error: iifs(1): insufficient arguments for iifs"}},
      {L"{x}", L"0:", {L"Expression::Evaluate() Error: Stack underflow for expr {x}"}},
      {L"", L"0:", {}},
      {L"[nosuch] + 1", L"4:", {}},
  };
  for (const Case& c : cases) {
    const Expression e(c.formula);
    EXPECT_EQ(Show(e.Evaluate(&data_)), c.value) << U(c.formula);
    // The whole list is compared, so an unexpected extra line fails as well as a missing one.
    EXPECT_EQ(log.Take(), c.lines) << U(c.formula);
  }
}

}  // namespace
