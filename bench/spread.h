#pragma once

// A set of figures in milliseconds as three counters: the least, the
// median and the most.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench_support {

inline void report_spread(benchmark::State& state, const std::string& name,
                          std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters[name + "_ms_min"] = ms.front();
  state.counters[name + "_ms_median"] = ms[ms.size() / 2];
  state.counters[name + "_ms_max"] = ms.back();
}

}  // namespace bench_support
