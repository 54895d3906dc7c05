/*
 * Runs short texts through util::StringTokeniser and compares the full list of tokens with the
 * expected one. The parameterised table varies the set and mode numbers of the constructor. Most
 * of the tests after it choose set 99 and add their own delimiters. Tokens drains the tokeniser,
 * so a second reading needs SetText first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/tokeniser.h"

namespace {

std::vector<std::wstring> Tokens(util::StringTokeniser& t) {
  std::vector<std::wstring> out;
  while (t.HasMoreTokens()) out.push_back(t.NextToken());
  return out;
}

struct Case {
  const char* name;
  const wchar_t* text;
  int set;
  int mode;
  std::vector<std::wstring> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TokeniserCases : public ::testing::TestWithParam<Case> {};

TEST_P(TokeniserCases, CutsAsSpecified) {
  const Case& c = GetParam();
  util::StringTokeniser t(c.text, c.set, c.mode);
  EXPECT_EQ(Tokens(t), c.expected) << "text: " << std::string(c.text, c.text + std::wcslen(c.text));
}

// The mode decides what becomes of a delimiter: for x>=10 in set 1, mode 0 drops >= and mode 2
// returns it as a token, while mode 1 leaves a delimiter at the end of the token before it. Blanks
// alone still give one empty token. The names become test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, TokeniserCases,
    ::testing::Values(
        Case{"TwoBlanks", L"a  b", 0, 0, {L"a", L"b"}},
        Case{"OnlyBlanks", L"   ", 0, 0, {L""}},
        Case{"LineEnds", L"one\r\ntwo\n\rthree\nfour", 0, 0, {L"one", L"two", L"three", L"four"}},
        Case{"OperatorKept", L"x>=10", 1, 2, {L"x", L">=", L"10"}},
        Case{"OperatorDropped", L"x>=10", 1, 0, {L"x", L"10"}},
        Case{"QuotedRunKept", L"'a b' == c", 1, 2, {L"'a b'", L" ", L"==", L" ", L"c"}},
        Case{"QuotedRunDropped", L"'a b' == c", 1, 0, {L"'a b'", L"c"}},
        Case{"DoubledQuote", L"'it''s' x", 1, 0, {L"'it''s'", L"x"}},
        Case{"UnterminatedQuote", L"'abc de", 1, 0, {L"'abc", L"de"}},
        Case{"DoubleQuotes", L"\"q\"+1", 1, 2, {L"\"q\"", L"+", L"1"}},
        Case{"LongOperators", L"a!=b||c", 1, 2, {L"a", L"!=", L"b", L"||", L"c"}},
        Case{"LineSet", L"line1\nline 2", 2, 0, {L"line1", L"line 2"}},
        Case{"LineSetKeepsEnd", L"a\nb", 2, 1, {L"a\n", L"b"}},
        Case{"NonAsciiText", L"\u00e9t\u00e9 x", 0, 0, {L"\u00e9t\u00e9", L"x"}},
        Case{"NoBuiltInSet", L"a b", 7, 0, {L"a b"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Tokeniser, ModeOneKeepsAddedDelimiterAtTheEnd) {
  util::StringTokeniser t(L"a,b", 99, 1);
  t.AddDelimiter(L",");
  EXPECT_EQ(Tokens(t), (std::vector<std::wstring>{L"a,", L"b"}));
}

TEST(Tokeniser, CaseInsensitiveDelimiterMatchesAnyCase) {
  util::StringTokeniser t(L"x and y And z AND w", 99, 0, false);
  t.AddDelimiter(L" AND ");
  EXPECT_EQ(Tokens(t), (std::vector<std::wstring>{L"x", L"y", L"z", L"w"}));

  // With exact case only the capital AND cuts. That "x and y" stays whole also shows that set 99
  // does not cut at blanks.
  util::StringTokeniser exact(L"x and y AND z", 99, 0, true);
  exact.AddDelimiter(L" AND ");
  EXPECT_EQ(Tokens(exact), (std::vector<std::wstring>{L"x and y", L"z"}));
}

TEST(Tokeniser, DelimiterStartingAboveAsciiNeverMatches) {
  util::StringTokeniser t(L"a\u00a7b", 99, 0);
  t.AddDelimiter(L"\u00a7");
  EXPECT_EQ(Tokens(t), (std::vector<std::wstring>{L"a\u00a7b"}));
}

TEST(Tokeniser, FirstAddedDelimiterInABucketWins) {
  // "<" and "<>" share a bucket: added first, "<" hides the longer one.
  util::StringTokeniser t(L"a<>b", 99, 2);
  t.AddDelimiter(L"<");
  t.AddDelimiter(L"<>");
  EXPECT_EQ(Tokens(t), (std::vector<std::wstring>{L"a", L"<", L">b"}));
}

TEST(Tokeniser, CopiedDelimiterOutlivesCallerText) {
  util::StringTokeniser t(L"a;b", 99, 0);
  {
    std::wstring sep = L";";
    // With false the tokeniser needs its own copy: sep is destroyed at the closing brace, before
    // Tokens searches for it.
    t.AddDelimiter(sep.c_str(), false);
  }
  EXPECT_EQ(Tokens(t), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(Tokeniser, QuoteCharKeepsFirstEntryAndCloseDefaultsToOpen) {
  util::StringTokeniser t(L"[a b] |c d| e", 0, 0);
  t.AddQuoteChar(L'[', L']');
  t.AddQuoteChar(L'[', L'|');  // ignored: "[" is already a quote
  t.AddQuoteChar(L'|');
  EXPECT_EQ(Tokens(t), (std::vector<std::wstring>{L"[a b]", L"|c d|", L"e"}));
}

TEST(Tokeniser, SetTextRestartsAndClearDropsEverything) {
  util::StringTokeniser t(L"a b", 0, 0);
  EXPECT_EQ(t.NextToken(), L"a");
  // One token has been taken by now, so a position kept from the old text would skip c.
  t.SetText(L"c d");
  EXPECT_EQ(Tokens(t), (std::vector<std::wstring>{L"c", L"d"}));
  t.Clear();
  EXPECT_FALSE(t.HasMoreTokens());
  t.SetText(L"c d");
  EXPECT_EQ(Tokens(t), (std::vector<std::wstring>{L"c d"}));
  // Past the end the result is an empty string, which OnlyBlanks shows can also be a real token;
  // HasMoreTokens tells the two apart.
  EXPECT_EQ(t.NextToken(), L"");
}

}  // namespace
