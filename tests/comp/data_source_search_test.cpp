// Searches, indexes and the bindings through which expressions read a data source.
#include <gtest/gtest.h>

#include "test_support.h"
#include "comp/data_source_manual.h"
#include "data_source_support.h"
#include "test_functions.h"

namespace {

using util::Variant;

// The tests rely on these positions. Ids are the row number plus one, so sorting by id downwards
// reverses the rows; amount 10 sits on rows 0, 2 and 4; "jones" appears twice in different case;
// and several names share the prefix "jo", one of them being exactly that.
const std::vector<Person> kNames = {
    {1, L"Johnson", 10}, {2, L"jones", 20}, {3, L"Jo", 10}, {4, L"o'brien", 30}, {5, L"JONES", 10}, {6, L"smith", 31},
};

// The steps form a chain: each search starts from the current row that the one before left. Mode 0
// finds the first match and 2 the next one, mode 1 the last and 3 the previous one. With matches
// on rows 0, 2 and 4 the forward steps give 0, 2, 4 and then a miss, which sets the current row to
// -1. Mode 1 starts from the end, so it works after that miss.
TEST(DataSourceFindRow, EveryModeAndBothEnds) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kNames);
  auto ten = [](util::DataSourceRowView& view) { return view.GetValue(2).ToInt() == 10; };
  struct Step {
    int mode;
    bool found;
    int current;
  } steps[] = {
      {0, true, 0}, {2, true, 2}, {2, true, 4}, {2, false, -1},  // forward to the end
      {1, true, 4}, {3, true, 2}, {3, true, 0}, {3, false, -1},  // backward to the start
      {7, true, 0},                                              // other modes as 0
  };
  for (const Step& s : steps) {
    EXPECT_EQ(source.FindRow(ten, s.mode), s.found) << s.mode;
    EXPECT_EQ(source.GetCurrentRow(), s.current) << s.mode;
  }
  // Mode 2 on the last row and mode 3 on row 0 find nothing.
  source.SetCurrentRow(5);
  // The predicate accepts all rows, so a miss proves that the search begins after the current row
  // and does not test that row again.
  EXPECT_FALSE(source.FindRow([](util::DataSourceRowView&) { return true; }, 2));
  EXPECT_EQ(source.GetCurrentRow(), -1);
  source.SetCurrentRow(0);
  EXPECT_FALSE(source.FindRow([](util::DataSourceRowView&) { return true; }, 3));
  EXPECT_EQ(source.GetCurrentRow(), -1);
  // An empty predicate is answered with false instead of being called.
  EXPECT_FALSE(source.FindRow(nullptr));

  // The view is the row search's own: the source twice and a public row.
  source.SortByColumn(L"id", 1);
  ASSERT_TRUE(source.FindRow([&source](util::DataSourceRowView& view) {
    return view.source == &source && view.second == &source && !view.stored && view.GetString(1) == L"Jo";
  }));
  // Sorted downwards by id the order is 6, 5, 4, 3, so Jo with id 3 is on public row 3.
  EXPECT_EQ(source.GetCurrentRow(), 3);
  EXPECT_TRUE(source.begin() == util::DataSourceRowView(&source, &source, 0));
  // One past the last of the six rows, as usual for an end iterator.
  EXPECT_EQ(source.end().row, 6);
}

TEST(DataSourceFindRow, ByFormula) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kNames);
  // Amounts above 20 are on rows 3 and 5, and ids above 4 on rows 4 and 5, which leaves row 5.
  ASSERT_TRUE(source.FindRowByExpression(L"[amount] > 20 && [id] > 4"));
  EXPECT_EQ(source.GetCurrentRow(), 5);
  ASSERT_TRUE(source.FindRowByExpression(comp::Expression(L"[amount] == 10"), 1));
  EXPECT_EQ(source.GetCurrentRow(), 4);
  EXPECT_FALSE(source.FindRowByExpression(L"[amount] > 100"));
  EXPECT_EQ(source.GetCurrentRow(), -1);
}

