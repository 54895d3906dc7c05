// The functions that compute over rows: a per-row argument, compiled by the parser into a
// sub-expression that carries the outer evaluation's binding, row and row range, is evaluated
// once per row of a range and the values are combined.
#include <algorithm>
#include <set>

#include "comp/expression.h"
#include "comp/standard_function_families.h"
#include "util/currency.h"
#include "util/decimal.h"

namespace comp {

namespace {

enum AggregateId {
  Sum = 0,
  Avg = 1,
  Min = 2,
  Max = 3,
  Count = 4,
  CountUnique = 5,
  SumStr = 6,
  SumUnique = 7,
  MinStr = 8,
  MaxStr = 9,
  AvgWeight = 10,
  ConcatInline = 27,
  DataContains = 85,
};

const Expression* SubExpression(const FunctionCall& call, size_t i) {
  if (i >= call.Count() || call.Arg(i).GetType() != util::VariantPointer) return nullptr;
  return static_cast<const Expression*>(call.Arg(i).ToPointer());
}

// The argument that holds the range text: the last one when all of them are given.
size_t RangeArgument(int id) {
  switch (id) {
    case SumStr:
    case SumUnique:
    case MinStr:
    case MaxStr:
    case AvgWeight:
    case DataContains:
      return 2;
    default:
      return 1;
  }
}

struct Range {
  int first;
  int last;
};

// The outer evaluation's range unless a range text narrows or widens it. The comparisons count
// from the outer row; a row of -1 (none given) makes them start at row 0, so no row is read twice.
Range RowRange(const FunctionCall& call, const Expression& sub) {
  const size_t at = RangeArgument(call.id);
  const std::wstring text = call.Count() == at + 1 ? call.Text(at) : std::wstring();
  const int row = sub.GetRow();
  const int n = sub.GetBinding() ? sub.GetBinding()->GetRowCount() : 0;
  if (text == L"<") return {0, row - 1};
  if (text == L"<=") return {0, row};
  if (text == L">") return {std::max(0, row + 1), n - 1};
  if (text == L">=") return {std::max(0, row), n - 1};
  if (text.size() == 3 && (text[0] | 0x20) == L'a' && (text[1] | 0x20) == L'l' && (text[2] | 0x20) == L'l')
    return {0, n - 1};
  return {sub.GetFirstRow(), sub.GetLastRow()};
}

// Visits the rows in ascending order, each as its own one-row range, until visit says stop.
template <class Visit>
void ForEachRow(const Expression& sub, Range range, Visit visit) {
  const Data* binding = sub.GetBinding();
  for (int row = range.first; row <= range.last; ++row)
    if (!visit(row, sub.Evaluate(binding, row, row, row))) return;
}

bool IsEmptyValue(const util::Variant& v) {
  return v.GetType() == util::VariantNone || (v.GetType() == util::VariantString && v.GetStringRef().empty());
}

struct VariantLess {
  bool operator()(const util::Variant& a, const util::Variant& b) const { return a < b; }
};

util::Variant SumOver(const Expression& sub, Range range, int* visited = nullptr) {
  util::Variant sum;
  int count = 0;
  ForEachRow(sub, range, [&](int, const util::Variant& v) {
    sum += v;
    ++count;
    return true;
  });
  if (visited) *visited = count;
  return sum;
}

// Empty values are passed over, and no row at all gives the empty value.
util::Variant Extreme(const Expression& sub, Range range, bool largest) {
  util::Variant best;
  ForEachRow(sub, range, [&](int, const util::Variant& v) {
    if (IsEmptyValue(v)) return true;
    if (best.GetType() == util::VariantNone)
      best = v;
    else if (largest ? best < v : !(best < v))
      best = v;
    return true;
  });
  return best;
}

util::Variant JoinTexts(const Expression& sub, Range range, const std::wstring& separator) {
  std::wstring out;
  bool any = false;
  ForEachRow(sub, range, [&](int, const util::Variant& v) {
    std::wstring text = v.ToString(0, 2);
    if (text.empty()) return true;
    if (any) out += separator;
    out += text;
    any = true;
    return true;
  });
  return util::Variant(out);
}

util::Variant WeightedAverage(const Expression& sub, const Expression& weights, Range range) {
  util::Variant sum;
  util::Decimal total;
  ForEachRow(sub, range, [&](int row, const util::Variant& v) {
    const util::Decimal weight = weights.Evaluate(sub.GetBinding(), row, row, row).ToDecimal();
    sum += v * util::Variant(weight);
    total += weight;
    return true;
  });
  if (total.IsZero()) {
    if (sum.GetType() == util::VariantCurrency) return util::Variant(util::Currency(util::Decimal(), sum.ToCurrency().GetCurrencyId()));
    return util::Variant(util::Decimal());
  }
  sum /= util::Variant(total);
  return sum;
}

}  // namespace

util::Variant FunctionAggregate(const FunctionCall& call) {
  const Expression* sub = SubExpression(call, 0);
  if (!sub) return call.id == ConcatInline ? util::Variant(L"") : util::Variant();

  if (call.id == ConcatInline) {
    const int n = sub->GetBinding() ? sub->GetBinding()->GetRowCount() : 0;
    return JoinTexts(*sub, {0, n - 1}, call.Count() == 2 ? call.Text(1) : std::wstring());
  }
  const Range range = RowRange(call, *sub);
  switch (call.id) {
    case Sum:
      return SumOver(*sub, range);
    case Avg: {
      int visited = 0;
      util::Variant sum = SumOver(*sub, range, &visited);
      if (visited > 0) sum /= util::Variant(visited);
      return sum;
    }
    case Min:
    case MinStr:
      return Extreme(*sub, range, false);
    case Max:
    case MaxStr:
      return Extreme(*sub, range, true);
    case Count: {
      double count = 0;
      ForEachRow(*sub, range, [&](int, const util::Variant& v) {
        if (v.GetType() != util::VariantNone && v.ToBool()) ++count;
        return true;
      });
      return util::Variant(count);
    }
    case CountUnique: {
      std::set<util::Variant, VariantLess> seen;
      bool visited = false;
      ForEachRow(*sub, range, [&](int, const util::Variant& v) {
        seen.insert(v);
        visited = true;
        return true;
      });
      return visited ? util::Variant(static_cast<int>(seen.size())) : util::Variant();
    }
    case SumStr:
      return JoinTexts(*sub, range, call.Count() >= 2 ? call.Text(1) : std::wstring(L", "));
    case SumUnique: {
      const Expression* keys = SubExpression(call, 1);
      if (!keys) return util::Variant();
      std::set<util::Variant, VariantLess> seen;
      util::Variant sum;
      ForEachRow(*sub, range, [&](int row, const util::Variant& v) {
        if (seen.insert(keys->Evaluate(sub->GetBinding(), row, row, row)).second) sum += v;
        return true;
      });
      return sum;
    }
    case AvgWeight: {
      const Expression* weights = SubExpression(call, 1);
      if (!weights) return util::Variant();
      return WeightedAverage(*sub, *weights, range);
    }
    case DataContains: {
      const util::Variant needle = call.Count() > 1 ? call.Arg(1) : util::Variant();
      bool found = false;
      ForEachRow(*sub, range, [&](int, const util::Variant& v) {
        found = needle == v;
        return !found;
      });
      return util::Variant(found);
    }
    default:
      return util::Variant();
  }
}

}  // namespace comp
