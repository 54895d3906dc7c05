// One formula parsed once and evaluated a million times over named integers, against muparser
// on the same formula and values. Our names are looked up at every evaluation, as formulas over
// data-source rows do. Prints both times, their ratio and the goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <muParser.h>

#include "comp/expression.h"

namespace {

constexpr int kEvaluations = 1000000;
constexpr double kGoal = 1.0 / 3.0;  // at least a third of muparser's speed

void BM_Expression(benchmark::State& state) {
  comp::ParameterData data;
  data.SetValue(L"a", util::Variant(7));
  data.SetValue(L"b", util::Variant(5));
  data.SetValue(L"c", util::Variant(20));
  data.SetValue(L"d", util::Variant(42));
  const comp::Expression formula(L"[a] * 3 + [b] > [c] && [d] < 100");
  int trues = 0;
  for (auto _ : state) {
    for (int i = 0; i < kEvaluations; ++i) trues += formula.Evaluate(&data).ToBool() ? 1 : 0;
  }
  if (trues != kEvaluations * static_cast<int>(state.iterations())) state.SkipWithError("wrong result");
}

void BM_Muparser(benchmark::State& state) {
  double a = 7, b = 5, c = 20, d = 42;
  mu::Parser parser;
  parser.DefineVar("a", &a);
  parser.DefineVar("b", &b);
  parser.DefineVar("c", &c);
  parser.DefineVar("d", &d);
  parser.SetExpr("a * 3 + b > c && d < 100");
  int trues = 0;
  for (auto _ : state) {
    for (int i = 0; i < kEvaluations; ++i) trues += parser.Eval() != 0 ? 1 : 0;
  }
  if (trues != kEvaluations * static_cast<int>(state.iterations())) state.SkipWithError("wrong result");
}

BENCHMARK(BM_Expression)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Muparser)->Unit(benchmark::kMillisecond)->MinTime(2);

// Keeps the mean time per run of each benchmark besides the usual console output.
class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred) times[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  benchmark::Shutdown();
  const auto ours = summary.times.find("BM_Expression");
  const auto reference = summary.times.find("BM_Muparser");
  if (ours == summary.times.end() || reference == summary.times.end()) return 1;
  const double ratio = reference->second / ours->second;
  std::printf("\n1M evaluations: ours %.1f ms, muparser %.1f ms\n", ours->second, reference->second);
  std::printf("speed ratio (muparser time / ours): %.3f, goal: at least %.3f -> %s\n", ratio, kGoal,
              ratio >= kGoal ? "met" : "not met");
  return 0;
}