// Text keys sharing a prefix, with and without an index: the same rows in every mode.
TEST(DataSourceFindValue, IndexedAndUnindexedAgree) {
  // Two tables with equal rows, one of them indexed. The filter is added after the indexes and
  // hides smith, so the index must drop that row too, or the search for "smith" would give
  // different answers.
  util::DataSourceManual plain(PeopleFields()), indexed(PeopleFields());
  AddPeople(plain, kNames);
  AddPeople(indexed, kNames);
  ASSERT_TRUE(indexed.AddIndexByName(L"name"));
  ASSERT_TRUE(indexed.AddIndexByName(L"amount"));
  plain.AddFilter(L"[id] != 6");
  indexed.AddFilter(L"[id] != 6");
  struct Case {
    int column;
    Variant value;
    int mode;
    // Matters for modes 2 and 3, which search from the current row. For example, mode 2 from row 1
    // should pass on to the second "jones" on row 4, and mode 3 from row 1 has nothing before it.
    int start;  // current row before the search
  } cases[] = {
      {1, Variant(L"Jo"), 0, -1},    {1, Variant(L"jo"), 1, -1},    {1, Variant(L"jon"), 0, -1},
      {1, Variant(L"Jones"), 0, -1}, {1, Variant(L"Jones"), 2, 1},  {1, Variant(L"jones"), 1, -1},
      {1, Variant(L"jones"), 3, 4},  {1, Variant(L"jones"), 3, 1},  {1, Variant(L"smith"), 0, -1},
      {2, Variant(10), 0, -1},       {2, Variant(10), 2, 0},        {2, Variant(10), 3, 2},
      {2, Variant(L"20"), 0, -1},    {2, Variant(99), 0, -1},
  };
  for (const Case& c : cases) {
    // Both tables start from the same row, because the previous case has moved it.
    plain.SetCurrentRow(c.start);
    indexed.SetCurrentRow(c.start);
    const bool a = plain.FindValue(c.column, c.value, c.mode);
    const bool b = indexed.FindValue(c.column, c.value, c.mode);
    const std::wstring what = c.value.ToString() + L" mode " + std::to_wstring(c.mode);
    EXPECT_EQ(a, b) << what;
    EXPECT_EQ(plain.GetCurrentRow(), indexed.GetCurrentRow()) << what;
  }
  // The same found rows, spelled out.
  indexed.SetCurrentRow(-1);
  // The loop compares the tables with each other and would miss an error that both share, so this
  // result is pinned to a row: the last "jones" is on row 4.
  ASSERT_TRUE(indexed.FindValue(1, Variant(L"JONES"), 1));
  EXPECT_EQ(indexed.GetCurrentRow(), 4);
  // "J" begins four names but equals none. FindValue compares whole values; matching by prefix is
  // left to Seek.
  EXPECT_FALSE(indexed.FindValue(1, Variant(L"J")));
  EXPECT_EQ(indexed.GetCurrentRow(), -1);
}

TEST(DataSourceFindValue, ByNameAndByFormula) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kNames);
  ASSERT_TRUE(source.FindValueByName(L"NAME", Variant(L"smith")));
  EXPECT_EQ(source.GetCurrentRow(), 5);
  // "=" and a formula: the first row whose value equals the value's text.
  ASSERT_TRUE(source.FindValueByName(L"=[amount] * 2", Variant(60)));
  // Amount 30 on row 3 is the first that doubles to 60.
  EXPECT_EQ(source.GetCurrentRow(), 3);
  // An apostrophe in the value stays inside the quoted text.
  testsupport::DebugLines lines;
  ASSERT_TRUE(source.FindValueByName(L"=[name]", Variant(L"O'Brien")));
  EXPECT_EQ(source.GetCurrentRow(), 3);
  // If the apostrophe closed the quoted text, 1 == 1 would become part of the formula and rows
  // could match. Kept as plain text, the value equals no name.
  EXPECT_FALSE(source.FindValueByName(L"=[name]", Variant(L"x' || 1 == 1 || 'y")));
  EXPECT_EQ(source.GetCurrentRow(), -1);
  EXPECT_TRUE(lines.Take().empty());
}

// A source with a lookup of its own, for Seek's fallback.
class OwnLookup : public util::DataSourceManual {
 public:
  using DataSourceManual::DataSourceManual;
  // Stands in for a lookup of the source's own: it notes the column and text it was asked for and
  // returns the stored row set in answer, where -1 means none.
  int FindStoredRow(int column, const std::wstring& text) override {
    asked.push_back(std::to_wstring(column) + L":" + text);
    return answer;
  }
  std::vector<std::wstring> asked;
  int answer = -1;
};

