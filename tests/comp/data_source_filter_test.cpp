// Filters and sort orders of a data source.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "comp/data_source_manual.h"
#include "data_source_support.h"
#include "test_functions.h"

namespace {

using util::Variant;

// Names with ties and letter case: ids give the stored order.
const std::vector<Person> kTies = {
    {1, L"bob", 2}, {2, L"Amy", 1}, {3, L"BOB", 2}, {4, L"amy", 3}, {5, L"cat", 1}, {6, L"Bob", 2},
};

std::vector<util::DataSourceSortField> Fields(std::initializer_list<util::DataSourceSortField> fields) {
  return fields;
}

TEST(DataSourceSort, StableCaseFreeAndTheToggleReversesTies) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  ASSERT_TRUE(source.SortByColumn(L"name", 0));
  // Equal names in any case keep their stored order.
  EXPECT_EQ(Ids(source), (std::vector<int>{2, 4, 1, 3, 6, 5}));
  // The same key the other way round reverses the whole list, ties included.
  source.SetCurrentRow(1);
  ASSERT_TRUE(source.SortByColumn(L"name", 1));
  EXPECT_EQ(Ids(source), (std::vector<int>{5, 6, 3, 1, 4, 2}));
  EXPECT_EQ(source.GetCurrentRow(), 4);
  EXPECT_EQ(source.GetSortFields()[0].direction, 1);
  // A fresh descending sort keeps ties in stored order.
  source.ClearSort();
  ASSERT_TRUE(source.SortByColumn(L"name", 1));
  EXPECT_EQ(Ids(source), (std::vector<int>{5, 1, 3, 6, 2, 4}));
  // And a row placed later follows the current direction, before its equals.
  source.AddRow({Variant(7), Variant(L"BoB"), Variant(9)});
  EXPECT_EQ(Ids(source), (std::vector<int>{5, 7, 1, 3, 6, 2, 4}));
}

TEST(DataSourceSort, TwoKeysDigitNamesAndTheCurrentRowFollows) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  source.SetCurrentRow(0);  // id 1
  ASSERT_TRUE(source.SetSortFields(Fields({{L"2", -1, 1}, {L"name", -1, 0}})));
  EXPECT_EQ(source.GetSortFields()[0].column, 2);
  EXPECT_EQ(source.GetSortFields()[1].column, 1);
  EXPECT_EQ(Ids(source), (std::vector<int>{4, 1, 3, 6, 2, 5}));
  EXPECT_EQ(source.GetInt(0), 1);
  // A cell change re-sorts a manual source at once; the current row stays on its stored row.
  ASSERT_TRUE(source.SetValue(2, -1, Variant(0)));
  EXPECT_EQ(Ids(source), (std::vector<int>{4, 3, 6, 2, 5, 1}));
  EXPECT_EQ(source.GetCurrentRow(), 5);
}

class DataSourceComputedSort : public RegistryTest {};

TEST_F(DataSourceComputedSort, KeysAreEvaluatedOncePerRowPerPreparation) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  // peek gives the row it is evaluated for: the stored row.
  ASSERT_TRUE(source.SortByColumn(L"=peek()", 1));
  EXPECT_EQ(Ids(source), (std::vector<int>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(functions_->calls, 6);
  source.ApplyFilterSort();
  EXPECT_EQ(functions_->calls, 12);
  // A formula over the cells.
  ASSERT_TRUE(source.SortByColumn(L"=[amount] * 10 + [id]", 0));
  EXPECT_EQ(Ids(source), (std::vector<int>{2, 5, 1, 3, 6, 4}));
}

// Orders by amount, descending, and counts its preparations.
class ByAmount : public util::DataSourceRowComparer {
 public:
  explicit ByAmount(util::DataSource* source) : source_(source) {}
  void Prepare() override { ++prepared; }
  bool Less(int a, int b) override { return source_->GetStoredInt(2, a) > source_->GetStoredInt(2, b); }
  int prepared = 0;

 private:
  util::DataSource* source_;
};

TEST(DataSourceSort, AComparerOfAnotherKind) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  auto* comparer = new ByAmount(&source);
  ASSERT_TRUE(source.Sort(comparer));
  EXPECT_EQ(comparer->prepared, 0);  // prepared by whoever built it
  // A placeholder field makes the sort count as active.
  ASSERT_EQ(source.GetSortFields().size(), 1u);
  EXPECT_EQ(source.GetSortFields()[0].name, L"");
  EXPECT_EQ(source.GetSortFields()[0].column, -1);
  EXPECT_EQ(Ids(source), (std::vector<int>{4, 1, 3, 6, 2, 5}));
  source.SetValue(2, 5, Variant(9));  // id 5 to the front: the held comparer sorts again
  EXPECT_EQ(comparer->prepared, 1);
  EXPECT_EQ(Ids(source), (std::vector<int>{5, 4, 1, 3, 6, 2}));
}

