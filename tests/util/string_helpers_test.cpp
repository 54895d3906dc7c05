#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"
#include "util/string_helpers.h"

namespace {

using testing::PrintToString;

// ---- Transport encodings -------------------------------------------------------------------

TEST(PercentEncoding, EncodesEverythingButUnreservedBytes) {
  struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"a+b/c=d&e", "a%2Bb%2Fc%3Dd%26e"},
      {"\xC3\xA9", "%C3%A9"},
      {std::string("\0\xFF", 2), "%00%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::PercentEncode(c.in), c.out) << PrintToString(c.in);
}

TEST(PercentEncoding, DecodesEscapesAndKeepsOrDropsTheRest) {
  struct {
    std::string in, out;
  } cases[] = {
      {"%41", "A"},
      {"a%20b", "a b"},
      {"%c3%A9", "\xC3\xA9"},
      {"x%4gy", "xy"},         // not two hex digits: the three characters vanish
      {"x%G1y", "xy"},
      {"ab%4", "ab%4"},        // a trailing "%" with one character stays
      {"ab%", "ab%"},
      {"%%41", "1"},           // "%%4" is dropped, "1" stays
      {"a+b", "a+b"},
      {"%00", std::string("\0", 1)},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(util::PercentDecode(c.in), c.out) << PrintToString(c.in);
}

TEST(PercentEncoding, WideDecodeGoesThroughUtf8) {
  EXPECT_EQ(util::PercentDecode(std::wstring(L"caf%C3%A9+%E2%82%AC")), L"caf\u00e9+\u20ac");
  EXPECT_EQ(util::PercentDecode(std::wstring(L"\u00e9%20x")), L"\u00e9 x");
  EXPECT_EQ(util::PercentDecode(std::wstring(L"%ZZ%")), L"%");
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  struct {
    std::string plain, encoded;
  } cases[] = {
      {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF", "+/8="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(util::Base64Encode(c.plain.data(), c.plain.size()), c.encoded);
    const std::wstring wide(c.encoded.begin(), c.encoded.end());
    std::vector<unsigned char> buffer(util::Base64DecodedSize(wide));
    const int n = util::Base64Decode(wide, buffer.data(), buffer.size());
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + n), c.plain);
  }
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::string encoded = util::Base64Encode(all.data(), all.size());
  const std::wstring wide(encoded.begin(), encoded.end());
  std::vector<unsigned char> buffer(util::Base64DecodedSize(wide));
  ASSERT_EQ(util::Base64Decode(wide, buffer.data(), buffer.size()), 256);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 256), all);
}

// A length of 0 takes the text up to its terminator; no pointer gives no text.
TEST(Base64, EncodeLengthZeroReadsToTheTerminator) {
  const char withNul[] = "fo\0obar";
  struct {
    const char* data;
    size_t length;
    std::string encoded;
  } cases[] = {
      {"foobar", 0, "Zm9vYmFy"},
      {"fooba", 0, "Zm9vYmE="},
      {withNul, 0, "Zm8="},                  // up to the first NUL
      {withNul, sizeof withNul - 1, "Zm8Ab2Jhcg=="},  // a length given counts every byte
      {"", 0, ""},
      {nullptr, 0, ""},
      {nullptr, 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(util::Base64Encode(c.data, c.length), c.encoded);
  }
}

TEST(Base64, DecodeSkipsForeignCharactersAndCompletesShortGroups) {
  struct {
    std::wstring in;
    std::string out;
  } cases[] = {
      {L"Zm9v\r\nYm Fy", "foobar"},
      {L"Zm9v!YmFy\u00e9", "foobar"},
      {std::wstring(L"Zm9v\0YmFy", 9), "foo"},      // the text ends at its first NUL
      {L"Zm9vYg", std::string("foob\0\0", 6)},        // completed with "A"
      {L"QQ=A", std::string("A\xC0", 2)},             // "=" third: the second byte is left out
      {L"", ""},
      {L"!!!", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrintToString(c.in));
    std::vector<unsigned char> buffer(util::Base64DecodedSize(c.in) + 1, 0xEE);
    const int n = util::Base64Decode(c.in, buffer.data(), buffer.size() - 1);
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + n), c.out);
    EXPECT_EQ(buffer.back(), 0xEE);
  }
}