// Text columns match by prefix regardless of case, numeric columns by the whole number. So "3"
// finds nothing although 30 and 31 begin with it, "0x1e" is read as 30 and finds row 3, and empty
// text is not taken as 0.
TEST(DataSourceSeek, PrefixesWholeNumbersAndTheFallback) {
  for (bool indexed : {false, true}) {
    // Built anew for each pass, so the list of questions starts empty.
    OwnLookup source(PeopleFields());
    AddPeople(source, kNames);
    if (indexed) {
      source.AddIndex(1);
      source.AddIndex(2);
    }
    // An index answers the key equal to the text before the first key that begins with it.
    struct Case {
      int column;
      const wchar_t* text;
      int row;
      // Differs from row for "jo" alone: without an index the first row beginning with it is
      // Johnson on row 0, while the index prefers the equal key Jo on row 2.
      int indexedRow;
    } cases[] = {
        {1, L"jon", 1, 1}, {1, L"JOH", 0, 0}, {1, L"jo", 0, 2},   {1, L"o'", 3, 3}, {1, L"x", -1, -1},
        {2, L"31", 5, 5},  {2, L"3", -1, -1}, {2, L"0x1e", 3, 3}, {2, L"", -1, -1},
    };
    for (const Case& c : cases) {
      source.Seek(c.column, c.text);
      EXPECT_EQ(source.GetCurrentRow(), indexed ? c.indexedRow : c.row) << c.text << (indexed ? " indexed" : "");
    }
    // The source's own lookup is asked after a miss and not after a hit, so the list holds the
    // three failed cases in table order, with or without indexes.
    EXPECT_EQ(source.asked, (std::vector<std::wstring>{L"1:x", L"2:3", L"2:"})) << indexed;
  }
  // The fallback's stored row becomes its public row; rows that are not visible give none.
  OwnLookup source(PeopleFields());
  AddPeople(source, kNames);
  source.SortByColumn(L"id", 1);
  source.answer = 1;
  ASSERT_TRUE(source.Seek(1, L"nothing"));
  // Stored row 1 has id 2, which is fifth in the order 6, 5, 4, 3, 2, 1 and therefore public row
  // 4.
  EXPECT_EQ(source.GetCurrentRow(), 4);
  source.AddFilter(L"[id] > 2");
  // The lookup still answers stored row 1, but the filter hides id 2. With no public row to go to,
  // the search counts as a miss and clears the current row.
  EXPECT_FALSE(source.Seek(1, L"nothing"));
  EXPECT_EQ(source.GetCurrentRow(), -1);
}

TEST(DataSourceSeek, UnknownColumnsLeaveTheCurrentRow) {
  testsupport::DebugLines lines;
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kNames);
  source.SetCurrentRow(2);
  // An unknown column ends the call before the search, so the current row stays at 2. A search
  // that runs and finds nothing would set it to -1.
  EXPECT_FALSE(source.SeekByName(L"nosuch", L"Jo"));
  EXPECT_FALSE(source.Seek(-1, L"Jo"));
  EXPECT_EQ(source.GetCurrentRow(), 2);
  EXPECT_TRUE(lines.Take().empty());
  ASSERT_TRUE(source.SeekByName(L"Name", L"sm"));
  EXPECT_EQ(source.GetCurrentRow(), 5);
}

TEST(DataSourceRowViews, ReportingCurrency) {
  util::DataSourceManual source({util::DataSourceField(L"code", util::VariantString),
                                 util::DataSourceField(L"reporting_currency", util::VariantInt)});
  source.AddRow({Variant(L"EUR"), Variant(0)});
  source.AddRow({Variant(L"GBP"), Variant(1)});
  ASSERT_TRUE(source.FindRow([](util::DataSourceRowView& view) { return view.GetReportingCurrency() == 1; }));
  // With no row given, the value comes from the current row, which FindRow has just set to row 1.
  EXPECT_EQ(source.GetString(0), L"GBP");
  // Row 7 does not exist, and the answer falls back to 0 instead of throwing.
  EXPECT_EQ(util::DataSourceRowView(&source, nullptr, 7).GetReportingCurrency(), 0);
  EXPECT_EQ(util::DataSourceRowView().GetValue(0).GetType(), util::VariantNone);
}

// Follows parents upwards from the proposed one and answers whether the chain ends properly. A
// proposed parent of 0 means that the stored parent is followed: otherwise item 4 would pass at
// once instead of failing on its loop. Proposing 3 for item 1 walks 3, 2, 1 and fails on meeting
// the item itself, while proposing 7 passes because 7 is stored as its own parent.
TEST(DataSourceParentChain, LoopsMissingIdsAndSelf) {
  util::DataSourceManual source({util::DataSourceField(L"id", util::VariantInt),
                                 util::DataSourceField(L"parent", util::VariantInt)});
  // 3 -> 2 -> 1 -> 0; 4 -> 5 -> 4 (a loop); 6 -> 9 (missing); 7 -> 7 (its own parent).
  for (auto [id, parent] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}, {4, 5}, {5, 4}, {6, 9}, {7, 7}})
    source.AddRow({Variant(id), Variant(parent)});
  struct Case {
    int id;
    int proposed;
    bool sound;
  } cases[] = {
      {3, 0, true},   // ends at 0
      {1, 3, false},  // 3's chain leads back to 1
      {1, 7, true},   {2, 1, true},
      {4, 0, false},  // a loop
      {6, 0, false},  // 9 has no row
      {8, 0, false},  // 8 has no row
      {7, 0, true},   // a stored parent equal to its own id ends the chain
      {2, 2, false},  // an item cannot become its own parent
  };
  for (const Case& c : cases) EXPECT_EQ(source.CheckParentChain(L"id", L"parent", c.id, c.proposed), c.sound) << c.id;
}

