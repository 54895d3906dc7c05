/*
 * Checks the operators of util::Variant, mostly row by row: a table gives two operands with the
 * expected outcome, and a loop applies one operator to each row. The arithmetic tables pass
 * through ExpectResult, which compares type and text. Operand types without a sensible result, and
 * divisions by zero, are expected to give the empty Variant (type 0), whereas a day count that
 * leaves the calendar gives a date that is invalid. The comparison table states all six answers
 * for each pair.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "util/currency.h"
#include "util/dates.h"
#include "util/decimal.h"
#include "util/variant.h"

namespace {

using util::Currency;
using util::Decimal;
using util::Variant;
using util::VariantType;

Variant Dec(const wchar_t* text) { return Variant(Decimal(std::wstring(text))); }
Variant Money(const wchar_t* text, int id = -1) { return Variant(Currency(std::wstring(text), id)); }
// The length is passed separately, so a zero byte counts as content. A caller who wants one must
// build the string with a length, because a literal would end at it.
Variant Blob(const std::string& bytes) {
  Variant v(VariantType(util::VariantBlob));
  v.SetBlob(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  return v;
}
Variant Date(int year, wxDateTime::Month month, int day, int hour = 0, int minute = 0) {
  return Variant(wxDateTime(day, month, year, hour, minute));
}

// The type and the display text (own scale for decimals) of a result.
struct Result {
  // The GetType() code. In the tables 0 is empty, 1 int, 2 bool, 3 double, 4 text, 5 pointer, 6
  // blob, 8 date, 9 decimal and 10 currency.
  int type;
  std::wstring text;
};

void ExpectResult(const Variant& v, const Result& expected, const char* name) {
  EXPECT_EQ(v.GetType(), expected.type) << name;
  // Scale -1 shows a decimal with the digits it carries, so 3.0 and 3 are different results here.
  EXPECT_EQ(platform::ToUtf8(v.ToString(0, -1)), platform::ToUtf8(expected.text)) << name;
}

struct OpCase {
  const char* name;
  Variant l;
  Variant r;
  Result result;
};

// A date or text on the right settles the result whatever number is on the left: 1 + 15 March is
// 16 March, and 3 + "4" is the text 34. Otherwise the left type leads, with an int widening to a
// double or decimal, and an empty, pointer or blob left side gives empty. Ints wrap: 2147483646 +
// 2 lands on -2147483648.
TEST(VariantArithmetic, AdditionTestsTheRightSideFirst) {
  const OpCase cases[] = {
      {"DateOnTheRight", Variant(1), Date(2026, wxDateTime::Mar, 15, 9, 30), {8, L"2026-03-16 09:30:00"}},
      {"EmptyPlusDate", Variant(), Date(2026, wxDateTime::Mar, 15), {8, L"2026-03-15 00:00:00"}},
      {"IntPlusText", Variant(3), Variant(L"4"), {4, L"34"}},
      {"TextPlusInt", Variant(L"4"), Variant(3), {4, L"43"}},
      {"DoublePlusText", Variant(1.5), Variant(L"x"), {4, L"1.50x"}},
      {"EmptyPlusText", Variant(), Variant(L"x"), {4, L"x"}},
      {"EmptyPlusInt", Variant(), Variant(1), {0, L""}},
      {"IntPlusDouble", Variant(2), Variant(0.5), {3, L"2.500000"}},
      {"IntPlusDecimal", Variant(5), Dec(L"1.5"), {9, L"6.5"}},
      {"IntPlusInt", Variant(5), Variant(-7), {1, L"-2"}},
      {"IntWraps", Variant(INT_MAX - 1), Variant(2), {1, L"-2147483648"}},
      {"BoolPlusBool", Variant(true), Variant(true), {1, L"2"}},
      {"DoublePlusInt", Variant(0.25), Variant(1), {3, L"1.250000"}},
      {"DatePlusInt", Date(2026, wxDateTime::Mar, 15), Variant(2), {8, L"2026-03-17 00:00:00"}},
      {"DecimalPlusInt", Dec(L"0.1"), Variant(2), {9, L"2.1"}},
      {"CurrencyIds", Money(L"1", -1), Money(L"2", 7), {10, L"3"}},
      {"PointerIsEmpty", Variant(static_cast<void*>(nullptr)), Variant(1), {0, L""}},
      {"BlobIsEmpty", Blob("a"), Variant(1), {0, L""}}};
  for (const OpCase& c : cases) ExpectResult(c.l + c.r, c.result, c.name);
}

// An int widens to a double or decimal but not to a currency: 1.50 is cut to 1, so 5 - 1.50 gives
// 4. A date minus a number goes back whole days (1.9 counts as 1). A date minus a date is a count
// of days cut toward zero, so 36 hours backwards is -1. Empty, or a text that is no date, stands
// for the null date, 30 December 1899, two days before 1 January 1900.
TEST(VariantArithmetic, SubtractionByLeftType) {
  const OpCase cases[] = {
      {"IntMinusDecimal", Variant(5), Dec(L"1.5"), {9, L"3.5"}},
      {"IntMinusCurrency", Variant(5), Money(L"1.50"), {1, L"4"}},
      {"IntMinusDouble", Variant(5), Variant(0.5), {3, L"4.500000"}},
      {"IntWraps", Variant(INT_MIN), Variant(2), {1, L"2147483646"}},
      {"BoolMinusBool", Variant(false), Variant(true), {1, L"-1"}},
      {"DateMinusDouble", Date(2026, wxDateTime::Mar, 15, 12), Variant(1.9), {8, L"2026-03-14 12:00:00"}},
      {"DateMinusDate", Date(1970, wxDateTime::Jan, 2), Date(1970, wxDateTime::Jan, 1), {1, L"1"}},
      {"AlmostADay", Date(2026, wxDateTime::Jan, 2, 23, 59), Date(2026, wxDateTime::Jan, 2), {1, L"0"}},
      {"Backwards", Date(2026, wxDateTime::Jan, 1), Date(2026, wxDateTime::Jan, 2, 12), {1, L"-1"}},
      {"DateMinusEmpty", Date(1900, wxDateTime::Jan, 1), Variant(), {1, L"2"}},
      {"DateMinusText", Date(1900, wxDateTime::Jan, 1), Variant(L"x"), {1, L"2"}},
      {"DecimalMinusInt", Dec(L"0.25"), Variant(1), {9, L"-0.75"}},
      {"CurrencyIdsMix", Money(L"5", 7), Money(L"2", 8), {10, L"3"}},
      {"TextIsEmpty", Variant(L"5"), Variant(1), {0, L""}},
      {"EmptyIsEmpty", Variant(), Variant(1), {0, L""}}};
  for (const OpCase& c : cases) ExpectResult(c.l - c.r, c.result, c.name);
}

// Currency survives multiplication by an int, double or decimal, but currency times currency gives
// empty. A text on the right is read as a number (0.5 * "3" is 1.5), while on the left it gives
// empty. 65536 * 65536 is 2 to the power 32, whose low 32 bits are 0.
TEST(VariantArithmetic, MultiplicationByLeftType) {
  const OpCase cases[] = {{"IntTimesDouble", Variant(3), Variant(0.5), {3, L"1.500000"}},
                          {"IntTimesDecimal", Variant(3), Dec(L"1.25"), {9, L"3.75"}},
                          {"IntTimesCurrency", Variant(3), Money(L"1.5", 4), {10, L"4.5"}},
                          {"IntWraps", Variant(65536), Variant(65536), {1, L"0"}},
                          {"BoolTimesBool", Variant(true), Variant(false), {1, L"0"}},
                          {"DoubleTimesCurrency", Variant(0.5), Money(L"3", 4), {10, L"1.500000"}},
                          {"DoubleTimesText", Variant(0.5), Variant(L"3"), {3, L"1.500000"}},
                          {"DecimalTimesCurrency", Dec(L"2"), Money(L"1.5", 4), {10, L"3.0"}},
                          {"DecimalTimesInt", Dec(L"1.5"), Variant(2), {9, L"3.0"}},
                          {"CurrencyTimesCurrency", Money(L"2"), Money(L"3"), {0, L""}},
                          {"CurrencyTimesInt", Money(L"2.5", 4), Variant(2), {10, L"5.0"}},
                          {"DateIsEmpty", Date(2026, wxDateTime::Jan, 1), Variant(2), {0, L""}},
                          {"TextIsEmpty", Variant(L"2"), Variant(2), {0, L""}}};
  for (const OpCase& c : cases) ExpectResult(c.l * c.r, c.result, c.name);
}

// For an int the divisor is cut to an int before the zero test, so 7 / 0.5 becomes 7 / 0 and gives
// empty. INT_MIN / -1 needs special care, since the quotient does not fit an int and plain C++
// division is undefined there. Currency over currency is a ratio, hence a decimal without a
// currency.
TEST(VariantArithmetic, DivisionByLeftTypeAndNeverByZero) {
  const OpCase cases[] = {{"IntTruncates", Variant(7), Variant(2), {1, L"3"}},
                          {"IntTowardZero", Variant(-7), Variant(2), {1, L"-3"}},
                          {"IntByZero", Variant(7), Variant(0), {0, L""}},
                          {"IntByEmpty", Variant(7), Variant(), {0, L""}},
                          {"IntByHalf", Variant(7), Variant(0.5), {0, L""}},
                          {"IntMinByMinusOne", Variant(INT_MIN), Variant(-1), {1, L"-2147483648"}},
                          {"BoolByBool", Variant(true), Variant(true), {1, L"1"}},
                          {"DoubleByZero", Variant(1.0), Variant(0.0), {0, L""}},
                          {"DoubleByEmpty", Variant(1.0), Variant(), {0, L""}},
                          {"DoubleByInt", Variant(1.0), Variant(4), {3, L"0.250000"}},
                          {"DecimalByZero", Dec(L"1"), Dec(L"0.00"), {0, L""}},
                          {"DecimalThirds", Dec(L"1"), Variant(3), {9, L"0.333333333"}},
                          {"CurrencyByCurrency", Money(L"1"), Money(L"3"), {9, L"0.333333333"}},
                          {"CurrencyByInt", Money(L"1", 5), Variant(4), {10, L"0.250000000"}},
                          {"CurrencyByZero", Money(L"1"), Variant(0), {0, L""}},
                          {"TextIsEmpty", Variant(L"4"), Variant(2), {0, L""}},
                          {"EmptyIsEmpty", Variant(), Variant(2), {0, L""}}};
  for (const OpCase& c : cases) ExpectResult(c.l / c.r, c.result, c.name);
}

// ExpectResult sees only type and text, so the currency id is checked separately. An id of -1
// gives way to the other side's 7, whereas two different ids, 7 and 8, end in 0.
TEST(VariantArithmetic, CurrencyResultsKeepTheRightId) {
  EXPECT_EQ((Variant(3) * Money(L"1", 4)).ToCurrency().GetCurrencyId(), 4);
  EXPECT_EQ((Money(L"1", 5) / Variant(4)).ToCurrency().GetCurrencyId(), 5);
  EXPECT_EQ((Money(L"1", -1) + Money(L"1", 7)).ToCurrency().GetCurrencyId(), 7);
  EXPECT_EQ((Money(L"1", 7) - Money(L"1", 8)).ToCurrency().GetCurrencyId(), 0);
}

TEST(VariantArithmetic, DaysKeepTheClockTimeAcrossClockChanges) {
  // Tests run in Europe/London: the clocks went forward on 29 March 2026 and back on 25 October.
  const Variant beforeSpring = Date(2026, wxDateTime::Mar, 28, 12, 0);
  // A day is a calendar step here: adding 24 hours across the missing hour would show 13:00.
  EXPECT_EQ((beforeSpring + Variant(1)).ToString(), L"2026-03-29 12:00:00");
  EXPECT_EQ((Variant(2) + beforeSpring).ToString(), L"2026-03-30 12:00:00");
  EXPECT_EQ((Date(2026, wxDateTime::Mar, 30, 12, 0) - Variant(2)).ToString(), L"2026-03-28 12:00:00");
  // This day has 25 hours, so 24 hours from 00:30 would only reach 23:30 on the same date.
  Variant autumn = Date(2026, wxDateTime::Oct, 25, 0, 30);
  autumn += Variant(1);
  EXPECT_EQ(autumn.ToString(), L"2026-10-26 00:30:00");
  // The spring day has 23 hours, and differences count whole days of 24 hours.
  EXPECT_EQ((Date(2026, wxDateTime::Mar, 30) - Date(2026, wxDateTime::Mar, 29)).ToInt(), 0);
  // 23 + 24 hours make 47, which holds one whole day.
  EXPECT_EQ((Date(2026, wxDateTime::Mar, 31) - Date(2026, wxDateTime::Mar, 29)).ToInt(), 1);
}

// wxDateTime's own arithmetic asserts on an invalid value, so the operators have to test for it
// first. Moving by days keeps the date type, which is why GetDateRef can be read on those results.
TEST(VariantArithmetic, TheInvalidDateNeverReachesDateArithmetic) {
  Variant invalid(util::InvalidDate());
  EXPECT_FALSE((invalid + Variant(1)).GetDateRef().IsValid());
  EXPECT_FALSE((Variant(1) + invalid).GetDateRef().IsValid());
  EXPECT_FALSE((invalid - Variant(1)).GetDateRef().IsValid());
  // A difference with the invalid date has no meaning.
  EXPECT_EQ((invalid - Date(2026, wxDateTime::Jan, 1)).GetType(), 0);
  EXPECT_EQ((Date(2026, wxDateTime::Jan, 1) - invalid).GetType(), 0);
  // It orders before every other date.
  EXPECT_TRUE(invalid < Variant(util::NullDate()));
  EXPECT_TRUE(invalid == Variant(util::InvalidDate()));
  EXPECT_FALSE(invalid == Variant(util::NullDate()));
  invalid += Variant(2);
  EXPECT_FALSE(invalid.GetDateRef().IsValid());
}

TEST(VariantArithmetic, DaysBeyondTheCalendarGiveTheInvalidDate) {
  // 15 March 2026 is 739689 days after 1 January of the year 1, the first day kept; 9999 is the
  // last year.
  struct Case {
    const char* name;
    std::function<Variant()> result;
    int year;  // 0: the invalid date
    int month;
    int day;
  };
  // From this day the calendar ends 2912369 days ahead: 739689 + 2912369 = 3652058, the distance
  // from 1 January of the year 1 to 31 December 9999. One day further either way must give the
  // invalid date. The 09:30 shows that the clock time survives large steps.
  const Variant day = Date(2026, wxDateTime::Mar, 15, 9, 30);
  const Case cases[] = {
      {"ManyDays", [&] { return day + Variant(100000); }, 2299, wxDateTime::Dec, 29},
      {"ManyDaysBack", [&] { return day - Variant(100000); }, 1752, wxDateTime::May, 30},
      {"FirstDayKept", [&] { return day - Variant(739689); }, 1, wxDateTime::Jan, 1},
      {"DayBeforeIt", [&] { return day - Variant(739690); }, 0, 0, 0},
      {"LastDayKept", [&] { return day + Variant(2912369); }, 9999, wxDateTime::Dec, 31},
      {"DayAfterIt", [&] { return day + Variant(2912370); }, 0, 0, 0},
      {"LargestInt", [&] { return day + Variant(2147483646); }, 0, 0, 0},
      {"SmallestInt", [&] { return day + Variant(INT_MIN); }, 0, 0, 0},
      {"SaturatedDecimal", [&] { return day + Dec(L"-99999999999"); }, 0, 0, 0},
      {"NegativeInt", [&] { return day + Variant(-2000000000); }, 0, 0, 0},
      {"IntOnTheLeft", [&] { return Variant(-2000000000) + day; }, 0, 0, 0},
      {"Subtracted", [&] { return day - Variant(2000000000); }, 0, 0, 0},
      {"InPlace", [&] {
         Variant v = day;
         v += Variant(-2000000000);
         return v;
       }, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Variant v = c.result();
    EXPECT_EQ(v.GetType(), util::VariantDate) << c.name;
    const wxDateTime& date = v.GetDateRef();
    // Stops the test on a mismatch, since the getters below need a valid date.
    ASSERT_EQ(date.IsValid(), c.year != 0) << c.name;
    if (c.year == 0) continue;
    EXPECT_EQ(date.GetYear(), c.year) << c.name;
    EXPECT_EQ(date.GetMonth(), c.month) << c.name;
    EXPECT_EQ(date.GetDay(), c.day) << c.name;
    EXPECT_EQ(date.GetHour(), 9) << c.name;
    EXPECT_EQ(date.GetMinute(), 30) << c.name;
  }
}

// The outcome matches the sum from + converted back to the left type: 5 + "3" is the text 53 and
// then the int 53, 1.50 + "1" becomes 1.501, and 1 + 1 January 2026 is 2 January in seconds since
// 1970, 1767312000. A pointer or blob, for which + gives empty, stays as it was.
TEST(VariantArithmetic, AddInPlaceKeepsTheLeftType) {
  struct Case {
    const char* name;
    Variant l;
    Variant r;
    Result result;
  };
  const Case cases[] = {
      {"IntPlusDouble", Variant(2), Variant(0.5), {1, L"2"}},
      {"IntPlusText", Variant(5), Variant(L"3"), {1, L"53"}},
      {"TextPlusText", Variant(L"a"), Variant(L"b"), {4, L"ab"}},
      {"TextPlusDouble", Variant(L"a"), Variant(1.5), {4, L"a1.50"}},
      {"DoublePlusText", Variant(1.5), Variant(L"1"), {3, L"1.501000"}},
      {"BoolPlusBool", Variant(false), Variant(true), {2, L"1"}},
      {"DoublePlusInt", Variant(0.5), Variant(2), {3, L"2.500000"}},
      {"IntPlusDate", Variant(1), Date(2026, wxDateTime::Jan, 1), {1, L"1767312000"}},
      {"DatePlusDays", Date(2026, wxDateTime::Jan, 30), Variant(3), {8, L"2026-02-02 00:00:00"}},
      {"DecimalPlusInt", Dec(L"0.5"), Variant(1), {9, L"1.5"}},
      {"CurrencyPlusCurrency", Money(L"1", 7), Money(L"2", 7), {10, L"3"}},
      {"PointerUnchanged", Variant(static_cast<void*>(nullptr)), Variant(1), {5, L""}},
      {"BlobUnchanged", Blob("a"), Variant(1), {6, L"a"}},
  };
  for (const Case& c : cases) {
    Variant l = c.l;
    l += c.r;
    ExpectResult(l, c.result, c.name);
  }
  // An empty left side takes the right side's payload.
  Variant empty;
  const Variant seven(7);
  empty += seven;
  EXPECT_EQ(empty.GetData(), seven.GetData());
  Variant stillEmpty;
  stillEmpty += Variant();
  EXPECT_EQ(stillEmpty.GetType(), 0);
}

// Unlike +=, /= does not hold on to the left type: when the divisor is zero, v itself turns empty.
TEST(VariantArithmetic, DivideInPlace) {
  Variant v(7);
  v /= Variant(2);
  EXPECT_EQ(v.ToInt(), 3);
  v /= Variant(0);
  EXPECT_EQ(v.GetType(), 0);
}

// Text is judged by what it says, not by its length: "0" is false although it is not empty, and
// "yes" is true.
TEST(VariantArithmetic, LogicalOperators) {
  EXPECT_TRUE(Variant(1) || Variant());
  EXPECT_FALSE(Variant() || Variant(L"0"));
  EXPECT_TRUE(Variant(L"yes") && Variant(2.0));
  EXPECT_FALSE(Variant(1) && Variant());
}

// The six comparisons of one pair: ==, !=, <, <=, >, >=.
struct CompareCase {
  const char* name;
  Variant l;
  Variant r;
  // All six are written out because they need not agree: a pair can be both == and !=, or neither.
  bool eq, ne, lt, le, gt, ge;
};

// For an int on the left, == against a text compares texts, but the order compares numbers: 1 and
// "01" are not equal, yet both <= and >= hold. Currencies of equal amount and different id behave
// the same way, since the order ignores the id. An empty left side answers false to all four order
// tests, and against the int 0 to == and != as well.
TEST(VariantComparison, AllSixByLeftType) {
  // In TextOrdinal B is 66 and a is 97, so <= holds, while < folds case and puts b after a. In
  // TextUtf16Order the left character begins with the surrogate D83D, below FF21. Blob bytes count
  // as unsigned (FF is above 01), and a missing byte counts as 0, which makes a single zero byte
  // equal to an empty blob.
  const CompareCase cases[] = {
      // Texts: == ignores case, != is exact, so both hold; < ignores case, the others are ordinal.
      {"TextCase", Variant(L"abc"), Variant(L"ABC"), true, true, false, false, true, true},
      {"TextLessNoCase", Variant(L"ABC"), Variant(L"abd"), false, true, true, true, false, false},
      {"TextOrdinal", Variant(L"B"), Variant(L"a"), false, true, false, true, false, false},
      {"TextPrefix", Variant(L"ab"), Variant(L"abc"), false, true, true, true, false, false},
      // Above U+FFFF the UTF-16 order differs from the code-point order.
      {"TextUtf16Order", Variant(L"\U0001F600"), Variant(L"\uFF21"), false, true, false, true, false, false},
      {"TextNulEndsLess", Variant(std::wstring(L"a\0z", 3)), Variant(L"a"), false, true, false, false, true, true},
      {"TextAgainstInt", Variant(L"1"), Variant(1), true, false, false, true, false, true},
      {"IntAgainstText", Variant(1), Variant(L"1"), true, false, false, true, false, true},
      {"IntAgainstPaddedText", Variant(1), Variant(L"01"), false, false, false, true, false, true},
      {"IntAgainstEmpty", Variant(0), Variant(), true, false, false, true, false, true},
      {"Ints", Variant(-3), Variant(2), false, true, true, true, false, false},
      {"Bools", Variant(false), Variant(true), false, true, true, true, false, false},
      {"Doubles", Variant(2.5), Variant(2), false, true, false, false, true, true},
      {"DoubleNaN", Variant(std::nan("")), Variant(std::nan("")), false, true, false, false, false, false},
      {"DecimalAgainstText", Dec(L"1"), Variant(L"1.00"), true, false, false, true, false, true},
      {"DecimalScales", Dec(L"1.5"), Dec(L"1.50"), true, false, false, true, false, true},
      {"CurrencyAgainstText", Money(L"5"), Variant(L"5.00"), true, false, false, true, false, true},
      {"CurrencyIds", Money(L"5", 1), Money(L"5", 2), false, true, false, true, false, true},
      {"CurrencyAmounts", Money(L"4", 1), Money(L"5", 1), false, true, true, true, false, false},
      {"Dates", Date(2026, wxDateTime::Jan, 1), Date(2026, wxDateTime::Jan, 2), false, true, true, true, false, false},
      {"DateAgainstEmpty", Variant(util::NullDate()), Variant(), true, false, false, true, false, true},
      {"EmptyAgainstEmptyText", Variant(), Variant(L""), true, false, false, false, false, false},
      {"EmptyAgainstInt", Variant(), Variant(0), false, false, false, false, false, false},
      {"NullPointerAgainstEmpty", Variant(static_cast<void*>(nullptr)), Variant(), true, false, false, true, false,
       true},
      {"PointerAgainstEmpty", Variant(reinterpret_cast<void*>(0x10)), Variant(), false, true, false, false, true, true},
      {"BlobZeroByteAgainstEmpty", Blob(std::string(1, '\0')), Blob(""), true, false, false, true, false, true},
      {"BlobOneByteAgainstEmpty", Blob("a"), Blob(""), false, true, false, false, true, true},
      {"BlobPrefix", Blob("ab"), Blob("abc"), false, true, true, true, false, false},
      {"BlobBytes", Blob("\xFF"), Blob("\x01"), false, true, false, false, true, true},
      {"BlobsEqual", Blob("xy"), Blob("xy"), true, false, false, true, false, true},
      {"BlobAgainstEmpty", Blob(""), Variant(), true, false, false, true, false, true}};
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.l == c.r, c.eq) << "==";
    EXPECT_EQ(c.l != c.r, c.ne) << "!=";
    EXPECT_EQ(c.l < c.r, c.lt) << "<";
    EXPECT_EQ(c.l <= c.r, c.le) << "<=";
    EXPECT_EQ(c.l > c.r, c.gt) << ">";
    EXPECT_EQ(c.l >= c.r, c.ge) << ">=";
  }
}

}  // namespace