TEST(Base64, DecodeRefusesABufferTooSmallForTheLastGroup) {
  // Two characters decode to three bytes once completed, more than three quarters of two.
  EXPECT_EQ(util::Base64DecodedSize(L"QQ"), 3u);
  EXPECT_EQ(util::Base64DecodedSize(L"QUJD\nRA=="), 6u);
  auto* small = new unsigned char[1]{0x55};
  EXPECT_EQ(util::Base64Decode(L"QQ", small, 1), -1);
  EXPECT_EQ(small[0], 0x55);  // nothing written
  delete[] small;
  unsigned char exact[3];
  EXPECT_EQ(util::Base64Decode(L"QQ", exact, sizeof exact), 3);
  EXPECT_EQ(exact[0], 'A');
}

TEST(Base64, CharacterHelpers) {
  struct {
    wchar_t c;
    bool isChar;
    int value;
  } cases[] = {
      {L'A', true, 0},  {L'Z', true, 25}, {L'a', true, 26}, {L'z', true, 51},   {L'0', true, 52},
      {L'9', true, 61}, {L'+', true, 62}, {L'/', true, 63}, {L'=', true, 63},   {L'-', false, 63},
      {L' ', false, 63}, {L'\u00c1', false, 63}, {static_cast<wchar_t>(0x141), false, 63},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::IsBase64Char(c.c), c.isChar) << static_cast<int>(c.c);
    EXPECT_EQ(util::Base64CharValue(c.c), c.value) << static_cast<int>(c.c);
  }
  EXPECT_EQ(util::Base64Char(0), 'A');
  EXPECT_EQ(util::Base64Char(62), '+');
  EXPECT_EQ(util::Base64Char(63), '/');
  EXPECT_EQ(util::Base64Char(256 + 27), 'b');
}

