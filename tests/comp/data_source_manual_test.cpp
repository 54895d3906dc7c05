// The in-memory table: storing values by column type, changing the columns, and a wrapped
// source copied, followed and written back.
#include <gtest/gtest.h>

#include <stdexcept>

#include "test_support.h"
#include "comp/data_source_manual.h"
#include "data_source_support.h"
#include "util/currency.h"
#include "util/dates.h"

namespace {

using util::Variant;

// Builds ten fields with different type codes so that a test can pick a type by column position.
// Position and code are not the same: position 0 has code 1, and because 7 and 11 are left out,
// position 6 has code 8 and position 9 has code 12. Both arrays and the bound 10 must stay equally
// long, and the case table below depends on their order.
std::vector<util::DataSourceField> EveryType() {
  std::vector<util::DataSourceField> fields;
  const wchar_t* names[] = {L"i", L"b", L"d", L"s", L"p", L"blob", L"date", L"dec", L"money", L"odd"};
  const int types[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 12};
  for (size_t i = 0; i < 10; ++i) fields.emplace_back(names[i], types[i]);
  return fields;
}

const wxDateTime kDay(14, wxDateTime::Dec, 2026);

// Stores each value into an empty cell and checks the answer, the resulting type and the text. The
// column decides the stored type, not the value: the text "42" becomes an int in column 0, and the
// number 12 becomes text in column 3. Columns 4 and 9 refuse their values, so the cell stays empty
// with type 0.
TEST(DataSourceManualStore, ConvertsByColumnType) {
  struct Case {
    // Position in EveryType(), not a type code: the date case uses column 6, whose code is 8.
    int column;
    Variant value;
    bool changed;
    int type;             // of the stored cell
    std::wstring text;    // the cell as text with 2 places
  } cases[] = {
      {0, Variant(L"42"), true, 1, L"42"},
      {0, Variant(3.0), true, 1, L"3"},
      {0, Variant(), true, 1, L"0"},
      {1, Variant(L"yes"), true, 2, L"1"},
      {1, Variant(L"no"), true, 2, L"0"},
      {1, Variant(), true, 2, L"0"},
      {2, Variant(L"2.5"), true, 3, L"2.50"},
      {3, Variant(12), true, 4, L"12"},
      {3, Variant(util::Decimal(L"1.5")), true, 4, L"1.50"},
      {4, Variant(L"x"), false, 0, L""},
      {6, Variant(kDay), true, 8, Variant(kDay).ToString()},
      {7, Variant(L"3.25"), true, 9, L"3.25"},
      {8, Variant(util::Decimal(L"7.5")), true, 10, L"7.50"},
      {9, Variant(1), false, 0, L""},
  };
  // A new table per case guarantees that the cell starts empty. The cases that store an empty
  // value need this: empty becomes 0 in column 0 and counts as a change from empty, whereas a 0
  // left by an earlier case could make the same call answer false.
  for (const Case& c : cases) {
    util::DataSourceManual source(EveryType());
    // One empty value per field of EveryType(). They stay empty on insertion, which is why the
    // refused cases can expect type 0 afterwards.
    ASSERT_TRUE(source.InsertStoredRow({Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(),
                                        Variant(), Variant(), Variant()}));
    const std::wstring what = std::to_wstring(c.column) + L" " + c.value.ToString();
    EXPECT_EQ(source.SetStoredValue(c.column, 0, c.value), c.changed) << what;
    const Variant cell = source.GetStoredValue(c.column, 0);
    EXPECT_EQ(cell.GetType(), c.type) << what;
    EXPECT_EQ(cell.ToString(0, 2), c.text) << what;
  }
}

TEST(DataSourceManualStore, UnchangedValuesAndCaseChanges) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, {{1, L"smith", 10}});
  // Same type and same value, so the setter answers false, here for text and below for an int.
  EXPECT_FALSE(source.SetStoredValue(1, 0, Variant(L"smith")));
  EXPECT_FALSE(source.SetStoredValue(0, 0, Variant(1)));
  // A change of letter case is a change.
  EXPECT_TRUE(source.SetValue(1, 0, Variant(L"Smith")));
  EXPECT_EQ(source.GetString(1, 0), L"Smith");
  // Another type is converted and stored, even to the same value.
  EXPECT_TRUE(source.SetStoredValue(0, 0, Variant(L"1")));
  // The text "1" over the int 1 was reported as a change, yet the conversion still leaves an int
  // in the cell.
  EXPECT_EQ(source.GetStoredValue(0, 0).GetType(), util::VariantInt);
}

