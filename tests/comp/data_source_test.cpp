// The data source model: public and stored rows, the column map, row writes, events and pauses,
// and what names no column has give.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "test_support.h"
#include "comp/data_source_manual.h"
#include "data_source_support.h"
#include "test_functions.h"
#include "util/dates.h"

namespace {

using util::Variant;

// By name and by amount these rows sort the same way (stored rows 1, 3, 0, 2, 4), so a test using
// them cannot tell one sort from the other by order alone. Both differ from the stored order.
const std::vector<Person> kPeople = {
    {1, L"carol", 30}, {2, L"alice", 10}, {3, L"dave", 40}, {4, L"bob", 20}, {5, L"erin", 50},
};

// The stored row behind every public row.
std::vector<int> StoredRows(util::DataSource& source) {
  // The result is indexed by visible row, so its length shrinks when a filter hides rows.
  std::vector<int> rows;
  for (int row = 0; row < source.GetRowCount(); ++row) rows.push_back(source.GetStoredRow(row));
  return rows;
}

// The inverse of StoredRows: indexed by stored row, it keeps full length under a filter and holds
// -1 where a row is hidden.
std::vector<int> PublicRows(util::DataSource& source) {
  std::vector<int> rows;
  for (int row = 0; row < source.GetStoredRowCount(); ++row) rows.push_back(source.GetPublicRow(row));
  return rows;
}

// One source is taken through no filter, filter, filter with sort, suspended filter and sort
// alone. The steps build on each other, so their order matters. Checking both directions of the
// row map at each stage catches one list being updated without the other.
TEST(DataSourceRows, PublicAndStoredRowsThroughFilterAndSort) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  // Neither: the same numbers.
  EXPECT_EQ(StoredRows(source), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(PublicRows(source), (std::vector<int>{0, 1, 2, 3, 4}));
  // Row 5 is one past the end, and an unfiltered source answers -1 instead of handing the number
  // back.
  EXPECT_EQ(source.GetStoredRow(5), -1);
  EXPECT_FALSE(source.IsFiltered());

  // Filter only: amounts of 30 or more, in stored order.
  ASSERT_TRUE(source.AddFilter(L"[amount] >= 30"));
  EXPECT_TRUE(source.IsFiltered());
  EXPECT_EQ(source.GetRowCount(), 3);
  EXPECT_EQ(StoredRows(source), (std::vector<int>{0, 2, 4}));
  // Stored rows 1 and 3 have amounts 10 and 20 and are hidden. Rows 0, 2 and 4 close up to public
  // rows 0, 1 and 2.
  EXPECT_EQ(PublicRows(source), (std::vector<int>{0, -1, 1, -1, 2}));
  // The limit is the visible count: stored row 3 exists, but there is no public row 3.
  EXPECT_EQ(source.GetStoredRow(3), -1);

  // Both: sorted by name among the matching rows.
  ASSERT_TRUE(source.SortByColumn(L"name", 0));
  EXPECT_EQ(Names(source), (std::vector<std::wstring>{L"carol", L"dave", L"erin"}));
  // Carol, dave and erin are already in name order, so adding the sort leaves the map as the
  // filter alone made it.
  EXPECT_EQ(PublicRows(source), (std::vector<int>{0, -1, 1, -1, 2}));

  // Suspended: every stored row, in sort order.
  ASSERT_TRUE(source.SuspendFilter());
  // IsFiltered tells whether a filter is in effect, so it is false here although the filter is
  // still held and can be resumed.
  EXPECT_FALSE(source.IsFiltered());
  EXPECT_EQ(Names(source), (std::vector<std::wstring>{L"alice", L"bob", L"carol", L"dave", L"erin"}));
  // Name order is stored rows 1, 3, 0, 2, 4. Read backwards, stored row 0 (carol) stands at public
  // row 2, row 1 (alice) at 0, and so on.
  EXPECT_EQ(PublicRows(source), (std::vector<int>{2, 0, 3, 1, 4}));
  EXPECT_TRUE(source.ResumeFilter());

  // Sort only.
  ASSERT_TRUE(source.ClearFilters());
  // Clearing the filters keeps the sort.
  EXPECT_EQ(StoredRows(source), (std::vector<int>{1, 3, 0, 2, 4}));
  EXPECT_EQ(PublicRows(source), (std::vector<int>{2, 0, 3, 1, 4}));
}

TEST(DataSourceRows, NegativeRowsMeanTheCurrentRow) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  source.SortByColumn(L"name", 0);
  ASSERT_TRUE(source.SetCurrentRow(2));
  // Any negative row stands for the current row, not just -1. Here -5 resolves to public row 2,
  // which is carol, stored row 0.
  EXPECT_EQ(source.GetStoredRow(-5), source.GetStoredRow(2));
  EXPECT_EQ(source.GetString(1), L"carol");
  // A refused row does not leave the old one in place: the current row drops to -1, and the reads
  // below then have no row and give empty values.
  EXPECT_FALSE(source.SetCurrentRow(5));
  EXPECT_EQ(source.GetCurrentRow(), -1);
  EXPECT_EQ(source.GetStoredRow(-5), -1);
  EXPECT_EQ(source.GetValue(1).GetType(), util::VariantNone);
  EXPECT_EQ(source.GetString(1), L"");
  EXPECT_EQ(source.GetInt(0), 0);
}

