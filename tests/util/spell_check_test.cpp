#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"
#include "util/spell_check.h"

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Aspell's defaults follow the locale of the environment: pin it to the plain C locale,
// where English is the default language and the 8-bit default would not be UTF-8.
class SpellCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { util::GetSpellCheckSettings() = {}; }
  void TearDown() override { util::GetSpellCheckSettings() = {}; }

  testsupport::ScopedEnv all_{"LC_ALL", "C"};
  testsupport::ScopedEnv messages_{"LC_MESSAGES", nullptr};
  testsupport::ScopedEnv lang_{"LANG", "C"};
};

TEST_F(SpellCheckTest, WalksTextCheckingEachWord) {
  util::SpellCheck checker;
  ASSERT_TRUE(checker.HasSpeller()) << platform::ToUtf8(checker.ErrorText());
  EXPECT_EQ(checker.ErrorText(), L"");

  const std::string text = "Hello, wrold!";
  util::SpellCheckCookie cookie;
  util::SpellCheckCookie hello = checker.CheckNext(text, cookie);
  EXPECT_EQ(hello.Word(), "Hello");
  EXPECT_EQ(hello.Position(), 0);
  EXPECT_EQ(hello.Correct(), 1);
  EXPECT_TRUE(hello.Suggestions().empty());

  util::SpellCheckCookie wrold = checker.CheckNext(text, cookie);
  EXPECT_EQ(wrold.Word(), "wrold");
  EXPECT_EQ(wrold.Position(), 7);
  EXPECT_EQ(wrold.Correct(), 0);
  EXPECT_TRUE(Contains(wrold.Suggestions(), "world"));
  EXPECT_EQ(cookie.Word(), "wrold");  // the caller's cookie moved along too

  EXPECT_FALSE(checker.FindNextWord(text, cookie));
  EXPECT_EQ(cookie.Word(), "");
}

struct WordsCase {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, int>> expected;  // word and byte position
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

class FindNextWord : public ::testing::TestWithParam<WordsCase> {};

TEST_P(FindNextWord, FindsWordsAndTheirPositions) {
  const WordsCase& c = GetParam();
  util::GetSpellCheckSettings() = {};
  util::SpellCheck checker;
  util::SpellCheckCookie cookie;
  std::vector<std::pair<std::string, int>> found;
  while (checker.FindNextWord(c.text, cookie)) found.emplace_back(cookie.Word(), cookie.Position());
  EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindNextWord,
    ::testing::Values(
        WordsCase{"DigitsAreNotWords", "123 abc", {{"abc", 4}}},
        WordsCase{"ApostropheInside", "don't stop", {{"don't", 0}, {"stop", 6}}},
        WordsCase{"ApostropheAfter", "dogs' bones", {{"dogs'", 0}, {"bones", 6}}},
        WordsCase{"ApostropheBeforeSkipped", "'quoted'", {{"quoted'", 1}}},
        WordsCase{"OtherSignsEndWords", "a-b_c.d", {{"a", 0}, {"b", 2}, {"c", 4}, {"d", 6}}},
        WordsCase{"Utf8StaysInWord", "caf\xc3\xa9 au lait", {{"caf\xc3\xa9", 0}, {"au", 6}, {"lait", 9}}},
        WordsCase{"DelInsideWord", "ab\x7f" "cd ef", {{"ab\x7f" "cd", 0}, {"ef", 6}}},
        WordsCase{"WordStartsAtAsciiLetter", "\xc3\x89t\xc3\xa9", {{"t\xc3\xa9", 2}}},
        WordsCase{"Empty", "", {}},
        WordsCase{"NoLetters", " 42, !? ", {}}));

TEST_F(SpellCheckTest, WordAfterNonAsciiTextIsFoundInBothForms) {
  util::SpellCheck checker;
  ASSERT_TRUE(checker.HasSpeller()) << platform::ToUtf8(checker.ErrorText());
  const std::wstring wide = L"Gr\u00fc\u00dfe aus K\u00f6ln \u20ac5, wrold ist falsch. Ende";
  const std::string narrow = platform::ToUtf8(wide);

  util::SpellCheckCookie cookie;
  util::SpellCheckCookie found;
  do {
    found = checker.CheckNext(narrow, cookie);
  } while (!found.Word().empty() && found.Word() != "wrold");
  ASSERT_EQ(found.Word(), "wrold");
  EXPECT_EQ(found.Correct(), 0);
  EXPECT_TRUE(Contains(found.Suggestions(), "world"));
  EXPECT_EQ(narrow.substr(found.Position(), 5), "wrold");

  const util::SpellCheckContext context = checker.GetWordContext(wide, found);
  EXPECT_EQ(context.text, L"wrold ist falsch");
  EXPECT_EQ(context.offset, 0);
  EXPECT_EQ(wide.substr(context.start + context.offset, 5), L"wrold");
}

struct ContextCase {
  const char* name;
  std::wstring text;
  std::wstring word;  // the word to walk to
  std::wstring context;
  int offset;
};

void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.name; }

class WordContext : public ::testing::TestWithParam<ContextCase> {};