TEST(DataSourceManualStore, MoneyIntoDecimalsAndTextIntoBlobs) {
  util::DataSourceManual source({util::DataSourceField(L"dec", util::VariantDecimal),
                                 util::DataSourceField(L"blob", util::VariantBlob)});
  ASSERT_TRUE(source.AddRow({Variant(util::Decimal(L"2.50")), Variant(util::VariantBlob)}));
  // The amount is compared by value: 2.5 equals the stored 2.50, so the answer is false although a
  // currency is a different type from the column's decimal.
  EXPECT_FALSE(source.SetValue(0, 0, Variant(util::Currency(util::Decimal(L"2.5"), -1))));
  EXPECT_TRUE(source.SetValue(0, 0, Variant(util::Currency(util::Decimal(L"3"), -1))));
  EXPECT_EQ(source.GetStoredValue(0, 0).GetType(), util::VariantDecimal);
  EXPECT_EQ(source.GetDecimal(0, 0), util::Decimal(L"3"));

  ASSERT_TRUE(source.SetValue(1, 0, Variant(L"h\u00e9!")));
  const Variant blob = source.GetStoredValue(1, 0);
  ASSERT_EQ(blob.GetType(), util::VariantBlob);
  // Text goes into a blob as UTF-8 without a terminator: "h" and "!" take one byte each and the
  // accented letter two, which makes 4.
  ASSERT_EQ(blob.GetSize(), 4);
  EXPECT_EQ(std::string(static_cast<const char*>(blob.ToPointer()), 4), "h\xc3\xa9!");
  // A blob is copied as it is.
  ASSERT_TRUE(source.SetValue(1, 0, Variant(L"ab")));
  const Variant copy = source.GetStoredValue(1, 0);
  // Puts different content in the cell first, so that writing the copy back is a real change and
  // must answer true. The copy was taken before this and still holds the two bytes of "ab".
  source.SetValue(1, 0, Variant(L"other"));
  ASSERT_TRUE(source.SetValue(1, 0, copy));
  EXPECT_EQ(source.GetStoredValue(1, 0).GetSize(), 2);
}

// The table has one row and three columns, so row 1 and column 3 are the first positions past the
// end. The stored accessors throw there and for negative positions, while GetField and
// GetColumnType, tested below, answer with defaults instead.
TEST(DataSourceManualStore, OutOfRangeThrows) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, {{1, L"a", 1}});
  EXPECT_THROW(source.GetStoredValue(0, 1), std::out_of_range);
  EXPECT_THROW(source.GetStoredValue(3, 0), std::out_of_range);
  EXPECT_THROW(source.GetStoredValue(-1, 0), std::out_of_range);
  EXPECT_THROW(source.GetStoredString(0, -1), std::out_of_range);
  EXPECT_THROW(source.SetStoredValue(3, 0, Variant(1)), std::out_of_range);
  EXPECT_THROW(source.SetStoredValue(0, 2, Variant(1)), std::out_of_range);
  EXPECT_THROW(source.RemoveStoredRow(1), std::out_of_range);
  // The failed removal must not have touched the only row.
  EXPECT_EQ(source.GetStoredRowCount(), 1);
}

TEST(DataSourceManual, FieldsRowsAndDefaults) {
  util::DataSourceManual source(PeopleFields());
  // The positions just outside the valid columns 0 to 2.
  for (int column : {-1, 3}) {
    const util::DataSourceField field = source.GetField(column);
    EXPECT_EQ(field.name, L"");
    EXPECT_EQ(field.type, 0);
    EXPECT_EQ(field.places, 2);
    EXPECT_EQ(field.pointer, nullptr);
    EXPECT_EQ(source.GetColumnType(column), 0);
  }
  // Short rows are padded with the column defaults, long ones cut.
  source.SetDefaultValue(2, Variant(5));
  // One value for three columns: the name has no default and reads as empty text, while the amount
  // takes the 5 set above.
  ASSERT_TRUE(source.AddRow({Variant(1)}));
  EXPECT_EQ(source.GetString(1, 0), L"");
  EXPECT_EQ(source.GetInt(2, 0), 5);
  ASSERT_TRUE(source.AddRow({Variant(2), Variant(L"b"), Variant(3), Variant(L"extra")}));
  std::vector<Variant> row;
  source.GetRow(row, 1);
  EXPECT_EQ(row.size(), 3u);
  ASSERT_TRUE(source.AddRow({}));
  EXPECT_EQ(source.GetInt(2, 2), 5);
  EXPECT_TRUE(source.IsAddedRow(2));

  // Without a wrapped source there is nothing to write to or reload from, so both answer false.
  EXPECT_FALSE(source.Commit());
  EXPECT_FALSE(source.Revert());
  source.SortByColumn(L"id", 1);
  source.SetCurrentRow(0);
  source.ClearRows();
  EXPECT_EQ(source.GetStoredRowCount(), 0);
  EXPECT_EQ(source.GetRowCount(), 0);
  EXPECT_EQ(source.GetCurrentRow(), -1);
  // The sort was set before the rows were cleared. A row added afterwards must still become
  // visible, so the row map has to start again from the emptied table.
  ASSERT_TRUE(source.AddRow({Variant(9), Variant(L"z"), Variant(1)}));
  EXPECT_EQ(Ids(source), std::vector<int>{9});
}