TEST(DataSourceRows, RowLoop) {
  util::DataSourceManual source(PeopleFields());
  // With no rows, MoveFirst fails, so the loop form used below would run zero times.
  EXPECT_FALSE(source.MoveFirst());
  EXPECT_TRUE(source.IsEOF());
  AddPeople(source, {{1, L"a", 1}, {2, L"b", 2}});
  std::vector<int> seen;
  for (bool more = source.MoveFirst(); more; more = source.MoveNext()) seen.push_back(source.GetInt(0));
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_TRUE(source.IsEOF());
  // Moving on from the end fails and leaves the current row at 2, the row count, unlike
  // SetCurrentRow with a bad row, which leaves -1.
  EXPECT_FALSE(source.MoveNext());
  EXPECT_EQ(source.GetCurrentRow(), 2);
}

TEST(DataSourceColumns, NamesCaseAndDigits) {
  testsupport::DebugLines lines;
  // Keys go in column order, the number before the name, and the first claimant keeps a key:
  // column 1's name takes the key "2" before column 2's number, and "third" stays column 2's.
  util::DataSourceManual source({util::DataSourceField(L"First", util::VariantInt),
                                 util::DataSourceField(L"2", util::VariantInt),
                                 util::DataSourceField(L"third", util::VariantInt),
                                 util::DataSourceField(L"THIRD", util::VariantInt)});
  struct Case {
    const wchar_t* name;
    int column;
  } cases[] = {
      {L"first", 0}, {L"FIRST", 0}, {L"0", 0}, {L"2", 1}, {L"1", 1}, {L"third", 2}, {L"Third", 2}, {L"3", 3},
  };
  // The keys resolve as 0 and first to column 0, 1 and 2 to column 1, third to column 2, and 3 to
  // column 3. Column 2 therefore has no number key of its own, and column 3 can be found by number
  // only.
  for (const Case& c : cases) EXPECT_EQ(source.GetColumnNumber(c.name), c.column) << c.name;
  EXPECT_TRUE(lines.Take().empty());

  EXPECT_EQ(source.GetColumnNumber(L""), -1);
  EXPECT_TRUE(lines.Take().empty());
  // The second argument silences the log line; the result is -1 either way.
  EXPECT_EQ(source.GetColumnNumber(L"Missing", true), -1);
  EXPECT_TRUE(lines.Take().empty());
  EXPECT_EQ(source.GetColumnNumber(L"Missing"), -1);
  EXPECT_EQ(lines.Take(), std::vector<std::wstring>{L"Datasource::GetColumnNumber() Error: Column name 'Missing' dosn't exist."});
  EXPECT_TRUE(source.HasColumn(L"THIRD"));
  EXPECT_FALSE(source.HasColumn(L"fourth"));
  EXPECT_TRUE(lines.Take().empty());
  // Going from number to name does not use the keys, so column 3 gives its own name, although
  // looking that name up leads to column 2.
  EXPECT_EQ(source.GetColumnName(3), L"THIRD");
  EXPECT_EQ(source.GetColumnName(4), L"");
  EXPECT_EQ(source.GetColumnName(-1), L"");
}

