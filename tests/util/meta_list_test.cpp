/*
 * Checks the parser that turns text such as "a(1), b('x')" into an ordered list of named entries
 * with typed arguments. Expected lists are written as type and text pairs, and one helper walks a
 * parsed list beside them. The remaining tests cover appending and access outside the valid range.
 */
#include "util/meta_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using util::MetaList;
using util::Variant;

// An argument as its type and text.
struct Arg {
  // In the cases below 1 is an integer, 3 a floating-point number and 4 a string.
  int type;
  std::wstring text;
};

struct Entry {
  std::wstring name;
  std::vector<Arg> args;
};

void ExpectList(const MetaList& list, const std::vector<Entry>& expected, const char* name) {
  SCOPED_TRACE(name);
  // A wrong count ends the helper at once, so later mismatches do not bury the real cause.
  ASSERT_EQ(list.GetEntryCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const util::MetaEntry& entry = list.GetEntry(static_cast<int>(i));
    EXPECT_EQ(platform::ToUtf8(entry.GetName()), platform::ToUtf8(expected[i].name));
    ASSERT_EQ(entry.GetValueCount(), static_cast<int>(expected[i].args.size()));
    for (size_t k = 0; k < expected[i].args.size(); ++k) {
      const Variant v = entry.GetValue(static_cast<int>(k));
      EXPECT_EQ(v.GetType(), expected[i].args[k].type) << k;
      EXPECT_EQ(platform::ToUtf8(v.ToString(0, -1)), platform::ToUtf8(expected[i].args[k].text)) << k;
    }
  }
}

TEST(MetaList, ParsesEntriesAndTypedArguments) {
  struct Case {
    const char* name;
    std::wstring text;
    std::vector<Entry> entries;
  };
  // The parser is lenient. A missing closing bracket is accepted, "12abc" reads as 12, and a lone
  // quote gives an empty string. Doubled quotes stay doubled. In "x y" the second bare word
  // becomes an argument of the first and reads as the number 0.
  const Case cases[] = {
      {"Mixed",
       L"lookup('a b', 2, 1.5, 0x10) other()",
       {{L"lookup", {{4, L"a b"}, {1, L"2"}, {3, L"1.500000"}, {1, L"16"}}}, {L"other", {}}}},
      {"SpaceBeforeBracket", L"name ('x')", {{L"name", {{4, L"x"}}}}},
      {"DoubledQuote", L"q('it''s')", {{L"q", {{4, L"it''s"}}}}},
      {"DoubleQuotes", L"q(\"say, hi\")", {{L"q", {{4, L"say, hi"}}}}},
      {"LoneQuote", L"q(')", {{L"q", {{4, L""}}}}},
      {"BareWords", L"x y", {{L"x", {{1, L"0"}}}}},
      {"NegativeAndLeadingDigits", L"n(-4, 12abc)", {{L"n", {{1, L"-4"}, {1, L"12"}}}}},
      {"Unclosed", L"a(1, 2", {{L"a", {{1, L"1"}, {1, L"2"}}}}},
      {"CommasBetweenEntries", L"a(1), b(2)\n\tc", {{L"a", {{1, L"1"}}}, {L"b", {{1, L"2"}}}, {L"c", {}}}},
      {"Empty", L"", {}},
  };
  for (const Case& c : cases) ExpectList(MetaList(c.text), c.entries, c.name);
}

TEST(MetaList, ParseAppends) {
  MetaList list(L"a(1)");
  EXPECT_TRUE(list.Parse(L"b(2)"));
  ExpectList(list, {{L"a", {{1, L"1"}}}, {L"b", {{1, L"2"}}}}, "appended");
}

TEST(MetaList, OutOfRangeGivesTheEmptyEntryAndValue) {
  const MetaList list(L"a(1) b()");
  for (int i : {-1, 2, 5}) {
    const util::MetaEntry& entry = list.GetEntry(i);
    // Compared by address: a bad index returns one shared empty entry, so callers need no null
    // check.
    EXPECT_EQ(&entry, &util::MetaEntry::Empty()) << i;
    EXPECT_TRUE(entry.GetName().empty());
    EXPECT_EQ(entry.GetValueCount(), 0);
  }
  const util::MetaEntry& a = list.GetEntry(0);
  EXPECT_EQ(a.GetValue(-1).GetType(), 0);
  EXPECT_EQ(a.GetValue(1).GetType(), 0);
  EXPECT_EQ(a.GetValue(0).ToInt(), 1);
  // A copy: changing it leaves the list alone.
  Variant copy = a.GetValue(0);
  copy.SetInt(9);
  EXPECT_EQ(a.GetValue(0).ToInt(), 1);
}

}  // namespace
