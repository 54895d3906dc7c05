// A function handler of the tests' own, beside the standard one, and a fixture that starts every
// test with a fresh registry.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "comp/expression.h"
#include "comp/function_registry.h"
#include "util/variant.h"

class TestFunctions : public comp::FunctionHandler {
 public:
  enum { Join = 1, Tick, Fail, Peek, SubText, SumRows, Contains };

  explicit TestFunctions(int* deleted = nullptr) : deleted_(deleted) {
    using namespace comp;
    AddFunction(Function(Join, L"join", TypeText, {TypeTextList}));
    AddFunction(Function(Tick, L"tick", TypeNumber, {}));
    AddFunction(Function(Fail, L"fail", TypeAny, {}));
    AddFunction(Function(Peek, L"peek", TypeNumber, {}));
    AddFunction(Function(SubText, L"subtext", TypeText, {TypeRowExpression, TypeRowExpression}));
    AddFunction(Function(SumRows, L"sumrows", TypeNumber, {TypeRowExpression}));
    AddFunction(Function(Contains, L"contains", TypeText, {TypeText, TypeText}));
  }
  ~TestFunctions() override {
    if (deleted_) ++*deleted_;
  }

  void Call(util::Variant& result, int id, std::vector<util::Variant>& args) override {
    ++calls;
    seen_binding = GetData();
    seen_row = GetRow();
    switch (id) {
      case Join: {  // the argument texts in order, "|" between them
        std::wstring text;
        for (size_t i = 0; i < args.size(); ++i) text += (i ? L"|" : L"") + args[i].ToString(0, 2);
        result = util::Variant(text);
        break;
      }
      case Tick:
        result = util::Variant(++ticks);
        break;
      case Fail:
        throw std::runtime_error("fail");
      case Peek:
        result = util::Variant(GetRow());
        break;
      case SubText: {  // the texts of the compiled per-row arguments, "|" between them
        std::wstring text;
        for (size_t i = 0; i < args.size(); ++i) {
          auto* sub = SubExpression(args[i]);
          text += (i ? L"|" : L"") + (sub ? sub->GetText() : L"-");
        }
        result = util::Variant(text);
        break;
      }
      case SumRows: {  // the per-row argument added up over the rows it was given
        auto* sub = args.empty() ? nullptr : SubExpression(args[0]);
        if (!sub) break;
        for (int row = sub->GetFirstRow(); row <= sub->GetLastRow(); ++row)
          result += sub->Evaluate(sub->GetBinding(), row, row, row);
        break;
      }
      case Contains:
        result = util::Variant(L"function");
        break;
      default:
        break;
    }
  }

  int calls = 0;
  int ticks = 0;
  const comp::Data* seen_binding = nullptr;
  int seen_row = -2;

 private:
  // A compiled per-row argument arrives as a pointer value.
  static comp::Expression* SubExpression(const util::Variant& arg) {
    return arg.GetType() == util::VariantPointer ? static_cast<comp::Expression*>(arg.ToPointer()) : nullptr;
  }

  int* deleted_;
};

// Starts with an empty registry, then registers a TestFunctions (the standard handler comes
// first by itself); clears the registry again at the end.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comp::ClearFunctionHandlers();
    functions_ = new TestFunctions;
    comp::RegisterFunctionHandler(functions_);
  }
  void TearDown() override { comp::ClearFunctionHandlers(); }

  TestFunctions* functions_ = nullptr;
};