TEST(DataSourceManual, SetFieldsMovesCellsByExactName) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, {{1, L"ann", 10}, {2, L"bob", 20}});
  // Cells travel with their field name: amount moves from column 2 to 0 and id from column 0 to 3.
  // The match is case-sensitive here, unlike the lookup that pairs "NAME" with "Name" when a
  // source is wrapped.
  source.SetFields({util::DataSourceField(L"amount", util::VariantInt), util::DataSourceField(L"note", util::VariantString),
                    util::DataSourceField(L"name", util::VariantString), util::DataSourceField(L"id", util::VariantInt)});
  EXPECT_EQ(source.GetColumnCount(), 4);
  EXPECT_EQ(source.GetInt(0, 1), 20);
  EXPECT_EQ(source.GetStoredValue(1, 1).GetType(), util::VariantNone);  // new: empty, not a default
  EXPECT_EQ(source.GetString(2, 1), L"");  // "Name" became "name": a different column
  EXPECT_EQ(source.GetInt(3, 1), 2);
  EXPECT_EQ(source.GetColumnNumber(L"note"), 1);
}

// ---- Wrapped source ------------------------------------------------------------------------

class DataSourceWrapped : public WithDispatcher {};

TEST_F(DataSourceWrapped, CopiesVisibleRowsAndWarns) {
  testsupport::DebugLines lines;
  util::DataSourceManual inner(PeopleFields());
  AddPeople(inner, {{1, L"ann", 10}, {2, L"bob", 20}, {3, L"cy", 30}});
  inner.AddFilter(L"[id] != 2");
  util::DataSourceManual outer({util::DataSourceField(L"NAME", util::VariantString),
                                util::DataSourceField(L"extra", util::VariantInt)});
  outer.SetDefaultValue(1, Variant(7));
  // The source stays owned by the test, being declared first and so destroyed after the copy.
  // Asking for write access without a uid column gives a warning, but the rows are still copied:
  // bob is filtered out of the source and does not arrive, and the extra column has no counterpart
  // and takes its default 7.
  outer.SetSource(&inner, false, L"", true);
  EXPECT_EQ(lines.Take(), std::vector<std::wstring>{
                              L"WARNING! util::DataSourceManual - Specified canWrite haven't specified uidField...won't work"});
  EXPECT_EQ(Names(outer, 0), (std::vector<std::wstring>{L"ann", L"cy"}));
  EXPECT_EQ(outer.GetInt(1, 1), 7);
  EXPECT_FALSE(outer.IsAddedRow(0));
  EXPECT_FALSE(outer.Commit());  // no uid column

  // Without fields of its own, it takes the source's.
  auto* owned = new util::DataSourceManual(PeopleFields());
  AddPeople(*owned, {{5, L"eve", 50}});
  util::DataSourceManual copy;
  copy.SetSource(owned, true, L"id", false);
  // Take emptied the list the first time, so just the new warning is expected.
  EXPECT_EQ(lines.Take(), std::vector<std::wstring>{
                              L"WARNING! util::DataSourceManual - Specified uidField and own but not canWrite"});
  EXPECT_EQ(copy.GetColumnCount(), 3);
  EXPECT_EQ(Names(copy), std::vector<std::wstring>{L"eve"});
  // Pauses reach an owned wrapped source: while the copy is paused the source posts nothing,
  // so the copy does not follow; afterwards it does.
  copy.PauseNotify();
  // Writes to the source directly through the pointer, which stays valid because the copy owns the
  // object and is still alive.
  owned->SetValue(1, 0, Variant(L"Eve"));
  EXPECT_EQ(Names(copy), std::vector<std::wstring>{L"eve"});
  copy.ResumeNotify();
  // Differs from "Eve" in letter case alone, which counts as a change and is therefore posted.
  owned->SetValue(1, 0, Variant(L"EVE"));
  EXPECT_EQ(Names(copy), std::vector<std::wstring>{L"EVE"});
}

