#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/program.h"
#include "scope/drawing_pass.h"
#include "scope/line.h"

namespace {

// A program on a PC without keys, its buffer holding a few cycles of a sine.
struct Bench {
  Bench() : pc(pc::PcConfig{}, pc::Hosts{}), program(std::make_unique<core::Program>(pc)) {
    core::SharedState& s = program->state;
    s.BUFSIZE = 0xFFFF;
    for (int a = 0; a < 65536; ++a)
      s.BUFFER[a] = static_cast<std::uint8_t>(128 + 120 * std::sin(a * 2 * M_PI / 90));
  }
  pc::Pc pc;
  std::unique_ptr<core::Program> program;
};

void BM_DrawingPass(benchmark::State& state) {
  Bench b;
  b.program->scope.TBASE = static_cast<std::uint16_t>(state.range(0));
  pc::Cycles before = b.pc.clock.now();
  for (auto _ : state) benchmark::DoNotOptimize(scope::draw_pass(*b.program));
  // How long the same pass takes the emulated PC at its default clock.
  double cycles_per_pass = static_cast<double>(b.pc.clock.now() - before) / state.iterations();
  state.counters["emulated_ms"] =
      1000 * b.pc.clock.seconds(static_cast<pc::Cycles>(cycles_per_pass));
}
BENCHMARK(BM_DrawingPass)->ArgName("TBASE")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// A grid row (598 pixels) and a steep trace segment (127 pixels).
void BM_LinePerPixel(benchmark::State& state) {
  Bench b;
  b.pc.video.set_mode(pc::graphics_mode);
  const bool steep = state.range(0) != 0;
  scope::LineState line;
  std::int64_t pixels = 0;
  for (auto _ : state) {
    line = steep ? scope::LineState{50, 36, 54, 163} : scope::LineState{638, 35, 40, 35};
    scope::LINE(b.pc, line);
    pixels += line.NUMBER;
  }
  state.counters["per_pixel"] = benchmark::Counter(
      static_cast<double>(pixels), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinePerPixel)->ArgName("steep")->Arg(0)->Arg(1);

}  // namespace
