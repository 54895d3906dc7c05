/*
 * Tests the indexes that map a column's values to row numbers: numeric, string, first-letter hash,
 * double hash and date. Each test adds rows with their keys, then looks them up by text or
 * Variant, and by range where the index supports it, comparing the exact order of the rows. Rows
 * sharing a key come back in the order added, while ranges go by key first.
 */
#include <gtest/gtest.h>

#include "util/data_source_index.h"
#include "util/variant.h"

namespace {

using util::RowList;
using util::Variant;

TEST(NumericIndex, ReadsDecimalAndHexTextIntoOneKey) {
  util::DataSourceIndexNumeric index;
  index.Add(0, L"0x1F");
  index.Add(1, L"31");
  index.Add(2, 31);
  index.Add(3, L"7");
  EXPECT_EQ(index.Find(L"31"), (RowList{0, 1, 2}));
  EXPECT_EQ(index.Find(L"0x1f"), (RowList{0, 1, 2}));
  EXPECT_EQ(index.Find(Variant(31)), (RowList{0, 1, 2}));
  EXPECT_EQ(index.Find(Variant(L"31")), (RowList{0, 1, 2}));
  EXPECT_TRUE(index.Find(Variant()).empty());  // 0, no such key
  EXPECT_TRUE(index.Find(L"8").empty());
  // The addresses are compared, not the contents: two separate indexes must return the very same
  // empty list.
  EXPECT_EQ(&index.Find(L"8"), &util::DataSourceIndexNumeric().Find(L"9"));  // one empty list per kind
  index.Clear();
  EXPECT_TRUE(index.Find(L"31").empty());
}

TEST(NumericIndex, RangesIncludeBothBoundsInKeyOrder) {
  util::DataSourceIndexNumeric index;
  // In key order the rows are 4 (-2), 1 (3), 0 and 3 (5), 2 (9). An empty Variant counts as 0, so
  // the range from empty to 100 leaves out row 4, and -5 to empty gives row 4 alone.
  for (auto [row, key] : {std::pair{0, 5}, {1, 3}, {2, 9}, {3, 5}, {4, -2}}) index.Add(row, key);
  struct Case {
    Variant from, to;
    RowList before, after;
    bool result;
  };
  const Case cases[] = {
      {Variant(3), Variant(5), {}, {1, 0, 3}, true},
      {Variant(5), Variant(5), {}, {0, 3}, true},
      {Variant(4), Variant(4), {}, {}, false},
      {Variant(4), Variant(4), {8}, {8}, true},  // rows held before count
      {Variant(), Variant(100), {}, {1, 0, 3, 2}, true},
      {Variant(-5), Variant(), {}, {4}, true},
      {Variant(9), Variant(3), {}, {}, false},  // reversed bounds give nothing
  };
  for (const Case& c : cases) {
    // FindRange appends to the list it is given. Its result says whether the list holds rows at
    // the end, not whether any were added.
    RowList out = c.before;
    EXPECT_EQ(index.FindRange(c.from, c.to, out), c.result);
    EXPECT_EQ(out, c.after);
  }
}

TEST(StringIndex, FoldsCaseAndFindsPrefixes) {
  util::DataSourceIndexString index;
  index.Add(0, L"Jones");
  index.Add(1, L"jones");
  index.Add(2, L"Johnson");
  // The explicit length of 13 keeps the embedded null in the string. The key ends at that null, so
  // "smith" finds the row.
  index.Add(3, std::wstring(L"Smith\0ignored", 13));
  index.Add(4, L"JONES");
  struct Case {
    std::wstring text;
    RowList prefix;  // Find
    RowList exact;   // FindExact
  };
  // Find returns the rows of a single key, not of all keys sharing the prefix. "Jo" gives just row
  // 2, since "johnson" sorts before "jones".
  const Case cases[] = {
      {L"JONES", {0, 1, 4}, {0, 1, 4}},
      {L"Jo", {2}, {}},  // the first key in index order that begins with it
      {L"Jon", {0, 1, 4}, {}},
      {L"Jx", {}, {}},
      {L"smith", {3}, {3}},
      {std::wstring(L"smith\0x", 7), {3}, {3}},
      {L"Sm", {3}, {}},
      {L"Zz", {}, {}},  // past the last key
      {L"", {}, {}},
      {L"Jonesy", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.Find(c.text), c.prefix) << c.text.size();
    EXPECT_EQ(index.FindExact(c.text), c.exact) << c.text.size();
  }
  EXPECT_EQ(index.Find(Variant(L"jOnEs")), (RowList{0, 1, 4}));

  // An empty text is no prefix of everything: it found nothing above and now matches only a row
  // stored with an empty key.
  index.Add(5, L"");
  EXPECT_EQ(index.Find(L""), RowList{5});
}

TEST(StringIndex, NumbersAreKeyedByTheirTexts) {
  util::DataSourceIndexString index;
  index.Add(0, 12);
  index.Add(1, L"1.50");
  EXPECT_EQ(index.Find(L"12"), RowList{0});
  EXPECT_EQ(index.Find(Variant(1.5)), RowList{1});  // "1.50"
  EXPECT_EQ(index.Find(Variant(12)), RowList{0});
}

TEST(StringIndex, RangesRunFromTheFirstKeyNotBeforeToTheLastNotAfter) {
  util::DataSourceIndexString index;
  index.Add(0, L"banana");
  index.Add(1, L"Apple");
  index.Add(2, L"cherry");
  index.Add(3, L"apricot");
  index.Add(4, L"APPLE");
  struct Case {
    std::wstring from, to;
    RowList rows;
    bool result;
  };
  // The folded keys sort as apple (1, 4), apricot (3), banana (0), cherry (2). From "b" to "c"
  // leaves out cherry, because "cherry" sorts after "c".
  const Case cases[] = {
      {L"apple", L"banana", {1, 4, 3, 0}, true},
      {L"b", L"c", {0}, true},
      {L"a", L"z", {1, 4, 3, 0, 2}, true},
      {L"d", L"z", {}, false},
      {L"cherry", L"apple", {}, false},  // reversed bounds
  };
  for (const Case& c : cases) {
    RowList out;
    EXPECT_EQ(index.FindRange(Variant(c.from), Variant(c.to), out), c.result);
    EXPECT_EQ(out, c.rows);
  }
}

TEST(HashIndexes, BucketByFirstLetter) {
  util::DataSourceIndexHash hash;
  hash.Add(0, L"apple");
  hash.Add(1, L"Avocado");
  hash.Add(2, L"");
  hash.Add(3, L"9lives");
  hash.Add(4, L"_x");
  // Only the first letter is compared, so "ax" returns both rows under "a" though neither begins
  // with it. Callers must still check the rows they get.
  EXPECT_EQ(hash.Find(L"ax"), (RowList{0, 1}));
  // Texts that start with no letter share one bucket, so "0" brings up "9lives" and "_x".
  EXPECT_EQ(hash.Find(L"0"), (RowList{3, 4}));
  EXPECT_EQ(hash.Find(L""), (RowList{0, 1, 2, 3, 4}));
  RowList out;
  EXPECT_FALSE(hash.FindRange(Variant(L"a"), Variant(L"z"), out));
  EXPECT_TRUE(out.empty());
  hash.Clear();
  EXPECT_TRUE(hash.Find(L"").empty());

  util::DataSourceIndexDoubleHash twice;
  twice.Add(0, L"apple");
  twice.Add(1, L"Apricot");
  twice.Add(2, L"banana");
  twice.Add(3, L"");
  EXPECT_EQ(twice.Find(L"APP"), RowList{0});
  EXPECT_EQ(twice.Find(L"ap"), RowList{0});  // "p" first begins "pple"
  EXPECT_EQ(twice.Find(L"bANANA"), RowList{2});
  // Unlike the single hash, an empty text finds nothing here, not even row 3, which was added with
  // one.
  EXPECT_TRUE(twice.Find(L"").empty());
  EXPECT_TRUE(twice.Find(L"c").empty());
  twice.Clear();
  EXPECT_TRUE(twice.Find(L"apple").empty());
}

TEST(DateIndex, KeysAreDayNumbers) {
  util::DataSourceIndexDate index;
  const wxDateTime d1(14, wxDateTime::Dec, 2026, 9, 30);
  const wxDateTime d2(14, wxDateTime::Dec, 2026, 18, 0);
  const wxDateTime d3(2, wxDateTime::Jan, 2027);
  // Year * 10000 + month * 100 + day: 2026, 12 and 14 give 20261214. The time is dropped, so 9:30
  // and 18:00 on one day share a key.
  EXPECT_EQ(util::DataSourceIndexDate::KeyOf(Variant(d1)), 20261214);
  index.Add(0, Variant(d1).ToString());
  index.Add(1, Variant(d2).ToString());
  index.Add(2, Variant(d3).ToString());
  EXPECT_EQ(index.Find(Variant(d2)), (RowList{0, 1}));
  RowList out;
  EXPECT_TRUE(index.FindRange(Variant(d1), Variant(d3), out));
  EXPECT_EQ(out, (RowList{0, 1, 2}));
  out.clear();
  // The start stays at 20270102 and the end is raised to it from 20261214, so only row 2 falls
  // inside. The numeric index gives nothing for reversed bounds.
  EXPECT_TRUE(index.FindRange(Variant(d3), Variant(d1), out));  // up to the larger key
  EXPECT_EQ(out, RowList{2});
}

}  // namespace
