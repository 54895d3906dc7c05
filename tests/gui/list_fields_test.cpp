// Columns, fields, formula data and child-record comparers, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "comp/data_source_manual.h"
#include "comp/function_registry.h"
#include "gui/list/formula_data.h"
#include "gui/list/list_columns.h"
#include "util/currency.h"
#include "util/decimal.h"

namespace {

using gui::SuperListColumn;
using gui::SuperListField;
using util::Variant;

// Columns: id, app_name, amount, client, "=weird" (a column whose name begins with "=").
std::unique_ptr<util::DataSourceManual> Apps() {
  // Column numbers follow this order, so app_name is 1, amount is 2 and =weird is 4; the
  // expectations below rely on these positions.
  auto source = std::make_unique<util::DataSourceManual>(std::vector<util::DataSourceField>{
      {L"id", util::VariantInt},
      {L"app_name", util::VariantString},
      {L"amount", util::VariantInt},
      {L"client", util::VariantString},
      {L"=weird", util::VariantString}});
  // The amounts 10, 30, 20 are unsorted on purpose: sorting by amount moves rows in either
  // direction, giving ids 1, 3, 2 upwards and 2, 3, 1 downwards, so public and stored row numbers
  // differ.
  source->AddRow({Variant(1), Variant(L"Alpha"), Variant(10), Variant(L"cmn_a"), Variant(L"w1")});
  source->AddRow({Variant(2), Variant(L"Beta"), Variant(30), Variant(L"dat_b"), Variant(L"w2")});
  source->AddRow({Variant(3), Variant(L"Gamma"), Variant(20), Variant(L"app_c"), Variant(L"w3")});
  return source;
}

// Formula functions of the tests: "runsum" adds its per-row argument over the rows it is given,
// "pick" gives its second argument where the first is true, else its third (of any type).
class ListFunctions : public comp::FunctionHandler {
 public:
  enum { RunSum = 1, Pick };
  ListFunctions() {
    AddFunction(comp::Function(RunSum, L"runsum", comp::TypeNumber, {comp::TypeRowExpression}));
    // The result type is open as well, so one formula can give a number in one row and a text in
    // the next; the mixed-type sort below depends on that.
    AddFunction(comp::Function(Pick, L"pick", comp::TypeAny, {comp::TypeAny, comp::TypeAny, comp::TypeAny}));
  }
  // With an unknown id or a wrong argument count, result stays as the caller passed it.
  void Call(Variant& result, int id, std::vector<Variant>& args) override {
    if (id == Pick && args.size() == 3) {
      result = args[0].ToBool() ? args[1] : args[2];
    } else if (id == RunSum && !args.empty()) {
      // A row-expression argument arrives as a pointer to the unevaluated expression rather than
      // as a value, so that it can be evaluated once for each row. It is borrowed here and not
      // deleted.
      auto* sub = static_cast<comp::Expression*>(args[0].ToPointer());
      if (!sub) return;
      result = Variant(0);
      // Both ends of the range are included. Each row is evaluated as a range of its own, so
      // amounts 30, 20, 10 with rows 0 to 1 add up to 50.
      for (int row = sub->GetFirstRow(); row <= sub->GetLastRow(); ++row) {
        result += sub->Evaluate(sub->GetBinding(), row, row, row);
      }
    }
  }
};

// Function handlers sit in a registry shared by the whole process. It is cleared before
// registering, so earlier handlers cannot answer first, and again afterwards, so that later tests
// do not see these functions.
class WithListFunctions : public ::testing::Test {
 protected:
  WithListFunctions() {
    comp::ClearFunctionHandlers();
    comp::RegisterFunctionHandler(new ListFunctions);
  }
  ~WithListFunctions() override { comp::ClearFunctionHandlers(); }
};

// ---- Name and sort rules ---------------------------------------------------------------------

TEST(ListField, NameRuleMakesColumnsOrFormulas) {
  // A name is first matched against the columns; one that starts with "=" or matches nothing
  // becomes a formula without its first character.
  auto apps = Apps();
  struct Case {
    std::wstring name;
    int column;
    std::wstring formula;  // the expression text when the field is a formula
  } cases[] = {
      {L"app_name", 1, L""},
      {L"APP_NAME", 1, L""},              // names compare in lower case
      {L"=amount*2", -1, L"amount*2"},
      {L"=weird", -1, L"weird"},          // "=" makes a formula even where a column has that name
      {L"qamount*2", -1, L"amount*2"},    // no column: loses its first character
      {L"", -1, L""},
  };
  for (const Case& c : cases) {
    const SuperListField field(apps.get(), c.name);
    EXPECT_EQ(field.column, c.column) << c.name;
    EXPECT_EQ(field.expression.GetText(), c.formula) << c.name;
    // An empty name gives neither a column nor a parsed expression, which is why the expected
    // value follows from the formula text.
    EXPECT_EQ(field.expression.IsParsed(), !c.formula.empty()) << c.name;
  }
  // The list selectors' form reads the column of that exact name.
  SuperListField selector(1.0, apps.get(), L"=weird");
  EXPECT_EQ(selector.column, 4);
  EXPECT_EQ(selector.GetValue(0, 0).ToString(), L"w1");
  // No column has this exact name, so this form falls back to a formula too and removes the "=".
  const SuperListField selectorFormula(1.0, apps.get(), L"=[amount]+1");
  EXPECT_EQ(selectorFormula.column, -1);
  EXPECT_EQ(selectorFormula.expression.GetText(), L"[amount]+1");
  EXPECT_EQ(selectorFormula.editor, 0);
  EXPECT_FALSE(selectorFormula.editable);
  EXPECT_EQ(selectorFormula.width, 1.0);
}

TEST(ListField, SortRuleAndDefaults) {
  auto apps = Apps();
  struct Case {
    std::wstring name, sortField;
    int sortColumn;
    std::wstring sortFormula;
  } cases[] = {
      {L"app_name", L"", 1, L""},
      {L"app_name", L"id", 0, L""},
      {L"=[amount]*2", L"", -1, L"[amount]*2"},  // a formula sorts by itself
      {L"app_name", L"=[amount]", -1, L"[amount]"},
      {L"app_name", L"xamount", -1, L"amount"},
  };
  // An empty sort name makes the field sort by its own column or formula; otherwise the sort name
  // goes through the same name rule as the field, as "xamount" becoming the formula "amount"
  // shows.
  for (const Case& c : cases) {
    const SuperListField field(apps.get(), c.name, 0, c.sortField);
    EXPECT_EQ(field.sort_column, c.sortColumn) << c.name << " / " << c.sortField;
    EXPECT_EQ(field.sort_expression.GetText(), c.sortFormula) << c.name << " / " << c.sortField;
  }
  SuperListField field(apps.get(), L"app_name", 0x20, L"", 4, true, 0.5);
  EXPECT_EQ(field.min_lines, 1);
  EXPECT_EQ(field.max_lines, 1);
  EXPECT_EQ(field.extra_height, 0);
  EXPECT_EQ(field.id, 0);
  EXPECT_EQ(field.list, nullptr);
  EXPECT_EQ(field.editor, 4);
  EXPECT_EQ(field.width, 0.5);
  EXPECT_TRUE(field.styles.empty());
  EXPECT_EQ(field.colour, wxColour(240, 245, 255));  // editable cells are tinted
  // Without the editable argument the colour stays unset, so IsOk tells a tinted cell from an
  // ordinary one.
  EXPECT_FALSE(SuperListField(apps.get(), L"app_name").colour.IsOk());
  // The earlier sort column, 1 from the field's own name, is replaced by the position of amount.
  field.SetSortField(L"amount");
  EXPECT_EQ(field.sort_column, 2);
}

TEST(ListField, AlignmentKeyAndConditionalStyles) {
  auto apps = Apps();
  const struct {
    int flags, alignment;
  } alignments[] = {{0, 0}, {0x10, wxALIGN_CENTRE}, {0x20, wxALIGN_RIGHT}, {0x30, wxALIGN_CENTRE}, {0x40, 0}};
  // Flag 0x30 has both alignment bits set, and centre wins over right. Bit 0x40 plays no part in
  // alignment.
  for (const auto& a : alignments) EXPECT_EQ(SuperListField(apps.get(), L"id", a.flags).GetAlignment(), a.alignment);

  SuperListField field(apps.get(), L"id");
  const struct {
    int id;
    const char* key;
  } keys[] = {{0, "0000"}, {7, "0007"}, {123, "0123"}, {12345, "12345"}};
  // The key is the id padded with zeros to at least four digits. A longer id is kept whole, so
  // 12345 is not cut.
  for (const auto& k : keys) {
    field.SetId(k.id);
    EXPECT_EQ(field.GetKey(), k.key);
  }

  const gui::ListStyle grey(wxBrush(wxColour(200, 200, 200)), 0x200);
  // A style made from a brush and flags alone leaves colour and font unset, which differs from
  // setting them to a default.
  EXPECT_FALSE(grey.colour.IsOk());
  EXPECT_FALSE(grey.font.IsOk());
  field.AddConditionalStyle(L"find([client], 'cmn_') == 0", grey, 99);
  ASSERT_EQ(field.styles.size(), 1u);
  // The condition is parsed when the style is added, yet the style entry has no source of its own
  // at that point.
  EXPECT_EQ(field.styles[0].source, nullptr);
  EXPECT_TRUE(field.styles[0].condition.IsParsed());
  EXPECT_EQ(field.styles[0].style.flags, 0x200);
  EXPECT_EQ(field.styles[0].style.brush.GetColour(), wxColour(200, 200, 200));
}

// ---- Values ----------------------------------------------------------------------------------

class ListFieldValues : public WithListFunctions {};

TEST_F(ListFieldValues, FollowPublicRowsAndFormulasRunDownTheList) {
  auto apps = Apps();
  // Direction 1 sorts downwards. Only the public order changes, and GetValue takes public row
  // numbers, so row 0 now reads Beta, the second row stored.
  ASSERT_TRUE(apps->SortByColumn(L"amount", 1));  // public rows: Beta 30, Gamma 20, Alpha 10
  SuperListField name(apps.get(), L"app_name");
  EXPECT_EQ(name.GetValue(0, 0).ToString(), L"Beta");
  EXPECT_EQ(name.GetValue(2, 2).ToString(), L"Alpha");
  EXPECT_EQ(name.GetValue(3, 3).GetType(), util::VariantNone);  // no such row
  SuperListField doubled(apps.get(), L"=[amount]*2");
  EXPECT_EQ(doubled.GetValue(1, 1).ToInt(), 40);
  // Aggregates cover the rows from the first to the cell's own.
  SuperListField running(apps.get(), L"=runsum([amount])");
  // The sums follow the sorted order: 30, then 30 + 20 = 50, then 30 + 20 + 10 = 60. In stored
  // order the first would be 10.
  EXPECT_EQ(running.GetValue(0, 0).ToInt(), 30);
  EXPECT_EQ(running.GetValue(1, 1).ToInt(), 50);
  EXPECT_EQ(running.GetValue(2, 2).ToInt(), 60);
  // A formula that cannot be parsed, or has no text after the "=", gives an empty value instead of
  // an error.
  SuperListField broken(apps.get(), L"=(((");
  EXPECT_EQ(broken.GetValue(0, 0).GetType(), util::VariantNone);
  SuperListField empty(apps.get(), L"=");
  EXPECT_EQ(empty.GetValue(0, 0).GetType(), util::VariantNone);
}

// Counts its copies and deletions; answers every value with its tag.
class TagHandler : public gui::SuperListFieldHandler {
 public:
  // All clones share one counter through the pointer, so the counter must outlive every handler.
  TagHandler(int tag, int* alive) : tag_(tag), alive_(alive) { ++*alive_; }
  ~TagHandler() override { --*alive_; }
  // Each clone raises the tag by one, so a value shows how many copies lie between the first
  // handler and the one that answered.
  SuperListFieldHandler* Clone() const override { return new TagHandler(tag_ + 1, alive_); }
  gui::ThinControl* CreateControl(SuperListField&, gui::ThinContainer*) override { return nullptr; }
  bool ProvidesValue() const override { return true; }
  void GetValue(Variant& value, SuperListField&, int row, int mainRow) override {
    // Tag, row and main row land in separate digits: tag 1, row 2, main row 1 gives 121.
    value = Variant(tag_ * 100 + row * 10 + mainRow);
  }