TEST(DataSourceColumns, MapRebuiltAfterTheColumnsChange) {
  testsupport::DebugLines lines;
  util::DataSourceManual source(PeopleFields());
  // This lookup comes before SetFields so that the map is already in use when the columns change.
  // A map kept from before would still answer 2 for amount instead of 3.
  EXPECT_EQ(source.GetColumnNumber(L"amount"), 2);
  auto fields = PeopleFields();
  fields.insert(fields.begin(), util::DataSourceField(L"Extra", util::VariantString));
  source.SetFields(fields);
  EXPECT_EQ(source.GetColumnNumber(L"extra"), 0);
  EXPECT_EQ(source.GetColumnNumber(L"amount"), 3);
  EXPECT_TRUE(lines.Take().empty());
  EXPECT_EQ(source.GetFields().size(), 4u);
  EXPECT_EQ(source.GetFields()[0].name, L"Extra");
}

TEST(DataSourceColumns, NewRowAndDefaults) {
  util::DataSourceManual source({util::DataSourceField(L"n", util::VariantInt),
                                 util::DataSourceField(L"s", util::VariantString),
                                 util::DataSourceField(L"d", util::VariantDate)});
  // NewRow only builds the values, one per column, each an empty value of the column's type; it is
  // AddNewRow that stores a row.
  std::vector<Variant> row = source.NewRow();
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].GetType(), util::VariantInt);
  EXPECT_EQ(row[0].ToInt(), 0);
  EXPECT_EQ(row[1].GetType(), util::VariantString);
  EXPECT_EQ(row[1].GetStringRef(), L"");
  EXPECT_EQ(row[2].GetType(), util::VariantDate);
  EXPECT_TRUE(util::IsNullDate(row[2].ToDate()));
  source.SetDefaultValue(0, Variant(7));
  EXPECT_EQ(source.NewRow()[0].ToInt(), 7);
  // The stored row takes the default set above, so column 0 reads 7 and not the zero of its type.
  ASSERT_TRUE(source.AddNewRow());
  EXPECT_EQ(source.GetInt(0, 0), 7);
}

TEST(DataSourceEmptyValues, EveryType) {
  struct Case {
    int type;
    int expectedType;
  } cases[] = {{0, 4}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 6}, {7, 8}, {8, 8}, {9, 9}, {10, 10}, {11, 4}};
  // Types 0, 5 and 11 fall back to 4, and 7 becomes 8; the rest keep their own type.
  for (const Case& c : cases) EXPECT_EQ(util::MakeEmptyValue(c.type).GetType(), c.expectedType) << c.type;
  EXPECT_TRUE(util::IsNullDate(util::MakeEmptyValue(7).ToDate()));
  EXPECT_EQ(util::MakeEmptyValue(6).GetSize(), 0);
  EXPECT_TRUE(util::MakeEmptyValue(9).ToDecimal().IsZero());
}

// ---- Writes and events ---------------------------------------------------------------------

class DataSourceEvents : public WithDispatcher {};

TEST_F(DataSourceEvents, AddRowIntoAFilteredSource) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  source.AddFilter(L"[amount] >= 30");
  // The recorder is attached after the rows and the filter are in place, so it sees only the
  // events of the two calls below.
  Recorder recorder(&source);

  // Amount 5 fails the filter: the row is stored, but the visible count stays 3 and there is no
  // current row.
  ASSERT_TRUE(source.AddRow({Variant(6), Variant(L"fay"), Variant(5)}));
  EXPECT_EQ(source.GetStoredRowCount(), 6);
  EXPECT_EQ(source.GetRowCount(), 3);
  EXPECT_EQ(source.GetCurrentRow(), -1);
  EXPECT_EQ(source.GetPublicRow(5), -1);
  // The recorder writes -9 when an event has no row and column payload, so 3000 came without one.
  // The -1 in 3100 is a real payload value, the public row of a hidden row.
  EXPECT_EQ(recorder.Take(), (std::vector<Posted>{{3000, -9, -9}, {3100, -1, -1}}));
  EXPECT_TRUE(source.IsModified());

  ASSERT_TRUE(source.AddRow({Variant(7), Variant(L"gus"), Variant(70)}));
  EXPECT_EQ(source.GetRowCount(), 4);
  EXPECT_EQ(source.GetCurrentRow(), 3);
  EXPECT_EQ(source.GetString(1), L"gus");
  // The event gives row 3, the place among the matching rows, although the stored row is 6.
  EXPECT_EQ(recorder.Take(), (std::vector<Posted>{{3000, -9, -9}, {3100, 3, -1}}));
}

