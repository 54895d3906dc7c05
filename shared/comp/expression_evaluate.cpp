// Evaluation of postfix tokens with a stack of values. Both operands of every operator are
// evaluated first: there is no short-circuit.
#include <algorithm>
#include <cwctype>

#include <boost/container/small_vector.hpp>

#include "comp/expression.h"
#include "comp/function_registry.h"
#include "util/currency.h"
#include "util/debug_output.h"
#include "util/decimal.h"
#include "util/string_helpers.h"

namespace comp {

namespace {

// Most formulas never need more room than this; evaluation then allocates no stack.
using Stack = boost::container::small_vector<util::Variant, 16>;

util::Variant Pop(Stack& stack) {
  util::Variant value(std::move(stack.back()));
  stack.pop_back();
  return value;
}

bool IsTrue(const util::Variant& value) { return value.GetType() != 0 && value.ToBool(); }

bool MatchesAt(const std::wstring& text, size_t at, const std::wstring& part) {
  return at + part.size() <= text.size() && util::CompareNoCase(text.c_str() + at, part.c_str(), part.size()) == 0;
}

// The word operators on the texts of both sides, without regard to case; an empty right text
// makes each of them true.
bool TextTest(TokenOperation operation, const std::wstring& a, const std::wstring& b) {
  if (b.empty()) return true;
  if (b.size() > a.size()) return false;
  switch (operation) {
    case OpBeginsWith:
      return MatchesAt(a, 0, b);
    case OpEndsWith:
      return MatchesAt(a, a.size() - b.size(), b);
    case OpContains:
      for (size_t at = 0; at + b.size() <= a.size(); ++at)
        if (MatchesAt(a, at, b)) return true;
      return false;
    case OpAnyWordBeginsWith:
      for (size_t at = 0; at + b.size() <= a.size(); ++at) {
        if (!MatchesAt(a, at, b)) continue;
        if (at == 0 || std::iswpunct(a[at - 1]) || std::iswspace(a[at - 1])) return true;
      }
      return false;
    default:
      return false;
  }
}

util::Variant Binary(TokenOperation operation, const util::Variant& a, const util::Variant& b) {
  switch (operation) {
    case OpNotEqual:
      return util::Variant(a != b);
    case OpAnd:
      return util::Variant(IsTrue(a) && IsTrue(b));
    case OpOr:
      return util::Variant(IsTrue(a) || IsTrue(b));
    case OpMultiply:
      return a * b;
    case OpAdd:
      return a + b;
    case OpSubtract:
      return a - b;
    case OpDivide:
      if (b.GetType() != 0 && b.ToDouble() != 0.0) return a / b;
      return util::Variant(util::Decimal());
    case OpLess:
      return util::Variant(a < b);
    case OpLessEqual:
      return util::Variant(a <= b);
    case OpGreater:
      return util::Variant(a > b);
    case OpGreaterEqual:
      return util::Variant(a >= b);
    case OpEqual:
      return util::Variant(a == b);
    default:
      return util::Variant();
  }
}

util::Variant Negate(const util::Variant& x) {
  if (x.GetType() == 10) return util::Variant(util::Currency() - x.ToCurrency());
  return util::Variant(util::Decimal()) - x;
}

}  // namespace

void Expression::Evaluate(util::Variant& value, const Data* binding, int row, int first, int last) const {
  value = Evaluate(binding, row, first, last);
}

util::Variant Expression::Evaluate(const Data* binding, int row, int first, int last) const {
  if (!parsed_) return util::Variant();
  auto underflow = [this] { util::DebugOutput(L"Stack underflow for expr " + text_); };

  Stack stack;
  for (const Token& token : tokens_) {
    switch (token.GetKind()) {
      case TokenLiteral:
        stack.push_back(token.GetValue());
        break;
      case TokenName:
        if (token.GetOperation() == OpRow) {
          stack.emplace_back(row >= 0 || !binding ? row : binding->GetCurrentRow());
        } else {
          stack.emplace_back();
          int column = -1;
          if (binding && !binding->GetValue(token.GetText(), column, row, stack.back())) stack.back().Clear();
        }
        break;
      case TokenSubExpression:
        // The function evaluates it over rows; the token keeps it.
        stack.emplace_back(static_cast<void*>(token.SetContext(binding, row, first, last)));
        break;
      case TokenFunction: {
        const size_t count = static_cast<size_t>(std::max(0, token.GetArgCount()));
        if (stack.size() < count) {
          util::DebugOutput(L"Expression::Evaluate() Error: " + text_ + L": insufficient arguments for " +
                            token.GetText());
          break;
        }
        std::vector<util::Variant> args;
        args.reserve(count);
        for (size_t i = 0; i < count; ++i) args.push_back(Pop(stack));
        stack.push_back(CallFunction(token.GetText(), args, binding, row));
        break;
      }
      case TokenUnary: {
        if (stack.empty()) {
          underflow();
          break;
        }
        util::Variant& x = stack.back();  // replaced by the result in place
        x = token.GetOperation() == OpNot ? util::Variant(!IsTrue(x)) : Negate(x);
        break;
      }
      case TokenBinary: {
        const TokenOperation operation = token.GetOperation();
        if (stack.size() >= 2 && operation >= OpNotEqual && operation <= OpEqual) {
          // The common case in place: the left operand on top, the right one beneath it.
          util::Variant result = Binary(operation, stack.back(), stack[stack.size() - 2]);
          stack.pop_back();
          stack.back() = std::move(result);
          break;
        }
        util::Variant a;
        if (stack.empty())
          underflow();
        else
          a = Pop(stack);
        if (operation == OpIn || operation == OpNotIn) {
          bool found = false;
          for (int i = 0; i < token.GetArgCount() && !stack.empty(); ++i) {
            const util::Variant v = Pop(stack);
            if (!found && v == a) found = true;
          }
          stack.emplace_back(operation == OpIn ? found : !found);
          break;
        }
        util::Variant b;
        if (!stack.empty()) b = Pop(stack);
        if (operation >= OpContains && operation <= OpAnyWordBeginsWith)
          stack.emplace_back(TextTest(operation, a.ToString(0, 2), b.ToString(0, 2)));
        else
          stack.push_back(Binary(operation, a, b));
        break;
      }
      default:  // "(" markers, braced names
        break;
    }
  }
  if (stack.empty()) {
    util::DebugOutput(L"Expression::Evaluate() Error: Stack underflow for expr " + text_);
    return util::Variant();
  }
  if (stack.back().GetType() == 0) return util::Variant(L"");
  return Pop(stack);
}

}  // namespace comp