TEST(DataSourceIndexes, KindsRowsAndUpkeep) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kNames);
  // Without an index the answer is empty even though two rows match, so an empty list does not
  // prove that the value is absent.
  EXPECT_TRUE(source.GetIndexRows(1, Variant(L"jones")).empty());
  ASSERT_TRUE(source.AddIndexByName(L"id"));
  ASSERT_TRUE(source.AddIndexByName(L"name"));
  // The kind of index follows the column type: numeric for the int id, string for the name.
  EXPECT_NE(dynamic_cast<util::DataSourceIndexNumeric*>(source.GetIndex(0)), nullptr);
  EXPECT_NE(dynamic_cast<util::DataSourceIndexString*>(source.GetIndex(1)), nullptr);
  EXPECT_TRUE(source.HasIndexByName(L"NAME"));
  EXPECT_FALSE(source.HasIndex(2));
  EXPECT_EQ(source.GetIndex(2), nullptr);
  // Column 3 does not exist; the call answers false where the stored accessors would throw.
  EXPECT_FALSE(source.AddIndex(3));

  EXPECT_EQ(source.GetIndexRows(1, Variant(L"jones")), (util::RowList{1, 4}));
  EXPECT_TRUE(source.GetIndexRows(1, Variant(L"jon")).empty());  // whole keys only
  EXPECT_EQ(source.GetIndexRows(0, Variant(4)), util::RowList{3});
  // A numeric index also accepts the number as text.
  EXPECT_EQ(source.GetIndexRows(0, Variant(L"4")), util::RowList{3});

  // Indexes hold public rows and follow the row maps.
  source.SortByColumn(L"id", 1);
  // The same list as before the sort, but with the rows exchanged: id 5 is now on public row 1 and
  // id 2 on row 4.
  EXPECT_EQ(source.GetIndexRows(1, Variant(L"jones")), (util::RowList{1, 4}));
  EXPECT_EQ(source.GetIndexRows(0, Variant(6)), util::RowList{0});
  source.AddFilter(L"[amount] == 10");
  // The filter leaves ids 5, 3 and 1 in that order, so JONES moves to row 0, and id 2 is no longer
  // found below.
  EXPECT_EQ(source.GetIndexRows(1, Variant(L"JONES")), util::RowList{0});
  EXPECT_TRUE(source.GetIndexRows(0, Variant(2)).empty());

  // A given index replaces the old one.
  ASSERT_TRUE(source.AddIndex(0, new util::DataSourceIndexString));
  EXPECT_NE(dynamic_cast<util::DataSourceIndexString*>(source.GetIndex(0)), nullptr);
  // The number 3 is found through a string index as well; id 3 is second among the visible rows.
  EXPECT_EQ(source.GetIndexRows(0, Variant(3)), util::RowList{1});
  ASSERT_TRUE(source.ClearIndexes());
  EXPECT_FALSE(source.HasIndex(0));
}

// The names, of which those with amounts above 10 are visible: jones, o'brien, smith.
class DataSourceBindings : public RegistryTest {
 protected:
  // The base fixture is set up first. After the filter the stored rows 1, 3 and 5 are the public
  // rows 0, 1 and 2, and the tests below tell the two numberings apart by this.
  void SetUp() override {
    RegistryTest::SetUp();
    AddPeople(source, kNames);
    source.AddFilter(L"[amount] > 10");
  }
  util::DataSourceManual source{PeopleFields()};
};

