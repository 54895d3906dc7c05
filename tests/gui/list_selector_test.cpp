// The list selector's reading of typed text and its lookups by key, on small manual sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp/data_source_manual.h"
#include "comp/data_source_view.h"
#include "gui/combo/list_selector.h"
#include "selector_rows.h"
#include "test_support.h"

namespace {

using namespace gui;

// Checks a SuperListSelector in both directions over small in-memory sources: typed text goes in
// and a key with a caret position comes out, then keys go in and display texts or other fields
// come out. The parsing tests share one helper, which seeds both outputs with marker values so
// that an output left alone can be told from one set to empty. Later tests cover filters, a joined
// child source, the setups a selector refuses, and the splitting and quoting of key lists.
struct Parsed {
  std::string value;
  int caret;
};

// A failed EXPECT_TRUE does not stop the helper, so the caller still compares whatever value and
// caret came back.
Parsed Parse(SuperListSelector& selector, const wxString& text) {
  wxString value = "unchanged";
  int caret = -1;
  EXPECT_TRUE(selector.ParseText(text, value, &caret));
  return {value.ToStdString(), caret};
}

TEST(ListSelectorParse, TypedTextToKeys) {
  std::unique_ptr<util::DataSource> names(Rows({{L"1", L"Zed"}, {L"2", L"Abbey"}, {L"3", L"Able"}, {L"4", L"012"},
                                                {L"6", L"Smithson"}, {L"7", L"Smith"}}));
  // This selector has both a prefix and an infix, so the plain matches below also show that
  // neither gets in the way of text that matches as typed.
  SuperListSelector column(names.get(), L"id", L"name", 0, 1.0);
  column.AddPrefix(L"0");
  column.AddInfix(L"-");
  std::unique_ptr<util::DataSource> pairs(Rows({{L"1", L"Zed"}, {L"5", L"A-B"}}));
  SuperListSelector infix(pairs.get(), L"id", L"name", 0, 1.0);
  infix.AddInfix(L"-");
  // An expression as display field: the first visible row whose text begins with the typed text.
  SuperListSelector expression(names.get(), L"id", L"[name]", 0, 1.0);
  // "12" begins no name, but with the prefix "0" it becomes "012", which is key 4, and the caret
  // moves from 2 to 3. "AB" becomes "A-B" in the same way. "Smith" gives 7 although "Smithson"
  // stands earlier, because a whole match beats a mere beginning. With no match a column empties
  // the value, while an expression leaves it as it was.
  const struct {
    const char* what;
    SuperListSelector* selector;
    const char* typed;
    const char* value;
    int caret;
  } cases[] = {
      {"column, case ignored", &column, "abb", "2", 3},
      {"column, first row that begins", &column, "ab", "2", 2},
      {"a prefix in front", &column, "12", "4", 3},
      {"an infix before the last letter", &infix, "AB", "5", 3},
      {"nothing found", &column, "qq", "", 2},
      {"a whole text before one it begins", &column, "Smith", "7", 5},
      {"empty text", &column, "", "", -1},
      {"expression, case ignored", &expression, "AB", "2", 2},
      {"expression, no row: value unchanged", &expression, "qq", "unchanged", 2},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(*c.selector, c.typed);
    EXPECT_EQ(parsed.value, c.value) << c.what;
    EXPECT_EQ(parsed.caret, c.caret) << c.what;
  }
}

TEST(ListSelectorParse, KeyEqualToDisplayFieldTakesTheTextItself) {
  std::unique_ptr<util::DataSource> names(Rows({{L"a", L"x"}, {L"b", L"y"}}, true));
  SuperListSelector same(names.get(), L"id", L"id", 0, 1.0);
  // No row holds "zz", yet it comes back as the value: with one field as both key and display, the
  // text needs no matching row.
  EXPECT_EQ(Parse(same, "zz").value, "zz");
  EXPECT_EQ(Parse(same, "b").value, "b");
  // Without a host that requires a value the display text is the value.
  EXPECT_EQ(same.GetDisplayText("anything"), "anything");
}

TEST(ListSelectorParse, AFilterExpressionRestrictsTheSearchButNotTheList) {
  std::unique_ptr<util::DataSource> names(Rows({{L"1", L"Abbey"}, {L"2", L"Able"}, {L"3", L"Baker"}, {L"4", L"Abacus"}}));
  SuperListSelector selector(names.get(), L"id", L"name", 0, 1.0);
  selector.AddFilter(L"[id] > 2");
  // Abbey (1) and Able (2) also begin with "ab", but only ids 3 and 4 pass the filter, so Abacus
  // is the first match.
  EXPECT_EQ(Parse(selector, "ab").value, "4");
  EXPECT_EQ(selector.GetDisplayText("4"), "Abacus");
  // Key 1 exists but is filtered out, so its lookup is empty too, while the display view still
  // counts all four rows.
  EXPECT_EQ(selector.GetDisplayText("1"), "");
  EXPECT_EQ(selector.GetDisplayView()->GetRowCount(), 4);
  // A new source keeps the filter.
  std::unique_ptr<util::DataSource> others(Rows({{L"1", L"Abbey"}, {L"5", L"Abbot"}}));
  selector.SetDataSource(others.get());
  // Abbey (1) comes first in the new source and is still excluded, which leaves Abbot (5).
  EXPECT_EQ(Parse(selector, "ab").value, "5");
  EXPECT_EQ(selector.GetDisplayView()->GetRowCount(), 2);
}

TEST(ListSelectorLookup, AKeyFindsOnlyItsOwnRow) {
  // "12" comes first and begins with "1".
  std::unique_ptr<util::DataSource> names(Rows({{L"12", L"Twelve"}, {L"1", L"One"}}, true));
  SuperListSelector selector(names.get(), L"id", L"name", 0, 1.0);
  EXPECT_EQ(selector.GetDisplayText("1"), "One");
  EXPECT_EQ(selector.GetDisplayText("12"), "Twelve");
  // Both stored keys are beginnings of "123", and neither may answer for it.
  EXPECT_EQ(selector.GetDisplayText("123"), "");
  EXPECT_EQ(selector.LookupText("1", "name"), "One");
  // Fields are counted from 0, so 1 is the name column.
  EXPECT_EQ(selector.LookupField("1", 1), "One");
  EXPECT_EQ(selector.LookupField("2", 1), "");
}

TEST(ListSelectorLookup, FieldsFormulasAndChildSources) {
  auto* items = new util::DataSourceManual({util::DataSourceField(L"id", util::VariantInt),
                                            util::DataSourceField(L"name", util::VariantString),
                                            util::DataSourceField(L"cat", util::VariantInt)});
  // The categories cross the row order: item 1 points to 20, the second category row, so a join by
  // position would give the wrong name.
  items->AddRow({util::Variant(1), util::Variant(std::wstring(L"Apple")), util::Variant(20)});
  items->AddRow({util::Variant(2), util::Variant(std::wstring(L"Bread")), util::Variant(10)});
  auto* cats = new util::DataSourceManual(
      {util::DataSourceField(L"cat", util::VariantInt), util::DataSourceField(L"catname", util::VariantString)});
  cats->AddRow({util::Variant(10), util::Variant(std::wstring(L"Bakery"))});
  cats->AddRow({util::Variant(20), util::Variant(std::wstring(L"Fruit"))});
  SuperListSelector selector(items, L"id", L"name", 0, 1.0);
  // The test deletes neither source itself; this call hands the items to the selector.
  selector.SetOwnsSource(true);
  selector.AddChildSource(cats, L"cat", true, false);
  EXPECT_EQ(selector.LookupText("1", "catname"), "Fruit");
  EXPECT_EQ(selector.LookupText("2", "catname"), "Bakery");
  // A leading "=" has the rest evaluated as an expression on the row instead of being taken as a
  // field name.
  EXPECT_EQ(selector.LookupText("2", "=[name]"), "Bread");
  // An unknown field and an unknown key both give an empty text.
  EXPECT_EQ(selector.LookupText("2", "nowhere"), "");
  EXPECT_EQ(selector.LookupText("3", "name"), "");
}

TEST(ListSelectorSetup, RefusalsAreWrittenToTheDebugOutput) {
  testsupport::DebugLines lines;
  std::unique_ptr<util::DataSource> texts(Rows({{L"a", L"x"}}, true));
  SuperListSelector textKeys(texts.get(), L"id", L"name", 0, 1.0);
  // Take also empties the record, so the next check sees only the lines written after this one.
  EXPECT_EQ(lines.Take(), std::vector<std::wstring>{L"SuperListSelector: non-int key field?"});
  SuperListSelector expression(texts.get(), L"id", L"[name]", 0, 1.0);
  expression.SetFilterFunction([](util::DataSourceRowView&, const std::wstring&) { return true; });
  // A text key gets no index, so the second selector says so too.
  EXPECT_EQ(lines.Take(), (std::vector<std::wstring>{L"SuperListSelector: non-int key field?",
                                                      L"Ignoring selector filter function with expression based display field"}));
  // The refused function leaves the selector as if none had been set: it cannot filter, and its
  // text stays editable.
  EXPECT_FALSE(expression.CanFilter());
  EXPECT_TRUE(expression.IsTextEditable());
  // The same function is accepted when the display field is a plain column, and the text then
  // stops being editable.
  textKeys.SetFilterFunction([](util::DataSourceRowView&, const std::wstring&) { return true; });
  EXPECT_TRUE(textKeys.CanFilter());
  EXPECT_FALSE(textKeys.IsTextEditable());
  EXPECT_FALSE(textKeys.WidgetKeepsFocus());
  EXPECT_FALSE(textKeys.AutoCompletes());
}

TEST(MultiSelectorValue, KeysSplitAndQuote) {
  // Number lists drop empty pieces, so "3,,7," has two keys. In text lists a comma inside quotes
  // does not split, a doubled quote stands for one, and '' is a real, empty key.
  const struct {
    const char* value;
    bool text;
    std::vector<std::wstring> keys;
  } cases[] = {
      {"3,7", false, {L"3", L"7"}},
      {"3,,7,", false, {L"3", L"7"}},
      {"'a','b'", true, {L"a", L"b"}},
      {"'a,b','c'", true, {L"a,b", L"c"}},
      {"'it''s','x'", true, {L"it's", L"x"}},
      {"''", true, {L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitKeyList(wxString(c.value).ToStdWstring(), c.text), c.keys) << c.value;
  // Quoting and then splitting must give back exactly one key, even for keys that contain the
  // separator or the quote, or are empty.
  for (const std::wstring key : {L"plain", L"a,b", L"it's", L"''", L""})
    EXPECT_EQ(SplitKeyList(QuoteKey(key, true), true), std::vector<std::wstring>{key});
  EXPECT_EQ(QuoteKey(L"12", false), L"12");
}

}  // namespace
