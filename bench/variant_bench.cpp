// Values against plain C++: mixed arithmetic, conversions and comparisons over 1M Int, Double and
// String values next to the same loop on std::variant (goal: at most 2x), and payload creation and
// release from the pools next to new/delete of the same size (goal: at most 1x). Prints, after
// the benchmark table, one line per pair: ours, reference, ratio, goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "bench_main.h"
#include "util/variant.h"
#include "util/variant_data.h"

namespace {

constexpr int kValues = 1 << 20;
constexpr int kBatch = 1000;

// ---- Mixed work ----------------------------------------------------------------------------

const std::vector<util::Variant>& OurValues() {
  static const std::vector<util::Variant>* values = [] {
    auto* v = new std::vector<util::Variant>;
    v->reserve(kValues);
    for (int i = 0; i < kValues; ++i) {
      switch (i % 3) {
        case 0: v->emplace_back(i % 1000); break;
        case 1: v->emplace_back(i * 0.25); break;
        default: v->emplace_back(std::to_wstring(i % 500)); break;
      }
    }
    return v;
  }();
  return *values;
}

using Plain = std::variant<long long, double, std::wstring>;

const std::vector<Plain>& PlainValues() {
  static const std::vector<Plain>* values = [] {
    auto* v = new std::vector<Plain>;
    v->reserve(kValues);
    for (int i = 0; i < kValues; ++i) {
      switch (i % 3) {
        case 0: v->emplace_back(static_cast<long long>(i % 1000)); break;
        case 1: v->emplace_back(i * 0.25); break;
        default: v->emplace_back(std::to_wstring(i % 500)); break;
      }
    }
    return v;
  }();
  return *values;
}

std::wstring PlainText(const Plain& p) {
  if (const auto* s = std::get_if<std::wstring>(&p)) return *s;
  if (const auto* i = std::get_if<long long>(&p)) return std::to_wstring(*i);
  wchar_t buffer[64];
  std::swprintf(buffer, 64, L"%.2f", std::get<double>(p));
  return buffer;
}

double PlainDouble(const Plain& p) {
  if (const auto* i = std::get_if<long long>(&p)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&p)) return *d;
  return std::wcstod(std::get<std::wstring>(p).c_str(), nullptr);
}

// The same typing rules as the values: text on either side joins texts, a double makes a double.
Plain PlainAdd(const Plain& a, const Plain& b) {
  if (std::holds_alternative<std::wstring>(b) || std::holds_alternative<std::wstring>(a))
    return PlainText(a) + PlainText(b);
  if (std::holds_alternative<long long>(a) && std::holds_alternative<long long>(b))
    return std::get<long long>(a) + std::get<long long>(b);
  return PlainDouble(a) + PlainDouble(b);
}

bool PlainLess(const Plain& a, const Plain& b) {
  if (const auto* s = std::get_if<std::wstring>(&a)) return std::wcscmp(s->c_str(), PlainText(b).c_str()) < 0;
  return PlainDouble(a) < PlainDouble(b);
}

void MixedOurs(benchmark::State& state) {
  const auto& values = OurValues();
  for (auto _ : state) {
    double total = 0;
    int less = 0;
    for (int i = 0; i < kValues; ++i) {
      const util::Variant& a = values[i];
      const util::Variant& b = values[(i + 1) & (kValues - 1)];
      const util::Variant sum = a + b;
      total += sum.ToDouble();
      less += a < b;
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(less);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void MixedReference(benchmark::State& state) {
  const auto& values = PlainValues();
  for (auto _ : state) {
    double total = 0;
    int less = 0;
    for (int i = 0; i < kValues; ++i) {
      const Plain& a = values[i];
      const Plain& b = values[(i + 1) & (kValues - 1)];
      const Plain sum = PlainAdd(a, b);
      total += PlainDouble(sum);
      less += PlainLess(a, b);
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(less);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

// ---- Payload creation and release ----------------------------------------------------------

void PayloadsOurs(benchmark::State& state) {
  std::vector<util::VariantData*> held(kBatch);
  for (auto _ : state) {
    for (auto& p : held) p = util::VariantData::Create(util::VariantDouble);
    benchmark::DoNotOptimize(held.data());
    for (auto* p : held) p->Release();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// The same object from the general heap: a reference count and a double behind a vtable.
struct HeapPayload {
  virtual ~HeapPayload() = default;
  int refs = 1;
  double value = 0.0;
};
static_assert(sizeof(HeapPayload) == sizeof(util::VariantDataDouble));

void PayloadsReference(benchmark::State& state) {
  std::vector<HeapPayload*> held(kBatch);
  for (auto _ : state) {
    for (auto& p : held) p = new HeapPayload;
    benchmark::DoNotOptimize(held.data());
    for (auto* p : held) delete p;
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// Medians of five, since the machine is shared.
BENCHMARK(MixedOurs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(MixedReference)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(PayloadsOurs)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(PayloadsReference)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv,
                     {{"variant mixed operations, 1M", "MixedOurs", "MixedReference", 2.0},
                      {"payload make and drop", "PayloadsOurs", "PayloadsReference", 1.0}});
}
