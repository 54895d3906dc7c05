/*
 * Checks how function names lead to handlers. The standard table is compared entry by entry with a
 * written copy, then the registry is tested for lookup, takeover of names by later handlers,
 * ownership and calls. A call finds the handler by name, lends it the data binding and row, and
 * passes on the id that handler gave the name. The registry is shared by the whole process and
 * owns what is registered, so the Registry fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "comp/expression.h"
#include "comp/function_registry.h"
#include "comp/standard_functions.h"
#include "platform/platform.h"
#include "test_functions.h"
#include "util/variant.h"

namespace {

// The standard table as declared: order, name, id, result type, parameter types ("-" for none).
const char* const kStandardTable = R"(
now 16 3 -
date 17 3 13
currency 18 5 1,1
sum 0 1 6,12
min 2 1 6,12
max 3 1 6,12
avg 1 1 6,12
count 4 1 6,12
count_unique 5 1 6,12
concat_inline 27 2 6,12
sum_str 6 2 6,12,12
min_str 8 2 6,12,12
max_str 9 2 6,12,12
sum_unique 7 1 6,6,12
avg_weight 10 1 6,6,12
data.contains 85 1 6,5,12
todate 69 3 2,12
next_weekday 70 3 3,1
dateadd 73 3 3,2,1
ifnulls 64 2 2,2
replace 28 2 2,2,8
ifnulld 65 3 3,3
datediff 82 2 3,3
datediffn 83 1 3,3
ifzero 67 1 1,1
ifnulln 66 1 1,1
begins 74 4 2,2,14
ends 75 4 2,2,14
contains 76 4 2,2,14
val 30 1 2
len 42 1 2
isempty 57 4 2
isset 58 4 2
ucase 52 2 2
lcase 51 2 2
hardspace 55 2 2
firstword 54 2 2
getimage 84 2 2
evaluates 77 2 2,14
evaluaten 78 1 2,14
scase 53 2 2,14,12
trim 40 2 2
repeat 29 2 2,1
left 38 2 2,1,14
right 39 2 2,1,14
substr 24 2 2,1,14,11
find 41 1 2,2,11
iifs 13 2 4,2,2
iifn 14 1 4,1,1
between 11 4 5,5,5
between_ex 12 4 5,5,5
iifd 15 3 4,3,3
formatinttime 23 2 1
formatn 19 2 1,2
plural 59 2 1,2,12
formatc 20 2 1,11,12
isnulld 62 4 3
hastime 63 4 3
formatd 21 2 3,2
formatd_range 22 2 3,3,2,5
week_start 71 2 3,11
week_end 72 2 3,11
str 33 2 1
int 31 1 1
abs 32 1 1
suffix 60 2 1
dollartext 61 2 1
iseven 68 4 1
floor 35 1 1
ceil 37 1 1
truncate 36 1 1
zeroifneg 56 1 1
round 34 1 1,11
choosen 44 1 1,7
maxofn 47 1 1,7
minofn 49 1 1,7
choosed 45 3 1,9
maxofd 48 3 1,9
minofd 50 3 1,9
chooses 43 2 1,8
translate 46 2 2,8
concat_ws 26 2 2,8
concat 25 2 8
meta.lookup 79 2 2,2,1,8
_ 80 2 2
getdigits 81 2 2,14
)";

// One line of the table above in parsed form: "sum 0 1 6,12" gives the name sum, id 0, result type
// 1 and the parameter types 6 and 12.
struct Expected {
  std::wstring name;
  int id;
  int result_type;
  std::vector<int> parameter_types;
};

std::vector<Expected> ExpectedTable() {
  std::vector<Expected> table;
  std::istringstream in(kStandardTable);
  std::string name, types;
  int id = 0, result = 0;
  // Reading stops when a full group of four fields can no longer be read. A line lacking a field
  // would shift the ones after it, so functions without parameters need their "-".
  while (in >> name >> id >> result >> types) {
    std::vector<int> parameters;
    // The "-" becomes an empty list, so the loop below adds nothing; std::stoi would throw on the
    // dash itself.
    std::istringstream list(types == "-" ? "" : types);
    for (std::string t; std::getline(list, t, ',');) parameters.push_back(std::stoi(t));
    table.push_back({platform::FromUtf8(name), id, result, parameters});
  }
  return table;
}

TEST(StandardTable, DeclaresTheEightySixFunctionsInOrder) {
  const auto expected = ExpectedTable();
  const auto& table = comp::StandardFunctionTable();
  ASSERT_EQ(expected.size(), 86u);
  // The sizes must agree before the loop, which uses one index for both tables.
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(platform::ToUtf8(expected[i].name));
    EXPECT_EQ(std::wstring(table[i].name), expected[i].name);
    EXPECT_EQ(table[i].id, expected[i].id);
    EXPECT_EQ(table[i].result_type, expected[i].result_type);
    EXPECT_EQ(table[i].parameter_types, expected[i].parameter_types);
  }
  comp::StandardFunctionHandler handler;
  EXPECT_EQ(handler.GetFunctions().size(), 86u);
  for (const auto& entry : expected) {
    // The table is in declaration order, not id order, so the handler is asked by id: sum stands
    // fourth but has id 0.
    const comp::Function& function = handler.GetFunction(entry.id);
    EXPECT_EQ(function.name, entry.name);
    EXPECT_EQ(function.parameter_types, entry.parameter_types);
  }
  // Ids run from 0 to 85. One beyond them yields a function with an empty name and no parameters
  // instead of failing.
  EXPECT_EQ(handler.GetFunction(86).name, L"");
  EXPECT_TRUE(handler.GetFunction(86).parameter_types.empty());
}

class Registry : public ::testing::Test {
 protected:
  // Clearing beforehand as well protects against handlers left by tests that do not use this
  // fixture.
  void SetUp() override { comp::ClearFunctionHandlers(); }
  void TearDown() override { comp::ClearFunctionHandlers(); }
};

TEST_F(Registry, WithoutRegistrationAWordIsAName) {
  EXPECT_FALSE(comp::IsFunction(L"sum"));
  EXPECT_EQ(comp::Token(L"sum").GetKind(), comp::TokenName);
  EXPECT_TRUE(comp::GetFunctionParameterTypes(L"substr").empty());
  // A failed lookup must leave the id untouched; -7 is a value that no function has.
  int id = -7;
  EXPECT_EQ(comp::GetFunctionHandler(L"sum", &id), nullptr);
  EXPECT_EQ(id, -7);
  std::vector<util::Variant> args;
  // Calling an unknown name is not an error: it gives empty text, of type String rather than the
  // empty value.
  const util::Variant result = comp::CallFunction(L"sum", args, nullptr, -1);
  EXPECT_EQ(result.GetType(), util::VariantString);
  EXPECT_EQ(result.ToString(), L"");
  EXPECT_FALSE(comp::RegisterFunctionHandler(nullptr));
  EXPECT_FALSE(comp::IsFunction(L"sum"));  // refusing none registers nothing either
}

TEST_F(Registry, FirstRegistrationBringsTheStandardHandlerAlong) {
  // The registry takes ownership and deletes the handler when cleared, so it must come from new
  // and not be deleted here.
  auto* mine = new TestFunctions;
  ASSERT_TRUE(comp::RegisterFunctionHandler(mine));
  for (const auto& entry : ExpectedTable()) {
    SCOPED_TRACE(platform::ToUtf8(entry.name));
    int id = -1;
    comp::FunctionHandler* handler = comp::GetFunctionHandler(entry.name, &id);
    ASSERT_NE(handler, nullptr);
    if (entry.name == L"contains") {
      EXPECT_EQ(handler, mine);  // the later handler declares it too
      // The id now comes from the test handler, so comparing it with the one in the standard table
      // would mean nothing.
      continue;
    }
    EXPECT_NE(handler, mine);
    EXPECT_NE(dynamic_cast<comp::StandardFunctionHandler*>(handler), nullptr);
    EXPECT_EQ(id, entry.id);
  }
  EXPECT_FALSE(comp::IsFunction(L"Sum"));
  EXPECT_EQ(comp::GetFunctionParameterTypes(L"substr"), (std::vector<int>{2, 1, 14, 11}));
  EXPECT_EQ(comp::GetFunctionParameterTypes(L"join"), (std::vector<int>{comp::TypeTextList}));
  EXPECT_TRUE(comp::GetFunctionParameterTypes(L"nosuch").empty());
}

TEST_F(Registry, ALaterHandlerTakesOverItsNamesOnly) {
  class Len : public comp::FunctionHandler {
   public:
    // Ids belong to their handler: len is 3 here and 42 in the standard table, while 3 there is
    // max. An id is therefore meaningful only together with the handler returned by the same
    // lookup.
    Len() { AddFunction(comp::Function(3, L"len", comp::TypeNumber, {comp::TypeText})); }
    void Call(util::Variant& result, int id, std::vector<util::Variant>&) override { result = util::Variant(id); }
  };
  comp::RegisterFunctionHandler(new comp::StandardFunctionHandler);
  // Callers that do not need the id may pass null for it.
  auto* standard = comp::GetFunctionHandler(L"substr", nullptr);
  auto* len = new Len;
  comp::RegisterFunctionHandler(len);
  int id = 0;
  EXPECT_EQ(comp::GetFunctionHandler(L"len", &id), len);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(comp::GetFunctionHandler(L"substr", nullptr), standard);
  std::vector<util::Variant> args = {util::Variant(L"abc")};
  EXPECT_EQ(comp::CallFunction(L"len", args, nullptr, -1).ToInt(), 3);
}

TEST_F(Registry, ClearingDeletesEachHandlerOnceAndRegisteringStartsAfresh) {
  int deleted = 0;
  // Both handlers count into one variable, so deleting either of them twice would show as a number
  // above 2.
  auto* a = new TestFunctions(&deleted);
  auto* b = new TestFunctions(&deleted);
  comp::RegisterFunctionHandler(a);
  comp::RegisterFunctionHandler(b);
  comp::RegisterFunctionHandler(a);  // again: still one entry
  // Registering a again moves it ahead of b, which had taken over the shared name join.
  EXPECT_EQ(comp::GetFunctionHandler(L"join", nullptr), a);
  comp::ClearFunctionHandlers();
  EXPECT_EQ(deleted, 2);
  EXPECT_FALSE(comp::IsFunction(L"join"));
  EXPECT_FALSE(comp::IsFunction(L"sum"));

  auto* c = new TestFunctions(&deleted);
  comp::RegisterFunctionHandler(c);
  EXPECT_TRUE(comp::IsFunction(L"sum"));  // the standard handler comes back with the first one
  EXPECT_EQ(comp::GetFunctionHandler(L"join", nullptr), c);
  // Needed here although TearDown() clears too: that runs after this function has returned, when
  // the counter the handler points to no longer exists.
  comp::ClearFunctionHandlers();
  EXPECT_EQ(deleted, 3);
}

TEST_F(Registry, CallSetsTheBindingOnlyWhenGivenAndClearsItAfterwards) {
  auto* mine = new TestFunctions;
  comp::RegisterFunctionHandler(mine);
  comp::ParameterData data;
  std::vector<util::Variant> args;
  EXPECT_EQ(comp::CallFunction(L"peek", args, &data, 4).ToInt(), 4);
  EXPECT_EQ(mine->seen_binding, &data);
  EXPECT_EQ(mine->GetData(), nullptr);
  EXPECT_EQ(mine->GetRow(), 4);  // the row stays

  // Without a binding the row is not set either, so 9 is ignored and the handler still sees the 4
  // of the call before. The order of these calls matters.
  comp::CallFunction(L"peek", args, nullptr, 9);
  EXPECT_EQ(mine->seen_binding, nullptr);
  EXPECT_EQ(mine->seen_row, 4);  // not set without a binding

  EXPECT_THROW(comp::CallFunction(L"fail", args, &data, 1), std::runtime_error);
  EXPECT_EQ(mine->seen_binding, &data);
  // The binding is cleared on the way out of an exception too, so the handler is not left pointing
  // at data.
  EXPECT_EQ(mine->GetData(), nullptr);
}

}  // namespace
