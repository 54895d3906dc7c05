// Views over another data source: passed-through, mapped, computed and free columns, and the
// source they stand on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "comp/data_source_view.h"
#include "data_source_support.h"
#include "test_functions.h"

namespace {

using util::Variant;

const std::vector<Person> kPeople = {{1, L"ann", 10}, {2, L"bob", 20}, {3, L"ann", 30}, {4, L"cy", 40}};

// A source that records the pauses it is asked for, and whether it was deleted.
class Watched : public util::DataSourceManual {
 public:
  explicit Watched(bool* deleted = nullptr) : DataSourceManual(PeopleFields()), deleted_(deleted) {}
  ~Watched() override {
    if (deleted_) *deleted_ = true;
  }
  bool PauseNotify(bool refresh) override {
    calls.push_back(refresh ? "pause+" : "pause");
    return DataSourceManual::PauseNotify(refresh);
  }
  bool ResumeNotify(bool notify) override {
    calls.push_back(notify ? "resume+" : "resume");
    return DataSourceManual::ResumeNotify(notify);
  }
  std::vector<std::string> calls;

 private:
  bool* deleted_;
};

TEST(DataSourceView, PassesTheVisibleRowsThrough) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  source.AddFilter(L"[amount] > 10");
  util::DataSourceView view(&source, false, L"");
  EXPECT_EQ(view.GetColumnCount(), 3);
  EXPECT_EQ(view.GetField(1).name, L"Name");
  EXPECT_EQ(view.GetColumnType(0), util::VariantInt);
  EXPECT_EQ(view.GetRowCount(), 3);
  EXPECT_EQ(Names(view), (std::vector<std::wstring>{L"bob", L"ann", L"cy"}));
  EXPECT_EQ(view.GetInt(0, 1), 3);
  EXPECT_EQ(view.GetDouble(2, 2), 40.0);
  EXPECT_TRUE(view.GetBool(2, 0));
  EXPECT_EQ(view.GetDecimal(2, 0), util::Decimal(20));
  EXPECT_EQ(view.GetColumnNumber(L"amount"), 2);

  // The view has its own sort and filter over those rows; writes reach the source.
  view.SortByColumn(L"name", 0);
  EXPECT_EQ(Names(view), (std::vector<std::wstring>{L"ann", L"bob", L"cy"}));
  ASSERT_TRUE(view.SetValue(1, 2, Variant(L"cyd")));
  EXPECT_EQ(source.GetString(1, 2), L"cyd");
  ASSERT_TRUE(view.AddRow({Variant(5), Variant(L"dan"), Variant(50)}));
  EXPECT_EQ(source.GetStoredRowCount(), 5);
  EXPECT_EQ(view.GetRowCount(), 4);
  EXPECT_FALSE(view.Commit());  // the source's answer: a manual source has nothing to commit to
}

TEST(DataSourceView, WithoutASource) {
  util::DataSourceView view;
  EXPECT_EQ(view.GetRowCount(), 0);
  EXPECT_EQ(view.GetColumnCount(), 0);
  EXPECT_EQ(view.GetField(0).name, L"");
  EXPECT_EQ(view.GetField(0).type, util::VariantInt);
  EXPECT_EQ(view.GetColumnType(0), util::VariantInt);
  EXPECT_FALSE(view.AddRow({}));
  EXPECT_FALSE(view.Commit());
  EXPECT_EQ(view.GetStoredValue(0, 0).GetType(), util::VariantNone);
  EXPECT_EQ(view.GetStoredInt(0, 0), 0);
  EXPECT_EQ(view.GetStoredString(0, 0), L"");
  view.AddField(util::DataSourceFieldReference(L"free"));
  EXPECT_EQ(view.GetColumnCount(), 0);  // nothing without a source
  EXPECT_FALSE(view.SetStoredValue(0, 0, Variant(1)));
}

class DataSourceViewColumns : public RegistryTest {};

