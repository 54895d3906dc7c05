/*
 * Pins down the character helpers with tables of input and expected output: case mapping, the test
 * for letters and digits, compatibility decomposition and escaping for a terminal. The first three
 * work on wide characters, the last on UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"

namespace {

// One wchar_t in gives one out, so sharp s, whose usual capital form is two letters, stays as it
// is. Mapping up and down again need not give the same letter back: dotless i (U+0131) goes up to
// a plain I.
TEST(Unicode, CaseMapsOneCharacterToOne) {
  struct {
    wchar_t c, upper, lower;
  } cases[] = {
      {L'a', L'A', L'a'},           {L'Z', L'Z', L'z'},           {L'1', L'1', L'1'},
      {L'\u00df', L'\u00df', L'\u00df'},  // no single upper-case letter
      {L'\u00e9', L'\u00c9', L'\u00e9'},  {L'\u0131', L'I', L'\u0131'}, {L'\u0130', L'\u0130', L'i'},
      {L'\u01c5', L'\u01c4', L'\u01c6'},  {L'\u4e00', L'\u4e00', L'\u4e00'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::UpperChar(c.c), c.upper) << static_cast<int>(c.c);
    EXPECT_EQ(platform::LowerChar(c.c), c.lower) << static_cast<int>(c.c);
  }
}

TEST(Unicode, LettersAndDigitsOfAnyScript) {
  for (wchar_t c : {L'a', L'Z', L'7', L'\u00e9', L'\u03a9', L'\u4e00', L'\u0661'})
    EXPECT_TRUE(platform::IsAlphaNumeric(c)) << static_cast<int>(c);
  for (wchar_t c : {L' ', L'-', L'\'', L'\u00a0', L'\u2019', L'\0'})
    EXPECT_FALSE(platform::IsAlphaNumeric(c)) << static_cast<int>(c);
}

TEST(Unicode, CompatibilityDecomposition) {
  EXPECT_EQ(platform::NormalizeKD(L"\u00e9"), L"e\u0301");
  // One character can become several: the half sign turns into 1, the fraction slash U+2044 and 2.
  EXPECT_EQ(platform::NormalizeKD(L"\u00bd"), L"1\u20442");
  EXPECT_EQ(platform::NormalizeKD(L"\u2460\u3000"), L"1 ");
  EXPECT_EQ(platform::NormalizeKD(L"\u1ea5"), L"a\u0302\u0301");  // ordered marks
  EXPECT_EQ(platform::NormalizeKD(L""), L"");
  // A lone surrogate is not a character: it becomes U+FFFD rather than failing.
  EXPECT_EQ(platform::NormalizeKD(std::wstring(1, static_cast<wchar_t>(0xD800))), L"\uFFFD");
}

// Escapes are written per byte, not per character: U+009B is C2 9B in UTF-8 and comes out as
// \xC2\x9B. The nul case states its length, 7, because a plain literal would end at the nul.
TEST(Unicode, PrintableTextEscapesWhatATerminalWouldObey) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"ledger/app.exe", "ledger/app.exe"},
      {"caf\xC3\xA9 \xE4\xB8\x80", "caf\xC3\xA9 \xE4\xB8\x80"},  // letters of any script stay
      {"a\x1B[2Jb", "a\\x1B[2Jb"},                                 // ESC
      {"tab\there\nnew\rcr\x7F", "tab\\x09here\\x0Anew\\x0Dcr\\x7F"},
      {"csi\xC2\x9B" "31m", "csi\\xC2\\x9B31m"},                  // C1 control in UTF-8
      {"raw\x9B" "1m", "raw\\x9B1m"},                             // a lone C1 byte
      {"cut\xE4\xB8", "cut\\xE4\\xB8"},                           // a sequence cut short
      {"over\xC0\xAF", "over\\xC0\\xAF"},                         // overlong "/"
      {"back\\x41", "back\\\\x41"},                               // an escape cannot be faked
      {std::string("nul\0end", 7), "nul\\x00end"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::PrintableText(c.in), c.out) << c.in;
}

}  // namespace