TEST(DataSourceSort, FieldsThatSortNothing) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  // A plain name that is no column is a computed key that is empty for every row; a column the
  // source does not have orders nothing and reads nothing.
  for (const auto& fields : {Fields({{L"nosuch", -1, 0}}), Fields({{L"", 99, 0}}), Fields({{L"99", -1, 1}})}) {
    ASSERT_NO_THROW(source.SetSortFields(fields));
    EXPECT_EQ(Ids(source), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  }
}

TEST(DataSourceSort, SortFieldsKeepingNoFieldLeaveSearchesRight) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  source.AddIndexByName(L"id");
  source.SortByColumn(L"amount", 1);
  EXPECT_EQ(Ids(source), (std::vector<int>{4, 1, 3, 6, 2, 5}));
  EXPECT_FALSE(source.SetSortFields(Fields({{L"name", -1, 2}})));
  EXPECT_TRUE(source.GetSortFields().empty());
  // Without a filter the rows follow their stored order, and index and map agree.
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(source.GetPublicRow(3), 3);
  ASSERT_TRUE(source.FindValue(0, Variant(4)));
  EXPECT_EQ(source.GetCurrentRow(), 3);
  EXPECT_EQ(source.GetIndexRows(0, Variant(5)), util::RowList{4});

  // With a filter the filtered rows keep their last order.
  source.SortByColumn(L"amount", 1);
  source.AddFilter(L"[amount] > 1");
  EXPECT_EQ(Ids(source), (std::vector<int>{4, 1, 3, 6}));
  EXPECT_FALSE(source.SortByColumn(L"amount", 2));
  EXPECT_EQ(Ids(source), (std::vector<int>{4, 1, 3, 6}));
  ASSERT_TRUE(source.FindValue(0, Variant(3)));
  EXPECT_EQ(source.GetCurrentRow(), 2);
  EXPECT_EQ(source.GetPublicRow(2), 2);
}

// A matcher that counts its deletions and may claim to be the same as any other.
class CountedMatcher : public util::DataSourceRowMatcher {
 public:
  CountedMatcher(int* deleted, bool same = false) : deleted_(deleted), same_(same) {}
  ~CountedMatcher() override { ++*deleted_; }
  bool Match(util::DataSource&, int storedRow) override { return storedRow % 2 == 0; }
  bool IsSameAs(const util::DataSourceRowMatcher&) const override { return same_; }

 private:
  int* deleted_;
  bool same_;
};

TEST(DataSourceFilter, SourcesThatRefuse) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  source.SortByColumn(L"id", 1);
  source.SetSortable(false);
  EXPECT_FALSE(source.SortByColumn(L"name", 0));
  EXPECT_FALSE(source.SetSortFields(Fields({{L"name", -1, 0}})));
  util::CompDataSourceCached comparer(&source);
  EXPECT_FALSE(source.Sort(&comparer));  // still ours
  EXPECT_EQ(Ids(source), (std::vector<int>{6, 5, 4, 3, 2, 1}));

  int deleted = 0;
  source.SetFilterable(false);
  EXPECT_FALSE(source.AddRowMatcher(new CountedMatcher(&deleted)));
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(source.AddFilter(L"[id] > 2"));
  EXPECT_FALSE(source.IsFiltered());
  EXPECT_EQ(source.GetRowCount(), 6);
}

TEST(DataSourceFilter, MatchersCombineAndAreReplaced) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  EXPECT_TRUE(source.AddFilter(L""));
  EXPECT_FALSE(source.IsFiltered());
  ASSERT_TRUE(source.AddFilter(L"[amount] >= 2"));
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 3, 4, 6}));
  ASSERT_TRUE(source.AddFilter(L"[id] != 3"));
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 4, 6}));

  // A function replaces every matcher.
  ASSERT_TRUE(source.AddFilterFunction(
      [](util::DataSourceRowView& view, const std::wstring& text) { return view.GetString(1) == text; }, L"Bob"));
  EXPECT_EQ(Ids(source), (std::vector<int>{6}));
  ASSERT_TRUE(source.ClearFilters());
  EXPECT_FALSE(source.IsFiltered());
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // A single matcher that says it is the same as the new one stays.
  int deleted = 0;
  ASSERT_TRUE(source.AddRowMatcher(new CountedMatcher(&deleted, true)));
  EXPECT_TRUE(source.AddRowMatcher(new CountedMatcher(&deleted)));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 3, 5}));
  // None given with replace only clears.
  EXPECT_FALSE(source.AddRowMatcher(nullptr, true));
  EXPECT_EQ(deleted, 2);
  EXPECT_FALSE(source.IsFiltered());
}