TEST_F(DataSourceViewColumns, MappedComputedAndFree) {
  util::DataSourceManual source(PeopleFields());
  AddPeople(source, kPeople);
  util::DataSourceView view(&source, false, L"");
  view.AddField(util::DataSourceFieldReference(L"double", util::VariantInt, -1, L"[amount] * 2"));
  view.AddField(util::DataSourceFieldReference(L"note", util::VariantString, -1));
  // Named like a copied column: replaces it in place.
  view.AddField(util::DataSourceFieldReference(L"id", util::VariantString, 2));
  // A new name at a source position: appended, mapped to that view field's source column.
  view.AddField(util::DataSourceFieldReference(L"who", util::VariantString, 1));
  ASSERT_EQ(view.GetColumnCount(), 6);
  EXPECT_THROW(view.AddField(util::DataSourceFieldReference(L"far", util::VariantString, 9)), std::out_of_range);

  EXPECT_EQ(view.GetField(0).type, util::VariantString);
  EXPECT_EQ(view.GetString(0, 1), L"20");  // "id" now shows the amount column
  EXPECT_EQ(view.GetInt(3, 2), 60);
  EXPECT_EQ(view.GetString(5, 3), L"cy");
  EXPECT_EQ(view.GetColumnNumber(L"who"), 5);
  EXPECT_EQ(view.GetColumnNumber(L"note"), 4);

  // Free values by row number; unwritten rows read the zero value of the type.
  EXPECT_EQ(view.GetStoredValue(4, 0).GetType(), util::VariantString);
  ASSERT_TRUE(view.SetValue(4, 1, Variant(L"smith")));
  EXPECT_FALSE(view.SetValue(4, 1, Variant(L"smith")));
  EXPECT_TRUE(view.SetValue(4, 1, Variant(L"Smith")));
  EXPECT_EQ(view.GetString(4, 1), L"Smith");
  EXPECT_EQ(view.GetString(4, 2), L"");
  // Mapped writes reach the source; columns out of range read empty.
  ASSERT_TRUE(view.SetValue(5, 0, Variant(L"ana")));
  EXPECT_EQ(source.GetString(1, 0), L"ana");
  EXPECT_EQ(view.GetStoredValue(9, 0).GetType(), util::VariantNone);
  EXPECT_EQ(view.GetStoredValue(-1, 0).GetType(), util::VariantNone);
}

TEST(DataSourceViewKeys, FreeValuesFollowTheirKey) {
  util::DataSourceManual source({util::DataSourceField(L"id", util::VariantInt),
                                 util::DataSourceField(L"name", util::VariantString),
                                 util::DataSourceField(L"price", util::VariantDouble)});
  for (auto [id, name] : std::vector<std::pair<int, const wchar_t*>>{{7, L"ann"}, {8, L"bob"}, {9, L"ann"}})
    source.AddRow({Variant(id), Variant(name), Variant(1.5)});

  // Text keys: rows with the same text share a value; numbered from 1 in order of first write.
  util::DataSourceView byName(&source, false, L"name");
  EXPECT_EQ(byName.GetKeyColumn(), 1);
  byName.AddField(util::DataSourceFieldReference(L"mark", util::VariantInt, -1));
  EXPECT_EQ(byName.GetStoredValue(3, 1).ToInt(), 0);  // read only: "bob" gets no number
  ASSERT_TRUE(byName.SetValue(3, 0, Variant(5)));
  ASSERT_TRUE(byName.SetValue(3, 1, Variant(6)));
  EXPECT_EQ(byName.GetInt(3, 2), 5);
  EXPECT_EQ(byName.GetInt(3, 1), 6);
  // Sorting the source moves the rows, the values stay with their text.
  source.SortByColumn(L"name", 1);
  EXPECT_EQ(byName.GetString(1, 0), L"bob");
  EXPECT_EQ(byName.GetInt(3, 0), 6);
  EXPECT_EQ(byName.GetInt(3, 1), 5);
  source.ClearSort();

  // Integer keys follow the id.
  util::DataSourceView byId(&source, false, L"id");
  byId.AddField(util::DataSourceFieldReference(L"mark", util::VariantInt, -1));
  ASSERT_TRUE(byId.SetValue(3, 2, Variant(4)));
  source.SortByColumn(L"id", 1);
  EXPECT_EQ(byId.GetInt(3, 0), 4);
  source.ClearSort();

  // A key column of another type is refused: values go by row number.
  util::DataSourceView byPrice(&source, false, L"price");
  EXPECT_EQ(byPrice.GetKeyColumn(), -1);
  byPrice.AddField(util::DataSourceFieldReference(L"mark", util::VariantInt, -1));
  ASSERT_TRUE(byPrice.SetValue(3, 2, Variant(3)));
  source.SortByColumn(L"id", 1);
  EXPECT_EQ(byPrice.GetInt(3, 2), 3);
  EXPECT_EQ(byPrice.GetInt(3, 0), 0);
}

