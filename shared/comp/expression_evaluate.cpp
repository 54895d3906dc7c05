// Evaluation of postfix tokens with a stack of values. Both operands of every operator are
// evaluated first: there is no short-circuit.
#include <algorithm>
#include <cwctype>

#include <boost/container/small_vector.hpp>

#include "comp/data_source.h"
#include "comp/expression.h"
#include "comp/function_registry.h"
#include "util/currency.h"
#include "util/debug_output.h"
#include "util/decimal.h"
#include "util/string_helpers.h"
#include "util/variant_scalar.h"

namespace comp {

namespace {

// A stack entry: a value; a literal's value, read where the token keeps it; or an Int or Bool
// result without a payload. Each becomes a value of its own only when one is needed, so the
// intermediate results of integer formulas make no payloads.
class Slot {
 public:
  Slot() = default;
  Slot(util::Variant&& value) : value_(std::move(value)) {}
  explicit Slot(const util::Variant* literal) : literal_(literal) {}

  util::Variant& Value() {
    if (literal_) {
      value_ = *literal_;
      literal_ = nullptr;
    } else if (unboxed_) {
      value_ = scalar_.Box();
      unboxed_ = false;
    }
    return value_;
  }
  bool GetScalar(util::VariantScalar* scalar) const {
    if (!unboxed_) return util::ScalarOf(literal_ ? *literal_ : value_, scalar);
    *scalar = scalar_;
    return true;
  }
  void SetScalar(util::VariantScalar scalar) {
    value_.Clear();
    literal_ = nullptr;
    scalar_ = scalar;
    unboxed_ = true;
  }