TEST(DataSourceFilter, TheFunctionReadsTheStoredRowUnderTest) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  source.SortByColumn(L"id", 1);
  std::vector<int> seen;
  ASSERT_TRUE(source.AddFilterFunction(
      [&seen](util::DataSourceRowView& view, const std::wstring&) {
        EXPECT_TRUE(view.stored);
        seen.push_back(view.GetValue(0).ToInt());
        return view.GetIntByName(L"amount") == 2;
      },
      L""));
  // Asked in sort order, each for its own row.
  EXPECT_EQ(seen, (std::vector<int>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(Ids(source), (std::vector<int>{6, 3, 1}));
}

TEST(DataSourceFilter, PassingRowsAreListedInStoredOrder) {
  // Rows that pass and fail in no regular pattern, the first and the last among those that pass;
  // a function's matcher and a matcher of another class list the same rows.
  util::DataSourceManual source(PeopleFields());
  std::vector<Person> people;
  for (int id = 1; id <= 300; ++id) people.push_back({id, L"x", (id * 7919) % 13});
  AddPeople(source, people);
  const auto passes = [](int id, int amount) { return id == 1 || id == 300 || amount < 5; };
  std::vector<int> expected;
  for (const Person& p : people)
    if (passes(p.id, p.amount)) expected.push_back(p.id);
  ASSERT_TRUE(source.AddFilterFunction(
      [&passes](util::DataSourceRowView& view, const std::wstring&) {
        return passes(view.GetValue(0).ToInt(), view.GetValue(2).ToInt());
      },
      L""));
  EXPECT_EQ(Ids(source), expected);
  for (int stored = 0; stored < 300; ++stored) {
    const auto at = std::find(expected.begin(), expected.end(), stored + 1);
    EXPECT_EQ(source.GetPublicRow(stored), at == expected.end() ? -1 : static_cast<int>(at - expected.begin()));
  }
  ASSERT_TRUE(source.AddFilter(L"[amount] < 5 | [id] = 1 | [id] = 300"));  // and-ed with the function
  EXPECT_EQ(Ids(source), expected);
  source.ClearFilters();
  int deleted = 0;
  ASSERT_TRUE(source.AddRowMatcher(new CountedMatcher(&deleted)));
  EXPECT_EQ(source.GetRowCount(), 150);
  EXPECT_EQ(source.GetInt(0, 149), 299);
}

TEST(DataSourceFilter, FunctionsReadTheCellsTheTableHoldsNow) {
  // The view reads the manual source's cells straight from its table: after the columns and rows
  // change it must still read what GetStoredValue reads, and a column the table lacks throws.
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  const auto readsAsStored = [&source](int column) {
    std::vector<std::wstring> viewed, stored;
    source.AddFilterFunction(
        [&](util::DataSourceRowView& view, const std::wstring&) {
          viewed.push_back(view.GetValue(column).ToString());
          stored.push_back(source.GetStoredValue(column, view.row).ToString());
          return true;
        },
        L"");
    source.ClearFilters();
    EXPECT_EQ(viewed, stored);
    return viewed;
  };
  EXPECT_EQ(readsAsStored(1), (std::vector<std::wstring>{L"bob", L"Amy", L"BOB", L"amy", L"cat", L"Bob"}));
  source.SetFields({util::DataSourceField(L"Name", util::VariantString), util::DataSourceField(L"extra", util::VariantInt),
                    util::DataSourceField(L"id", util::VariantInt), util::DataSourceField(L"amount", util::VariantInt)});
  EXPECT_EQ(readsAsStored(2), (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6"}));
  EXPECT_EQ(readsAsStored(0)[5], L"Bob");
  source.RemoveStoredRow(0);
  source.InsertStoredRow({Variant(L"dan"), Variant(0), Variant(7), Variant(4)});
  EXPECT_EQ(readsAsStored(3), (std::vector<std::wstring>{L"1", L"2", L"3", L"1", L"2", L"4"}));
  source.SetFields({util::DataSourceField(L"id", util::VariantInt)});
  EXPECT_EQ(readsAsStored(0), (std::vector<std::wstring>{L"2", L"3", L"4", L"5", L"6", L"7"}));

  for (const int column : {1, -1}) {
    int asked = 0;
    EXPECT_THROW(source.AddFilterFunction(
                     [&asked, column](util::DataSourceRowView& view, const std::wstring&) {
                       return ++asked < 3 || view.GetValue(column).ToInt() > 0;
                     },
                     L""),
                 std::out_of_range);
    EXPECT_EQ(asked, 3);
    source.ClearFilters();
    EXPECT_EQ(Ids(source), (std::vector<int>{2, 3, 4, 5, 6, 7}));
  }
}

TEST(DataSourceFilter, DistinctListsTheFirstRowOfEachValue) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  ASSERT_TRUE(source.AddRowMatcher(new util::DataSourceRowMatcherDistinct(L"name")));
  // Names compare without regard to case.
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 2, 5}));
  source.ClearFilters();
  source.SortByColumn(L"amount", 0);
  ASSERT_TRUE(source.AddRowMatcher(new util::DataSourceRowMatcherDistinct(L"amount")));
  EXPECT_EQ(Ids(source), (std::vector<int>{2, 1, 4}));
  source.ClearFilters();
  ASSERT_TRUE(source.AddRowMatcher(new util::DataSourceRowMatcherDistinct(L"nosuch")));
  EXPECT_EQ(Ids(source), (std::vector<int>{1}));
}

