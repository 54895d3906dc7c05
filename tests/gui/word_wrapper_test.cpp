// Word wrapping by character counts, without a display.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gui/draw/word_wrapper.h"

namespace {

using gui::WordWrapper;
using gui::WrapLine;

// Copies the compared parts of a wrapped line: start is the first character, end is one past the
// last, and width is what the wrapper reports.
struct Line {
  int start, end, width;
  bool operator==(const Line& o) const { return start == o.start && end == o.end && width == o.width; }
};

// Lets a failed comparison print the lines as numbers.
std::ostream& operator<<(std::ostream& out, const Line& l) {
  return out << "{" << l.start << ", " << l.end << ", " << l.width << "}";
}

// A "W" is three units wide, as a wide letter is in pixels.
class WideW : public WordWrapper {
 public:
  int TextWidth(const wchar_t* text) const override {
    // A null text counts as empty, as it does in the base class.
    int width = 0;
    for (; text && *text; ++text) width += *text == L'W' ? 3 : 1;
    return width;
  }
};

// Builds the string from pointer and length, since a NUL inside the text would otherwise cut it
// short. It also checks for every line that no inner breaks are reported.
std::vector<Line> Wrap(const WordWrapper& wrapper, const std::wstring& text, int width, bool breakWords) {
  std::vector<Line> lines;
  for (const WrapLine& l : wrapper.Wrap(wxString(text.data(), text.size()), width, breakWords)) {
    EXPECT_TRUE(l.breaks.empty());
    lines.push_back({l.start, l.end, l.width});
  }
  return lines;
}

struct Case {
  const char* what;
  std::wstring text;
  int width;
  // Also changes the reported width of a line ended early: without it such a line reports the
  // width asked for, with it the measured one.
  bool breakWords;
  bool hyphen;  // "-" added as a break character
  bool wide;    // measured by WideW
  std::vector<Line> lines;
};

TEST(WordWrapper, LinesByCase) {
  // The length 5 is needed; without it the literal would end at its NUL.
  const std::wstring nul(L"ab\0cd", 5);
  // In "abc def" at width 5 the blank at 3 belongs to neither line: the first ends at 3, the next
  // starts at 4. The first reports 5, the limit, or 4 when measured, which is "abc" with its
  // blank. A hyphen stays on its line instead, so "well-" ends at 5 and "known" starts there. With
  // combining marks each letter takes two units, and a second letter would make 4, past the limit
  // of 3.
  const Case cases[] = {
      {"empty text", L"", 10, false, false, false, {}},
      {"zero width: one line, newlines not looked at", L"a\nb", 0, false, false, false, {{0, 3, 0}}},
      {"negative width", L"abc", -4, true, false, false, {{0, 3, -4}}},
      {"fits", L"abc def", 7, false, false, false, {{0, 7, 7}}},
      {"last line keeps its trailing blanks", L"abc  ", 9, false, false, false, {{0, 5, 5}}},
      {"two words, width passed", L"abc def", 5, false, false, false, {{0, 3, 5}, {4, 7, 3}}},
      {"two words, width measured with the blank", L"abc def", 5, true, false, false, {{0, 3, 4}, {4, 7, 3}}},
      {"CR LF ends one paragraph", L"ab\r\ncd", 10, false, false, false, {{0, 2, 2}, {4, 6, 2}}},
      {"LF CR ends one paragraph", L"ab\n\rcd", 10, false, false, false, {{0, 2, 2}, {4, 6, 2}}},
      {"CR alone", L"ab\rcd", 10, false, false, false, {{0, 2, 2}, {3, 5, 2}}},
      {"two LF: an empty middle line", L"ab\n\ncd", 10, false, false, false, {{0, 2, 2}, {3, 3, 0}, {4, 6, 2}}},
      {"a final line break: a final empty line", L"ab\n", 10, false, false, false, {{0, 2, 2}, {3, 3, 0}}},
      {"NUL takes no room and does not break", nul, 10, false, false, false, {{0, 5, 4}}},
      {"NUL inside a long word", nul, 3, false, false, false, {{0, 5, 3}}},
      {"hyphen breaks after itself", L"well-known", 6, false, true, false, {{0, 5, 6}, {5, 10, 5}}},
      {"hyphen, measured", L"well-known", 6, true, true, false, {{0, 5, 5}, {5, 10, 5}}},
      {"without the hyphen a long word stays whole", L"well-known", 6, false, false, false, {{0, 10, 6}}},
      {"a long word cut with breakWords", L"abcdefghij", 4, true, false, false, {{0, 4, 4}, {4, 8, 4}, {8, 10, 2}}},
      {"leading blanks before the first break: no lines", L"   abcdef", 2, false, false, false, {}},
      {"Cyrillic word stays whole", L"привет мир", 4, false, false, false, {{0, 6, 4}, {7, 10, 3}}},
      {"Cyrillic word cut like ASCII", L"привет мир", 4, true, false, false, {{0, 4, 4}, {4, 6, 3}, {7, 10, 3}}},
      {"CJK word stays whole", L"漢字漢字漢字", 4, false, false, false, {{0, 6, 4}}},
      {"CJK word cut", L"漢字漢字漢字", 4, true, false, false, {{0, 4, 4}, {4, 6, 2}}},
      {"a letter keeps its combining marks", L"e\u0301e\u0301e\u0301", 3, true, false, false,
       {{0, 2, 2}, {2, 4, 2}, {4, 6, 2}}},
      {"a character wider than the width drops the rest", L"aWb", 2, true, false, true, {{0, 1, 1}}},
      {"extended past the last break: the last word cut", L"ab cdefg hWWW", 11, false, false, true,
       {{0, 10, 10}, {10, 13, 9}}},
      {"a step that reaches the width is undone", L"ab cd WWWW", 9, false, false, true, {{0, 5, 6}, {6, 10, 9}}},
  };
  for (const Case& c : cases) {
    // New wrappers for each case, because an added break character stays with its wrapper and
    // would change the cases after it.
    WordWrapper plain;
    WideW wide;
    // Wrapping goes through the base type, so the wide measure takes effect only as an override of
    // TextWidth.
    WordWrapper& wrapper = c.wide ? static_cast<WordWrapper&>(wide) : plain;
    if (c.hyphen) wrapper.AddBreakChar(L'-');
    EXPECT_EQ(Wrap(wrapper, c.text, c.width, c.breakWords), c.lines) << c.what;
  }
}

TEST(WordWrapper, CountsCharactersAndIsNotChangedByWrapping) {
  WordWrapper wrapper;
  EXPECT_EQ(wrapper.TextWidth(L"abc"), 3);
  EXPECT_EQ(wrapper.TextWidth(L""), 0);
  EXPECT_EQ(wrapper.TextWidth(nullptr), 0);
  // The same wrapper is used twice on the same text; a wrapper that kept anything from the first
  // run would give other lines in the second.
  const auto first = Wrap(wrapper, L"one two three four", 8, true);
  EXPECT_EQ(Wrap(wrapper, L"one two three four", 8, true), first);
}

}  // namespace
