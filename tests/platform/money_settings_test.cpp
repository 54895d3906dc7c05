/*
 * Checks platform::ReadMoneySettings by choosing a locale through environment variables and
 * comparing the fields it returns with literal values. LOCPATH directs the C library to the
 * locales compiled for the test run, so the results do not depend on those installed on the
 * machine. The variables change between calls within one test, so each call must read the
 * environment afresh.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/money_settings.h"
#include "locale_path_leak.h"
#include "test_support.h"

namespace {

using platform::MoneySettings;

// The compiled locales of the test run (the "locales" CTest fixture).
void ExpectLocales() {
  // A failed ASSERT leaves only this helper: the test is marked as failed but runs on, and the
  // message explains the mismatches that follow.
  ASSERT_TRUE(std::filesystem::exists(std::string(VOSTREL_TEST_LOCALES) + "/de_DE.UTF-8/LC_MONETARY"))
      << "the locales are compiled by the CTest fixture; run through ctest";
}

// EXPECT rather than ASSERT, so one run shows each field that differs, with the locale's name.
void ExpectSettings(const MoneySettings& got, const MoneySettings& want, const char* name) {
  EXPECT_EQ(got.currency_digits, want.currency_digits) << name;
  EXPECT_EQ(got.decimal_separator, want.decimal_separator) << name;
  EXPECT_EQ(got.thousand_separator, want.thousand_separator) << name;
  EXPECT_EQ(got.grouping, want.grouping) << name;
  EXPECT_EQ(got.currency_symbol, want.currency_symbol) << name;
  EXPECT_EQ(got.positive_sign, want.positive_sign) << name;
  EXPECT_EQ(got.positive_format, want.positive_format) << name;
  EXPECT_EQ(got.negative_format, want.negative_format) << name;
}

TEST(MoneySettings, RealLocalesAnswerTheirFields) {
  ExpectLocales();
  testsupport::ScopedEnv path("LOCPATH", VOSTREL_TEST_LOCALES);
  // The expected values are positional and all wide strings, so two swapped ones still compile and
  // show up only as a mismatch.
  const struct {
    const char* locale;
    MoneySettings want;
  } cases[] = {
      // 1.234,50 € and -1.234,50 €
      {"de_DE.UTF-8", {L"2", L",", L".", L"3;0", L"\u20AC", L"", L"3", L"8"}},
      // A narrow no-break space groups the thousands.
      {"fr_FR.UTF-8", {L"2", L",", L"\u202F", L"3;0", L"\u20AC", L"", L"3", L"8"}},
      // Negative amounts in brackets: (HK$1,234.50)
      {"en_HK.UTF-8", {L"2", L".", L",", L"3;0", L"HK$", L"", L"0", L"0"}},
  };
  for (const auto& c : cases) {
    // LC_ALL outranks LC_MONETARY and LANG, so whatever the test run inherited in those two has no
    // effect.
    testsupport::ScopedEnv all("LC_ALL", c.locale);
    ExpectSettings(platform::ReadMoneySettings(), c.want, c.locale);
  }
}

TEST(MoneySettings, EnvironmentOrderDecides) {
  ExpectLocales();
  testsupport::ScopedEnv path("LOCPATH", VOSTREL_TEST_LOCALES);
  testsupport::ScopedEnv all("LC_ALL", nullptr);
  testsupport::ScopedEnv lang("LANG", "de_DE.UTF-8");
  {
    testsupport::ScopedEnv monetary("LC_MONETARY", nullptr);
    EXPECT_EQ(platform::ReadMoneySettings().decimal_separator, L",");
  }
  // Each step adds a stronger variable and checks a field that tells the locales apart: LANG alone
  // gives the German comma, LC_MONETARY then gives HK$, and LC_ALL finally gives the French
  // U+202F.
  testsupport::ScopedEnv monetary("LC_MONETARY", "en_HK.UTF-8");
  EXPECT_EQ(platform::ReadMoneySettings().currency_symbol, L"HK$");
  testsupport::ScopedEnv all2("LC_ALL", "fr_FR.UTF-8");
  EXPECT_EQ(platform::ReadMoneySettings().thousand_separator, L"\u202F");
}

TEST(MoneySettings, LocalesWithoutMoneyGiveUnitedStatesValues) {
  const MoneySettings us{L"2", L".", L",", L"3;0", L"$", L"", L"0", L"1"};
  ExpectSettings(platform::DefaultMoneySettings(), us, "default");
  testsupport::ScopedEnv path("LOCPATH", VOSTREL_TEST_LOCALES);
  // The first three locales exist but define no currency, while the last cannot be loaded; both
  // situations must end in the same defaults.
  for (const char* locale : {"C", "POSIX", "C.UTF-8", "xx_YY.UTF-8" /* not installed */}) {
    testsupport::ScopedEnv all("LC_ALL", locale);
    ExpectSettings(platform::ReadMoneySettings(), us, locale);
  }
}

}  // namespace
