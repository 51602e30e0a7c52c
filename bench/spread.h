#pragma once

// A set of figures as three counters: the least, the median and the most.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace bench_support {

inline void report_min_median_max(benchmark::State& state, const std::string& name,
                                  std::vector<double> figures) {
  if (figures.empty()) return;
  std::sort(figures.begin(), figures.end());
  state.counters[name + "_min"] = figures.front();
  state.counters[name + "_median"] = figures[figures.size() / 2];
  state.counters[name + "_max"] = figures.back();
}

// Figures in milliseconds.
inline void report_spread(benchmark::State& state, const std::string& name,
                          std::vector<double> ms) {
  report_min_median_max(state, name + "_ms", std::move(ms));
}

}  // namespace bench_support
