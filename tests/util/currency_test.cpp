/*
 * Exercises Currency, a Decimal that also carries a currency id and a symbol, through parsing,
 * arithmetic, comparison, rounding and money text. The punctuation in MoneyPunct is shared state,
 * so the fixture installs explicit settings before a test and reloads those of the environment
 * after it. Tests that need other patterns or separators install them before the calls that depend
 * on them. Amounts are mostly checked through the qualified Decimal::ToString, which gives the
 * plain number instead of the money text. The last tests take their punctuation from real locales.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "locale_path_leak.h"
#include "platform/money_settings.h"
#include "test_support.h"
#include "util/currency.h"
#include "util/money_punct.h"

namespace {

using platform::MoneySettings;
using util::Currency;
using util::Decimal;
using util::MoneyPunct;

const std::wstring kInfinity = L"\u221E";

MoneySettings UnitedStates() { return platform::DefaultMoneySettings(); }

// Explicit punctuation for each test; the settings of the environment come back afterwards.
class MoneyTest : public ::testing::Test {
 protected:
  void SetUp() override { MoneyPunct::ReloadForTest(UnitedStates()); }
  void TearDown() override { MoneyPunct::ReloadForTest(); }
  static void Use(const MoneySettings& settings) { MoneyPunct::ReloadForTest(settings); }
  // United States settings with only the two pattern codes replaced; the settings hold the codes
  // as text, hence the conversion.
  static MoneySettings WithFormats(int positive, int negative) {
    MoneySettings s = UnitedStates();
    s.positive_format = std::to_wstring(positive);
    s.negative_format = std::to_wstring(negative);
    return s;
  }
};

Currency Money(const wchar_t* amount, int id = -1) { return Currency(Decimal(amount), id); }

TEST(CurrencySymbol, EveryIdGivesInfinity) {
  for (int id : {-1, 0, 1, 7, 123456}) EXPECT_EQ(util::GetCurrencySymbol(id), kInfinity) << id;
}

TEST_F(MoneyTest, DefaultCurrencyShowsNotAvailable) {
  const Currency c;
  EXPECT_EQ(c.GetCurrencyId(), -1);
  // Only default construction gives this symbol; a Currency built from an amount with the same id
  // -1 shows the infinity sign.
  EXPECT_EQ(c.GetSymbol(), L"N/A");
  EXPECT_TRUE(c.IsZero());
  EXPECT_EQ(c.GetScale(), 0);
  // Places of -1 mean the digit count of the punctuation, two here, while the Decimal text below
  // keeps the value's own scale of 0.
  EXPECT_EQ(c.ToString(-1, 0), L"N/A0.00");
  EXPECT_EQ(c.Decimal::ToString(-1, 0), L"0");
}

TEST_F(MoneyTest, IdOfSumsAndDifferences) {
  // An id of -1 gives way to the other operand's id, and equal ids stay. Two different ids with
  // neither at -1 give 0, the mixed id, which then sticks: 0 with 7 is 0 again.
  const struct {
    int a, b, result;
  } cases[] = {
      {-1, 7, 7}, {7, 8, 0}, {7, -1, 7}, {0, -1, 0}, {-1, -1, -1}, {7, 7, 7}, {-1, 0, 0}, {7, 0, 0}, {0, 7, 0},
  };
  for (const auto& c : cases) {
    const Currency sum = Money(L"1.50", c.a) + Money(L"2.25", c.b);
    EXPECT_EQ(sum.GetCurrencyId(), c.result) << c.a << " + " << c.b;
    EXPECT_EQ(sum.Decimal::ToString(-1, 0), L"3.75");
    EXPECT_EQ(sum.GetSymbol(), kInfinity);
    const Currency difference = Money(L"1.50", c.a) - Money(L"2.25", c.b);
    EXPECT_EQ(difference.GetCurrencyId(), c.result) << c.a << " - " << c.b;
    EXPECT_EQ(difference.Decimal::ToString(-1, 0), L"-0.75");
  }
}

TEST_F(MoneyTest, ProductsAndQuotientsKeepTheId) {
  const Currency c = Money(L"10.00", 7);
  // The scales of the factors add up: two decimals times one give three. The double below counts
  // as six decimals, so that product has eight.
  EXPECT_EQ((c * Decimal(L"1.5")).Decimal::ToString(-1, 0), L"15.000");
  EXPECT_EQ((c * 0.1).Decimal::ToString(-1, 0), L"1.00000000");  // the double at six decimals
  EXPECT_EQ((c / Decimal(3)).Decimal::ToString(-1, 0), L"3.333333333");
  for (const Currency& r : {c * Decimal(2), c * 2.0, c / Decimal(2)}) EXPECT_EQ(r.GetCurrencyId(), 7);
  // The default currency's symbol is looked up again.
  EXPECT_EQ((Currency() * 2.0).GetSymbol(), kInfinity);
}

TEST_F(MoneyTest, EqualityNeedsEqualIds) {
  EXPECT_TRUE(Money(L"1.5", 7) == Money(L"1.50", 7));
  EXPECT_FALSE(Money(L"1.5", 7) == Money(L"1.5", 8));
  // Here -1 matches only itself, unlike in sums, where it yields to the other id.
  EXPECT_TRUE(Money(L"1.5", 7) != Money(L"1.5", -1));
  EXPECT_TRUE(Money(L"1.5", 7) != Money(L"1.51", 7));
  Currency c = Money(L"1.5", 7);
  c.SetCurrencyId(-1);
  EXPECT_TRUE(c == Money(L"1.5"));
}

TEST_F(MoneyTest, TextWithSuffixesBracketsAndSymbol) {
  const struct {
    std::wstring text;
    std::wstring amount;
  } cases[] = {
      {L"1,234.50 DR", L"-1234.50"},
      {L"1,234.50 dr", L"-1234.50"},
      {L"12.50 CR", L"12.50"},
      {L"12.50 cr", L"12.50"},
      {L"12.50 Dr", L"12.50"},             // only " DR" and " dr" count
      {L"(12.50)", L"-12.50"},
      {L"($1,234.56)", L"-1234.56"},
      {L"\u221E12.50", L"12.50"},
      {L"-\u221E 7", L"-7"},
      {L" DR", L"0.000000"},               // too short for a suffix: nothing left, 0.0
      {L"", L"0.000000"},
  };
  // Negative pattern 1 uses a minus and pattern 0 uses brackets. Both run over the same table,
  // because the text must read the same whichever pattern is installed.
  for (const MoneySettings& s : {WithFormats(0, 1), WithFormats(0, 0)}) {
    Use(s);
    for (const auto& c : cases) {
      const Currency money(c.text);
      EXPECT_EQ(money.Decimal::ToString(-1, 0), c.amount)
          << testing::PrintToString(c.text) << " negative format " << testing::PrintToString(s.negative_format);
      EXPECT_EQ(money.GetCurrencyId(), -1);
    }
  }
  EXPECT_EQ(Currency(L"5", 9).GetCurrencyId(), 9);
  EXPECT_EQ(Currency(L"5", 9).GetSymbol(), kInfinity);
}

TEST_F(MoneyTest, MoneyParser) {
  // Thousands separators, spaces and the symbol drop out before the number is read, and brackets
  // make it negative. Of several points only the last one counts, so 12.34.56 becomes 1234.56.
  const struct {
    std::wstring text;
    std::wstring amount;
  } cases[] = {
      {L"(1,234.50)", L"-1234.50"}, {L"1 234.50", L"1234.50"}, {L"-1,000", L"-1000"}, {L"\u221E-5.00", L"-5.00"},
      {L"1,5", L"15"},              // "," is a thousands separator here, never a point
      {L"12.34.56", L"1234.56"},
  };
  for (const auto& c : cases) {
    Currency money(L"0", -1);
    money.FromString(c.text);
    EXPECT_EQ(money.Decimal::ToString(-1, 0), c.amount) << testing::PrintToString(c.text);
  }
  // The narrow text is UTF-8: the symbol's three bytes go like the symbol.
  Currency money(L"0", 3);
  // The literal is split because a hex escape takes in every hex digit that follows; joined up,
  // the 12 would become part of the last escape.
  money.FromString(std::string("\xE2\x88\x9E" "12.50"));
  EXPECT_EQ(money.Decimal::ToString(-1, 0), L"12.50");
}

TEST_F(MoneyTest, PointIsNeverDeletedWhenItSeparatesThousands) {
  MoneySettings s = UnitedStates();
  s.decimal_separator = L",";
  s.thousand_separator = L".";
  Use(s);
  // Reading takes "." as the decimal point even though the installed settings use it for
  // thousands. Dropping it as a separator would turn 12.505 into 12505.
  Currency c(L"12.505");
  EXPECT_EQ(c.Decimal::ToString(-1, 0), L"12.505");
  c.Round(2, 0);
  // 12.505 lies halfway between two results and goes up to 12.51; rounding that to one place then
  // gives 12.5.
  EXPECT_EQ(c.Decimal::ToString(-1, 0), L"12.51");
  EXPECT_EQ(c.GetScale(), 2);
  c.Round(1, 1);
  EXPECT_EQ(c.Decimal::ToString(-1, 0), L"12.5");
  EXPECT_EQ(Currency(12.5).Decimal::ToString(-1, 0), L"12.500000");
  EXPECT_EQ(c.ToString(2, 0), L"\u221E12,50");
  // The money text uses ",", which the parser does not read back.
  Currency back(L"7", -1);
  back.FromString(c.ToString(2, 0));
  // The amount set at construction survives, which shows that text the parser cannot read leaves
  // the value alone.
  EXPECT_EQ(back.Decimal::ToString(-1, 0), L"7");
}

TEST_F(MoneyTest, MoneyTextForEveryPatternCode) {
  // Code 9 is not a known positive pattern and falls back to the layout of code 0. The amount is
  // long enough to need two separators, and its single decimal is padded to two.
  const struct {
    int code;
    std::wstring text;
  } positives[] = {
      {0, L"\u221E1,234,567.50"}, {1, L"1,234,567.50\u221E"}, {2, L"\u221E 1,234,567.50"},
      {3, L"1,234,567.50 \u221E"}, {9, L"\u221E1,234,567.50"},
  };
  for (const auto& c : positives) {
    Use(WithFormats(c.code, 1));
    EXPECT_EQ(Money(L"1234567.5").ToString(2, 0), c.text) << "positive " << c.code;
  }
  // Codes 15 and 16 give the same text as 0 and 8, and the unknown 42 falls back to the layout of
  // code 1.
  const struct {
    int code;
    std::wstring text;
  } negatives[] = {
      {0, L"(\u221E1,234,567.50)"},  {1, L"-\u221E1,234,567.50"},  {2, L"\u221E-1,234,567.50"},
      {3, L"\u221E1,234,567.50-"},   {4, L"(1,234,567.50\u221E)"},  {5, L"-1,234,567.50\u221E"},
      {6, L"1,234,567.50-\u221E"},   {7, L"1,234,567.50\u221E-"},   {8, L"-1,234,567.50 \u221E"},
      {9, L"-\u221E 1,234,567.50"},  {10, L"1,234,567.50 \u221E-"}, {11, L"\u221E 1,234,567.50-"},
      {12, L"\u221E -1,234,567.50"}, {13, L"1,234,567.50- \u221E"}, {14, L"(\u221E 1,234,567.50)"},
      {15, L"(\u221E1,234,567.50)"}, {16, L"-1,234,567.50 \u221E"}, {42, L"-\u221E1,234,567.50"},
  };
  for (const auto& c : negatives) {
    Use(WithFormats(0, c.code));
    EXPECT_EQ(Money(L"-1234567.5").ToString(2, 0), c.text) << "negative " << c.code;
  }
}

TEST_F(MoneyTest, MoneyTextPlacesSignsAndGrouping) {
  // The pattern is chosen by the sign of the amount before rounding, so -0.004 keeps its minus
  // although the digits round to 0.00. Rounding comes before grouping in the text: 1234567.5 at
  // zero places shows 1,234,568. Both 999 and 1000 are listed because the first separator appears
  // between them.
  const struct {
    const wchar_t* amount;
    int places;
    std::wstring text;
  } cases[] = {
      {L"0", 2, L"\u221E0.00"},
      {L"-0.004", 2, L"-\u221E0.00"},  // negative pattern around a zero text
      {L"999", 2, L"\u221E999.00"},
      {L"1000", 2, L"\u221E1,000.00"},
      {L"100000", -1, L"\u221E100,000.00"},
      {L"1234567.5", 0, L"\u221E1,234,568"},
      {L"1234.5678", 3, L"\u221E1,234.568"},
      {L"1234.5", -1, L"\u221E1,234.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(Money(c.amount).ToString(c.places, 0), c.text) << testing::PrintToString(c.amount);
  // With id 0 the text is the symbol alone, without an amount, since a mixed sum has no meaningful
  // value to show.
  EXPECT_EQ(Money(L"1234.5", 0).ToString(2, 0), kInfinity);  // mixed currencies

  MoneySettings s = UnitedStates();
  // Three digits apply only because the call below passes -1 for the places. The plus sign goes in
  // front of the symbol, and an empty separator leaves the digits ungrouped.
  s.currency_digits = L"3";
  s.positive_sign = L"+";
  s.thousand_separator = L"";
  Use(s);
  EXPECT_EQ(Money(L"1234.5").ToString(-1, 0), L"+\u221E1234.500");
  s.decimal_separator = L",";
  s.thousand_separator = L"\u202F";
  s.positive_format = L"3";
  s.negative_format = L"8";
  // The settings have changed since the last Use(), so they must be installed again. Code 8 puts
  // the minus first and the symbol last, after a space.
  Use(s);
  EXPECT_EQ(Money(L"-1234567.5").ToString(2, 0), L"-1\u202F234\u202F567,50 \u221E");
}

TEST_F(MoneyTest, ValueAndScaleOperations) {
  Currency c(2.5);
  EXPECT_EQ(c.GetCurrencyId(), -1);
  EXPECT_EQ(c.GetSymbol(), kInfinity);
  EXPECT_EQ(c.Decimal::ToString(-1, 0), L"2.500000");
  EXPECT_DOUBLE_EQ(Currency(L"(1,234.25)").ToDouble(), -1234.25);
  Decimal& asDecimal = c;  // the money text through the base
  // The call is virtual, so it reaches Currency even through the base reference; only the
  // qualified Decimal::ToString above avoids that.
  EXPECT_EQ(asDecimal.ToString(2, 0), L"\u221E2.50");
  EXPECT_DOUBLE_EQ(asDecimal.ToDouble(), 2.5);
}

// Real locales, compiled by the "locales" CTest fixture.
class MoneyLocaleTest : public MoneyTest {
 protected:
  // Replaces the base SetUp, so no explicit punctuation is installed and each test must set LC_ALL
  // and then reload. The fatal assertion keeps the test body from running without the locales.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(std::string(VOSTREL_TEST_LOCALES) + "/de_DE.UTF-8/LC_MONETARY"))
        << "the locales are compiled by the CTest fixture; run through ctest";
  }
  // As a member it exists before SetUp and until after TearDown, so it covers every reload,
  // including the one in TearDown.
  testsupport::ScopedEnv path_{"LOCPATH", VOSTREL_TEST_LOCALES};
};

TEST_F(MoneyLocaleTest, GermanMoneyText) {
  testsupport::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
  MoneyPunct::ReloadForTest();
  EXPECT_EQ(MoneyPunct::Get().decimal_point(), L',');
  EXPECT_EQ(MoneyPunct::Get().curr_symbol(), L"\u20AC");
  // Separators and layout come from the locale, but the symbol comes from the Currency, so the
  // euro sign checked above does not appear.
  EXPECT_EQ(Money(L"1234567.5").ToString(2, 0), L"1.234.567,50 \u221E");
  EXPECT_EQ(Money(L"-1234567.5").ToString(-1, 0), L"-1.234.567,50 \u221E");
  // Rounding keeps the value although "." separates thousands here.
  Currency c(L"12.505");
  c.Round(2, 0);
  EXPECT_EQ(c.ToString(-1, 0), L"12,51 \u221E");
  EXPECT_EQ(Currency(1234.5).ToString(2, 0), L"1.234,50 \u221E");
}

TEST_F(MoneyLocaleTest, LocalesWithoutMoneyUseUnitedStatesPunctuation) {
  for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
    testsupport::ScopedEnv all("LC_ALL", locale);
    MoneyPunct::ReloadForTest();
    const MoneyPunct& p = MoneyPunct::Get();
    EXPECT_EQ(p.frac_digits(), 2) << locale;
    EXPECT_EQ(p.decimal_point(), L'.');
    EXPECT_EQ(p.thousands_sep(), L',');
    // Grouping is held as readable text, digits split by semicolons, and not as the raw byte
    // counts that std::moneypunct returns.
    EXPECT_EQ(p.grouping(), "3;0");
    EXPECT_EQ(p.curr_symbol(), L"$");
    EXPECT_EQ(p.positive_sign(), L"");
    EXPECT_EQ(p.negative_sign(), L"-");
    EXPECT_EQ(Money(L"-1234.5").ToString(-1, 0), L"-\u221E1,234.50") << locale;
    EXPECT_EQ(Money(L"1234.5").ToString(-1, 0), L"\u221E1,234.50") << locale;
  }
}

}  // namespace