// Rows are stored rows here: all six are counted and row 0 is the hidden Johnson. The current row
// is the exception, as it comes back as the public number 1 and not as stored row 3.
TEST_F(DataSourceBindings, InternalDataReadsHiddenStoredRows) {
  source.SetCurrentRow(1);
  util::DataSourceInternalData data(&source);
  EXPECT_EQ(data.GetRowCount(), 6);
  EXPECT_EQ(data.GetCurrentRow(), 1);
  Variant value;
  // Passed in and out: -1 asks for a lookup by name and receives the column found. A column
  // already known is used directly, which is why the empty name further down works with column 1.
  int column = -1;
  ASSERT_TRUE(data.GetValue(L"NAME", column, 0, value));  // row 0 is filtered out
  EXPECT_EQ(column, 1);
  EXPECT_EQ(value.GetStringRef(), L"Johnson");
  column = -1;
  testsupport::DebugLines lines;
  EXPECT_FALSE(data.GetValue(L"nosuch", column, 0, value));
  EXPECT_EQ(value.GetStringRef(), L"Johnson");  // left alone
  EXPECT_TRUE(lines.Take().empty());
  column = 1;
  // A row out of range still answers true, with an empty value; false is kept for an unknown
  // column or a missing source.
  ASSERT_TRUE(data.GetValue(L"", column, 99, value));
  EXPECT_EQ(value.GetType(), util::VariantNone);

  util::DataSourceInternalData none;
  EXPECT_EQ(none.GetRowCount(), 0);
  EXPECT_EQ(none.GetCurrentRow(), 0);
  column = -1;
  EXPECT_FALSE(none.GetValue(L"name", column, 0, value));
}

// The same interface on public rows: three are counted, and row 0 is jones, the first one the
// filter lets through.
TEST_F(DataSourceBindings, SourceDataReadsPublicRows) {
  source.SetCurrentRow(2);
  comp::DataSourceData data(&source);
  EXPECT_EQ(data.GetRowCount(), 3);
  EXPECT_EQ(data.GetCurrentRow(), 2);
  Variant value;
  int column = -1;
  ASSERT_TRUE(data.GetValue(L"name", column, 0, value));
  EXPECT_EQ(value.GetStringRef(), L"jones");
  // Row -1 stands for the current row, which is 2 and holds smith.
  ASSERT_TRUE(data.GetValue(L"name", column, -1, value));
  EXPECT_EQ(value.GetStringRef(), L"smith");
  ASSERT_TRUE(data.GetValue(L"name", column, 3, value));  // no such public row
  EXPECT_EQ(value.GetType(), util::VariantNone);
  // Back to -1, so that the unknown name is really looked up.
  column = -1;
  EXPECT_FALSE(data.GetValue(L"nosuch", column, 0, value));
  EXPECT_EQ(comp::Expression(L"[name] + '!'").Evaluate(&data, 1).ToString(), L"o'brien!");
  const util::DataSourceRowView view = data.GetRowView(1);
  EXPECT_EQ(view.source, &source);
  // A view made here carries the source once, unlike those FindRow passes to its predicate, which
  // carry it twice.
  EXPECT_EQ(view.second, nullptr);
  EXPECT_EQ(view.GetString(1), L"o'brien");

  comp::DataSourceData none;
  EXPECT_EQ(none.GetRowCount(), 0);
  EXPECT_EQ(none.GetCurrentRow(), 0);
  EXPECT_FALSE(none.GetValue(L"name", column, 0, value));
}

TEST_F(DataSourceBindings, NativeEvaluatorsGetTheRowView) {
  // Without the filter public and stored rows coincide, so row 2 is Jo.
  source.ClearFilters();
  comp::Expression expression(L"[id]");
  // The evaluator takes the place of the parsed formula, and its text result is easy to tell from
  // the number that [id] gives. It has to check the source first, because data that is not a data
  // source, such as the parameters below, arrives as a view without one.
  expression.SetNativeEvaluator([](const util::DataSourceRowView& view) {
    return view.source ? Variant(view.GetString(1) + L"@" + std::to_wstring(view.row)) : Variant(L"none");
  });
  comp::DataSourceData data(&source);
  EXPECT_EQ(expression.Evaluate(&data, 2).ToString(), L"Jo@2");
  comp::ParameterData parameters;
  EXPECT_EQ(expression.Evaluate(&parameters, 2).ToString(), L"none");
  // A copy keeps it, a new text drops it.
  comp::Expression copy(expression);
  EXPECT_EQ(copy.Evaluate(&data, 0).ToString(), L"Johnson@0");
  copy.SetText(L"[id]");
  // Setting the text drops the evaluator even though the text is the same, so the formula runs
  // again and gives the id of row 0.
  EXPECT_EQ(copy.Evaluate(&data, 0).ToInt(), 1);
  // An unparsed expression stays empty.
  comp::Expression empty;
  empty.SetNativeEvaluator([](const util::DataSourceRowView&) { return Variant(1); });
  // The evaluator would return 1, but it is not consulted while the expression has no parsed text.
  EXPECT_EQ(empty.Evaluate(&data, 0).GetType(), util::VariantNone);
}

}  // namespace