TEST(Hex, DecodesPairsUntilTheFirstNonDigit) {
  struct {
    std::string in, out;
  } cases[] = {
      {"48656c6C6f", "Hello"}, {"414", "A"}, {"41zz42", "A"}, {"4z", ""}, {"", ""}, {"00ff", std::string("\0\xFF", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(util::HexDecode(c.in), c.out) << c.in;
  struct {
    wchar_t c;
    int value;
  } digits[] = {{L'0', 0}, {L'9', 9}, {L'a', 10}, {L'F', 15}, {L'g', 255}, {L'G', 255}, {L' ', 255}, {L'\uff10', 255}};
  for (const auto& d : digits) EXPECT_EQ(util::HexDigitValue(d.c), d.value) << static_cast<int>(d.c);
}

// ---- Numbers and text ----------------------------------------------------------------------

TEST(NumberText, IntegersPrintInDecimal) {
  EXPECT_EQ(util::IntToString(0), L"0");
  EXPECT_EQ(util::IntToString(INT_MIN), L"-2147483648");
  EXPECT_EQ(util::UIntToString(UINT_MAX), L"4294967295");
  EXPECT_EQ(util::Int64ToString(INT64_MIN), L"-9223372036854775808");
  EXPECT_EQ(util::Int64ToString(INT64_MAX), L"9223372036854775807");
  EXPECT_EQ(util::FormatInt(42, L"%05d"), L"00042");
  EXPECT_EQ(util::FormatInt(255, L"[%X]"), L"[FF]");
  EXPECT_EQ(util::BoolToString(true), L"1");
  EXPECT_EQ(util::BoolToString(false), L"0");
}

TEST(NumberText, RoundsHalvesAwayFromZeroOnTheComputedProduct) {
  struct {
    double value;
    int places;
    double expected;
  } cases[] = {
      {2.5, 0, 3.0},     {-2.5, 0, -3.0},    {1.234, -1, 1.234}, {1.005, 2, 1.0},  // 100.49999999999999
      {0.125, 2, 0.13},  {-0.125, 2, -0.13}, {-1.4, 0, -1.0},    {7.0, 3, 7.0},
      {DBL_MAX, 2, DBL_MAX}, {-DBL_MAX, 2, -DBL_MAX}, {3.0, 400, 3.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(util::RoundToPlaces(c.value, c.places), c.expected) << c.value << " at " << c.places;
}

TEST(NumberText, DoublesPrintRoundedAndWhole) {
  const std::wstring twoTo200 = L"1606938044258990275541962092341162602522202993782792835301376";
  struct {
    double value;
    int places;
    std::wstring expected;
  } cases[] = {
      {1.005, 2, L"1.00"},
      {2.5, 0, L"3"},
      {-2.5, 0, L"-3"},
      {3.14159, -1, L"3.141590"},
      {1234.5, 1, L"1234.5"},
      {0.125, 2, L"0.13"},
      {std::ldexp(1.0, 200), 2, twoTo200 + L".00"},
      {-std::ldexp(1.0, 200), -1, L"-" + twoTo200 + L".000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::DoubleToString(c.value, c.places), c.expected) << c.value;

  // The largest double prints all 309 of its digits.
  const std::wstring max = util::DoubleToString(DBL_MAX, 2);
  EXPECT_EQ(max.size(), 309u + 3u);
  EXPECT_EQ(max.substr(0, 6), L"179769");
  EXPECT_EQ(max.substr(max.size() - 3), L".00");
}

TEST(NumberText, TrimmedDoublesLoseTrailingZerosAfterThePointOnly) {
  struct {
    double value;
    int places;
    std::wstring expected;
  } cases[] = {
      {2.5, 3, L"2.5"}, {10.0, 1, L"10"}, {0.0, 1, L"0"}, {100.0, -1, L"100"}, {1200.0, 0, L"1200"},
      {0.05, 2, L"0.05"}, {-3.10, 2, L"-3.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::DoubleToTrimmedString(c.value, c.places), c.expected) << c.value;
}

TEST(NumberText, PointerPrintsPrefixOnceAndFullWidth) {
  struct {
    uintptr_t address;
    std::wstring expected;
  } cases[] = {
      {0, L"0x0000000000000000"},
      {0x1234, L"0x0000000000001234"},
      {0xABCDEF, L"0x0000000000ABCDEF"},
      {UINTPTR_MAX, L"0xFFFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(util::PointerToString(reinterpret_cast<const void*>(c.address)), c.expected);
}

TEST(NumberText, TextToBool) {
  struct {
    std::wstring text;
    bool expected;
  } cases[] = {
      {L"", false},   {L"0", false},   {L"0.00", false}, {L"No", false},   {L"nO", false},  {L"FALSE", false},
      {L"fAlSe", false}, {L"0.0", true}, {L"00", true},  {L" 0", true},    {L"1", true},    {L"yes", true},
      {L"nope", true}, {L"false ", true},
  };
  for (const auto& c : cases) EXPECT_EQ(util::StringToBool(c.text), c.expected) << PrintToString(c.text);
}

TEST(NumberText, TextToNumbers) {
  struct {
    std::wstring text;
    int asInt;
    int asHex;
  } cases[] = {
      {L"42", 42, 0x42},
      {L"  -7x", -7, -7},
      {L"0x1F", 31, 31},
      {L"0X1F", 0, 31},           // only a lower-case "0x" switches to hexadecimal
      {L"12 0x", 0x12, 0x12},     // the whole text is read as hexadecimal
      {L"0xffffffff", -1, -1},
      {L"abc", 0, 0xABC},
      {L"zz", 0, 0},
      {L"", 0, 0},
      {L"99999999999", INT_MAX, static_cast<int>(0x99999999u)},  // hexadecimal wraps at 32 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::StringToInt(c.text), c.asInt) << PrintToString(c.text);
    EXPECT_EQ(util::HexStringToInt(c.text), c.asHex) << PrintToString(c.text);
  }
  EXPECT_DOUBLE_EQ(util::StringToDouble(L"3.5kg"), 3.5);
  EXPECT_DOUBLE_EQ(util::StringToDouble(L" -1e2"), -100.0);
  EXPECT_DOUBLE_EQ(util::StringToDouble(L"x1"), 0.0);
}

TEST(NumberText, Ordinals) {
  struct {
    int value;
    std::wstring expected;
  } cases[] = {
      {1, L"1st"},     {2, L"2nd"},     {3, L"3rd"},     {4, L"4th"},     {0, L"0th"},     {11, L"11th"},
      {12, L"12th"},   {13, L"13th"},   {21, L"21st"},   {22, L"22nd"},   {23, L"23rd"},   {101, L"101st"},
      {111, L"111th"}, {112, L"112th"}, {113, L"113th"}, {-1, L"-1st"},   {-12, L"-12th"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::OrdinalString(c.value), c.expected);
}

TEST(NumberText, CleanNumberText) {
  struct {
    std::wstring in, out;
  } cases[] = {
      {L"($1,234.50)", L"-1234.50"},
      {L"12-", L"12-"},
      {L"$1,000", L"1000"},
      {L"1(2)", L"12"},
      {L"(5", L"5"},
      {L"((5))", L"-5"},
      {L"\u00a31\u00a0234,5", L"12345"},
      {L"abc", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(util::CleanNumberText(c.in), c.out) << PrintToString(c.in);
}

TEST(NumberText, DigitsAndLetters) {
  struct {
    std::wstring in;
    bool firstRun;
    std::wstring out;
  } cases[] = {
      {L"a1b2c3", false, L"123"}, {L"a1b2c3", true, L"1"},   {L"ab12cd34", true, L"12"},
      {L"x\u0661y", false, L""},  {L"", true, L""},           {L"--9", true, L"9"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::DigitsOnly(c.in, c.firstRun), c.out) << PrintToString(c.in);
  EXPECT_EQ(util::LettersOnly(L"Ab1-cD \u00e9_Z"), L"AbcDZ");
  EXPECT_TRUE(util::IsDigits(L"0123"));
  EXPECT_FALSE(util::IsDigits(L""));
  EXPECT_FALSE(util::IsDigits(L"12a"));
  EXPECT_FALSE(util::IsDigits(L"\u0661\u0662"));
}

// ---- Case and comparison -------------------------------------------------------------------

TEST(Case, UpperAndLowerMapEachCharacterToOne) {
  struct {
    std::wstring in, upper, lower;
  } cases[] = {
      {L"", L"", L""},
      {L"Hello, World 1!", L"HELLO, WORLD 1!", L"hello, world 1!"},
      {L"stra\u00dfe", L"STRA\u00dfE", L"stra\u00dfe"},               // no "SS": the length stays
      {L"\u00e9\u00c0\u00fc", L"\u00c9\u00c0\u00dc", L"\u00e9\u00e0\u00fc"},
      {L"\u00ff\u0178", L"\u0178\u0178", L"\u00ff\u00ff"},
      {L"\u0130\u0131", L"\u0130I", L"i\u0131"},
      {L"\u03a3\u03c2", L"\u03a3\u03a3", L"\u03c3\u03c2"},
      {L"\u1e9e", L"\u1e9e", L"\u00df"},
      {L"\U00010428", L"\U00010400", L"\U00010428"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrintToString(c.in));
    EXPECT_EQ(util::ToUpper(c.in), c.upper);
    EXPECT_EQ(util::ToLower(c.in), c.lower);
  }
}

TEST(Case, TitleCaseCapitalisesEachWord) {
  struct {
    std::wstring in, out;
  } cases[] = {
      {L"hello world", L"Hello World"},
      {L"hELLO wORLD", L"Hello World"},
      {L"  two  blanks", L"  Two  Blanks"},
      {L"don't stop", L"Don't Stop"},
      {L"x-ray rock'n'roll", L"X-Ray Rock'n'roll"},
      {L"\u00e9lan VITAL", L"\u00c9lan Vital"},
      {L"1st place", L"1st Place"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(util::TitleCase(c.in), c.out) << PrintToString(c.in);
}

TEST(Case, EqualsNoCase) {
  struct {
    std::wstring a, b;
    bool equal;
  } cases[] = {
      {L"abc", L"ABC", true},   {L"", L"", true},           {L"abc", L"abcd", false},
      {L"a[c", L"A{C", false},  {L"\u00e9", L"\u00c9", false}, {std::wstring(L"a\0b", 3), std::wstring(L"A\0B", 3), true},
      {std::wstring(L"a\0b", 3), std::wstring(L"a\0c", 3), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::EqualsNoCase(c.a, c.b), c.equal) << PrintToString(c.a) << " " << PrintToString(c.b);
    EXPECT_EQ(util::EqualsNoCase(c.b, c.a), c.equal);
  }
}

TEST(Case, CompareNoCaseOrdersWholeCharacters) {
  struct {
    std::wstring a, b;
    size_t count;
    int expected;
  } cases[] = {
      {L"abc", L"ABC", 3, 0},
      {L"abc", L"ABD", 3, -1},
      {L"B", L"a", 1, 1},
      {L"[", L"a", 1, -1},             // ASCII lower-cased: "[" sorts before the letters
      {L"abcX", L"abcY", 3, 0},        // only count characters
      {L"\u00e9", L"z", 1, 1},         // non-ASCII after ASCII
      {L"\u00ff", L"~", 1, 1},
      {L"\u00e9", L"\u00c9", 1, 1},    // by code point, case and all
      {L"\u0100x", L"\u0100y", 2, -1}, // U+0100 does not end the comparison
      {L"\u0101", L"\u0100", 1, 1},
      {L"\U0001F600", L"\uffff", 1, 1},
      {std::wstring(L"ab\0c", 4), std::wstring(L"ab\0d", 4), 4, 0},
      {std::wstring(L"a\0", 2), L"ab", 2, 0},  // a NUL in either text ends it
      {L"", L"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrintToString(c.a) + " vs " + PrintToString(c.b));
    EXPECT_EQ(util::CompareNoCase(c.a.c_str(), c.b.c_str(), c.count), c.expected);
    EXPECT_EQ(util::CompareNoCase(c.b.c_str(), c.a.c_str(), c.count), -c.expected);
  }
}

TEST(Case, FindCharNoCase) {
  const wchar_t* text = L"aBc\u00e9";
  EXPECT_EQ(util::FindCharNoCase(4, text, L'b'), text + 1);
  EXPECT_EQ(util::FindCharNoCase(4, text, L'C'), text + 2);
  EXPECT_EQ(util::FindCharNoCase(4, text, L'\u00e9'), text + 3);
  EXPECT_EQ(util::FindCharNoCase(4, text, L'\u00c9'), nullptr);
  EXPECT_EQ(util::FindCharNoCase(2, text, L'c'), nullptr);  // beyond the count
  EXPECT_EQ(util::FindCharNoCase(0, text, L'a'), nullptr);
}

// ---- Editing -------------------------------------------------------------------------------

TEST(Editing, Trim) {
  struct {
    std::wstring in, out;
  } cases[] = {
      {L"  a b \t\r\n", L"a b"},
      {std::wstring(L"\0 x \0", 5), L"x"},
      {L"\vx\f", L"x"},
      {L"\u00a0x\u00a0", L"\u00a0x\u00a0"},  // no-break spaces stay
      {L"   ", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(util::Trim(c.in), c.out) << PrintToString(c.in);
}

TEST(Editing, ReplaceAllNeverSearchesInsertedText) {
  struct {
    std::wstring text, oldText, newText, out;
    int count;
  } cases[] = {
      {L"aaa", L"a", L"aa", L"aaaaaa", 3},
      {L"abcabc", L"bc", L"", L"aa", 2},
      {L"a.b.c", L".", L"..", L"a..b..c", 2},
      {L"[[x]]", L"[[", L"[", L"[x]]", 1},
      {L"hello", L"z", L"y", L"hello", 0},
      {L"Hello", L"h", L"j", L"Hello", 0},
      {L"x", L"", L"y", L"x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrintToString(c.text));
    std::wstring text = c.text;
    EXPECT_EQ(util::ReplaceAll(text, c.oldText, c.newText), c.count);
    EXPECT_EQ(text, c.out);
    EXPECT_EQ(util::ReplaceAllCopy(c.text, c.oldText, c.newText), c.out);
  }
}

TEST(Editing, JoinAndSplit) {
  EXPECT_EQ(util::JoinStrings({}, L","), L"");
  EXPECT_EQ(util::JoinStrings({L"a"}, L","), L"a");
  EXPECT_EQ(util::JoinStrings({L"a", L"", L"c"}, L", "), L"a, , c");

  struct {
    std::wstring text, separator;
    std::vector<std::wstring> tokens;
  } cases[] = {
      {L"a,b,c", L",", {L"a", L"b", L"c"}},
      {L"'a,b',c", L",", {L"'a,b'", L"c"}},  // quoted runs stay whole, with their quotes
      {L"a,,b,", L",", {L"a", L"b"}},
      {L"a;;b", L";;", {L"a", L"b"}},
      {L"xAy", L"a", {L"xAy"}},               // case-sensitive
      {L"a b", L"", {L"a b"}},
      {L"", L",", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrintToString(c.text));
    std::vector<std::wstring> list{L"before"};
    EXPECT_EQ(util::SplitString(c.text, c.separator, list), static_cast<int>(c.tokens.size() + 1));
    std::vector<std::wstring> expected{L"before"};
    expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
    EXPECT_EQ(list, expected);
  }
}

TEST(Editing, FirstWordAndNonBreakingSpaces) {
  EXPECT_EQ(util::FirstWord(L"hello big world"), L"hello");
  EXPECT_EQ(util::FirstWord(L"single"), L"single");
  EXPECT_EQ(util::FirstWord(L" lead"), L"");
  EXPECT_EQ(util::FirstWord(L"tab\there"), L"tab\there");

  struct {
    std::wstring in, out;
  } cases[] = {
      {L"a b c", L"a\u00a0b\u00a0c"}, {L" a", L" a"}, {L"\u00a0a b", L" a\u00a0b"}, {L"", L""}, {L"  ", L" \u00a0"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::ToNonBreakingSpaces(c.in), c.out) << PrintToString(c.in);
}

TEST(Editing, AsciiThroughCompatibilityDecomposition) {
  struct {
    std::wstring in, ascii, kd;
  } cases[] = {
      {L"caf\u00e9", L"cafe", L"cafe\u0301"},
      {L"\ufb01ne", L"fine", L"fine"},
      {L"x\u00b2", L"x2", L"x2"},
      {L"\u00c5ngstr\u00f6m", L"Angstrom", L"A\u030angstro\u0308m"},
      {L"\u20ac5 \u65e5", L"5 ", L"\u20ac5 \u65e5"},
      {std::wstring(L"a\0\u00e9", 3), L"ae", std::wstring(L"a\0e\u0301", 4)},
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrintToString(c.in));
    EXPECT_EQ(util::ToAscii(c.in), c.ascii);
    EXPECT_EQ(util::NormalizeKD(c.in), c.kd);
  }
}

// ---- File version --------------------------------------------------------------------------

std::string VersionFixture(uint32_t ms, uint32_t ls) {
  std::string block = "MZ some header bytes";
  block += std::string("\x5C\x00\x34\x00\x00\x00", 6);
  for (char c : std::string("VS_VERSION_INFO")) block += {c, '\0'};
  block += std::string(4, '\0');  // the key's NUL and the padding
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) block += static_cast<char>(v >> (8 * i));
  };
  le32(0xFEEF04BD);
  le32(0x00010000);
  le32(ms);
  le32(ls);
  block += std::string(36, '\0');
  return block;
}

TEST(FileVersion, FormatsTheFileVersionOrGivesZeros) {
  testsupport::TempDir dir;
  const auto app = dir.Write("app.exe", VersionFixture(2 << 16 | 15, 300 << 16 | 7));
  EXPECT_EQ(util::GetFileVersionString(app.wstring()), L"2.015.300.0007");
  const auto big = dir.Write("big.exe", VersionFixture(65535u << 16 | 65535, 65535u << 16 | 65535));
  EXPECT_EQ(util::GetFileVersionString(big.wstring()), L"65535.65535.65535.65535");
  const auto none = dir.Write("none.exe", "MZ nothing here");
  EXPECT_EQ(util::GetFileVersionString(none.wstring()), L"0.0.0.0");
  EXPECT_EQ(util::GetFileVersionString((dir.path() / "missing.exe").wstring()), L"0.0.0.0");
}

}  // namespace
