/*
 * Pins down a decimal number held as an mpz integer and a scale, the count of decimal places: 1250
 * at scale 2 is 12.50. Most tests are tables that build operands from text and compare the printed
 * result, so the arithmetic cases rely on reading and printing, which have tables of their own.
 * ToString(-1, 0) prints at the number's own scale and thereby shows both parts at once. Division
 * and powers of ten can also write debug lines, which the fixture collects.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "util/debug_output.h"
#include "util/decimal.h"

namespace {

using util::Decimal;

class RecordingSink : public util::DbgOut {
 public:
  explicit RecordingSink(std::vector<std::wstring>* lines) : lines_(lines) {}
  void Write(const std::wstring& text) override { lines_->push_back(text); }

 private:
  std::vector<std::wstring>* lines_;
};

// Captures the debug output for the test's length.
class DecimalTest : public ::testing::Test {
 protected:
  void SetUp() override { util::SetDebugOutput(new RecordingSink(&lines_)); }
  // The sink points at lines_, so it has to go before the fixture that owns the vector is
  // destroyed.
  void TearDown() override { util::SetDebugOutput(nullptr); }
  std::vector<std::wstring> lines_;
};

// Sets integer and scale directly, without the limit of 16 decimals that reading applies, so
// Make("1", 20) really has scale 20.
Decimal Make(const char* digits, int scale) { return Decimal(mpz_class(digits), scale); }

// The integer and scale a text reads as, and its text at the own scale.
struct Reading {
  std::wstring text;
  const char* value;
  int scale;
};

// The scale is the number of digits after the last ".", so "1.2.3" reads as 12.3, the integer 123
// at scale 1. The empty text is the exception, with scale 6 and no digits.
TEST(DecimalReading, ReadsValueAndScale) {
  const Reading cases[] = {
      {L"0", "0", 0},
      {L"12.50", "1250", 2},
      {L"-0.004", "-4", 3},
      {L"", "0", 6},                       // an empty text is 0.0 with six decimals
      {L"12.", "12", 0},
      {L"1.2.3", "123", 1},                // every "." but the last is dropped
      {L".5", "5", 1},
      {L" 42", "42", 0},                   // leading blanks
      {L"1 000.25", "100025", 2},          // blanks between digits
      {L"1.5 ", "15", 1},                  // a trailing blank is no decimal
      {L"1.12345678901234567890", "11234567890123456", 16},  // cut to 16, not rounded
      {L"-9.99999999999999999", "-99999999999999999", 16},
      // The whole text counts, not a prefix: 32 digits.
      {L"12345678901234567890123456789012", "12345678901234567890123456789012", 0},
      {L"1234567890123456789012345678901.55", "123456789012345678901234567890155", 2},
  };
  for (const Reading& c : cases) {
    Decimal d(c.text);
    EXPECT_EQ(d.GetValue(), mpz_class(c.value)) << testing::PrintToString(c.text);
    EXPECT_EQ(d.GetScale(), c.scale) << testing::PrintToString(c.text);
  }
}

TEST(DecimalReading, NotANumberKeepsTheIntegerAndTakesTheScale) {
  const struct {
    std::wstring text;
    int scale;
  } cases[] = {
      {L"+5", 0}, {L"abc", 0}, {L"1.5x", 1}, {L"--1", 0}, {L"- 1", 0}, {L"1-2", 0}, {L".", 0},
      // A character above 127 is never a digit: "‰" ends in the byte '0' (U+2030).
      {L"50\u2030", 0}, {L"\u0661.5", 1}, {L"4\u0132", 0},
  };
  for (const auto& c : cases) {
    // Starting from 777 at scale 3 shows which half a refused text changes: "1.5x" leaves the
    // integer but sets scale 1, so the number becomes 77.7. The constructor has no earlier integer
    // to keep and gives 0.
    Decimal d(mpz_class(777), 3);
    d.FromString(c.text);
    EXPECT_EQ(d.GetValue(), mpz_class(777)) << testing::PrintToString(c.text);
    EXPECT_EQ(d.GetScale(), c.scale) << testing::PrintToString(c.text);
    EXPECT_EQ(Decimal(c.text).GetValue(), mpz_class(0)) << testing::PrintToString(c.text);
  }
}

TEST(DecimalReading, NarrowTextReadsBytes) {
  Decimal d;
  d.FromString(std::string("-3.25"));
  EXPECT_EQ(d.ToString(-1, 0), L"-3.25");
  d.FromString(std::string("50\xE2\x80\xB0"));  // "50‰" in UTF-8: not a number
  // The -325 read above is still there, because the refused text replaced just the scale.
  EXPECT_EQ(d.GetValue(), mpz_class(-325));
  // Empty text counts as a number, so unlike the refused one it does replace the -325.
  d.FromString(std::string(""));
  EXPECT_EQ(d.ToString(-1, 0), L"0.000000");
}

TEST(DecimalReading, OtherConstructors) {
  EXPECT_EQ(Decimal().ToString(-1, 0), L"0");
  EXPECT_EQ(Decimal(-17).ToString(-1, 0), L"-17");
  // This is one beyond 2 to the 53rd in magnitude, which a double can't hold, so a detour through
  // double would change the last digit.
  EXPECT_EQ(Decimal(int64_t{-9007199254740993}).ToString(-1, 0), L"-9007199254740993");
  // Doubles are taken with six decimals, whatever their value needs.
  EXPECT_EQ(Decimal(2.5).ToString(-1, 0), L"2.500000");
  EXPECT_EQ(Decimal(-0.25).ToString(-1, 0), L"-0.250000");
  Decimal d;
  d.SetDouble(1234.56789);
  EXPECT_EQ(d.ToString(-1, 0), L"1234.567890");
  EXPECT_EQ(Decimal(mpz_class(7), 2).ToString(-1, 0), L"0.07");
}

// The number is value at scale; places is the count of decimals asked for, with -1 for the
// number's own scale, and mode picks the rounding.
struct Printing {
  const char* value;
  int scale;
  int places;
  int mode;
  std::wstring text;
};

// Rounding up looks at all dropped digits, not just the first: 10001 at scale 4 is 1.0001, and at
// 0 places it gives 2 although the first dropped digit is 0. Half up decides on the first dropped
// digit, so 0.125 gives 0.13 and 0.121 gives 0.12.
TEST(DecimalPrinting, RoundsPadsAndSigns) {
  const Printing cases[] = {
      // Half up (0), up (2) and truncation (any other mode).
      {"125", 3, 2, 0, L"0.13"},
      {"125", 3, 2, 2, L"0.13"},
      {"125", 3, 2, 1, L"0.12"},
      {"125", 3, 2, 7, L"0.12"},
      {"121", 3, 2, 0, L"0.12"},
      {"121", 3, 2, 2, L"0.13"},
      {"120", 3, 2, 2, L"0.12"},
      {"1001", 4, 0, 2, L"1"},
      {"10001", 4, 0, 2, L"2"},
      // Negatives round away from zero too.
      {"-125", 3, 2, 0, L"-0.13"},
      {"-121", 3, 2, 2, L"-0.13"},
      {"-129", 3, 2, 1, L"-0.12"},
      // A negative that rounds to zero loses its sign.
      {"-4", 3, 2, 0, L"0.00"},
      {"-4", 3, 0, 0, L"0"},
      {"-5", 3, 2, 0, L"-0.01"},
      {"-4", 3, 2, 2, L"-0.01"},
      // Carries run left and may add a digit.
      {"9999", 3, 2, 0, L"10.00"},
      {"-9999", 3, 2, 0, L"-10.00"},
      {"995", 2, 0, 0, L"10"},
      {"1995", 3, 2, 0, L"2.00"},
      // Padding: leading zeros up to one more digit than the scale, trailing zeros for places.
      {"5", 0, 3, 0, L"5.000"},
      {"7", 2, -1, 0, L"0.07"},
      {"-7", 5, -1, 0, L"-0.00007"},
      {"0", 4, -1, 0, L"0.0000"},
      {"123", 1, 0, 1, L"12"},
      {"123", 0, 0, 0, L"123"},
      // Places below -1 act as -1.
      {"1234", 2, -5, 0, L"12.34"},
      // More places than the scale holds.
      {"1", 16, 20, 0, L"0.00000000000000010000"},
  };
  for (const Printing& c : cases)
    EXPECT_EQ(Make(c.value, c.scale).ToString(c.places, c.mode), c.text)
        << c.value << " scale " << c.scale << " places " << c.places << " mode " << c.mode;
}

TEST(DecimalPrinting, RoundSetsTheScale) {
  Decimal d(L"2.345");
  // Integer and scale change together: 2345 at scale 3 becomes 235 at scale 2.
  d.Round(2, 0);
  EXPECT_EQ(d.GetValue(), mpz_class(235));
  EXPECT_EQ(d.GetScale(), 2);
  d.Round(-1, 0);
  EXPECT_EQ(d.GetScale(), 2);
  // Raising the scale pads the integer, from 235 at scale 2 to 23500 at scale 4, and leaves the
  // value alone.
  d.Round(4, 0);
  EXPECT_EQ(d.ToString(-1, 0), L"2.3500");
  d.Round(20, 0);  // the reading keeps 16 decimals
  EXPECT_EQ(d.GetScale(), 16);
  // A value longer than 31 characters keeps its scale and digits.
  Decimal large(L"123456789012345678901234567890.129");
  large.Round(2, 0);
  EXPECT_EQ(large.ToString(-1, 0), L"123456789012345678901234567890.13");
}

TEST(DecimalPrinting, ToDouble) {
  EXPECT_DOUBLE_EQ(Decimal(L"-12.5").ToDouble(), -12.5);
  // 1e-16 has no exact binary form; EXPECT_DOUBLE_EQ tolerates a difference of four units in the
  // last place.
  EXPECT_DOUBLE_EQ(Make("1", 16).ToDouble(), 1e-16);
  EXPECT_DOUBLE_EQ(Decimal().ToDouble(), 0.0);
}

struct Binary {
  std::wstring a, b, result;
};

TEST(DecimalArithmetic, AdditionAndSubtractionAlignScales) {
  const Binary sums[] = {
      {L"0.1", L"0.02", L"0.12"}, {L"1.5", L"2", L"3.5"},           {L"-1.25", L"1.25", L"0.00"},
      {L"0", L"0.000", L"0.000"}, {L"99.99", L"0.01", L"100.00"},    {L"1.0000000000000001", L"1", L"2.0000000000000001"},
  };
  for (const Binary& c : sums) {
    EXPECT_EQ((Decimal(c.a) + Decimal(c.b)).ToString(-1, 0), c.result) << testing::PrintToString(c.a + L" + " + c.b);
    Decimal d(c.a);
    // The compound form has to agree with the plain sum in scale as well as in value.
    d += Decimal(c.b);
    EXPECT_EQ(d.ToString(-1, 0), c.result) << testing::PrintToString(c.a + L" += " + c.b);
  }
  const Binary differences[] = {
      {L"0.1", L"0.02", L"0.08"}, {L"2", L"2.50", L"-0.50"}, {L"-1", L"-1.000", L"0.000"}, {L"0.02", L"5", L"-4.98"},
  };
  for (const Binary& c : differences)
    EXPECT_EQ((Decimal(c.a) - Decimal(c.b)).ToString(-1, 0), c.result) << testing::PrintToString(c.a + L" - " + c.b);
}

TEST(DecimalArithmetic, ComparisonsAlignScales) {
  EXPECT_TRUE(Decimal(L"1.5") == Decimal(L"1.50"));
  EXPECT_FALSE(Decimal(L"1.5") != Decimal(L"1.50"));
  EXPECT_TRUE(Decimal(L"1.49") < Decimal(L"1.5"));
  EXPECT_TRUE(Decimal(L"-2") < Decimal(L"-1.999"));
  EXPECT_TRUE(Decimal(L"2.000") <= Decimal(L"2"));
  // As doubles both sides would be 10; comparing aligned integers still tells them apart.
  EXPECT_TRUE(Decimal(L"10") > Decimal(L"9.9999999999999999"));
  EXPECT_TRUE(Decimal(L"0.1") >= Decimal(L"0.10"));
  EXPECT_FALSE(Decimal(L"0.1") > Decimal(L"0.10"));
  // Printing differs although the values are equal.
  EXPECT_NE(Decimal(L"1.5").ToString(-1, 0), Decimal(L"1.50").ToString(-1, 0));
}

// Integers multiply and scales add: 15 at scale 1 times 225 at scale 2 is 3375 at scale 3. Beyond
// 16 the surplus digits are dropped, so 0.0000000001 squared, which is 1 at scale 20, becomes 0 at
// scale 16.
TEST(DecimalArithmetic, MultiplicationAddsScalesUpToSixteen) {
  const Binary cases[] = {
      {L"1.5", L"2.25", L"3.375"},
      {L"-1.5", L"2", L"-3.0"},
      {L"0.0000000001", L"0.0000000001", L"0.0000000000000000"},
      {L"1.23456789", L"1.23456789", L"1.5241578750190521"},           // 16 places exactly
      {L"1.234567891", L"9.87654321", L"12.1932631211400701"},         // 17 places cut to 16
      {L"1.234567891", L"9.876543211", L"12.1932631223746380"},        // 18 places cut to 16
      {L"-1.234567891", L"9.87654321", L"-12.1932631211400701"},       // cut toward zero
  };
  for (const Binary& c : cases)
    EXPECT_EQ((Decimal(c.a) * Decimal(c.b)).ToString(-1, 0), c.result) << testing::PrintToString(c.a + L" * " + c.b);
}

// The quotient is cut, not rounded, so 2 / 3 ends in 6. Its scale is 9 even when fewer decimals
// would do, as in 2.500000000 for 10 / 4.
TEST_F(DecimalTest, DivisionWorksAtNinePlaces) {
  const Binary cases[] = {
      {L"1", L"3", L"0.333333333"},
      {L"2", L"3", L"0.666666666"},
      {L"-1", L"3", L"-0.333333333"},
      {L"10", L"4", L"2.500000000"},
      {L"1", L"0.000000001", L"1000000000.000000000"},
      // The dividend is cut to 9 places first.
      {L"0.0000000019", L"1", L"0.000000001"},
      // So is the divisor: 0.0000000019 becomes 0.000000001.
      {L"1", L"0.0000000019", L"1000000000.000000000"},
  };
  for (const Binary& c : cases)
    EXPECT_EQ((Decimal(c.a) / Decimal(c.b)).ToString(-1, 0), c.result) << testing::PrintToString(c.a + L" / " + c.b);
  // A divisor that loses digits but stays above zero is not reported.
  EXPECT_TRUE(lines_.empty());
}

TEST_F(DecimalTest, DivisionByZeroReportsAndGivesZero) {
  // The last two divisors are not zero as written; they have ten decimals and become zero when cut
  // to nine.
  for (const wchar_t* divisor : {L"0", L"0.000", L"0.0000000001", L"-0.0000000009"}) {
    lines_.clear();
    const Decimal q = Decimal(L"1") / Decimal(divisor);
    EXPECT_EQ(q.GetValue(), mpz_class(0)) << testing::PrintToString(divisor);
    // The zero handed back has scale 0, not the 9 of an ordinary quotient, and no exception is
    // thrown.
    EXPECT_EQ(q.GetScale(), 0);
    EXPECT_EQ(lines_, std::vector<std::wstring>{L"ERROR: util::Decimal - Divide by zero"});
  }
}

TEST(DecimalArithmetic, SignAndMagnitude) {
  EXPECT_EQ(Decimal(L"-3.50").Abs().ToString(-1, 0), L"3.50");
  EXPECT_TRUE(Decimal(L"0.000").IsZero());
  EXPECT_FALSE(Decimal(L"0.001").IsZero());
  EXPECT_TRUE(Decimal(L"-0.001").IsNegative());
  EXPECT_FALSE(Decimal(L"0").IsNegative());
}

TEST_F(DecimalTest, PowersOfTenAndTheirLimit) {
  mpz_class expected = 1;
  for (int n = 0; n <= 16; ++n, expected *= 10) EXPECT_EQ(Decimal::PowerOfTen(n), expected) << n;
  // 259 keeps just its low 8 bits, which are 3, and so gives 1000 instead of failing.
  EXPECT_EQ(Decimal::PowerOfTen(256 + 3), mpz_class(1000));  // taken as an 8-bit number
  EXPECT_TRUE(lines_.empty());
  // EXPECT_THROW checks the type alone; catching by hand lets the message be compared.
  try {
    Decimal::PowerOfTen(17);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Decimal exceeded precision");
  }
  // Compared before the calls below, which throw as well and could add lines.
  EXPECT_EQ(lines_, std::vector<std::wstring>{L"Exceeded precision"});
  EXPECT_THROW(Decimal::PowerOfTen(-1), std::runtime_error);
  // Only a scale set directly above 16 reaches it through arithmetic.
  EXPECT_THROW(Make("1", 20) + Decimal(1), std::runtime_error);
  // Aligning 1 at scale 0 with scale 17 needs ten to the 17th, one step past the limit, so even a
  // comparison can throw.
  EXPECT_THROW(Make("1", 17) == Decimal(1), std::runtime_error);
}

TEST(DecimalConstants, ZeroAndOneHundred) {
  EXPECT_EQ(Decimal::Zero().GetValue(), mpz_class(0));
  EXPECT_EQ(Decimal::Zero().GetScale(), 0);
  EXPECT_EQ(Decimal::OneHundred().GetValue(), mpz_class(100000000));
  EXPECT_EQ(Decimal::OneHundred().GetScale(), 6);
  // The integers differ, 100000000 at scale 6 against 100 at scale 0, but equality aligns the
  // scales first.
  EXPECT_EQ(Decimal::OneHundred(), Decimal(100));
}

}  // namespace