 private:
  int tag_;
  int* alive_;
};

TEST(ListField, CopiesOwnTheirHandlerAndAPlainFormatter) {
  auto apps = Apps();
  // Declared outside the inner block, so the counter can still be read once all fields and columns
  // there are destroyed.
  int alive = 0;
  {
    auto original = std::make_unique<SuperListField>(apps.get(), L"app_name", 0x20);
    original->handler.reset(new TagHandler(1, &alive));
    original->formatter.reset(new util::FormatterNumber(2, false, false, false));
    original->AddConditionalStyle(L"[id] == 2", gui::ListStyle());
    // The field has a valid column, but a handler whose ProvidesValue is true takes precedence
    // over it.
    EXPECT_EQ(original->GetValue(2, 1).ToInt(), 121);  // the handler provides the value

    SuperListField copy(*original);
    EXPECT_EQ(alive, 2);
    EXPECT_NE(copy.handler.get(), original->handler.get());
    EXPECT_EQ(copy.GetValue(0, 0).ToInt(), 200);  // the clone's own tag
    ASSERT_NE(copy.formatter, nullptr);
    // The copy does not keep the number formatter's class. Dereferencing before typeid matters: it
    // gives the object's real class, not the pointer's declared one.
    EXPECT_EQ(typeid(*copy.formatter), typeid(util::Formatter));
    EXPECT_EQ(copy.flags, 0x20);
    EXPECT_EQ(copy.styles.size(), 1u);
    EXPECT_EQ(copy.column, 1);

    SuperListField assigned(apps.get(), L"id");
    // Tag 7 would answer 700, so the 300 expected after the assignment proves that the old handler
    // no longer answers.
    assigned.handler.reset(new TagHandler(7, &alive));
    assigned = copy;
    // Before the assignment three handlers live: original, copy and assigned. One is destroyed and
    // one cloned, so the count stays at three, and the new tag is 2 + 1 = 3.
    EXPECT_EQ(alive, 3);  // its own handler went, a clone of the copy's came
    EXPECT_EQ(assigned.GetValue(0, 0).ToInt(), 300);

    original.reset();
    EXPECT_EQ(alive, 2);
    // With the original gone, the copy still answers from its own handler: 2 * 100 + 1 * 10 + 1 =
    // 211.
    EXPECT_EQ(copy.GetValue(1, 1).ToInt(), 211);
    std::vector<SuperListColumn> columns{SuperListColumn("Name", copy, 0, 0.5)};
    columns.push_back(columns[0]);
    // The temporaries are gone by now. One handler each remains in copy, assigned and the two
    // columns, which also shows that growing the vector leaves no extra clones behind.
    EXPECT_EQ(alive, 4);
  }
  EXPECT_EQ(alive, 0);
}

TEST(ListField, MoneyHandlerAddsTheRowsOrAFixedCurrency) {
  util::DataSourceManual money({{L"amount", util::VariantInt}, {L"cur", util::VariantInt}});
  money.AddRow({Variant(12), Variant(3)});
  money.AddRow({Variant(7), Variant(5)});
  // A currency id read from the row comes first. Without such a column the fixed id decides: a
  // positive id is used as it is, -1 stands for the reporting currency, and 0 or -2 give no value.
  const struct {
    std::wstring name, column;
    int fixed, row;
    bool empty;
    int id;
    std::wstring text;
  } cases[] = {
      {L"amount", L"cur", -1, 0, false, 3, L"12.00"},
      {L"amount", L"cur", 0, 1, false, 5, L"7.00"},      // the row's id wins over a fixed one
      {L"amount", L"", 4, 1, false, 4, L"7.00"},
      {L"amount", L"", -1, 0, false, -1, L"12.00"},      // the reporting currency
      {L"amount", L"", 0, 0, true, 0, L""},
      {L"amount", L"", -2, 0, true, 0, L""},
      {L"amount", L"nothing", 0, 0, true, 0, L""},      // no such column: the fixed id decides
      {L"=[amount]*2", L"cur", -1, 1, false, 5, L"14.00"},
      {L"amount", L"cur", -1, 9, true, 0, L""},         // no such row
  };
  for (const auto& c : cases) {
    SuperListField field(&money, c.name);
    field.handler.reset(new gui::SuperListFieldCurrencyHandler(c.column, c.fixed));
    // The handler works on the field's own value, whether column or formula: in row 1, 7 * 2 = 14
    // takes currency 5 from the same row.
    const Variant value = field.GetValue(c.row, c.row);
    if (c.empty) {
      EXPECT_EQ(value.GetType(), util::VariantNone) << c.name << " " << c.column << " " << c.fixed;
      // An empty value has no currency to read, so the checks below are skipped for it.
      continue;
    }
    ASSERT_EQ(value.GetType(), util::VariantCurrency) << c.name << " " << c.column << " " << c.fixed;
    EXPECT_EQ(value.ToCurrency().GetCurrencyId(), c.id) << c.name << " " << c.column << " " << c.fixed;
    EXPECT_EQ(value.ToString(0, 2), c.text) << c.name << " " << c.column << " " << c.fixed;
  }
}

// ---- Formatters ------------------------------------------------------------------------------

TEST(ListField, MakeFormatterTakesTheFirstMatch) {
  using F = util::Formatter;
  struct Case {
    int flags;
    std::unique_ptr<F> expected;  // null: no formatter
  };
  std::vector<Case> cases;
  // Case holds a unique_ptr and cannot be copied, as an initializer list would require, so the
  // cases are moved in one at a time.
  auto add = [&](int flags, F* expected) { cases.push_back(Case{flags, std::unique_ptr<F>(expected)}); };
  add(0, nullptr);
  add(0x20 | 0x100, nullptr);
  add(0x10000 | 0x200000, new util::FormatterCurrencyOrPercent(2));  // before the percent formatter
  add(0x10000, new util::FormatterCurrency(false, false, 2));
  // Flag 0x80 turns on the first argument and 0x400000 raises the decimals from 2 to 4.
  add(0x10000 | 0x80 | 0x400000, new util::FormatterCurrency(true, false, 4));
  // With both currency flags set, 0x10000 is matched first, so the second argument stays false;
  // 0x80000 without it gives true.
  add(0x10000 | 0x80000, new util::FormatterCurrency(false, false, 2));
  add(0x80000 | 0x80, new util::FormatterCurrency(true, true, 2));
  // Here 0x20000 is matched before 0x400000, so the result has two decimals, not four.
  add(0x20000 | 0x400000, new util::FormatterNumber(2, false, false, false));
  add(0x20000000 | 0x8000000, new util::FormatterNumber(3, false, false, true));
  add(0x400000 | 0x80, new util::FormatterNumber(4, true, false, false));
  add(0x200000 | 0x800000, new util::FormatterPercent(2));
  add(0x800000, new util::FormatterNumber(0, false, false, false));
  add(0x40000, new util::FormatterDate(L"%d/%m/%Y", false));
  add(0x100000, new util::FormatterDate(L"datetime", false));
  add(0x2000000, new util::FormatterIntTime(L"time", false));
  add(0x2000000 | 0x400, new util::FormatterIntTime(L"time", true));
  // The samples make differing settings visible: 1234.5678 reads differently with two, three and
  // four decimals, and the negative number, the zero and the date exercise other branches.
  const Variant samples[] = {Variant(0), Variant(1234.5678), Variant(-2.5), Variant(0.25), Variant(46800),
                             Variant(wxDateTime(17, wxDateTime::Dec, 2026, 13, 5, 0))};
  auto apps = Apps();
  for (const Case& c : cases) {
    const SuperListField field(apps.get(), L"amount", c.flags);
    // MakeFormatter hands over a new object that the caller must delete, or null when no flag asks
    // for one.
    std::unique_ptr<F> made(field.MakeFormatter());
    if (!c.expected) {
      EXPECT_EQ(made, nullptr) << std::hex << c.flags;
      continue;
    }
    ASSERT_NE(made, nullptr) << std::hex << c.flags;
    EXPECT_EQ(typeid(*made), typeid(*c.expected)) << std::hex << c.flags;
    EXPECT_EQ(made->GetFlags(), c.expected->GetFlags()) << std::hex << c.flags;
    for (const Variant& v : samples) {
      // Comparing the output as well catches a constructor argument, such as the number of
      // decimals, that the class and flags may not reveal.
      EXPECT_EQ(made->Format(v, nullptr), c.expected->Format(v, nullptr)) << std::hex << c.flags;
    }
  }
  // A custom formatter gives a plain one: the cell shows the value's own text.
  SuperListField custom(apps.get(), L"amount", 0x20000);
  // The custom formatter outranks the number flag 0x20000, yet the result is neither a percent nor
  // a number formatter.
  custom.formatter.reset(new util::FormatterPercent(1));
  std::unique_ptr<F> plain(custom.MakeFormatter());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(typeid(*plain), typeid(util::Formatter));
}

TEST(ListField, NoControlWithoutAClassForTheKind) {
  // Kinds without a cell class make nothing, and the formatter made for them is not leaked.
  auto apps = Apps();
  for (int editor : {-1, 8, 99}) {
    SuperListField field(apps.get(), L"amount", 0x20000, L"", editor, true);
    // Only the null result is asserted; a formatter left behind would show up under a leak
    // checker, not here.
    EXPECT_EQ(field.CreateControl(nullptr), nullptr) << editor;
  }
}

// ---- Columns ---------------------------------------------------------------------------------

TEST(ListColumn, ConstructionAndFieldWidths) {
  auto apps = Apps();
  // The width 40 is above 1 and therefore counts as pixels; widths up to 1 are shares of what the
  // fixed fields leave.
  SuperListField fixed(apps.get(), L"id", 0, L"", 0, false, 40);
  SuperListColumn column("Application", fixed, 0x7, 0.05);
  EXPECT_EQ(column.name, "Application");
  EXPECT_EQ(column.display, "Application");
  EXPECT_EQ(column.flags, 0);  // the flags argument is not used
  EXPECT_EQ(column.width, 0.05);
  EXPECT_EQ(column.sort, -1);
  EXPECT_EQ(column.list, nullptr);
  EXPECT_EQ(column.rect, wxRect());
  EXPECT_FALSE(column.field_widths_known);
  ASSERT_EQ(column.fields.size(), 1u);
  column.fields.push_back(SuperListField(apps.get(), L"app_name", 0, L"", 0, false, 0.5));

  EXPECT_EQ(column.GetFieldWidth(40, 200), 40);
  // The fixed widths add up to 40, so the share is 0.5 * (200 - 40) = 80. The 0.5 field adds
  // nothing to the fixed sum.
  EXPECT_EQ(column.GetFieldWidth(0.5, 200), 80);
  EXPECT_TRUE(column.field_widths_known);
  EXPECT_EQ(column.fixed_field_width, 40);
  EXPECT_EQ(column.GetFieldWidth(1.5, 200), 1);   // above 1: pixels, cut
  EXPECT_EQ(column.GetFieldWidth(1.0, 200), 160);  // 1 is still a share
  // The sum of fixed widths is never computed again.
  column.fields[0].width = 100;
  // A fresh sum of 100 would give 0.5 * (200 - 100) = 50. The result stays 80, so a field width
  // changed after the first use has no effect on the shares.
  EXPECT_EQ(column.GetFieldWidth(0.5, 200), 80);

  // This pointer is only stored and compared. Using it as a panel would be undefined behaviour, so
  // SetList must not touch what it points to.
  auto* list = reinterpret_cast<gui::SuperList*>(&column);  // any address stands for the panel
  column.SetList(list);
  EXPECT_EQ(column.list, list);
  for (const SuperListField& field : column.fields) EXPECT_EQ(field.list, list);

  std::vector<SuperListColumn> columns{column, column, column};
  columns[0].sort = 2;
  columns[1].sort = 0;
  columns[2].sort = 1;
  // Columns are ordered by their sort number alone, since the three copies are otherwise equal.
  std::sort(columns.begin(), columns.end());
  EXPECT_EQ(columns[0].sort, 0);
  EXPECT_EQ(columns[2].sort, 2);
}

// ---- Formula data ----------------------------------------------------------------------------

TEST(SuperListCompData, NamesAreColumnsOfTheFieldsSource) {
  auto apps = Apps();
  ASSERT_TRUE(apps->SortByColumn(L"amount", 0));  // public rows: Alpha, Gamma, Beta
  const gui::SuperListCompData data(apps.get(), nullptr, 1);
  Variant value;
  // A column of -1 means the name has not been looked up. GetValue writes the position found here,
  // so a caller must keep one such variable per name.
  int column = -1;
  EXPECT_TRUE(data.GetValue(L"app_name", column, 1, value));
  EXPECT_EQ(column, 1);  // the lookup is kept for the next row
  EXPECT_EQ(value.ToString(), L"Gamma");
  EXPECT_TRUE(data.GetValue(L"app_name", column, 2, value));
  EXPECT_EQ(value.ToString(), L"Beta");
  // The return value tells whether the name is known, not whether the row has a value, so a row
  // past the end still gives true.
  EXPECT_TRUE(data.GetValue(L"app_name", column, 9, value));  // no such row: a known name, no value
  EXPECT_EQ(value.GetType(), util::VariantNone);
  column = -1;
  // Starting from 5 shows that a failed lookup clears the value and does not leave the previous
  // one in place.
  value = Variant(5);
  EXPECT_FALSE(data.GetValue(L"nothing", column, 0, value));
  EXPECT_EQ(value.GetType(), util::VariantNone);
  EXPECT_EQ(data.GetRowCount(), 3);

  // Without a source no name can be known, so the lookup fails without reading anything.
  const gui::SuperListCompData none(nullptr, nullptr, 0);
  column = -1;
  EXPECT_FALSE(none.GetValue(L"app_name", column, 0, value));
  EXPECT_EQ(data.main_row, 1);
}

// ---- Child-record comparers ------------------------------------------------------------------

// Main rows (id, link) and child records (key, value, kind, text); the child index is on key.
class ChildSort : public WithListFunctions {
 protected:
  ChildSort()
      : main_({{L"id", util::VariantInt}, {L"link", util::VariantInt}}),
        child_({{L"key", util::VariantInt}, {L"value", util::VariantInt}, {L"kind", util::VariantInt},
                {L"text", util::VariantString}}) {
    // The binding joins the two sources: column 1 (link) of a main row is looked up in column 0
    // (key) of the child records.
    binding_.source = &child_;
    binding_.key_column = 0;
    binding_.link_column = 1;
  }

