/*
 * Checks which locale platform::ReadNumericThousandsSeparator takes from the environment, and the
 * separator it returns as wide text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/numeric_settings.h"
#include "test_support.h"

namespace {

TEST(NumericSettings, SeparatorOfTheLocaleTheEnvironmentNames) {
  // The compiled locales of the test run (the "locales" CTest fixture).
  ASSERT_TRUE(std::filesystem::exists(std::string(VOSTREL_TEST_LOCALES) + "/fr_FR.UTF-8/LC_NUMERIC"))
      << "the locales are compiled by the CTest fixture; run through ctest";
  testsupport::ScopedEnv path("LOCPATH", VOSTREL_TEST_LOCALES);
  // A null pointer leaves the variable unset. The first variable set in the order LC_ALL,
  // LC_NUMERIC, LANG decides, even if its locale has no separator: LC_NUMERIC=C with a French LANG
  // gives an empty string, not U+202F. A locale that is not installed gives an empty string too.
  const struct {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    std::wstring separator;
  } cases[] = {
      {"fr_FR.UTF-8", nullptr, nullptr, L"\u202f"},  // outside ASCII: converted from the locale's bytes
      {nullptr, "de_DE.UTF-8", "C", L"."},
      {nullptr, nullptr, "fr_FR.UTF-8", L"\u202f"},
      {nullptr, "C", "fr_FR.UTF-8", L""},
      {"C", "fr_FR.UTF-8", nullptr, L""},
      {"xx_NOWHERE.UTF-8", nullptr, nullptr, L""},
  };
  for (const auto& c : cases) {
    // All three are set or unset in each round, so nothing inherited from the test run can decide
    // a case.
    testsupport::ScopedEnv all("LC_ALL", c.lcAll);
    testsupport::ScopedEnv numeric("LC_NUMERIC", c.lcNumeric);
    testsupport::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(platform::ReadNumericThousandsSeparator(), c.separator)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcNumeric ? c.lcNumeric : "-") << " " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
