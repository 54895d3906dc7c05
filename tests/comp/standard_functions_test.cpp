/*
 * Checks the standard formula functions through tables of formulas, evaluated against the named
 * values in data_ and compared as one text of type code and display form, so a wrong type fails
 * just like a wrong value. The fixture registers a fresh handler and installs a fixed clock before
 * each test, then puts the old clock back, which keeps results about today repeatable. Wrong
 * argument counts, absent bindings and unknown ids are tried by calling the function or the
 * handler directly. The clock, TZ and the image hook are process-wide, so whatever a test changes
 * there is undone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "comp/expression.h"
#include "comp/function_registry.h"
#include "comp/standard_function_families.h"
#include "comp/standard_functions.h"
#include "platform/platform.h"
#include "util/clock.h"
#include "util/currency.h"
#include "util/dates.h"
#include "util/formatter.h"
#include "util/toolkit_hooks.h"
#include "util/variant.h"

namespace {

// Expected and actual texts both pass through here, so that comparisons and failure messages work
// on narrow UTF-8 text.
std::string U(const std::wstring& text) { return platform::ToUtf8(text); }

// Type code and display text of a value.
std::wstring Show(const util::Variant& v) { return std::to_wstring(v.GetType()) + L":" + v.ToString(0, -1); }

// Monday 14 December 2026, 15:30:45 local time.
wxDateTime FixedNow() { return wxDateTime(14, wxDateTime::Dec, 2026, 15, 30, 45); }

// The casts are needed because wxDateTime takes day, hour and minute as a narrower unsigned type.
// With hour and minute left out the result is midnight, which the date functions treat as having
// no time.
wxDateTime Day(int day, wxDateTime::Month month, int year, int hour = 0, int minute = 0) {
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), month, year, static_cast<wxDateTime::wxDateTime_t>(hour),
                    static_cast<wxDateTime::wxDateTime_t>(minute));
}

// In the expected texts the leading code is 1 for an integer, 2 for a bool, 4 for a text and 9 for
// a decimal. So "1:3" and "9:3" are different results, although both show a 3.
struct Case {
  std::wstring formula;
  std::wstring shown;  // Show() of the result
};

// A fresh registry with the standard functions, the clock fixed, and a binding of named values.
class StandardFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    comp::ClearFunctionHandlers();
    comp::RegisterFunctionHandler(new comp::StandardFunctionHandler);
    // The previous clock is kept for TearDown. A test may install another clock in between without
    // saving anything, since this value still leads back to the original.
    old_clock_ = util::SetClock(FixedNow);
    data_.SetValue(L"a", util::Variant(2));
    data_.SetValue(L"amount", util::Variant(12));
    data_.SetValue(L"name", util::Variant(L"Ann"));
    data_.SetValue(L"none", util::Variant());
  }
  void TearDown() override {
    util::SetClock(old_clock_);
    comp::ClearFunctionHandlers();
  }

  // Evaluates with data_ as the binding, so [a] is 2 and [name] is Ann. The row is -1, as these
  // values are single ones and not rows of a table.
  util::Variant Eval(const std::wstring& formula) { return comp::Expression(formula).Evaluate(&data_, -1); }

  // Uses EXPECT, so a failing formula does not hide the ones after it, and prints the formula
  // because all cases share one source line.
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(U(Show(Eval(c.formula))), U(c.shown)) << U(c.formula);
  }

  // Each test gets its own fixture object, so names added by one test, such as [s] or [list], are
  // not there in the next.
  comp::ParameterData data_;
  util::ClockFunction old_clock_ = nullptr;
};

// Calls a function directly with `count` arguments, each the text "2".
util::Variant CallWith(const std::wstring& name, size_t count) {
  // The text "2" can be read as a number as well as a text, so one argument list serves numeric
  // and text functions alike. Functions that convert it show this in their type: round gives a
  // decimal.
  std::vector<util::Variant> args(count, util::Variant(L"2"));
  comp::ParameterData data;
  return comp::CallFunction(name, args, &data, 0);
}

TEST_F(StandardFunctions, ArgumentCountsOutsideTheAcceptedOnesGiveEmpty) {
  struct Counts {
    const wchar_t* name;
    std::vector<size_t> accepted;  // among 0..5; "many" accept every count from their minimum
    bool many;
  };
  // Counts not listed must be refused. With the flag false, {2, 3} refuses 0, 1, 4 and 5; with it
  // true, {2} refuses only 0 and 1. A function that gains an optional argument needs its row
  // changed here.
  const Counts table[] = {
      {L"iifs", {3}, false},        {L"iifn", {3}, false},          {L"iifd", {3}, false},
      {L"between", {3}, false},     {L"between_ex", {3}, false},    {L"ifnulls", {2}, false},
      {L"ifnulld", {2}, false},     {L"ifnulln", {2}, false},       {L"ifzero", {2}, false},
      {L"isempty", {1}, false},     {L"isset", {1}, false},         {L"isnulld", {1}, false},
      {L"hastime", {1}, false},     {L"iseven", {1}, false},        {L"val", {1}, false},
      {L"int", {1}, false},         {L"abs", {1}, false},           {L"round", {1}, true},
      {L"truncate", {1}, true},     {L"floor", {1}, true},          {L"ceil", {1}, true},
      {L"zeroifneg", {1}, true},    {L"currency", {2}, false},      {L"str", {1}, false},
      {L"len", {1}, false},         {L"trim", {1}, false},          {L"lcase", {1}, false},
      {L"ucase", {1}, false},       {L"scase", {1, 2}, false},      {L"firstword", {1}, false},
      {L"hardspace", {1}, false},   {L"left", {2, 3}, false},       {L"right", {2, 3}, false},
      {L"substr", {2, 3}, false},   {L"find", {2, 3}, false},       {L"repeat", {2}, false},
      {L"replace", {3, 5}, false},  {L"concat", {1}, true},         {L"concat_ws", {2}, true},
      {L"getdigits", {1}, true},    {L"begins", {2, 3}, false},     {L"ends", {2, 3}, false},
      {L"contains", {2, 3}, false}, {L"plural", {2, 3}, false},     {L"suffix", {1}, false},
      {L"dollartext", {1}, false},  {L"_", {1}, true},              {L"formatn", {2}, false},
      {L"formatc", {1, 2, 3}, false}, {L"formatd", {2}, false},     {L"formatinttime", {1}, true},
      {L"formatd_range", {3, 4}, false}, {L"todate", {1, 2}, false}, {L"dateadd", {3}, false},
      {L"next_weekday", {2}, false}, {L"week_start", {1, 2}, false}, {L"week_end", {1, 2}, false},
      {L"datediff", {2}, false},    {L"datediffn", {2}, false},     {L"meta.lookup", {3}, true},
      {L"getimage", {1}, false},
  };
  for (const Counts& c : table) {
    for (size_t count = 0; count <= 5; ++count) {
      bool accepted = false;
      // For left, counts 2 and 3 match an entry and are skipped, while 0, 1, 4 and 5 are called.
      // For round, the flag makes 1 to 5 accepted, so only 0 is called.
      for (size_t a : c.accepted) accepted = accepted || a == count || (c.many && count >= a);
      if (accepted) continue;
      // Refusal means an empty value, not an empty text: the tables below expect "4:" where a
      // function runs but has nothing to give.
      EXPECT_EQ(CallWith(c.name, count).GetType(), util::VariantNone) << U(c.name) << " with " << count;
    }
  }
  // Some accepted counts that give a value, so the table above is not empty by accident.
  EXPECT_EQ(U(Show(CallWith(L"concat", 5))), "4:22222");
  // Both pairs replace "2" by "2", so the text comes back unchanged, which still proves that the
  // call ran.
  EXPECT_EQ(U(Show(CallWith(L"replace", 5))), "4:2");
  // The second argument is the number of places, here 2, hence two decimals; the third and fourth
  // do not alter the result.
  EXPECT_EQ(U(Show(CallWith(L"round", 4))), "9:2.00");
  // "now" and "date" take any count; an id beyond the table gives nothing.
  EXPECT_EQ(CallWith(L"now", 4).GetType(), util::VariantDate);
  // The arguments are the text "2" and not dates, so the result is today. Given a real date, the
  // function returns that date's day, as the Dates test shows.
  EXPECT_EQ(U(Show(CallWith(L"date", 3))), U(Show(util::Variant(util::Today()))));
  comp::StandardFunctionHandler handler;
  util::Variant result;
  std::vector<util::Variant> args{util::Variant(1)};
  // Goes straight to the handler, because no name leads to this id. The result starts empty and
  // must be left that way.
  handler.Call(result, 86, args);
  EXPECT_EQ(result.GetType(), util::VariantNone);
}

TEST_F(StandardFunctions, Conditionals) {
  // The bounds of between and between_ex may come in either order: 5 lies between 10 and 1.
  // between includes its bounds and between_ex does not, so 7 between 7 and 7 is false there. The
  // last letter of a name does not always force the result type: iifn hands back a text as it is,
  // while ifnulls turns 1.5 into the text 1.50.
  Check({
      {L"iifs([a] > 1, 'big', 'small')", L"4:big"},
      {L"iifs([a] > 5, 'big', 'small')", L"4:small"},
      {L"iifn(1, 'x', 2)", L"4:x"},  // the chosen argument, unconverted
      {L"iifd(0, 1, 2.5)", L"9:2.5"},
      {L"between(5, 10, 1)", L"2:1"},
      {L"between(5, 1, 5)", L"2:1"},
      {L"between(0, 1, 5)", L"2:0"},
      {L"between_ex(5, 5, 10)", L"2:0"},
      {L"between_ex(7, 7, 7)", L"2:0"},
      {L"between_ex(6, 10, 5)", L"2:1"},
      {L"ifnulls([none], 'other')", L"4:other"},
      {L"ifnulls([name], 'other')", L"4:Ann"},
      {L"ifnulls(1.5, 'other')", L"4:1.50"},
      {L"ifnulld([none], [a])", L"1:2"},
      {L"ifnulln([none], 7)", L"1:7"},
      {L"ifnulln(0, 7)", L"1:0"},
      {L"ifzero(0.00, 'zero')", L"4:zero"},
      {L"ifzero(3, 'zero')", L"1:3"},
      {L"isempty('')", L"2:1"},
      {L"isempty(0)", L"2:0"},
      {L"isset([name])", L"2:1"},
      {L"iseven(4)", L"2:1"},
      {L"iseven(-3)", L"2:0"},
      {L"hastime(now())", L"2:1"},
      {L"hastime(date())", L"2:0"},
      {L"isnulld(todate('nonsense', '%Y-%m-%d'))", L"2:1"},
      {L"isnulld(now())", L"2:0"},
  });
  // An empty value is not set, whatever the binding gives it as.
  std::vector<util::Variant> args{util::Variant()};
  EXPECT_EQ(U(Show(comp::CallFunction(L"isset", args, nullptr, -1))), "2:0");
}

TEST_F(StandardFunctions, Numbers) {
  // For negative numbers floor goes down and truncate goes towards zero: -2.1 floors to -3, but
  // -2.9 truncates to -2. The choose functions count from 1, so index 2 of 10, 20, 30 is 20, and
  // an index outside the list gives an empty text even from the numeric variant. Equal values keep
  // the first one with its own type and decimals, so maxofn(1.0, 1) is the decimal 1.0.
  Check({
      {L"val('12.50')", L"9:12.50"},
      {L"int('7.9')", L"1:7"},
      {L"abs(0 - 3.5)", L"9:3.5"},
      {L"round(2.345)", L"9:2.35"},
      {L"round(2.5, 0)", L"9:3"},
      {L"round(2.5, 0 - 3)", L"9:3"},                       // places below 0 count as 0
      {L"round(1.25, 40)", L"9:1.2500000000000000"},        // and above 16 as 16
      {L"floor(0 - 2.1)", L"9:-3"},
      {L"floor(2.9)", L"9:2"},
      {L"ceil(0 - 2.9)", L"9:-2"},
      {L"ceil(2.1)", L"9:3"},
      {L"truncate(0 - 2.9)", L"9:-2"},
      {L"zeroifneg(0 - 4)", L"9:0"},
      {L"zeroifneg(4)", L"9:4"},
      {L"choosen(2, 10, 20, 30)", L"1:20"},
      {L"chooses(1, 'a', 'b')", L"4:a"},
      {L"choosen(0, 10)", L"4:"},
      {L"choosen(3, 10, 20)", L"4:"},
      {L"maxofn(1, 5, 3)", L"1:5"},
      {L"maxofn(1.0, 1)", L"9:1.0"},  // the earliest of equal values
      {L"minofn(4, 2, 9)", L"1:2"},
      {L"minofn(1, 1.0)", L"1:1"},
      {L"maxofd(#1/2/2024#, #3/2/2024#, #2/2/2024#)", Show(util::Variant(Day(3, wxDateTime::Feb, 2024)))},
  });
  // The currency id does not appear in the amount, so type, id and amount are checked one by one.
  // The type comes first, as a fatal check, before the value is read as a currency.
  const util::Variant money = Eval(L"currency(12.5, 3)");
  ASSERT_EQ(money.GetType(), util::VariantCurrency);
  EXPECT_EQ(money.ToCurrency().GetCurrencyId(), 3);
  EXPECT_EQ(U(money.ToDecimal().ToString(-1, 0)), "12.5");
}

TEST_F(StandardFunctions, Texts) {
  // Positions count from 0: in banana the search for "an" from 2 finds 3, and -1 means not found.
  // A negative count for left or right drops characters from the other end only when the third
  // argument is set, so -2 leaves abcd of abcdef. repeat allows exactly 1048576 characters: 524288
  // times "ab" fits, and one more gives an empty text. In scase the pattern decides by its
  // letters: two capitals among three letters give upper case, one among three gives lower case.
  Check({
      {L"str(1.5)", L"4:1.50"},
      {L"len('abc')", L"1:3"},
      {L"len(1.5)", L"1:4"},
      {L"trim('  a b  ')", L"4:a b"},
      {L"ucase('abc')", L"4:ABC"},
      {L"lcase('AbC')", L"4:abc"},
      {L"scase('hello wORLD')", L"4:Hello World"},
      {L"scase('abc', 'XYz')", L"4:ABC"},
      {L"scase('abc', 'Xyz')", L"4:abc"},
      {L"scase('abc', '\u00c9\u00c9e12')", L"4:ABC"},  // letters beyond ASCII count, digits do not
      {L"firstword('one two')", L"4:one"},
      {L"firstword('one')", L"4:one"},
      {L"left('abcdef', 2)", L"4:ab"},
      {L"left('abcdef', 0 - 2, 1)", L"4:abcd"},
      {L"left('abcdef', 0 - 2)", L"4:abcdef"},
      {L"left('ab', 5)", L"4:ab"},
      {L"right('abcdef', 2)", L"4:ef"},
      {L"right('abcdef', 0 - 2, 1)", L"4:cdef"},
      {L"right('ab', 0 - 5, 1)", L"4:ab"},
      {L"substr('abcdef', 2)", L"4:cdef"},
      {L"substr('abcdef', 2, 3)", L"4:cde"},
      {L"substr('abcdef', 9, 3)", L"4:"},   // a start beyond the end
      {L"substr('abcdef', 6)", L"4:"},
      {L"substr('abcdef', 0 - 2, 2)", L"4:ab"},  // a negative start counts as 0
      {L"substr('abcdef', 1, 0 - 1)", L"4:"},  // a negative length
      {L"substr('abc', 1, 99)", L"4:bc"},
      {L"find('banana', 'an', 2)", L"1:3"},
      {L"find('banana', 'AN')", L"1:-1"},
      {L"find('banana', 'b', 0 - 5)", L"1:0"},  // a negative start starts at 0
      {L"find('banana', 'a', 99)", L"1:-1"},
      {L"repeat('ab', 3)", L"4:ababab"},
      {L"repeat('ab', 0)", L"4:"},
      {L"repeat('', 2000000000)", L"4:"},
      {L"repeat('x', 2000000000)", L"4:"},  // a result beyond 1 Mi characters gives ""
      {L"repeat('ab', 524289)", L"4:"},
      {L"len(repeat('ab', 524288))", L"1:1048576"},
      {L"replace('a-b_c', '-', ' ', '_', ' ')", L"4:a b c"},
      {L"replace('abc', 'a')", L"4:"},
      {L"replace('abc', '', 'x', 'b', 'B')", L"4:aBc"},  // an empty find text is passed over
      {L"concat('a', 1, 1.5)", L"4:a11.50"},
      {L"concat_ws('-', 'a', '', 'b')", L"4:a--b"},
      {L"translate('B', 'a', 1, 'b', 2)", L"1:2"},
      {L"translate('bb', 'b', 1)", L"4:"},
      {L"translate('c', 'a', 1)", L"4:"},
      {L"translate('a', 'x', 1, 'a')", L"4:"},  // the matching key is last
      {L"getdigits('a1b22c3')", L"4:1223"},
      {L"getdigits('a1b22c3', 1)", L"4:1"},
      {L"begins('abc', 'AB')", L"2:1"},
      {L"begins('abc', 'abc')", L"2:1"},
      {L"begins('abc', 'AB', 1)", L"2:0"},
      {L"ends('abc', 'BC')", L"2:1"},
      {L"ends('abc', 'abc')", L"2:0"},
      {L"contains('abc', 'B')", L"2:1"},
      {L"contains('abc', 'B', 1)", L"2:0"},
      {L"plural(2, 'box')", L"4:boxs"},
      {L"plural(2, 'BOX')", L"4:BOXS"},
      {L"plural(2, 'caf\u00e9')", L"4:caf\u00e9s"},
      {L"plural(2, 'box1')", L"4:box1S"},  // not a lower-case letter at the end
      {L"plural(1, 'box')", L"4:box"},
      {L"plural(2, '')", L"4:"},
      {L"plural(1, 'box', 'boxes')", L"4:box"},
      {L"plural(3, 'box', 'boxes')", L"4:boxes"},
      {L"suffix(1)", L"4:1st"},
      {L"suffix(22)", L"4:22nd"},
      {L"dollartext(3)", L"4:three dollars exactly"},
      {L"_('Hello')", L"4:Hello"},  // no catalogue: the text itself
  });
  // Compared apart from the table because the blanks become no-break spaces, U+00A0, which look
  // like ordinary blanks when printed.
  EXPECT_EQ(U(Show(Eval(L"hardspace('a b c')"))), U(L"4:a\u00a0b\u00a0c"));
}

TEST_F(StandardFunctions, Formatting) {
  // The expected texts come from the formatter itself, so the test does not depend on how the
  // current settings write money. It checks which formatter and currency id formatc selects: -1
  // when no id is given, otherwise the number passed.
  const std::wstring currency = util::FormatterNumber(L"currency").Format(util::Variant(util::Currency(util::Decimal(L"12.5"), -1)), nullptr);
  const std::wstring currency3 = util::FormatterNumber(L"currency").Format(util::Variant(util::Currency(util::Decimal(L"12.5"), 3)), nullptr);
  // With two arguments, formatc tells a currency id from a formatter name by the value: 3 is an
  // id, 'int_commas' a name. The same amount is formatted with ids -1 and 3 to cover both forms.
  const std::wstring commas = util::FormatterNumber(L"int_commas").Format(util::Variant(util::Currency(util::Decimal(L"1234.5"), -1)), nullptr);
  const std::wstring commas3 = util::FormatterNumber(L"int_commas").Format(util::Variant(util::Currency(util::Decimal(L"1234.5"), 3)), nullptr);
  // formatn returns its format unchanged unless it holds exactly one acceptable number conversion,
  // while %% beside such a conversion becomes one percent sign. In formatd, the %s prefix drops
  // leading zeros, so midnight is 0 for %sH and 12 for %sI, and %ssd writes the day as 1st.
  // formatinttime takes seconds after midnight plus 1, so 0 can mean no time: 13 * 3600 + 5 * 60 +
  // 1 is 1:05 PM.
  Check({
      {L"formatn(3, '%05d')", L"4:00003"},
      {L"formatn(2.5, '%.3f')", L"4:2.500"},
      // Formula text never reaches printf beyond one number conversion.
      {L"formatn(1, '%s')", L"4:%s"},
      {L"formatn(1, '%d %d')", L"4:%d %d"},
      {L"formatn(1, '%n')", L"4:%n"},
      {L"formatn(1, '%x%s%p')", L"4:%x%s%p"},
      {L"formatn(1, '%*d')", L"4:%*d"},
      {L"formatn(1, '%1$d')", L"4:%1$d"},
      {L"formatn(1, '%999999999d')", L"4:%999999999d"},  // no width that would fill the memory
      {L"formatn(7, '100%% %d')", L"4:100% 7"},
      {L"formatc(12.5)", L"4:" + currency},
      {L"formatc(12.5, 3)", L"4:" + currency3},
      {L"formatc(1234.5, 'int_commas')", L"4:" + commas},
      {L"formatc(1234.5, 3, 'int_commas')", L"4:" + commas3},
      {L"formatc(12.5, 3, '')", L"4:" + currency3},
      {L"formatd(#25/12/2024#, '%Y-%m-%d')", L"4:2024-12-25"},
      {L"formatd(now(), '%H:%M:%S')", L"4:15:30:45"},
      // Conversions the date formatter does not know are literal text, for every date.
      {L"formatd(#1/1/1900#, '%s%n %E %Q %-3q 100%% %')", L"4:%s%n %E %Q %-3q 100% %"},
      {L"formatd(#1/1/2000#, '%s%n %Ey %')", L"4:%s%n %Ey %"},
      {L"formatd(#1/1/1900#, '%ssd of %B %Y, week %sW')", L"4:1st of January 1900, week 1"},
      {L"formatd(#2/3/1900#, '%sd/%sm %sH %sI %4Y %-d')", L"4:2/3 0 12 %4Y 2"},
      {L"formatd_range(#1/1/1900#, #2/1/1900#, '%d %q', 0)", L"4:01 %q - 02 %q"},
      {L"formatinttime(0)", L"4:"},
      {L"formatinttime(0 - 5)", L"4:"},
      {L"formatinttime(1)", L"4:12:00 AM"},
      {L"formatinttime(3600 * 13 + 60 * 5 + 1)", L"4:1:05 PM"},
  });
  // formatc with no argument at all.
  std::vector<util::Variant> none;
  EXPECT_EQ(comp::CallFunction(L"formatc", none, nullptr, -1).GetType(), util::VariantNone);
}

TEST_F(StandardFunctions, DateRanges) {
  // [s] and [e] share a day, [later] is two days on, and [midnight] is the day of [later] without
  // a time. Together they cover same-day and many-day ranges, with and without times.
  data_.SetValue(L"s", util::Variant(Day(14, wxDateTime::Dec, 2026, 9, 0)));
  data_.SetValue(L"e", util::Variant(Day(14, wxDateTime::Dec, 2026, 17, 30)));
  data_.SetValue(L"later", util::Variant(Day(16, wxDateTime::Dec, 2026, 8, 15)));
  data_.SetValue(L"midnight", util::Variant(Day(16, wxDateTime::Dec, 2026)));
  // The fourth argument has three modes: a true bool shows the times, the text "null" shows a time
  // only for an end that has one, and other values cut the times off.
  data_.SetValue(L"nulltext", util::Variant(L"null"));
  data_.SetValue(L"yes", util::Variant(true));
  // An end on the same day is not given its date again: 14/12 9:00 AM - 5:30 PM. An end equal to
  // the start or before it is dropped, so the range from [later] back to [s] shows only the 16th.
  // Where the start has no time but the end on that day has one, the joining word is "to" instead
  // of a dash.
  Check({
      {L"formatd_range([s], [e], '%d/%m', 0)", L"4:14/12"},  // times cut off: the same day
      {L"formatd_range([s], [later], '%d/%m', [yes])", L"4:14/12 9:00 AM - 16/12 8:15 AM"},
      {L"formatd_range([s], [e], '%d/%m', [yes])", L"4:14/12 9:00 AM - 5:30 PM"},
      {L"formatd_range([s], [s], '%d/%m', [yes])", L"4:14/12 9:00 AM"},
      {L"formatd_range([later], [s], '%d/%m', [yes])", L"4:16/12 8:15 AM"},
      {L"formatd_range([s], [midnight], '%d/%m', [nulltext])", L"4:14/12 9:00 AM - 16/12"},
      {L"formatd_range([midnight], [later], '%d/%m', [nulltext])", L"4:16/12 to 8:15 AM"},
      {L"formatd_range([s], [later], '%d/%m', 1)", L"4:14/12 - 16/12"},  // true, but not a bool
      {L"formatd_range([s], [later], '%d/%m', 0)", L"4:14/12 - 16/12"},
  });
  // Formulas always pass the fourth argument; a direct call may leave it out.
  std::vector<util::Variant> args{util::Variant(Day(14, wxDateTime::Dec, 2026, 9, 0)),
                                  util::Variant(Day(16, wxDateTime::Dec, 2026, 8, 15)), util::Variant(L"%d/%m")};
  // The result is the one a fourth argument of 0 gives: dates only, although both values carry a
  // time.
  EXPECT_EQ(U(Show(comp::CallFunction(L"formatd_range", args, nullptr, -1))), "4:14/12 - 16/12");
}

TEST_F(StandardFunctions, Dates) {
  // Builds the expected text through the same Show() as the result, so null dates can be compared
  // too and no display format is written into the table.
  auto date = [](const wxDateTime& d) { return Show(util::Variant(d)); };
  // Date literals are day first: #3/5/2024# is 3 May. Adding months keeps the day where it can and
  // otherwise takes the month's last day, so 31 January plus one month is 29 February 2024. For
  // the upper limit, 95710 months are 7975 years and 10 months, from January 2024 to November
  // 9999. An unknown unit or weekday leaves the date as it was. Weekdays count from Sunday as 0,
  // and next_weekday may return the starting day itself.
  Check({
      {L"now()", date(FixedNow())},
      {L"date()", date(Day(14, wxDateTime::Dec, 2026))},
      {L"date(#3/5/2024 10:15#)", date(Day(3, wxDateTime::May, 2024))},
      {L"todate('2024-02-29', '%Y-%m-%d')", date(Day(29, wxDateTime::Feb, 2024))},
      {L"todate('2024-02-30', '%Y-%m-%d')", date(util::NullDate())},
      {L"todate('10:30', '%H:%M')", date(Day(14, wxDateTime::Dec, 2026, 10, 30))},  // the day from the clock
      {L"todate('2024', '%')", date(util::NullDate())},
      {L"todate('2024', '%Q')", date(util::NullDate())},
      {L"todate('', '')", date(util::NullDate())},
      {L"todate('2024', '%5')", date(util::NullDate())},
      {L"todate('2024', '%E')", date(util::NullDate())},
      {L"todate('2024', '%O')", date(util::NullDate())},
      {L"todate('2024', '%-')", date(util::NullDate())},
      {L"todate('2024', '%%%')", date(util::NullDate())},
      {L"todate('3/5/2024')", date(Day(3, wxDateTime::May, 2024))},
      {L"dateadd(#31/1/2024#, 'month', 1)", date(Day(29, wxDateTime::Feb, 2024))},
      {L"dateadd(#31/1/2024#, 'D', 0 - 3)", date(Day(28, wxDateTime::Jan, 2024))},
      {L"dateadd(#31/1/2024#, 'w', 2)", date(Day(14, wxDateTime::Feb, 2024))},
      {L"dateadd(#31/1/2024#, 'q', 1)", date(Day(30, wxDateTime::Apr, 2024))},
      {L"dateadd(#29/2/2024#, 'years', 0 - 1)", date(Day(28, wxDateTime::Feb, 2023))},
      {L"dateadd(#31/1/2024#, 'x', 5)", date(Day(31, wxDateTime::Jan, 2024))},
      {L"dateadd(#31/1/2024#, '', 5)", date(Day(31, wxDateTime::Jan, 2024))},
      // Beyond the years 1 to 9999 there is no date to give.
      {L"dateadd(#31/1/2024#, 'd', 2000000000)", date(util::NullDate())},
      {L"dateadd(#31/1/2024#, 'w', 0 - 2000000000)", date(util::NullDate())},
      {L"dateadd(#31/1/2024#, 'y', 7975)", date(Day(31, wxDateTime::Jan, 9999))},
      {L"dateadd(#31/1/2024#, 'y', 7976)", date(util::NullDate())},
      {L"dateadd(#31/1/2024#, 'm', 95710)", date(Day(30, wxDateTime::Nov, 9999))},
      {L"dateadd(#31/1/2024#, 'm', 0 - 24276)", date(Day(31, wxDateTime::Jan, 1))},
      {L"dateadd(#31/1/2024#, 'q', 0 - 100000)", date(util::NullDate())},
      {L"next_weekday(#14/12/2026#, 5)", date(Day(18, wxDateTime::Dec, 2026))},
      {L"next_weekday(#14/12/2026#, 1)", date(Day(14, wxDateTime::Dec, 2026))},
      {L"next_weekday(#14/12/2026#, 0)", date(Day(20, wxDateTime::Dec, 2026))},
      {L"next_weekday(#14/12/2026#, 9)", date(Day(14, wxDateTime::Dec, 2026))},
      {L"week_start(#17/12/2026#)", date(Day(14, wxDateTime::Dec, 2026))},
      {L"week_end(#17/12/2026#)", date(Day(20, wxDateTime::Dec, 2026))},
      {L"week_start(#17/12/2026#, 0)", date(Day(13, wxDateTime::Dec, 2026))},
      {L"week_end(#17/12/2026#, 0)", date(Day(19, wxDateTime::Dec, 2026))},
      {L"week_start(#20/12/2026#)", date(Day(14, wxDateTime::Dec, 2026))},
      {L"week_start(#17/12/2026#, 7)", date(Day(17, wxDateTime::Dec, 2026))},  // no such weekday
      {L"week_end(#17/12/2026#, 0 - 2000000000)", date(Day(17, wxDateTime::Dec, 2026))},
      {L"datediff(#1/1/2020#, #2/2/2021#)", L"4:1 yr, 1 mth, 1 day"},
      {L"datediff(#1/1/2020#, #1/1/2022#)", L"4:2 yrs"},
      {L"datediff(#1/1/2020#, #4/3/2020#)", L"4:2 mths, 3 days"},
      {L"datediff(#2/2/2021#, #1/1/2020#)", L"4:"},  // b before a
      {L"datediff(#1/1/2020#, #1/1/2020#)", L"4:"},
      {L"datediff(#14/11/2026#, todate(''))", L"4:1 mth"},  // a null date counts as today
      {L"datediffn(#1/1/2024#, #11/1/2024#)", L"1:10"},
      // The weeks part times 7 and the days part: 5 weeks and 19 days from 1 January to 20 February.
      {L"datediffn(#1/1/2024#, #20/2/2024#)", L"1:54"},
  });
}

// Days and weeks are calendar days, however many: the clock time stays, and only the years 1 to
// 9999 have dates.
TEST_F(StandardFunctions, DateAddMovesByCalendarDays) {
  // 10000 weeks are 70000 days, so both must land on 27/08/2191, and the + operator must agree
  // with dateadd. From 28 March 2026, 10:15, one day crosses the start of summer time in London:
  // adding 24 hours would give 11:15, adding a calendar day keeps 10:15. A null date formats as an
  // empty text, which is what the steps past either limit expect.
  Check({
      {L"formatd(dateadd(#1/1/2000#, 'd', 70000), '%d/%m/%Y')", L"4:27/08/2191"},
      {L"formatd(dateadd(#1/1/2000#, 'w', 10000), '%d/%m/%Y')", L"4:27/08/2191"},
      {L"formatd(dateadd(#1/1/2000#, 'd', 100000), '%d/%m/%Y')", L"4:16/10/2273"},
      {L"formatd(dateadd(#1/1/2000#, 'd', 0 - 70000), '%d/%m/%Y')", L"4:07/05/1808"},
      {L"formatd(dateadd(#1/1/2000#, 'd', 70000), '%d/%m/%Y') = formatd(#1/1/2000# + 70000, '%d/%m/%Y')", L"2:1"},
      {L"formatd(dateadd(#28/3/2026 10:15#, 'd', 1), '%d/%m/%Y %H:%M')", L"4:29/03/2026 10:15"},
      {L"formatd(dateadd(#1/1/9999#, 'd', 364), '%d/%m/%Y')", L"4:31/12/9999"},
      {L"formatd(dateadd(#31/12/9999#, 'd', 1), '%d/%m/%Y')", L"4:"},
      {L"formatd(dateadd(#2/1/0001#, 'w', 0 - 1), '%d/%m/%Y')", L"4:"},
  });
}

// The null date only when the format does not parse; text after what it reads is left over.
TEST_F(StandardFunctions, ToDateReadsWhatTheFormatParses) {
  // The first case has 10:00 in its input but no time in its format, so the result is at 00:00.
  // Unread text is accepted only at the end: a leading x, or a day the format asks for and the
  // text lacks, gives the null date.
  Check({
      {L"formatd(todate('2026-03-15 10:00', '%Y-%m-%d'), '%d/%m/%Y %H:%M')", L"4:15/03/2026 00:00"},
      {L"formatd(todate('15/03/2026 (Sunday)', '%d/%m/%Y'), '%d/%m/%Y')", L"4:15/03/2026"},
      {L"formatd(todate('2024-02-29 junk', '%Y-%m-%d'), '%d/%m/%Y')", L"4:29/02/2024"},
      {L"formatd(todate('15/03/2026', '%d/%m/%Y'), '%d/%m/%Y')", L"4:15/03/2026"},
      {L"isnulld(todate('2026-03', '%Y-%m-%d'))", L"2:1"},
      {L"isnulld(todate('x2026-03-15', '%Y-%m-%d'))", L"2:1"},
  });
}

// The clock is a function without parameters, so the day it reports is kept in this static, which
// the test loop changes through the returned reference. It holds no valid date until the loop
// assigns one.
wxDateTime& ClockDay() {
  static wxDateTime day;
  return day;
}
// Works on a copy, because SetHour changes the object it is called on and would otherwise move the
// shared day to noon. Noon lies after the clock change, so its offset from UTC differs from that
// of midnight on those days.
wxDateTime ClockDayNoon() { return wxDateTime(ClockDay()).SetHour(12); }

// Seconds after midnight + 1 name a clock time, also on the days the clocks change.
TEST_F(StandardFunctions, FormatIntTimeOnClockChangeDays) {
  // The zone the tests run in (Europe/London) changes its clocks on these two days.
  ASSERT_NE(wxDateTime(29, wxDateTime::Mar, 2026, 0).IsDST(), wxDateTime(29, wxDateTime::Mar, 2026, 12).IsDST());
  // In a zone without these changes the cases below would pass while proving nothing, so the test
  // stops here instead.
  ASSERT_NE(wxDateTime(25, wxDateTime::Oct, 2026, 0).IsDST(), wxDateTime(25, wxDateTime::Oct, 2026, 12).IsDST());
  struct TimeCase {
    wxDateTime day;
    const wchar_t* formula;
    const wchar_t* shown;
  };
  // 46801 means 46800 seconds, or 13:00 on the clock. Counting elapsed seconds from midnight would
  // give 14:00 on 29 March and 12:00 on 25 October. 1:00 AM on 29 March is skipped by London
  // clocks and must still be shown as asked. 86400 is the last second of the day, 23:59:59. The
  // December day is the control without a change.
  const TimeCase cases[] = {
      {Day(29, wxDateTime::Mar, 2026), L"formatinttime(46801)", L"4:1:00 PM"},
      {Day(29, wxDateTime::Mar, 2026), L"formatinttime(3600 + 1)", L"4:1:00 AM"},
      {Day(29, wxDateTime::Mar, 2026), L"formatinttime(7200 + 1)", L"4:2:00 AM"},
      {Day(29, wxDateTime::Mar, 2026), L"formatinttime(86400)", L"4:11:59 PM"},
      {Day(25, wxDateTime::Oct, 2026), L"formatinttime(46801)", L"4:1:00 PM"},
      {Day(25, wxDateTime::Oct, 2026), L"formatinttime(7200 + 1)", L"4:2:00 AM"},
      {Day(14, wxDateTime::Dec, 2026), L"formatinttime(46801)", L"4:1:00 PM"},
  };
  // Replaces the fixed clock from SetUp; TearDown restores the one that was there before both.
  util::SetClock(ClockDayNoon);
  for (const TimeCase& c : cases) {
    // Must come before Eval, which reads the day through the clock while the formula runs.
    ClockDay() = c.day;
    EXPECT_EQ(U(Show(Eval(c.formula))), U(c.shown)) << U(c.formula) << " on " << c.day.FormatISODate();
  }
}

// Numbers are seconds since 1970 UTC; the functions see them in local time.
TEST_F(StandardFunctions, DatesFollowTheTimeZone) {
  const char* old = std::getenv("TZ");
  // Copied at once, since the pointer from getenv may no longer be valid after setenv. From here
  // on, old only tells whether the variable was set at all.
  const std::string saved = old ? old : "";
  struct Zone {
    const char* tz;
    std::wstring shown;
  };
  // 1 January 2024 00:00 UTC.
  for (const Zone& zone : {Zone{"Europe/London", L"4:01/01/2024 00:00 0"}, Zone{"America/New_York", L"4:31/12/2023 19:00 1"}}) {
    setenv("TZ", zone.tz, 1);
    // Makes the C library read TZ again; changing the variable alone need not affect later local
    // time conversions.
    tzset();
    // The same instant is midnight in London, so hastime gives 0, and 19:00 on the day before in
    // New York, five hours behind, so it gives 1. The date and the flag are joined to check that
    // both functions use the same zone.
    EXPECT_EQ(U(Show(Eval(L"concat(formatd(1704067200, '%d/%m/%Y %H:%M'), ' ', hastime(1704067200))"))), U(zone.shown))
        << zone.tz;
  }
  // An unset TZ and an empty one mean different things to the C library, so a variable that was
  // absent is removed rather than set to "". The checks above are not fatal, so this point is
  // reached even when they fail.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(StandardFunctions, Templates) {
  // Bracketed names are replaced by their values from data_, and doubled brackets stand for
  // literal ones, so [[x]] gives [x]. With 1 as second argument the text is evaluated as a formula
  // instead: [amount] * 2 is the integer 24, not the text "12 * 2". Between the OPEN_EXP and
  // CLOSE_EXP marks a name works without brackets.
  Check({
      {L"evaluates('Total: [amount]')", L"4:Total: 12"},
      {L"evaluaten('Total: [amount]')", L"4:Total: 12"},
      {L"evaluates('it''s [name]')", L"4:it's Ann"},
      {L"evaluates('[[x]] [name]')", L"4:[x] Ann"},
      {L"evaluates('<OPEN_EXP>amount * 2<CLOSE_EXP> items')", L"4:24 items"},
      {L"evaluates('[amount] * 2', 1)", L"1:24"},
      {L"evaluates('')", L"4:"},
  });
  // The C++ literal passes a backslash and an n to the formula, and the result holds a real line
  // break.
  EXPECT_EQ(U(Show(Eval(L"evaluates('a\\nb')"))), "4:a\nb");
  // A template becomes a formula that adds its quoted text pieces and its fields. The piece after
  // the last field is kept even when it is empty, hence the closing ''.
  EXPECT_EQ(U(comp::TemplateFormula(L"Total: [amount]")), "'Total: '+[amount]+''");
  // Without a binding there is nothing to evaluate against.
  std::vector<util::Variant> args{util::Variant(L"Total: [amount]")};
  EXPECT_EQ(comp::CallFunction(L"evaluates", args, nullptr, -1).GetType(), util::VariantNone);
}

TEST_F(StandardFunctions, MetaLookup) {
  // One text holding several entries, two of them with the same name, so that a lookup has to tell
  // them apart by their arguments.
  data_.SetValue(L"list", util::Variant(L"rate('A', 5) rate('B', 7) other('B', 9)"));
  // The third argument is a position counted from 0, and those after it must match the entry's own
  // leading arguments. For 'rate', 1, 'B' the entry rate('B', 7) matches, and its position 1 holds
  // 7. No match, or a position beyond the entry such as 5, gives an empty text.
  Check({
      {L"meta.lookup([list], 'rate', 1, 'B')", L"1:7"},
      {L"meta.lookup([list], 'rate', 1, 'C')", L"4:"},
      {L"meta.lookup([list], 'rate', 1)", L"1:5"},  // no match argument: the first entry
      {L"meta.lookup([list], 'other', 1, 'B')", L"1:9"},
      {L"meta.lookup([list], 'RATE', 1, 'B')", L"4:"},  // names match exactly
      {L"meta.lookup([list], 'rate', 5, 'B')", L"4:"},
  });
}

TEST_F(StandardFunctions, GetImageWithoutTheHookIsEmptyText) {
  // The hook is shared by the process, so it is cleared first to give the same start whatever ran
  // earlier.
  util::SetImagePngHook(nullptr);
  Check({{L"getimage('logo')", L"4:"}});
  // Stands in for an image source: it puts the name into the bytes, so the size of the blob shows
  // that the name reached the hook.
  util::SetImagePngHook([](const std::wstring& name, std::string& png) {
    png = "PNG:" + platform::ToUtf8(name);
    return true;
  });
  const util::Variant blob = Eval(L"getimage('logo')");
  // Cleared before the checks, because a failing ASSERT leaves the test at once and would keep the
  // hook in place for later tests.
  util::SetImagePngHook(nullptr);
  ASSERT_EQ(blob.GetType(), util::VariantBlob);
  // Four bytes of "PNG:" and four of "logo".
  EXPECT_EQ(blob.GetSize(), 8);
}

}  // namespace
