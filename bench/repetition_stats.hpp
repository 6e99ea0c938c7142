#pragma once
// Runs a benchmark as single-iteration repetitions and reports, for its time
// and every counter, the mean, median, spread, and range (min and max).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vellox::bench {

// For BENCHMARK(...)->Apply(median_and_range<N>).
template <int Repetitions>
void median_and_range(benchmark::internal::Benchmark* b) {
  b->Iterations(1)
      ->Repetitions(Repetitions)
      ->ComputeStatistics(
          "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics(
          "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
      ->ReportAggregatesOnly(true);
}

}  // namespace vellox::bench
