/*
 * Pins down how the util helpers read wide text as decimal integers, hexadecimal integers and
 * doubles, and how they format wide text. The integer readers run through tables, with the input
 * printed on failure, and both take a null pointer as zero. The double and format checks run under
 * a changed numeric locale, which is put back at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>

#include "util/c_number.h"

namespace {

TEST(CNumber, IntReadsLeadingDigitsAndSaturates) {
  struct {
    const wchar_t* text;
    int expected;
  } cases[] = {
      {L"42", 42},          {L"  -17abc", -17},         {L"+8", 8},
      {L"abc", 0},          {L"", 0},                   {L"12.9", 12},
      {L"2147483647", INT_MAX}, {L"99999999999999", INT_MAX}, {L"-2147483648", INT_MIN},
      {L"-99999999999999", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(util::CToInt(c.text), c.expected) << c.text;
  EXPECT_EQ(util::CToInt(nullptr), 0);
}

TEST(CNumber, HexReadsLikeScanfIntoThirtyTwoBits) {
  struct {
    const wchar_t* text;
    int expected;
  } cases[] = {
      {L"ff", 255},           {L"  0x1A", 26},   {L"0XaB", 171},      {L"-10", -16},      {L"+7g", 7},
      {L"0x", 0},             {L"xyz", 0},       {L"", 0},            {L"FFFFFFFF", -1},  {L"123456789", 0x23456789},
      {L"\uff11", 0},
  };
  // Eight F digits fill all 32 bits and so read as -1. A ninth digit pushes the first one out:
  // 123456789 keeps 0x23456789, where the decimal reader would saturate.
  for (const auto& c : cases) EXPECT_EQ(util::CHexToInt(c.text), c.expected) << c.text;
  EXPECT_EQ(util::CHexToInt(nullptr), 0);
}

TEST(CNumber, DoubleAndFormatIgnoreTheUserLocale) {
  // A decimal comma locale, where one exists, must not leak into reading or writing.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the text behind the returned pointer.
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_DOUBLE_EQ(util::CToDouble(L"3.25xyz"), 3.25);
  EXPECT_DOUBLE_EQ(util::CToDouble(L"  -1e3"), -1000.0);
  EXPECT_DOUBLE_EQ(util::CToDouble(L"x"), 0.0);
  EXPECT_EQ(util::CFormat(L"%.2f|%d|%ls", 1234.5, 7, L"t"), L"1234.50|7|t");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(CNumber, FormatHasNoLengthLimit) {
  const std::wstring big = util::CFormat(L"%f", 1e300);
  // 1e300 has 301 digits before the point; the point and six decimals add 7.
  EXPECT_EQ(big.size(), 301u + 7u);
  EXPECT_EQ(big.substr(0, 2), L"10");
  EXPECT_EQ(big.substr(big.size() - 7), L".000000");
}

}  // namespace