TEST(DataSourceFilter, SuspendShowsEverythingAndResumeFiltersNewRows) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  source.SortByColumn(L"name", 0);
  source.AddFilter(L"[amount] == 2");
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 3, 6}));
  source.SetCurrentRow(1);  // id 3
  ASSERT_TRUE(source.SuspendFilter());
  EXPECT_TRUE(source.SuspendFilter());
  EXPECT_EQ(Ids(source), (std::vector<int>{2, 4, 1, 3, 6, 5}));
  EXPECT_EQ(source.GetInt(0), 3);
  source.AddRow({Variant(7), Variant(L"abe"), Variant(5)});
  source.AddRow({Variant(8), Variant(L"ann"), Variant(2)});
  EXPECT_TRUE(source.ApplyFilterSort());  // does nothing while suspended
  EXPECT_EQ(Ids(source), (std::vector<int>{7, 2, 4, 8, 1, 3, 6, 5}));
  EXPECT_FALSE(source.ResumeFilter());
  EXPECT_TRUE(source.ResumeFilter());
  EXPECT_EQ(Ids(source), (std::vector<int>{8, 1, 3, 6}));
  // A source with neither filter nor sort counts no suspension.
  util::DataSourceManual plain(PeopleFields());
  EXPECT_FALSE(plain.SuspendFilter());
}

TEST(DataSourceFilter, ClearSortOnAFilteredSourceShowsStoredOrder) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  source.SortByColumn(L"name", 1);
  source.AddFilter(L"[amount] != 1");
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 3, 6, 4}));
  ASSERT_TRUE(source.ClearSort());
  EXPECT_TRUE(source.GetSortFields().empty());
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 3, 4, 6}));
  EXPECT_TRUE(source.ClearSort());
}

TEST(DataSourceFilter, PauseGuards) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kTies);
  source.SortByColumn(L"name", 0);
  source.AddFilter(L"[amount] == 2");
  {
    util::DataSourcePauseNotifyFilterSort guard(&source);
    EXPECT_EQ(source.GetRowCount(), 6);
    source.SortByColumn(L"id", 1);
    source.AddRow({Variant(7), Variant(L"BOB"), Variant(2)});
  }
  // The sort fields come back, the filter applies again.
  EXPECT_EQ(source.GetSortFields()[0].name, L"name");
  EXPECT_EQ(Ids(source), (std::vector<int>{1, 3, 6, 7}));
  {
    util::DataSourcePauseNotify guard(&source, false, true);
    source.SortByColumn(L"id", 1);
    EXPECT_EQ(source.GetPublicRow(0), 0);  // the rebuild of the map waits
  }
  EXPECT_EQ(source.GetPublicRow(0), 3);
  EXPECT_EQ(Ids(source), (std::vector<int>{7, 6, 3, 1}));
}

}  // namespace