  void AddMain(int id, int link) { main_.AddRow({Variant(id), Variant(link)}); }
  void AddChild(int key, int value, int kind = 0, const wchar_t* text = L"") {
    child_.AddRow({Variant(key), Variant(value), Variant(kind), Variant(text)});
  }
  std::vector<int> SortedIds(util::DataSourceRowComparer* comparer) {
    // Children are found through this index, so it is put in place before the sort starts
    // comparing rows.
    child_.AddIndexByName(L"key");
    EXPECT_TRUE(main_.Sort(comparer));
    std::vector<int> ids;
    // GetInt takes the column first and then the public row, so the ids come out in sorted order.
    for (int row = 0; row < main_.GetRowCount(); ++row) ids.push_back(main_.GetInt(0, row));
    return ids;
  }

  util::DataSourceManual main_;
  util::DataSourceManual child_;
  // The comparers take the address of a pointer to the main source, so that pointer needs a place
  // of its own that stays valid while they are used.
  util::DataSource* main_slot_ = &main_;
  gui::ListBinding binding_;
};

TEST_F(ChildSort, MissingChildrenComeLastAscendingAndFirstDescending) {
  AddMain(1, 10);
  AddMain(2, 20);  // no child record
  AddMain(3, 30);
  AddChild(10, 5);
  AddChild(30, 2);
  AddChild(30, 99);  // only the first child record counts
  // Row 3 sorts by 2, its first child's value, ahead of row 1 with 5. Had 99 counted, the order
  // would be 1, 3, 2.
  EXPECT_EQ(SortedIds(new gui::CompChildRecordByField(&main_slot_, binding_, 1, 0)), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(SortedIds(new gui::CompChildRecordByField(&main_slot_, binding_, 1, 1)), (std::vector<int>{2, 1, 3}));
}

TEST_F(ChildSort, OtherDirectionsAndTiesLeavePairsUnordered) {
  AddMain(1, 10);
  AddMain(2, 20);
  AddMain(3, 10);  // the same child record as row 0
  AddChild(10, 5);
  AddChild(20, 1);
  // Less is called directly here, without SortedIds, so the index has to be added by hand.
  child_.AddIndexByName(L"key");
  gui::CompChildRecordByField ascending(&main_slot_, binding_, 1, 0);
  EXPECT_FALSE(ascending.Less(0, 2));
  EXPECT_FALSE(ascending.Less(2, 0));
  EXPECT_TRUE(ascending.Less(1, 0));
  // Direction 2 is neither up nor down: Less is false for every pair, all rows count as equal, and
  // the sort leaves them as they were.
  gui::CompChildRecordByField sideways(&main_slot_, binding_, 1, 2);
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) EXPECT_FALSE(sideways.Less(a, b)) << a << " " << b;
  }
  EXPECT_EQ(SortedIds(new gui::CompChildRecordByField(&main_slot_, binding_, 1, 2)), (std::vector<int>{1, 2, 3}));
}