 private:
  util::Variant value_;
  const util::Variant* literal_ = nullptr;
  util::VariantScalar scalar_{};
  bool unboxed_ = false;
};

// Most formulas never need more room than this; evaluation then allocates no stack.
using Stack = boost::container::small_vector<Slot, 16>;

util::Variant Pop(Stack& stack) {
  util::Variant value(std::move(stack.back().Value()));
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

bool Truth(TokenOperation operation, const util::Variant& a, const util::Variant& b) {
  switch (operation) {
    case OpNotEqual:
      return a != b;
    case OpAnd:
      return IsTrue(a) && IsTrue(b);
    case OpOr:
      return IsTrue(a) || IsTrue(b);
    case OpLess:
      return a < b;
    case OpLessEqual:
      return a <= b;
    case OpGreater:
      return a > b;
    case OpGreaterEqual:
      return a >= b;
    case OpEqual:
      return a == b;
    default:
      return false;
  }
}

// The same operators on Int and Bool operands; not division, whose zero test reads doubles.
static_assert(OpEqual - OpNotEqual == 11, "the binary operators in their order");

util::VariantScalar ScalarResult(TokenOperation operation, util::VariantScalar a, util::VariantScalar b) {
  if (operation == OpMultiply) return util::ScalarMultiply(a, b);
  if (operation == OpAdd) return util::ScalarAdd(a, b);
  if (operation == OpSubtract) return util::ScalarSubtract(a, b);
  // The outcomes each comparison accepts, by bit: less, equal, greater; "&" and "|" by the
  // truths of both sides: neither, only b, only a, both.
  static constexpr unsigned char kAccepts[] = {
      0b101,   // OpNotEqual
      0b1000,  // OpAnd
      0b1110,  // OpOr
      0, 0, 0, 0,
      0b001,   // OpLess
      0b011,   // OpLessEqual
      0b100,   // OpGreater
      0b110,   // OpGreaterEqual
      0b010,   // OpEqual
  };
  const unsigned accepts = kAccepts[operation - OpNotEqual];
  const int outcome = operation == OpAnd || operation == OpOr ? 2 * a.ToBool() + b.ToBool() : util::ScalarOrder(a, b) + 1;
  return {util::VariantBool, static_cast<int>((accepts >> outcome) & 1)};
}

// a becomes the result of a and b. Intermediate results are held by the stack alone, so their
// payloads are written over instead of being dropped for new ones.
void Apply(TokenOperation operation, util::Variant& a, const util::Variant& b) {
  switch (operation) {
    case OpMultiply:
      return a.MultiplyInPlace(b);
    case OpAdd:
      return a.AddInPlace(b);
    case OpSubtract:
      return a.SubtractInPlace(b);
    case OpDivide:
      if (b.GetType() != 0 && b.ToDouble() != 0.0) return a.DivideInPlace(b);
      a = util::Variant(util::Decimal());
      return;
    case OpNotEqual:
    case OpAnd:
    case OpOr:
    case OpLess:
    case OpLessEqual:
    case OpGreater:
    case OpGreaterEqual:
    case OpEqual: {
      const bool truth = Truth(operation, a, b);
      // SetBool keeps a Bool's payload when nothing else shares it.
      if (a.GetType() == util::VariantBool)
        a.SetBool(truth);
      else
        a = util::Variant(truth);
      return;
    }
    default:
      a.Clear();
      return;
  }
}

util::Variant Negate(const util::Variant& x) {
  if (x.GetType() == 10) return util::Variant(util::Currency() - x.ToCurrency());
  return util::Variant(util::Decimal()) - x;
}

// Runs the tokens from `start` on, over values of any type, with the stack as the tokens before
// left it.
void EvaluateFrom(const std::vector<Token>& tokens, size_t start, const std::wstring& text, const Data* binding,
                  int row, int first, int last, Stack& stack) {
  auto underflow = [&text] { util::DebugOutput(L"Stack underflow for expr " + text); };

  for (size_t at = start; at < tokens.size(); ++at) {
    const Token& token = tokens[at];
    const int kind = token.GetKind();
    // The common case first and without a jump table: an operator of two operands, in place.
    // The left operand is on top, the right one beneath it; the result takes the right one's
    // place.
    if (kind == TokenBinary && stack.size() >= 2 && token.GetOperation() >= OpNotEqual &&
        token.GetOperation() <= OpEqual) {
      const TokenOperation operation = token.GetOperation();
      Slot& a = stack.back();
      Slot& b = stack[stack.size() - 2];
      util::VariantScalar x, y;
      if (operation != OpDivide && a.GetScalar(&x) && b.GetScalar(&y)) {
        b.SetScalar(ScalarResult(operation, x, y));
      } else {
        util::Variant& result = a.Value();
        Apply(operation, result, b.Value());
        b.Value().Swap(result);
      }
      stack.pop_back();
      continue;
    }
    if (kind == TokenLiteral) {
      // The token outlives the evaluation; a copy is made only when the value must leave it.
      stack.emplace_back(&token.GetValue());
      continue;
    }
    switch (kind) {
      case TokenName:
        if (token.GetOperation() == OpRow) {
          stack.emplace_back(util::Variant(row >= 0 || !binding ? row : binding->GetCurrentRow()));
        } else {
          stack.emplace_back();
          util::Variant& value = stack.back().Value();
          int column = -1;
          if (binding && !binding->GetValue(token.GetText(), column, row, value)) value.Clear();
        }
        break;
      case TokenSubExpression:
        // The function evaluates it over rows; the token keeps it.
        stack.emplace_back(util::Variant(static_cast<void*>(token.SetContext(binding, row, first, last))));
        break;
      case TokenFunction: {
        const size_t count = static_cast<size_t>(std::max(0, token.GetArgCount()));
        if (stack.size() < count) {
          util::DebugOutput(L"Expression::Evaluate() Error: " + text + L": insufficient arguments for " +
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
        // Replaced by the result in place.
        util::VariantScalar scalar;
        if (token.GetOperation() == OpNot && stack.back().GetScalar(&scalar)) {
          stack.back().SetScalar({util::VariantBool, scalar.ToBool() ? 0 : 1});
          break;
        }
        util::Variant& x = stack.back().Value();
        x = token.GetOperation() == OpNot ? util::Variant(!IsTrue(x)) : Negate(x);
        break;
      }
      case TokenBinary: {
        const TokenOperation operation = token.GetOperation();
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
          stack.emplace_back(util::Variant(operation == OpIn ? found : !found));
          break;
        }
        util::Variant b;
        if (!stack.empty()) b = Pop(stack);
        if (operation >= OpContains && operation <= OpAnyWordBeginsWith)
          stack.emplace_back(util::Variant(TextTest(operation, a.ToString(0, 2), b.ToString(0, 2))));
        else {
          Apply(operation, a, b);
          stack.push_back(std::move(a));
        }
        break;
      }
      default:  // "(" markers, braced names
        break;
    }
  }
}

// Stack room of the scalar pass; a formula that needs more goes on with the general one.
constexpr size_t kScalarDepth = 32;

// Runs the tokens from the start while every value met is an Int or a Bool, on a stack of plain
// scalars: names are read in place, and nothing gets a payload. Stops before the first token it
// cannot take without side effects of its own (a function, a name the binding does not show in
// place, a value of another type, an underflow) and returns that token's index; the general pass
// then goes on from there, asking for that token what it always asks.
size_t EvaluateScalars(const std::vector<Token>& tokens, const Data* binding, int row, util::VariantScalar* stack,
                       size_t& depth) {
  const size_t count = tokens.size();
  size_t at = 0;
  for (; at < count; ++at) {
    const Token& token = tokens[at];
    const TokenOperation operation = token.GetOperation();
    switch (token.GetKind()) {
      case TokenBinary:
        if (depth < 2 || operation < OpNotEqual || operation > OpEqual || operation == OpDivide) return at;
        // The left operand is on top, the right one beneath it.
        stack[depth - 2] = ScalarResult(operation, stack[depth - 1], stack[depth - 2]);
        --depth;
        break;
      case TokenLiteral:
        if (depth == kScalarDepth || !util::ScalarOf(token.GetValue(), &stack[depth])) return at;
        ++depth;
        break;
      case TokenName:
        if (depth == kScalarDepth || !binding) return at;
        if (operation == OpRow) {
          stack[depth++] = {util::VariantInt, row >= 0 ? row : binding->GetCurrentRow()};
        } else {
          const util::Variant* value = binding->PeekValue(token.GetText(), row);
          if (!value || !util::ScalarOf(*value, &stack[depth])) return at;
          ++depth;
        }
        break;
      case TokenUnary:
        if (depth == 0 || operation != OpNot) return at;
        stack[depth - 1] = {util::VariantBool, stack[depth - 1].ToBool() ? 0 : 1};
        break;
      case TokenSubExpression:
      case TokenFunction:
        return at;
      default:  // "(" markers, braced names: nothing
        break;
    }
  }
  return at;
}

}  // namespace

void Expression::Evaluate(util::Variant& value, const Data* binding, int row, int first, int last) const {
  value = Evaluate(binding, row, first, last);
}

util::Variant Expression::Evaluate(const Data* binding, int row, int first, int last) const {
  if (!parsed_) return util::Variant();
  if (native_) {
    const auto* data = dynamic_cast<const DataSourceData*>(binding);
    return native_(util::DataSourceRowView(data ? data->GetSource() : nullptr, nullptr, row));
  }
  // Integer and truth formulas run whole in the scalar pass; others go on where it stops.
  util::VariantScalar scalars[kScalarDepth];
  size_t depth = 0;
  const size_t stop = EvaluateScalars(tokens_, binding, row, scalars, depth);
  if (stop == tokens_.size() && depth > 0) return scalars[depth - 1].Box();
  Stack stack;
  for (size_t i = 0; i < depth; ++i) {
    stack.emplace_back();
    stack.back().SetScalar(scalars[i]);
  }
  EvaluateFrom(tokens_, stop, text_, binding, row, first, last, stack);
  if (stack.empty()) {
    util::DebugOutput(L"Expression::Evaluate() Error: Stack underflow for expr " + text_);
    return util::Variant();
  }
  // An empty value is the only one without a payload.
  if (!stack.back().Value().GetData()) return util::Variant(L"");
  return Pop(stack);
}

}  // namespace comp