TEST_P(WordContext, CutsAtPunctuationOrSixthBlank) {
  const ContextCase& c = GetParam();
  util::GetSpellCheckSettings() = {};
  util::SpellCheck checker;
  const std::string narrow = platform::ToUtf8(c.text);
  util::SpellCheckCookie cookie;
  while (checker.FindNextWord(narrow, cookie) && platform::FromUtf8(cookie.Word()) != c.word) {
  }
  ASSERT_EQ(platform::FromUtf8(cookie.Word()), c.word);
  const util::SpellCheckContext context = checker.GetWordContext(c.text, cookie);
  EXPECT_EQ(context.text, c.context);
  EXPECT_EQ(context.offset, c.offset);
  EXPECT_EQ(c.text.substr(context.start, context.text.size()), context.text);
  EXPECT_EQ(context.text.substr(context.offset, c.word.size()), c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WordContext,
    ::testing::Values(
        ContextCase{"SixBlanksEachSide", L"one two three four five six seven eight nine ten eleven twelve thirteen",
                    L"seven", L"two three four five six seven eight nine ten eleven twelve", 24},
        ContextCase{"PunctuationEachSide", L"First. Second  wrold here; more", L"wrold", L"Second  wrold here", 8},
        ContextCase{"ApostropheIsNoStop", L"it's wrold's end", L"wrold's", L"it's wrold's end", 5},
        ContextCase{"WholeShortText", L"wrold", L"wrold", L"wrold", 0},
        ContextCase{"NonAsciiBefore", L"\u00e9t\u00e9 \u65e5\u672c wrold", L"wrold", L"\u00e9t\u00e9 \u65e5\u672c wrold", 7},
        ContextCase{"NonAsciiInWord", L"x \u00fcber-wrold y", L"ber", L"x \u00fcber", 3}));

TEST_F(SpellCheckTest, MissingDictionaryLeavesNoSpeller) {
  util::GetSpellCheckSettings().language = "xx";
  util::SpellCheck checker;
  EXPECT_FALSE(checker.HasSpeller());
  EXPECT_EQ(checker.ErrorText(), L"No word lists can be found for the language \"xx\".");
  const util::SpellCheckCookie cookie = checker.CheckWord("hello");
  EXPECT_EQ(cookie.Word(), "");
  EXPECT_EQ(cookie.Correct(), 0);
  EXPECT_TRUE(cookie.Suggestions().empty());

  util::GetSpellCheckSettings().language = "en_US";
  checker.Init();
  EXPECT_TRUE(checker.HasSpeller());
  EXPECT_EQ(checker.ErrorText(), L"");
  EXPECT_EQ(checker.CheckWord("hello").Correct(), 1);
}

TEST_F(SpellCheckTest, WordsAndSuggestionsAreUtf8) {
  testsupport::TempDir dir;
  const auto personal = dir.Write("words.pws", "personal_ws-1.1 en 1 utf-8\nna\xc3\xafvet\xc3\xa9\n");
  util::GetSpellCheckSettings().personalFile = personal.string();
  util::SpellCheck checker;
  ASSERT_TRUE(checker.HasSpeller()) << platform::ToUtf8(checker.ErrorText());
  EXPECT_EQ(checker.CheckWord("na\xc3\xafvet\xc3\xa9").Correct(), 1);
  const util::SpellCheckCookie cookie = checker.CheckWord("na\xc3\xafvetee");
  EXPECT_EQ(cookie.Correct(), 0);
  EXPECT_TRUE(Contains(cookie.Suggestions(), "na\xc3\xafvet\xc3\xa9"));
}

TEST_F(SpellCheckTest, SessionWordsLastWithTheSpellerAndPersonalWordsAreSaved) {
  testsupport::TempDir dir;
  util::GetSpellCheckSettings().personalFile = (dir.path() / "mine.pws").string();
  {
    util::SpellCheck checker;
    ASSERT_TRUE(checker.HasSpeller()) << platform::ToUtf8(checker.ErrorText());
    EXPECT_EQ(checker.CheckWord("Qwxyzzy").Correct(), 0);
    EXPECT_TRUE(checker.AddToSession("Qwxyzzy"));
    EXPECT_EQ(checker.CheckWord("Qwxyzzy").Correct(), 1);
    EXPECT_TRUE(checker.AddToPersonal("Plorbix"));
    EXPECT_TRUE(checker.SaveWordLists());
  }
  const std::string saved = testsupport::ReadFile(dir.path() / "mine.pws");
  EXPECT_NE(saved.find("Plorbix"), std::string::npos);
  EXPECT_EQ(saved.find("Qwxyzzy"), std::string::npos);
  util::SpellCheck later;
  EXPECT_EQ(later.CheckWord("Qwxyzzy").Correct(), 0);
  EXPECT_EQ(later.CheckWord("Plorbix").Correct(), 1);

  util::GetSpellCheckSettings().language = "xx_NOWHERE";
  util::SpellCheck none;
  EXPECT_FALSE(none.HasSpeller());
  EXPECT_FALSE(none.AddToSession("word"));
  EXPECT_FALSE(none.AddToPersonal("word"));
  EXPECT_FALSE(none.SaveWordLists());
}

TEST(ReplaceWords, ReplacesWordsAsTheWalkDrawsThem) {
  struct Case {
    std::wstring text, word, replacement, expected;
    int count;
  };
  const Case cases[] = {
      {L"teh tehran teh", L"teh", L"the", L"the tehran the", 2},
      {L"steh teh's teh", L"teh", L"the", L"steh teh's the", 1},
      {L"2teh teh2", L"teh", L"the", L"2the the2", 2},
      {L"", L"teh", L"the", L"", 0},
  };
  for (const Case& c : cases) {
    std::wstring text = c.text;
    EXPECT_EQ(util::ReplaceWords(text, c.word, c.replacement), c.count) << c.text;
    EXPECT_EQ(text, c.expected);
  }
  std::wstring text = L"teh and teh";
  size_t at = 8;
  util::ReplaceWords(text, L"teh", L"thee", &at);
  EXPECT_EQ(at, 9u) << "the later word moved by the longer one before it";
}

}  // namespace