TEST_F(ChildSort, FormulaOrColumnOfTheFieldAndPrepareReadsAgain) {
  AddMain(1, 10);
  AddMain(2, 20);
  AddMain(3, 30);
  AddChild(10, 1);
  AddChild(20, 3);
  AddChild(30, 2);
  const SuperListField byFormula(&child_, L"=[value]*-1");
  // The formula gives -1, -3 and -2 for ids 1, 2 and 3, so upwards the order is 2, 3, 1.
  EXPECT_EQ(SortedIds(new gui::CompChildRecordByFormulaCached1(&main_slot_, binding_, &byFormula, 0)),
            (std::vector<int>{2, 3, 1}));
  // A sort field takes precedence over the shown formula: the values 1, 3, 2 are compared without
  // the factor -1.
  const SuperListField byColumn(&child_, L"=[value]*-1", 0, L"value");
  // The same comparer goes through two sorts, so it must survive the first one and must not carry
  // its cached values into the second.
  auto* comparer = new gui::CompChildRecordByFormulaCached1(&main_slot_, binding_, &byColumn, 0);
  EXPECT_EQ(SortedIds(comparer), (std::vector<int>{1, 3, 2}));
  // Values are cached within a sort and read again for the next one.
  ASSERT_TRUE(child_.SetValue(1, 0, Variant(9)));
  EXPECT_EQ(SortedIds(comparer), (std::vector<int>{3, 2, 1}));
}