TEST(DataSourceViewSource, TheSameSourceAgainAndOwnedSources) {
  bool deleted = false;
  auto* owned = new Watched(&deleted);
  AddPeople(*owned, kPeople);
  {
    util::DataSourceView view(owned, true, L"");
    view.AddField(util::DataSourceFieldReference(L"note", util::VariantString, -1));
    view.SetValue(3, 0, Variant(L"kept"));
    view.SetSource(owned, true, L"id");  // the same source: nothing deleted
    EXPECT_FALSE(deleted);
    EXPECT_EQ(view.GetKeyColumn(), 0);
    EXPECT_EQ(view.GetRowCount(), 4);
    EXPECT_EQ(view.GetString(3, 0), L"");  // a key column found: the free values start again
    // Another source: the owned one goes.
    util::DataSourceManual other(PeopleFields());
    view.SetSource(&other, false, L"");
    EXPECT_TRUE(deleted);
    EXPECT_EQ(view.GetRowCount(), 0);
    view.SetSource(nullptr, false, L"");
  }
  bool kept = false;
  {
    Watched source(&kept);
    { util::DataSourceView view(&source, false, L""); }
    EXPECT_FALSE(kept);
  }
  EXPECT_TRUE(kept);
}

TEST(DataSourceViewSource, PausesAreCarriedOverAndReleased) {
  Watched first, second;
  util::DataSourceView view(&first, false, L"");
  view.PauseNotify(true);
  view.PauseNotify(false);
  EXPECT_EQ(first.calls, (std::vector<std::string>{"pause+", "pause"}));
  view.SetSource(&second, false, L"");
  // The first source's pauses end with the view; the second carries the view's.
  EXPECT_EQ(first.calls, (std::vector<std::string>{"pause+", "pause", "resume", "resume"}));
  EXPECT_EQ(second.calls, (std::vector<std::string>{"pause+", "pause"}));
  view.SetSource(&second, false, L"");
  EXPECT_EQ(second.calls.size(), 2u);  // the same source: nothing carried again
  view.ResumeNotify(false);
  view.ResumeNotify(true);
  EXPECT_EQ(second.calls, (std::vector<std::string>{"pause+", "pause", "resume", "resume+"}));
  EXPECT_TRUE(first.ResumeNotify(false));
}

class DataSourceViewEvents : public WithDispatcher {};

TEST_F(DataSourceViewEvents, FollowsItsSource) {
  auto* source = new util::DataSourceManual(PeopleFields());
  AddPeople(*source, kPeople);
  util::DataSourceView view(source, false, L"");
  view.AddFilter(L"[amount] > 10");
  Recorder recorder(&view);
  // A row added to the source shows in the view's filter at once.
  source->AddRow({Variant(5), Variant(L"dan"), Variant(50)});
  EXPECT_EQ(view.GetRowCount(), 4);
  std::vector<Posted> posted = recorder.Take();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back().id, 3000);
  // Other ids are passed on; small ones are ignored.
  source->Notify(3050);
  source->Notify(4242);
  source->Notify(7);
  posted = recorder.Take();
  ASSERT_GE(posted.size(), 2u);
  EXPECT_EQ(posted.front().id, 3050);
  EXPECT_EQ(posted.back().id, 4242);
  // The source goes away: the view forgets it.
  delete source;
  EXPECT_EQ(view.GetSource(), nullptr);
  EXPECT_EQ(view.GetRowCount(), 0);
  EXPECT_EQ(view.GetColumnCount(), 0);
}

}  // namespace
