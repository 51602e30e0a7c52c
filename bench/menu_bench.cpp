#include <benchmark/benchmark.h>

#include <memory>

#include "menu/main_menu.h"
#include "pc/pc.h"

namespace {

// Wall time of the main menu's screens on the emulated PC, and the emulated
// cycles they cost (which set how long they take on the PC itself).
template <typename Station>
void run_station(benchmark::State& state, Station station) {
  pc::Pc machine(pc::PcConfig{}, pc::Hosts{});
  auto program = std::make_unique<core::Program>(machine);
  program->state.BUFSIZE = 0xFFFF;
  menu::MAIN(*program);
  pc::Cycles before = machine.clock.now();
  for (auto _ : state) station(*program);
  double per_call = static_cast<double>(machine.clock.now() - before) / state.iterations();
  state.counters["emulated_cycles"] = per_call;
  state.counters["emulated_ms"] = per_call / machine.clock.hz() * 1000.0;
}

void BM_FullMenuRepaint(benchmark::State& state) {
  run_station(state, [](core::Program& p) { menu::MAIN(p); });
}
BENCHMARK(BM_FullMenuRepaint);

void BM_StatusRefresh(benchmark::State& state) {
  run_station(state, [](core::Program& p) { menu::NON_CLR(p, true); });
}
BENCHMARK(BM_StatusRefresh);

}  // namespace
