// The main of every benchmark program: runs its benchmarks, then prints one line per comparison
// of ours against its reference: both times, their ratio and the goal for that ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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

}  // namespace detail

// The one line of a comparison, also for benchmarks that time themselves.
inline void PrintComparison(const char* what, double oursSeconds, double referenceSeconds, double goal) {
  const double ratio = oursSeconds / referenceSeconds;
  std::printf("%-32s ours %10s  reference %10s  ratio %5.2f  goal <= %.2f  %s\n", what,
              detail::Time(oursSeconds).c_str(), detail::Time(referenceSeconds).c_str(), ratio, goal,
              ratio <= goal ? "met" : "MISSED");
}

// Runs the benchmarks the command line selects (all by default) and prints the comparisons
// whose two sides ran. The result is the exit code: 1 when a benchmark failed.
inline int Main(int argc, char** argv, const std::vector<Comparison>& comparisons) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  detail::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  int code = 0;
  for (const Comparison& c : comparisons) {
    const auto ours = collector.figures.find(c.ours), reference = collector.figures.find(c.reference);
    if (ours == collector.figures.end() || reference == collector.figures.end()) continue;
    const std::string& error = ours->second.error.empty() ? reference->second.error : ours->second.error;
    if (!error.empty() || ours->second.seconds <= 0 || reference->second.seconds <= 0) {
      std::printf("%-32s failed: %s\n", c.what, error.empty() ? "no time measured" : error.c_str());
      code = 1;
      continue;
    }
    PrintComparison(c.what, ours->second.seconds, reference->second.seconds, c.goal);
  }
  std::fflush(stdout);
  return code;
}

}  // namespace bench