// Whatever types the values have, Less is a strict weak order, so sorting is sound.
TEST_F(ChildSort, MixedTypesSortAsAStrictWeakOrder) {
  // The rows include equal numbers, texts that differ only in case, an empty text and texts that
  // look like numbers. Comparing "10" as a number with some values and as text with others would
  // break the order.
  const struct {
    int kind, value;
    const wchar_t* text;
  } rows[] = {{0, 5, L""},   {1, 0, L"beta"}, {0, -3, L""},   {1, 0, L"Alpha"}, {1, 0, L"10"}, {0, 10, L""},
              {1, 0, L"ALPHA"}, {0, 5, L""}, {1, 0, L""},   {0, 0, L""},       {1, 0, L"-3"}, {0, 7, L""}};
  int id = 0;
  for (const auto& r : rows) {
    // Links run from 100 to 111, one child each, so the 999 added afterwards matches none.
    AddMain(id, 100 + id);
    AddChild(100 + id, r.value, r.kind, r.text);
    ++id;
  }
  AddMain(id, 999);  // no child record
  // Numbers for kind 0, texts for kind 1.
  const SuperListField mixed(&child_, L"=pick([kind] == 0, [value], [text])");
  child_.AddIndexByName(L"key");
  gui::CompChildRecordByFormulaCached1 check(&main_slot_, binding_, &mixed, 0);
  // Less works on stored row numbers, so the loops cover all 13 stored rows and every triple of
  // them.
  const int n = main_.GetStoredRowCount();
  for (int a = 0; a < n; ++a) {
    EXPECT_FALSE(check.Less(a, a));
    for (int b = 0; b < n; ++b) {
      // Two rows may not each come before the other; together with the check above this rules out
      // contradictory pairs.
      if (check.Less(a, b)) {
        EXPECT_FALSE(check.Less(b, a)) << a << " " << b;
      }
      for (int c = 0; c < n; ++c) {
        if (check.Less(a, b) && check.Less(b, c)) {
          EXPECT_TRUE(check.Less(a, c)) << a << " " << b << " " << c;
        }
        // Being equal must carry over as well: if a ties with b and b with c, then a ties with c.
        // Standard sorting algorithms have undefined behaviour on an order that lacks this.
        const bool ab = !check.Less(a, b) && !check.Less(b, a), bc = !check.Less(b, c) && !check.Less(c, b);
        if (ab && bc) {
          EXPECT_TRUE(!check.Less(a, c) && !check.Less(c, a)) << a << " " << b << " " << c;
        }
      }
    }
  }
  const std::vector<int> ascending = SortedIds(new gui::CompChildRecordByFormulaCached1(&main_slot_, binding_, &mixed, 0));
  // Numbers first in numeric order, then texts in one order (any case), the row without a child last.
  EXPECT_EQ(ascending, (std::vector<int>{2, 9, 0, 7, 11, 5, 8, 10, 4, 3, 6, 1, 12}));
  const std::vector<int> descending =
      SortedIds(new gui::CompChildRecordByFormulaCached1(&main_slot_, binding_, &mixed, 1));
  // Downwards the row without a child leads, followed by the greatest text, "beta".
  EXPECT_EQ(descending.front(), 12);
  EXPECT_EQ(descending[1], 1);
}

TEST(SortValueLess, RanksKindsAndComparesWithinThem) {
  // Numeric kinds are compared by value across types, with true counting as 1 between 0 and 2.25.
  // Dates follow all numbers and texts follow dates. "Banana" comes after "apple" only because
  // case is ignored.
  const Variant ordered[] = {Variant(-1.5), Variant(0), Variant(true), Variant(util::Decimal(std::wstring(L"2.25"))), Variant(3),
                             Variant(wxDateTime(1, wxDateTime::Jan, 2020)), Variant(L"apple"), Variant(L"Banana")};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_TRUE(gui::SortValueLess(ordered[i], ordered[i + 1])) << i;
    EXPECT_FALSE(gui::SortValueLess(ordered[i + 1], ordered[i])) << i;
  }
  // False in both directions means the two values are equal for sorting, here despite the case
  // and, in the last check, despite integer against floating point.
  EXPECT_FALSE(gui::SortValueLess(Variant(L"ALPHA"), Variant(L"alpha")));
  EXPECT_FALSE(gui::SortValueLess(Variant(L"alpha"), Variant(L"ALPHA")));
  EXPECT_FALSE(gui::SortValueLess(Variant(2), Variant(2.0)));
}

}  // namespace
