/*
 * Runs the formatters both ways, value to text with Format and text to typed value with Parse,
 * mostly through tables of cases that a short loop builds a formatter for and compares. Money text
 * depends on shared punctuation settings, so the fixture loads known ones before a test and
 * reloads them afterwards. The clock and the foreground hook are shared too; the tests that swap
 * them put them back before they end. The grouping helpers are tested without the fixture, because
 * they get their separator as an argument.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>
#include <string>

#include "platform/money_settings.h"
#include "platform/platform.h"
#include "util/clock.h"
#include "util/currency.h"
#include "util/dates.h"
#include "util/decimal.h"
#include "util/formatter.h"
#include "util/money_punct.h"
#include "util/toolkit_hooks.h"

namespace {

using util::Currency;
using util::Decimal;
using util::Variant;

std::string Narrow(const std::wstring& text) { return platform::ToUtf8(text); }

// Built from text, so a value such as 1.23456 does not pass through a double before it is rounded.
Variant Dec(const wchar_t* text) { return Variant(Decimal(std::wstring(text))); }
// The default id of -1 is also the id a new FormatterCurrency reports; id 0 gets separate
// treatment in the cases below.
Variant Money(const wchar_t* text, int id = -1) { return Variant(Currency(std::wstring(text), id)); }

// Money text under the en-US settings: symbol before the value, "-" before a negative amount,
// two fraction digits. Every symbol is "∞".
class Formatters : public ::testing::Test {
 protected:
  // The settings outlive a single test, so the pinned ones have to be replaced again in TearDown
  // or they would carry over into later tests.
  void SetUp() override { util::MoneyPunct::ReloadForTest(platform::DefaultMoneySettings()); }
  void TearDown() override { util::MoneyPunct::ReloadForTest(); }
};

TEST_F(Formatters, PlainFormatterShowsTextAndReadsText) {
  const util::Formatter plain;
  EXPECT_EQ(plain.Format(Variant(L"as is"), nullptr), L"as is");
  EXPECT_EQ(plain.Format(Variant(5), nullptr), L"5");
  EXPECT_EQ(plain.Format(Variant(2.5), nullptr), L"2.50");
  EXPECT_EQ(plain.Format(Money(L"3"), nullptr), L"3.00");
  EXPECT_EQ(plain.Format(Variant(), nullptr), L"");
  const Variant parsed = plain.Parse(L"12", nullptr);
  // The plain formatter does not interpret what it reads: "12" stays a string and does not become
  // a number.
  EXPECT_EQ(parsed.GetType(), util::VariantString);
  EXPECT_EQ(parsed.ToString(), L"12");
  // NewDefault returns a new object that the caller owns, hence the unique_ptr.
  std::unique_ptr<util::Formatter> fresh(util::FormatterNumber(2, false, false, false).NewDefault());
  EXPECT_EQ(fresh->Format(Variant(2.5), nullptr), L"2.50");
  EXPECT_EQ(fresh->GetFlags(), 0);
}

// A caller that holds only a Formatter pointer finds out by dynamic_cast whether the formatter
// carries a currency id. The cast works across to the second interface and gives null for the
// number formatter, which lacks it.
TEST_F(Formatters, CurrencyIdIsFoundByTypeQuery) {
  util::FormatterCurrency money(false, false, 2);
  util::FormatterCurrencyOrPercent either(2);
  util::FormatterNumber number(2, false, false, false);
  util::Formatter* all[] = {&money, &either, &number};
  EXPECT_NE(dynamic_cast<util::IFormatterCurrency*>(all[0]), nullptr);
  EXPECT_NE(dynamic_cast<util::IFormatterCurrency*>(all[1]), nullptr);
  EXPECT_EQ(dynamic_cast<util::IFormatterCurrency*>(all[2]), nullptr);
  auto* id = dynamic_cast<util::IFormatterCurrency*>(all[0]);
  EXPECT_EQ(id->GetCurrencyId(), -1);
  id->SetCurrencyId(4);
  // The id set through the interface ends up on values the same object parses afterwards.
  EXPECT_EQ(money.Parse(L"1", nullptr).ToCurrency().GetCurrencyId(), 4);
}

// The flags are bits: 1 shows zero as empty text, 2 drops trailing zeros of the fraction, and 4
// groups the whole digits by thousands. So 3 turns 0.0 into "" while 2 alone turns it into "0",
// and 7 turns -1234.5 into "-1,234.5".
TEST_F(Formatters, NumberFlags) {
  struct Case {
    int places;
    int flags;
    Variant value;
    std::wstring text;
  };
  // Rounding comes before grouping: -999999.999 first becomes -1000000.00 and then gets its
  // commas. Halves round away from zero, so 0.25 at one place gives 0.3. Trimming zeros leaves the
  // whole part alone, so 100 stays "100".
  const Case cases[] = {
      {2, 3, Variant(0.0), L""},
      {2, 3, Variant(), L""},
      {2, 3, Variant(12.5), L"12.5"},
      {2, 3, Variant(3), L"3"},
      {2, 2, Variant(0.0), L"0"},
      {2, 2, Variant(100), L"100"},
      {3, 2, Variant(12.0), L"12"},
      {2, 7, Variant(-1234.5), L"-1,234.5"},
      {2, 7, Variant(999.5), L"999.5"},
      {2, 4, Variant(-999999.999), L"-1,000,000.00"},
      {0, 4, Variant(1234567), L"1,234,567"},
      {2, 0, Variant(-1234.5), L"-1234.50"},
      {1, 0, Variant(0.25), L"0.3"},
  };
  for (const Case& c : cases) {
    util::FormatterNumber f(c.places, false, false, false);
    f.SetFlags(c.flags);
    EXPECT_EQ(f.GetFlags(), c.flags);
    EXPECT_EQ(Narrow(f.Format(c.value, nullptr)), Narrow(c.text)) << c.places << " " << c.flags;
  }
  // With all three switches on, the constructor yields 1 + 4; bit 2 is set in these tests through
  // SetFlags.
  EXPECT_EQ(util::FormatterNumber(2, true, true, true).GetFlags(), 5);
  // Parsing takes the leading number and ignores the text that follows it.
  const Variant read = util::FormatterNumber(2, false, false, false).Parse(L"12.5kg", nullptr);
  EXPECT_EQ(read.GetType(), util::VariantDouble);
  EXPECT_EQ(read.ToDouble(), 12.5);
}

// A known name selects a preset whatever its letter case; other text is used as a printf pattern.
// The names ending in _nz give empty text for zero.
TEST_F(Formatters, NamedFormats) {
  struct Case {
    const wchar_t* name;
    Variant value;
    std::wstring text;
  };
  // Presets round before they test for zero, so 0.4 under int_nz is empty, whereas %d cuts 2.7
  // down to 2. Percent presets multiply by 100 first: 0.12345 becomes 12.345 and then 12.35%. A
  // postcode number is padded to four digits, 800 to "0800", but text passes through unchanged.
  // Money with id 0 shows just the symbol under currency_nz, even when its amount is 1. The space
  // after a positive accounting amount takes the place of the closing bracket of a negative one.
  const Case cases[] = {
      {L"currency", Variant(1234.5), L"\u221e1,234.50"},
      {L"CURRENCY", Dec(L"-2"), L"-\u221e2.00"},
      {L"int_currency", Variant(12.5), L"\u221e13"},
      {L"int_currency_nz", Variant(0), L""},
      {L"int_currency_nz", Variant(7), L"\u221e7"},
      {L"currency_crdr", Variant(-12.5), L"\u221e12.50 DR"},
      {L"currency_crdr", Variant(0), L"\u221e0.00 CR"},
      {L"currency_fixed_3dp", Dec(L"1.23456"), L"\u221e1.235"},
      {L"currency_precise", Dec(L"1.23456"), L"\u221e1.2346"},
      {L"currency_nz", Money(L"0"), L""},
      {L"currency_nz", Money(L"1", 0), L"\u221e"},
      {L"int_nz", Variant(), L""},
      {L"int_nz", Variant(0.4), L""},
      {L"int_nz", Variant(42), L"42"},
      {L"commas", Variant(1234567.891), L"1,234,567.89"},
      {L"commas", Variant(-999.5), L"-999.50"},
      {L"int_commas", Variant(-1234567), L"-1,234,567"},
      {L"int_commas_nz", Variant(0), L""},
      {L"int_commas_nz", Variant(1000), L"1,000"},
      {L"postcode", Variant(800), L"0800"},
      {L"postcode", Variant(L"12345"), L"12345"},
      {L"postcode", Variant(0), L""},
      {L"postcode", Variant(), L""},
      {L"accounting", Variant(12.5), L"\u221e12.50 "},
      {L"accounting", Variant(-12.5), L"(\u221e12.50)"},
      {L"accounting_nz", Variant(0), L""},
      {L"fixed", Money(L"3.14159"), L"3.14"},
      {L"Fixed", Variant(2), L"2.00"},
      {L"fixed_3dp", Dec(L"2.0005"), L"2.001"},
      {L"fixed_4dp", Dec(L"2"), L"2.0000"},
      {L"fixed_nz", Dec(L"0.00"), L""},
      {L"precise", Dec(L"1.23456"), L"1.235"},
      {L"precise_nz", Variant(0), L""},
      {L"percent", Dec(L"0.125"), L"12.50%"},
      {L"percent", Dec(L"0.12345"), L"12.35%"},
      {L"percent_nz", Variant(0), L""},
      {L"%05.1f", Variant(3.14159), L"003.1"},
      {L"%d items", Variant(2.7), L"2 items"},
      {L"%.2f days", Variant(3), L"3.00 days"},
      {L"%x", Variant(255), L"ff"},
      {L"%+i", Variant(7), L"+7"},
      {L"%e", Variant(1500.0), L"1.500000e+03"},
      {L"%d%%", Variant(50), L"50%"},
      {L"100%%", Variant(1), L"100%"},
  };
  for (const Case& c : cases) {
    const util::FormatterNumber f(c.name);
    EXPECT_EQ(Narrow(f.Format(c.value, nullptr)), Narrow(c.text)) << Narrow(c.name);
  }
}

// A pattern that cannot be run with exactly one number comes back unchanged. Conversions such as
// %s and %n expect another argument type, %*d and %.*f would read an extra argument, and two
// conversions would read past the single value. Length modifiers and very large widths or
// precisions are turned down as well.
TEST_F(Formatters, HostilePrintfPatternsPrintAsText) {
  const wchar_t* patterns[] = {L"%s",      L"%n",    L"%c",   L"%*d",  L"%d and %d", L"no conversion",
                               L"%ld",     L"%",     L"50%",  L"%q",   L"%.*f",      L"%9999d",
                               L"%.1000f", L"%d %s", L"%f%f", L"%-#0", L"%lld"};
  for (const wchar_t* pattern : patterns) {
    EXPECT_EQ(Narrow(util::FormatPrintf(Variant(12), pattern)), Narrow(pattern));
    // The same holds through the formatter, even when the value is text and not a number.
    EXPECT_EQ(Narrow(util::FormatterNumber(pattern).Format(Variant(L"text"), nullptr)), Narrow(pattern));
  }
}

TEST_F(Formatters, CurrencyFormatter) {
  struct Case {
    bool emptyForZero;
    bool creditDebit;
    int places;
    Variant value;
    std::wstring text;
  };
  // Zero counts as a credit. With emptyForZero an ordinary zero vanishes, but a zero with currency
  // id 0 still shows the symbol. At no places -2.5 rounds away from zero to 3, and the sign stays
  // in front of the symbol.
  const Case cases[] = {
      {false, false, 2, Variant(1234.5), L"\u221e1,234.50"}, {true, false, 2, Variant(0), L""},
      {true, false, 2, Money(L"0", 0), L"\u221e"},           {false, false, 0, Variant(-2.5), L"-\u221e3"},
      {false, true, 2, Variant(-12.5), L"\u221e12.50 DR"},   {false, true, 2, Variant(12.5), L"\u221e12.50 CR"},
      {false, true, 1, Variant(0), L"\u221e0.0 CR"},         {false, false, 2, Variant(), L"\u221e0.00"},
  };
  for (const Case& c : cases) {
    const util::FormatterCurrency f(c.emptyForZero, c.creditDebit, c.places);
    EXPECT_EQ(Narrow(f.Format(c.value, nullptr)), Narrow(c.text));
  }
  util::FormatterCurrency f(false, false, 2);
  // This formatter keeps only bit 1 of the flags given here: 3 is stored as 1 and 2 as 0.
  f.SetFlags(3);
  EXPECT_EQ(f.GetFlags(), 1);
  EXPECT_EQ(f.Format(Variant(0), nullptr), L"");
  f.SetFlags(2);
  EXPECT_EQ(f.GetFlags(), 0);
  // Parsing understands the DR suffix and brackets as a minus sign even though this formatter was
  // built without credit/debit mode.
  const Variant debit = f.Parse(L"1,234.50 DR", nullptr);
  EXPECT_EQ(debit.GetType(), util::VariantCurrency);
  EXPECT_EQ(debit.ToString(0, -1), L"-1234.50");
  EXPECT_EQ(f.Parse(L"(12.50)", nullptr).ToString(0, -1), L"-12.50");
}

TEST_F(Formatters, CurrencyOrPercentBothWays) {
  const util::FormatterCurrencyOrPercent f(2);
  struct Case {
    Variant value;
    std::wstring text;
  };
  const Case cases[] = {
      {Variant(0.5), L"50.00%"},
      {Variant(1), L"100.00%"},
      {Variant(1.5), L"\u221e1.50"},
      {Variant(-0.5), L"-50.00%"},
      {Variant(-1), L"-100.00%"},
      // Amounts below -1 are money, not huge negative percentages.
      {Variant(-1500), L"-\u221e1,500.00"},
      {Dec(L"0.125"), L"12.50%"},
  };
  for (const Case& c : cases) EXPECT_EQ(Narrow(f.Format(c.value, nullptr)), Narrow(c.text));
  // When reading, the percent sign decides. With it the number is divided by 100 and returned as a
  // double; without it the result is a currency value.
  const Variant percent = f.Parse(L"12.5%", nullptr);
  EXPECT_EQ(percent.GetType(), util::VariantDouble);
  EXPECT_DOUBLE_EQ(percent.ToDouble(), 0.125);
  const Variant money = f.Parse(L"\u221e3.50", nullptr);
  EXPECT_EQ(money.GetType(), util::VariantCurrency);
  EXPECT_EQ(money.ToString(0, -1), L"3.50");
}

// Here the value already is the percentage: 12.5 stands for 12.5%, and neither Format nor Parse
// applies a factor of 100, unlike FormatterCurrencyOrPercent.
TEST_F(Formatters, PercentIsNotScaled) {
  const util::FormatterPercent f(1);
  EXPECT_EQ(f.Format(Variant(12.345), nullptr), L"12.3%");
  EXPECT_EQ(f.Format(Variant(), nullptr), L"0.0%");
  const Variant read = f.Parse(L"12.5%", nullptr);
  EXPECT_EQ(read.GetType(), util::VariantDouble);
  EXPECT_EQ(read.ToDouble(), 12.5);
}

TEST_F(Formatters, DatesByPatternOrName) {
  // "Standard" is looked up as a name and not used as a literal pattern; it shows day, month and
  // year.
  const util::FormatterDate standard(L"Standard", false);
  EXPECT_EQ(standard.Format(Variant(wxDateTime(15, wxDateTime::Mar, 2026)), nullptr), L"15/03/2026");
  EXPECT_EQ(standard.Format(Variant(util::NullDate()), nullptr), L"");
  EXPECT_EQ(standard.Format(Variant(), nullptr), L"");
  const Variant parsed = standard.Parse(L"15/3/2026", nullptr);
  EXPECT_EQ(parsed.GetType(), util::VariantDate);
  EXPECT_TRUE(parsed.GetDateRef().IsEqualTo(wxDateTime(15, wxDateTime::Mar, 2026)));
  // Unreadable text still yields a Variant, so callers have to test the date inside it with
  // IsValid.
  EXPECT_FALSE(standard.Parse(L"99999", nullptr).GetDateRef().IsValid());
  // The hour is printed without a leading zero: 21:30 becomes "9:30 PM", not "09:30 PM".
  const util::FormatterTime time(L"%sI:%M %p", false);
  EXPECT_EQ(time.Format(Variant(wxDateTime(15, wxDateTime::Mar, 2026, 21, 30)), nullptr), L"9:30 PM");
}

TEST_F(Formatters, TimeParse) {
  struct Case {
    const wchar_t* text;
    bool afternoon;
    int hour;
    int minute;
  };
  // One or two digits are an hour; with three or four the last two are minutes, so "930" is 9:30.
  // A "p" or "pm" adds twelve hours, and so does the afternoon flag for the small hours given
  // here: 3 becomes 15.
  const Case cases[] = {{L"930", false, 9, 30},      {L"930p", false, 21, 30}, {L"12", false, 12, 0},
                        {L"1:15 pm", false, 13, 15}, {L"3", true, 15, 0},      {L"1245", false, 12, 45},
                        {L"9.30", false, 9, 30},     {L"7:05", true, 19, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    const Variant v = util::FormatterTime(L"", c.afternoon).Parse(c.text, nullptr);
    ASSERT_EQ(v.GetType(), util::VariantDate);
    EXPECT_EQ(v.GetDateRef().GetHour(), c.hour);
    EXPECT_EQ(v.GetDateRef().GetMinute(), c.minute);
    const Variant seconds = util::FormatterIntTime(L"", c.afternoon).Parse(c.text, nullptr);
    // Integer times are seconds since midnight plus one, which leaves 0 free to mean no time. For
    // 9:30 that is 9 * 3600 + 30 * 60 + 1 = 34201.
    EXPECT_EQ(seconds.ToInt(), c.hour * 3600 + c.minute * 60 + 1);
  }
  // Empty text means no time: the null date in one form, 0 in the other.
  EXPECT_TRUE(util::FormatterTime(L"", false).Parse(L"", nullptr).GetDateRef().IsEqualTo(util::NullDate()));
  EXPECT_EQ(util::FormatterIntTime(L"", false).Parse(L"", nullptr).ToInt(), 0);
}

wxDateTime SpringForwardNoon() { return wxDateTime(29, wxDateTime::Mar, 2026, 12, 0); }

TEST_F(Formatters, IntTimeShowsTheClockReadingEvenWhenTheClocksChange) {
  // Today is the day the clocks go forward (Europe/London): 01:00 to 02:00 does not exist.
  const util::ClockFunction previous = util::SetClock(&SpringForwardNoon);
  // The pattern has no effect on this formatter's output, as the results below show no year.
  const util::FormatterIntTime f(L"ignored %Y", false);
  struct Case {
    int value;
    std::wstring text;
  };
  // Zero and negative values show nothing, and 1 is midnight. 46801 is 13 * 3600 + 1, hence 1:00
  // PM. Adding elapsed seconds to midnight would show 5:00 as 6:00 on this day, because an hour is
  // skipped.
  const Case cases[] = {{0, L""},
                        {-5, L""},
                        {1, L"12:00 AM"},
                        {46801, L"1:00 PM"},
                        {5 * 3600 + 1, L"5:00 AM"},
                        {23 * 3600 + 59 * 60 + 1, L"11:59 PM"}};
  for (const Case& c : cases) EXPECT_EQ(Narrow(f.Format(Variant(c.value), nullptr)), Narrow(c.text)) << c.value;
  util::SetClock(previous);
}

// The hook below captures nothing, so it reaches its record through this function-local static.
std::vector<std::pair<const void*, std::wstring>>& Colourings() {
  static std::vector<std::pair<const void*, std::wstring>> calls;
  return calls;
}

TEST_F(Formatters, CreditDebitColoursOnlyThroughTheHook) {
  util::SetForegroundHook([](wxWindow* window, const wchar_t* colour) { Colourings().emplace_back(window, colour); });
  int stand_in = 0;
  auto* window = reinterpret_cast<wxWindow*>(&stand_in);  // the recording hook never touches it
  const util::FormatterCurrency crdr(false, true, 2);
  crdr.Format(Variant(-1), window);
  crdr.Format(Variant(1), window);
  crdr.Parse(L"2 DR", window);
  // Neither this call without a window nor the next one without credit/debit mode may reach the
  // hook, which leaves three recorded calls out of five.
  crdr.Format(Variant(-1), nullptr);
  util::FormatterCurrency(false, false, 2).Format(Variant(-1), window);
  // Passing null puts the default hook back.
  util::SetForegroundHook(nullptr);
  const std::vector<std::pair<const void*, std::wstring>> expected = {
      {window, L"RED"}, {window, L"BLACK"}, {window, L"RED"}};
  EXPECT_EQ(Colourings(), expected);
  // The default hook does nothing, so a program without windows never reaches the toolkit.
  crdr.Format(Variant(-1), window);
  EXPECT_EQ(Colourings().size(), 3u);
}

TEST(ThousandsGrouping, ByThreesNeverAfterTheSign) {
  struct Case {
    const wchar_t* number;
    wchar_t separator;
    const wchar_t* text;
  };
  // Digits are counted from the decimal point leftwards and the fraction is left as it is:
  // 1234567.891 splits into 1, 234 and 567.891. The sign is not a digit, so -123 gets no
  // separator.
  const Case cases[] = {{L"1234567.891", L',', L"1,234,567.891"},
                        {L"-123456", L'.', L"-123.456"},
                        {L"-123", L',', L"-123"},
                        {L"1000", L'\u202f', L"1\u202f000"},
                        {L"", L',', L""},
                        {L".5", L',', L".5"}};
  for (const Case& c : cases) EXPECT_EQ(util::GroupThousands(c.number, c.separator), c.text);
  // A locale without a separator, or with "." (the point numbers are written with), groups by ",".
  EXPECT_EQ(util::GroupingSeparatorOf(L""), L',');
  EXPECT_EQ(util::GroupingSeparatorOf(L"."), L',');
  EXPECT_EQ(util::GroupingSeparatorOf(L"\u202f"), L'\u202f');
  EXPECT_EQ(util::GroupingSeparatorOf(L"'"), L'\'');
}

}  // namespace