TEST_F(DataSourceEvents, AddRowIntoASortedSourceGoesBeforeItsEquals) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, {{1, L"b", 1}, {2, L"a", 2}, {3, L"b", 3}, {4, L"c", 4}});
  source.SortByColumn(L"name", 0);
  Recorder recorder(&source);
  // The sort ignores case, so B equals the two b rows and goes in front of ids 1 and 3. The
  // current row follows the new row to 1.
  ASSERT_TRUE(source.AddRow({Variant(5), Variant(L"B"), Variant(5)}));
  EXPECT_EQ(Ids(source), (std::vector<int>{2, 5, 1, 3, 4}));
  EXPECT_EQ(source.GetCurrentRow(), 1);
  // The event carries the stored position, not the place after sorting.
  EXPECT_EQ(recorder.Take(), (std::vector<Posted>{{3000, -9, -9}, {3100, 4, -1}}));

  // Filtered and sorted: the filtered rows follow the sort.
  source.AddFilter(L"[amount] != 3");
  ASSERT_TRUE(source.AddRow({Variant(6), Variant(L"b"), Variant(6)}));
  // Id 3 is filtered out, and the new id 6 goes ahead of its equals 5 and 1.
  EXPECT_EQ(Ids(source), (std::vector<int>{2, 6, 5, 1, 4}));
  EXPECT_EQ(source.GetCurrentRow(), 1);
}

TEST_F(DataSourceEvents, DeleteRowRenumbersAndMovesTheCurrentRow) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  AddPeople(source, {{6, L"fay", 60}, {7, L"gus", 70}});
  Recorder recorder(&source);

  source.SetCurrentRow(3);
  // INT_MIN is negative, so it deletes the current row 3, id 4. The current row steps back to 2,
  // while the event still names the deleted row 3.
  ASSERT_TRUE(source.DeleteRow(INT_MIN));
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(source.GetCurrentRow(), 2);
  EXPECT_EQ(recorder.Take(), (std::vector<Posted>{{3000, -9, -9}, {3300, 3, -1}}));

  source.SetCurrentRow(3);
  // Row 5 lies behind the current row, so that stays at 3.
  ASSERT_TRUE(source.DeleteRow(5));
  EXPECT_EQ(source.GetCurrentRow(), 3);
  source.SetCurrentRow(0);
  // Stepping back from row 0 gives -1, so no row is current any more.
  ASSERT_TRUE(source.DeleteRow(0));
  EXPECT_EQ(source.GetCurrentRow(), -1);
  EXPECT_FALSE(source.DeleteRow(10));
  EXPECT_EQ(Ids(source), (std::vector<int>{2, 3, 5, 6}));

  // Filtered and sorted: the lists are renumbered, the visible rows stay right.
  source.AddFilter(L"[amount] != 40");
  // The 1 sorts downwards: amounts 60, 50 and 10 give ids 6, 5 and 2.
  source.SortByColumn(L"amount", 1);
  EXPECT_EQ(Ids(source), (std::vector<int>{6, 5, 2}));
  // Public row 1 is id 5, stored row 2. Id 6 moves from stored row 3 to 2, so both lists must be
  // renumbered. The map then reads 1 for id 2, -1 for the hidden id 3 and 0 for id 6.
  ASSERT_TRUE(source.DeleteRow(1));
  EXPECT_EQ(Ids(source), (std::vector<int>{6, 2}));
  EXPECT_EQ(PublicRows(source), (std::vector<int>{1, -1, 0}));
  source.ClearFilters();
  EXPECT_EQ(Ids(source), (std::vector<int>{6, 3, 2}));
}

