// The main of every benchmark program: runs ours and the reference alternately in several
// rounds and prints one line per comparison: both median times, the median of the per-round
// ratios with their spread (min-max) and the goal for that ratio, so that one loaded moment of
// the machine cannot decide a comparison.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace bench {

// Ours against the reference, by benchmark name. The ratio is our time over the reference's
// time; the goal is the largest ratio that meets it.
struct Comparison {
  const char* what;
  const char* ours;
  const char* reference;
  double goal;
};

namespace detail {

// Keeps each benchmark's mean real time per iteration instead of printing a table.
class Collector : public benchmark::BenchmarkReporter {
 public:
  struct Figure {
    double seconds = 0;
    std::string error;
    bool fromMedian = false;
  };
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, the median speaks for the benchmark.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      Figure& figure = figures[run.run_name.function_name];
      if (figure.fromMedian && !median) continue;
      figure.fromMedian = median;
      if (run.error_occurred) figure.error = run.error_message;
      else if (run.iterations > 0) figure.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }
  std::map<std::string, Figure> figures;
};

inline std::string Time(double seconds) {
  char text[32];
  if (seconds >= 1.0)
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  else if (seconds >= 1e-3)
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  else
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  return text;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace detail

// Rounds of each comparison: VOSTREL_BENCH_ROUNDS, 5 by default.
inline int Rounds() {
  const char* text = std::getenv("VOSTREL_BENCH_ROUNDS");
  const int rounds = text ? std::atoi(text) : 5;
  return rounds > 0 ? rounds : 5;
}

// The one line of a comparison from the times of its rounds (ours[i] and reference[i] ran in
// the same round), also for benchmarks that time themselves.
inline void PrintRounds(const char* what, const std::vector<double>& ours, const std::vector<double>& reference,
                        double goal) {
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.size() && i < reference.size(); ++i) ratios.push_back(ours[i] / reference[i]);
  if (ratios.empty()) return;
  const double ratio = detail::Median(ratios);
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("%-32s ours %10s  reference %10s  ratio %5.2f (%.2f-%.2f, %zu rounds)  goal <= %.2f  %s\n", what,
              detail::Time(detail::Median(ours)).c_str(), detail::Time(detail::Median(reference)).c_str(), ratio,
              *low, *high, ratios.size(), goal, ratio <= goal ? "met" : "MISSED");
}

// One round.
inline void PrintComparison(const char* what, double oursSeconds, double referenceSeconds, double goal) {
  PrintRounds(what, {oursSeconds}, {referenceSeconds}, goal);
}

// Runs each comparison's two benchmarks in turn, Rounds() times (the side that goes first
// changes every round), and prints the comparisons whose two sides ran. The result is the exit
// code: 1 when a benchmark failed.
inline int Main(int argc, char** argv, const std::vector<Comparison>& comparisons) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  // --benchmark_filter picks the comparisons: both sides must match it.
  const std::string filter = benchmark::GetBenchmarkFilter();
  const std::regex picked(filter.empty() || filter == "all" ? std::string(".") : filter);
  const auto run = [](const std::string& name, detail::Collector::Figure& figure) {
    detail::Collector collector;
    // A benchmark's full name carries its settings ("BM_X/min_time:1.000/real_time").
    benchmark::RunSpecifiedBenchmarks(&collector, "^" + name + "(/.*)?$");
    const auto found = collector.figures.find(name);
    if (found == collector.figures.end()) return false;
    figure = found->second;
    return true;
  };
  int code = 0;
  const int rounds = Rounds();
  for (const Comparison& c : comparisons) {
    if (!std::regex_search(c.ours, picked) || !std::regex_search(c.reference, picked)) continue;
    std::vector<double> ours, reference;
    std::string error;
    bool ran = true;
    for (int round = 0; round < rounds && ran && error.empty(); ++round) {
      detail::Collector::Figure a, b;
      if (round % 2 == 0) ran = run(c.ours, a) && run(c.reference, b);
      else ran = run(c.reference, b) && run(c.ours, a);
      if (!ran) break;
      error = a.error.empty() ? b.error : a.error;
      if (error.empty() && (a.seconds <= 0 || b.seconds <= 0)) error = "no time measured";
      ours.push_back(a.seconds);
      reference.push_back(b.seconds);
    }
    if (!ran) continue;
    if (!error.empty()) {
      std::printf("%-32s failed: %s\n", c.what, error.c_str());
      code = 1;
      continue;
    }
    PrintRounds(c.what, ours, reference, c.goal);
    std::fflush(stdout);
  }
  benchmark::Shutdown();
  std::fflush(stdout);
  return code;
}

}  // namespace bench
