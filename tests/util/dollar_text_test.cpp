/*
 * Checks the spelling of dollar amounts in English words, first for whole amounts and then for the
 * helpers that spell one, two or three digits. The helpers take digit strings of exactly that
 * length and answer anything else with an empty text.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/dollar_text.h"

namespace {

// "and" joins the parts inside a group of three digits and the dollars to the cents, but not one
// group to the next: 2000001 is "two million one". One dollar and one cent take the singular.
TEST(DollarText, AmountsInWords) {
  struct {
    double amount;
    std::wstring words;
  } cases[] = {
      {1234.56, L"one thousand two hundred and thirty four dollars and fifty six cents"},
      {1, L"one dollar exactly"},
      {100, L"one hundred dollars exactly"},
      {1000000, L"one million dollars exactly"},
      {110.1, L"one hundred and ten dollars and ten cents"},
      {21.05, L"twenty one dollars and five cents"},
      {0.01, L"one cent"},
      {0.5, L"fifty cents"},
      {0, L" exactly"},
      {0.004, L" exactly"},
      {0.005, L"one cent"},                      // half a cent rounds away from zero
      {2000001, L"two million one dollars exactly"},
      {1.01, L"one dollar and one cent"},
      {999999999999999.0, L"nine hundred and ninety nine trillion nine hundred and ninety nine billion nine hundred "
                          L"and ninety nine million nine hundred and ninety nine thousand nine hundred and ninety "
                          L"nine dollars exactly"},
      {5000000000000.0, L"five trillion dollars exactly"},
      {-5, L"five dollars exactly"},             // the sign gives no word
  };
  for (const auto& c : cases) EXPECT_EQ(util::DollarText(c.amount), c.words) << c.amount;
}

TEST(DollarText, AmountsBeyondTheGroupsStillGiveText) {
  // Only the first fifteen characters are read; the words are not meaningful but nothing breaks.
  EXPECT_FALSE(util::DollarText(1e20).empty());
  EXPECT_FALSE(util::DollarText(-1e20).empty());
  EXPECT_FALSE(util::DollarText(1e300).empty());
}

TEST(DollarText, WordHelpers) {
  struct {
    std::wstring in, words;
  } units[] = {{L"0", L"zero"}, {L"7", L"seven"}, {L"x", L""}, {L"12", L""}, {L"", L""}};
  // Zero has a word just here: "00" and "000" below give nothing, in line with 1000000, which
  // names no empty group.
  for (const auto& c : units) EXPECT_EQ(util::UnitWords(c.in), c.words) << testing::PrintToString(c.in);

  struct {
    std::wstring in, words;
  } tens[] = {
      {L"21", L"twenty one"}, {L"05", L"five"}, {L"10", L"ten"}, {L"19", L"nineteen"}, {L"00", L""},
      {L"90", L"ninety"},     {L"1x", L""},     {L"5", L""},     {L"123", L""},
  };
  for (const auto& c : tens) EXPECT_EQ(util::TensWords(c.in), c.words) << testing::PrintToString(c.in);

  struct {
    std::wstring in, words;
  } hundreds[] = {
      {L"105", L"one hundred and five"}, {L"120", L"one hundred and twenty"}, {L"020", L"twenty"},
      {L"000", L""}, {L"900", L"nine hundred"}, {L"999", L"nine hundred and ninety nine"}, {L"10", L""},
  };
  // The "and" needs a hundreds digit other than 0, so "020" is plain "twenty".
  for (const auto& c : hundreds) EXPECT_EQ(util::HundredsWords(c.in), c.words) << testing::PrintToString(c.in);
}

}  // namespace