TEST_F(DataSourceWrapped, NumbersAddedRowsAndCommitsBack) {
  util::DataSourceManual inner(PeopleFields());
  AddPeople(inner, {{1, L"ann", 10}, {2, L"bob", 20}, {3, L"cy", 30}});
  util::DataSourceManual outer;
  outer.SetSource(&inner, false, L"id", true);
  ASSERT_EQ(outer.GetRowCount(), 3);

  // Added rows get uids counting down below -1.
  ASSERT_TRUE(outer.AddRow({Variant(0), Variant(L"dee"), Variant(40)}));
  ASSERT_TRUE(outer.AddRow({Variant(), Variant(L"eli"), Variant(50)}));
  // The ids passed in, 0 and empty, have been replaced. The test fixes the step of one between
  // them but not the exact starting number.
  const int first = outer.GetInt(0, 3), second = outer.GetInt(0, 4);
  EXPECT_LE(first, -2);
  EXPECT_EQ(second, first - 1);
  EXPECT_TRUE(outer.IsAddedRow(3));

  outer.SetValue(1, 0, Variant(L"Ann"));  // changed
  // Removes the row from the copy alone until Commit. The rows behind it move up, so dee goes from
  // row 3 to row 2, where the checks after the commit look for it.
  outer.DeleteRow(1);                      // bob goes
  ASSERT_TRUE(outer.Commit());
  EXPECT_EQ(Names(inner), (std::vector<std::wstring>{L"Ann", L"cy", L"dee", L"eli"}));
  // The source receives the negative uid unchanged; it is not renumbered on the way.
  EXPECT_EQ(inner.GetInt(0, 2), first);
  EXPECT_FALSE(outer.IsAddedRow(2));
  // Nothing left to write: a second commit changes nothing.
  ASSERT_TRUE(outer.Commit());
  // Had dee and eli kept their added mark, the second commit would have inserted them again and
  // the count would exceed 4.
  EXPECT_EQ(inner.GetRowCount(), 4);

  // Revert reloads a writable copy; it answers false.
  outer.SetValue(1, 0, Variant(L"zed"));
  EXPECT_FALSE(outer.Revert());
  // The reload reads what the commit wrote to the source, "Ann", not the original "ann".
  EXPECT_EQ(outer.GetString(1, 0), L"Ann");
}

// A wrapped source that can refuse new rows and counts its commits.
class Target : public util::DataSourceManual {
 public:
  using DataSourceManual::DataSourceManual;
  bool InsertStoredRow(const std::vector<Variant>& values) override {
    return !refuse && DataSourceManual::InsertStoredRow(values);
  }
  // Counts and answers true without calling the base, because an unwrapped table's own Commit
  // answers false.
  bool Commit() override {
    ++commits;
    return true;
  }
  // Must start false, since the first commit has to insert bob.
  bool refuse = false;
  int commits = 0;
};

TEST_F(DataSourceWrapped, CommitsThroughAndReloadsAfterAFailedWrite) {
  Target inner(PeopleFields());
  AddPeople(inner, {{1, L"ann", 10}});
  util::DataSourceManual outer;
  outer.SetSource(&inner, false, L"id", true);
  outer.AddRow({Variant(0), Variant(L"bob"), Variant(20)});
  ASSERT_TRUE(outer.Commit());
  // Committing through is on unless switched off, so the wrapped source was asked to commit once.
  EXPECT_EQ(inner.commits, 1);
  outer.SetCommitThrough(false);
  outer.AddRow({Variant(0), Variant(L"cy"), Variant(30)});
  inner.refuse = true;
  EXPECT_FALSE(outer.Commit());
  // The count stays at 1 with committing through switched off and the write failed.
  EXPECT_EQ(inner.commits, 1);
  // The refused row is gone: the copy shows the source again.
  EXPECT_EQ(Names(outer), (std::vector<std::wstring>{L"ann", L"bob"}));
}

TEST_F(DataSourceWrapped, FollowsTheSourcesRefreshes) {
  util::DataSourceManual inner(PeopleFields());
  AddPeople(inner, {{1, L"ann", 10}});
  util::DataSourceManual outer;
  outer.SetSource(&inner, false, L"id", true);
  inner.AddRow({Variant(2), Variant(L"bob"), Variant(20)});
  // Called without a matching pause; passing true is what makes the source announce itself, and
  // the copy reloads in response.
  inner.ResumeNotify(true);  // a refresh
  EXPECT_EQ(Names(outer), (std::vector<std::wstring>{L"ann", L"bob"}));
  // Wrapping another source stops following the first.
  util::DataSourceManual other(PeopleFields());
  outer.SetSource(&other, false, L"id", true);
  EXPECT_EQ(outer.GetRowCount(), 0);
  // Were the copy still listening to the first source, this refresh would bring its two rows back.
  inner.ResumeNotify(true);
  EXPECT_EQ(outer.GetRowCount(), 0);
}

}  // namespace
