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

// The outcomes a comparison accepts, by bit: less, equal, greater; those of "&" and "|" by the
// truths of both sides: neither, only b, only a, both.
unsigned Accepts(TokenOperation operation) {
  switch (operation) {
    case OpNotEqual: return 0b101;
    case OpAnd: return 0b1000;
    case OpOr: return 0b1110;
    case OpLess: return 0b001;
    case OpLessEqual: return 0b011;
    case OpGreater: return 0b100;
    case OpGreaterEqual: return 0b110;
    case OpEqual: return 0b010;
    default: return 0;
  }
}

bool IsLogic(TokenOperation operation) { return operation == OpAnd || operation == OpOr; }

// The outcome of a comparison or a logical operator, as a bit number of its accepted outcomes.
inline int Outcome(bool logic, util::VariantScalar a, util::VariantScalar b) {
  return logic ? 2 * a.ToBool() + b.ToBool() : util::ScalarOrder(a, b) + 1;
}

util::VariantScalar ScalarResult(TokenOperation operation, util::VariantScalar a, util::VariantScalar b) {
  if (operation == OpMultiply) return util::ScalarMultiply(a, b);
  if (operation == OpAdd) return util::ScalarAdd(a, b);
  if (operation == OpSubtract) return util::ScalarSubtract(a, b);
  const int outcome = Outcome(IsLogic(operation), a, b);
  return {util::VariantBool, static_cast<int>((Accepts(operation) >> outcome) & 1)};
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

// A step of the scalar pass: a value pushed, an operator of two operands applied, or both at once
// (a value and the operator right after it, which takes the value as its left operand), so that a
// formula costs fewer steps than tokens. A name and its operator that come right after a literal
// take the literal as the right operand («[a] * 3», «[d] < 100»). Its code is value * kBinaries +
// operator.
enum StepValue : int { ValueNone, ValueLiteral, ValueName, ValueNameLiteral };
enum StepBinary : int { BinNone, BinMultiply, BinAdd, BinSubtract, BinCompare, BinLogic, kBinaries };
constexpr int StepCode(StepValue value, StepBinary binary) {
  return static_cast<int>(value) * kBinaries + static_cast<int>(binary);
}
enum StepOther : int {
  StepRow = 4 * kBinaries,  // "dsrow"
  StepNot,
  StepGeneral,  // anything else: only the general pass takes it
};

StepBinary BinaryOf(TokenOperation operation) {
  switch (operation) {
    case OpMultiply: return BinMultiply;
    case OpAdd: return BinAdd;
    case OpSubtract: return BinSubtract;
    default: break;
  }
  if (Accepts(operation) == 0) return BinNone;
  return IsLogic(operation) ? BinLogic : BinCompare;
}

template <int Binary>
util::VariantScalar Combine(int accepts, util::VariantScalar a, util::VariantScalar b) {
  if constexpr (Binary == BinMultiply) return util::ScalarMultiply(a, b);
  if constexpr (Binary == BinAdd) return util::ScalarAdd(a, b);
  if constexpr (Binary == BinSubtract) return util::ScalarSubtract(a, b);
  const int outcome = Outcome(Binary == BinLogic, a, b);
  return {util::VariantBool, (accepts >> outcome) & 1};
}

// One step of a value and/or an operator; false, with nothing done, when the step is not for the
// scalar pass after all.
template <int Code, class Step>
inline bool RunStep(const Step& step, const std::vector<Token>& tokens, const Data* binding, int row,
                    util::VariantScalar* stack, size_t& depth) {
  constexpr int value = Code / kBinaries;
  constexpr int binary = Code % kBinaries;
  if constexpr (binary == BinNone || value == ValueNameLiteral) {
    if (depth == kScalarDepth) return false;
  } else {
    if (depth < (value == ValueNone ? 2u : 1u)) return false;
  }
  util::VariantScalar x;
  if constexpr (value == ValueLiteral) {
    x = {step.type, step.raw};
  } else if constexpr (value == ValueName || value == ValueNameLiteral) {
    if (!binding) return false;
    const util::Variant* found = binding->PeekValue(tokens[step.name].GetText(), row);
    if (!found || !util::ScalarOf(*found, &x)) return false;
  } else {
    x = stack[--depth];  // the left operand is on top
  }
  if constexpr (binary == BinNone)
    stack[depth++] = x;
  else if constexpr (value == ValueNameLiteral)
    stack[depth++] = Combine<binary>(step.accepts, x, {step.type, step.raw});
  else
    stack[depth - 1] = Combine<binary>(step.accepts, x, stack[depth - 1]);  // the right one beneath
  return true;
}

// Runs the steps from the start while every value met is an Int or a Bool, on a stack of plain
// scalars: names are read in place, and nothing gets a payload. Stops before the first step it
// cannot take without side effects of its own (a function, a name the binding does not show in
// place, a value of another type, an underflow) and returns that step's index; the general pass
// then goes on from its first token, asking for it what it always asks.
template <class Step>
size_t EvaluateScalars(const std::vector<Step>& steps, const std::vector<Token>& tokens, const Data* binding, int row,
                       util::VariantScalar* stack, size_t& depth) {
  const size_t count = steps.size();
  if (count == 0) return 0;
  // Every step jumps to the next one itself: a jump per kind of step, each predicted on its own,
  // where one shared dispatch jump would be mispredicted at almost every step.
#define VOSTREL_LABEL(value, binary) &&value##_##binary
#define VOSTREL_LABELS(value)                                                                        \
  VOSTREL_LABEL(value, BinMultiply), VOSTREL_LABEL(value, BinAdd), VOSTREL_LABEL(value, BinSubtract), \
      VOSTREL_LABEL(value, BinCompare), VOSTREL_LABEL(value, BinLogic)
  static const void* const kCodes[] = {
      &&stop,                                  VOSTREL_LABELS(ValueNone),
      VOSTREL_LABEL(ValueLiteral, BinNone),    VOSTREL_LABELS(ValueLiteral),
      VOSTREL_LABEL(ValueName, BinNone),       VOSTREL_LABELS(ValueName),
      &&stop,                                  VOSTREL_LABELS(ValueNameLiteral),
      &&row_step,                              &&not_step,
      &&stop,
  };
#undef VOSTREL_LABELS
#undef VOSTREL_LABEL
  static_assert(sizeof(kCodes) / sizeof(kCodes[0]) == StepGeneral + 1, "a label per step code, in order");
  size_t at = 0;
  const Step* step = &steps[0];
  goto* kCodes[step->code];
#define VOSTREL_NEXT               \
  if (++at == count) return count; \
  step = &steps[at];               \
  goto* kCodes[step->code]
#define VOSTREL_STEP(value, binary)                                                              \
  value##_##binary:                                                                              \
  if (!RunStep<StepCode(value, binary)>(*step, tokens, binding, row, stack, depth)) return at; \
  VOSTREL_NEXT;
#define VOSTREL_STEPS(value)       \
  VOSTREL_STEP(value, BinMultiply) \
  VOSTREL_STEP(value, BinAdd)      \
  VOSTREL_STEP(value, BinSubtract) \
  VOSTREL_STEP(value, BinCompare)  \
  VOSTREL_STEP(value, BinLogic)
  VOSTREL_STEP(ValueLiteral, BinNone)
  VOSTREL_STEP(ValueName, BinNone)
  VOSTREL_STEPS(ValueNone)
  VOSTREL_STEPS(ValueLiteral)
  VOSTREL_STEPS(ValueName)
  VOSTREL_STEPS(ValueNameLiteral)
#undef VOSTREL_STEPS
#undef VOSTREL_STEP
row_step:
  if (depth == kScalarDepth || !binding) return at;
  stack[depth++] = {util::VariantInt, row >= 0 ? row : binding->GetCurrentRow()};
  VOSTREL_NEXT;
not_step:
  if (depth == 0) return at;
  stack[depth - 1] = {util::VariantBool, stack[depth - 1].ToBool() ? 0 : 1};
  VOSTREL_NEXT;
#undef VOSTREL_NEXT
stop:
  return at;
}

}  // namespace