TEST_F(DataSourceEvents, UpdateRowAndSetValue) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  // The index is added before the writes, so that they have to keep it up to date.
  source.AddIndexByName(L"name");
  Recorder recorder(&source);

  // Four values are given for three columns, and the update still succeeds.
  ASSERT_TRUE(source.UpdateRow({Variant(9), Variant(L"zed"), Variant(90), Variant(L"ignored")}, 1));
  EXPECT_EQ(source.GetInt(0, 1), 9);
  EXPECT_EQ(source.GetString(1, 1), L"zed");
  std::vector<Posted> posted = recorder.Take();
  ASSERT_FALSE(posted.empty());
  // Only the last event is pinned, so others may come before it.
  EXPECT_EQ(posted.back(), (Posted{3300, 1, -1}));
  EXPECT_FALSE(source.UpdateRow({Variant(1)}, 7));

  source.SetCurrentRow(2);
  // Row -1 means the current row, and the event carries the resolved row 2.
  ASSERT_TRUE(source.SetValue(1, -1, Variant(L"dan")));
  posted = recorder.Take();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back(), (Posted{3200, 2, 1}));
  // Writing the value already there returns false and posts nothing, so false does not always mean
  // a bad row or column.
  EXPECT_FALSE(source.SetValue(1, 2, Variant(L"dan")));
  EXPECT_TRUE(recorder.Take().empty());
  // The index follows the change.
  EXPECT_EQ(source.GetIndexRows(1, Variant(L"dan")), util::RowList{2});
  // The old key must go as well: an index that only gained dan would still find row 2 under dave.
  EXPECT_TRUE(source.GetIndexRows(1, Variant(L"dave")).empty());
  EXPECT_FALSE(source.SetValue(1, 9, Variant(L"x")));

  std::vector<Variant> row;
  ASSERT_TRUE(source.GetRow(row, 2));
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[1].GetStringRef(), L"dan");
  // The vector still holds three values from the call before, so finding it empty shows that a
  // failed GetRow clears it.
  EXPECT_FALSE(source.GetRow(row, 5));
  EXPECT_TRUE(row.empty());
}

TEST_F(DataSourceEvents, PausedSourcesPostNothing) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  Recorder recorder(&source);
  EXPECT_TRUE(source.PauseNotify());
  // Pauses nest. Only the first PauseNotify returns true, and only the ResumeNotify that ends the
  // last pause does.
  EXPECT_FALSE(source.PauseNotify());
  source.AddRow({Variant(6), Variant(L"fay"), Variant(60)});
  source.SetValue(1, 0, Variant(L"cara"));
  source.UpdateRow({Variant(1)}, 0);
  source.DeleteRow(1);
  EXPECT_FALSE(source.ResumeNotify());
  EXPECT_TRUE(recorder.Take().empty());
  EXPECT_TRUE(source.ResumeNotify());
  EXPECT_TRUE(recorder.Take().empty());  // nothing deferred, no flag

  // A resume with its flag while nothing is paused posts a refresh.
  EXPECT_TRUE(source.ResumeNotify(true));
  EXPECT_EQ(recorder.Take(), (std::vector<Posted>{{3000, -9, -9}}));
}

TEST_F(DataSourceEvents, NestedPausesDeferOneRebuild) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  source.SortByColumn(L"name", 0);
  Recorder recorder(&source);
  // With the flag set, the pause puts off the rebuild as well as the events, until both pauses
  // have ended.
  source.PauseNotify(true);
  source.PauseNotify(true);
  // The rebuild waits: the sort places the new row, but the public-row map still ends before
  // it, so the row answers its own number.
  source.AddRow({Variant(6), Variant(L"aaron"), Variant(60)});
  EXPECT_EQ(source.GetPublicRow(5), 5);
  EXPECT_FALSE(source.ResumeNotify(false));
  EXPECT_EQ(source.GetPublicRow(5), 5);
  EXPECT_TRUE(recorder.Take().empty());
  EXPECT_TRUE(source.ResumeNotify(false));
  // The last resume runs the rebuild, and aaron sorts to the front. One 3000 is posted for both
  // pauses, even with false passed to the resume, and the added row gets no 3100 of its own.
  EXPECT_EQ(source.GetPublicRow(5), 0);
  EXPECT_EQ(recorder.Take(), (std::vector<Posted>{{3000, -9, -9}}));
}

TEST_F(DataSourceEvents, TheDestroyedSourceSaysSoAndNothingElse) {
  // The source lives on the heap so that it can be deleted while the recorder is still there to
  // receive its last event.
  auto* source = new util::DataSourceManual(PeopleFields());
  AddPeople(*source, kPeople);
  source->SortByColumn(L"name", 0);
  Recorder recorder(source);
  source->PauseNotify(true);  // a deferred refresh is dropped, not run, while tearing down
  source->AddRow({Variant(6), Variant(L"fay"), Variant(60)});
  delete source;
  EXPECT_EQ(recorder.Take(), (std::vector<Posted>{{-2, -9, -9}}));
}

TEST(DataSourceEventPayload, RowColOrder) {
  // The row decides first and the column only breaks ties: (2, 5) is less than (3, 0) although 5
  // is greater than 0.
  util::RowColEventData a(2, 5), b(2, 6), c(3, 0);
  EXPECT_TRUE(a.Less(b));
  EXPECT_TRUE(a.Less(c));
  EXPECT_FALSE(c.Less(a));
  EXPECT_TRUE(a.IsType(L"RowColEventData"));
  // Type names are matched by case, unlike column names.
  EXPECT_FALSE(a.IsType(L"rowcoleventdata"));
}

// ---- Names no column has -------------------------------------------------------------------

TEST(DataSourceUnknownNames, TypedDefaultsAndOneLogLineEach) {
  testsupport::DebugLines lines;
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  // A valid current row leaves the unknown name as the only reason for the reads below to give
  // defaults.
  source.SetCurrentRow(0);
  const std::wstring line = L"Datasource::GetColumnNumber() Error: Column name 'Nope' dosn't exist.";
  struct Case {
    const char* what;
    std::function<bool()> gives_default;
  } cases[] = {
      {"GetValueByName", [&] { return source.GetValueByName(L"Nope").GetType() == util::VariantNone; }},
      {"GetStringByName", [&] { return source.GetStringByName(L"Nope") == L""; }},
      {"GetIntByName", [&] { return source.GetIntByName(L"Nope") == 0; }},
      {"GetBoolByName", [&] { return !source.GetBoolByName(L"Nope"); }},
      {"GetDoubleByName", [&] { return source.GetDoubleByName(L"Nope") == 0.0; }},
      {"GetColumnTypeByName", [&] { return source.GetColumnTypeByName(L"Nope") == 0; }},
      {"SetValueByName", [&] { return !source.SetValueByName(L"Nope", 0, Variant(1)); }},
      {"row view GetIntByName", [&] { return source.begin().GetIntByName(L"Nope") == 0; }},
      {"CheckParentChain", [&] { return !source.CheckParentChain(L"id", L"Nope", 1, 0); }},
      {"FindValueByName", [&] { return !source.FindValueByName(L"Nope", Variant(1)); }},
      {"AddIndexByName", [&] { return !source.AddIndexByName(L"Nope"); }},
  };
  for (const Case& c : cases) {
    // Starting from false makes a call that throws fail the second check too.
    bool ok = false;
    EXPECT_NO_THROW(ok = c.gives_default()) << c.what;
    EXPECT_TRUE(ok) << c.what;
    // One line exactly is expected per call, also for CheckParentChain, which gets one known and
    // one unknown name.
    EXPECT_EQ(lines.Take(), std::vector<std::wstring>{line}) << c.what;
  }
  // The empty name is unknown too, without a line.
  EXPECT_EQ(source.GetValueByName(L"").GetType(), util::VariantNone);
  EXPECT_TRUE(lines.Take().empty());
}

class DataSourceExpressions : public RegistryTest {};

TEST_F(DataSourceExpressions, ByNameReadsEvaluateFormulas) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  // The filter hides alice, leaving carol, dave, bob and erin. Row 1 is then dave, so the formula
  // gives 40 * 2 = 80, where stored row 1 would give 20. The sum is 30 + 40 + 20 + 50 = 140, not
  // 150.
  source.AddFilter(L"[amount] > 10");
  EXPECT_EQ(source.GetValueByName(L"=[amount] * 2", 1).ToInt(), 80);
  // Aggregates run over every visible row.
  EXPECT_EQ(source.GetValueByName(L"=sumrows([amount])", 0).ToInt(), 140);
  // An Expression object is evaluated without the leading equals sign. The answer is the row
  // passed in, 2, although bob, who stands there, is stored row 3.
  EXPECT_EQ(source.EvaluateExpression(comp::Expression(L"dsrow"), 2).ToInt(), 2);
}

}  // namespace