void Expression::PrepareSteps() {
  steps_.clear();
  bool joinable = false;  // the last step pushes a value and applies nothing
  for (size_t at = 0; at < tokens_.size(); ++at) {
    const Token& token = tokens_[at];
    const TokenOperation operation = token.GetOperation();
    ScalarStep step{StepGeneral, 0, 0, 0, at, at};
    switch (token.GetKind()) {
      case TokenLiteral: {
        util::VariantScalar scalar;
        if (util::ScalarOf(token.GetValue(), &scalar))
          step = {StepCode(ValueLiteral, BinNone), scalar.type, scalar.raw, 0, at, at};
        break;
      }
      case TokenName:
        step.code = operation == OpRow ? StepRow : StepCode(ValueName, BinNone);
        break;
      case TokenBinary: {
        const StepBinary binary = BinaryOf(operation);
        if (binary == BinNone) break;
        const int accepts = static_cast<int>(Accepts(operation));
        if (joinable) {
          ScalarStep& last = steps_.back();
          const size_t count = steps_.size();
          if (last.code == StepCode(ValueName, BinNone) && count > 1 &&
              steps_[count - 2].code == StepCode(ValueLiteral, BinNone)) {
            // The literal before the name becomes the operator's right operand.
            ScalarStep& literal = steps_[count - 2];
            literal = {StepCode(ValueNameLiteral, binary), literal.type, literal.raw, accepts, literal.token, last.name};
            steps_.pop_back();
          } else {
            last.code += binary;
            last.accepts = accepts;
          }
          joinable = false;
          continue;
        }
        step = {StepCode(ValueNone, binary), 0, 0, accepts, at, at};
        break;
      }
      case TokenUnary:
        if (operation == OpNot) step.code = StepNot;
        break;
      case TokenSubExpression:
      case TokenFunction:
        break;
      default:  // "(" markers, braced names: evaluation does nothing with them
        continue;
    }
    joinable = step.code == StepCode(ValueLiteral, BinNone) || step.code == StepCode(ValueName, BinNone);
    steps_.push_back(step);
  }
}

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
  const size_t stop = EvaluateScalars(steps_, tokens_, binding, row, scalars, depth);
  if (stop == steps_.size() && depth > 0) return scalars[depth - 1].Box();
  Stack stack;
  for (size_t i = 0; i < depth; ++i) {
    stack.emplace_back();
    stack.back().SetScalar(scalars[i]);
  }
  EvaluateFrom(tokens_, stop < steps_.size() ? steps_[stop].token : tokens_.size(), text_, binding, row, first, last,
               stack);
  if (stack.empty()) {
    util::DebugOutput(L"Expression::Evaluate() Error: Stack underflow for expr " + text_);
    return util::Variant();
  }
  // An empty value is the only one without a payload.
  if (!stack.back().Value().GetData()) return util::Variant(L"");
  return Pop(stack);
}

}  // namespace comp
