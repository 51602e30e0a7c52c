// From a key typed at the program in tmux to the first sound it brings at
// the sound server's null sink, heard on the sink's held monitor: the
// first sound after the program starts, a key after a rest at the menu,
// and a live key of the replay. Beside each, in the same run and through
// the same monitor, two peers from launch to sound: paplay, and pacat
// asking for a 10 ms latency. The target: one 10 ms period and 5 ms.
//
// Each figure includes tmux's own client start, which carries the key to
// the program (a few ms), and the monitor's 5 ms fragments, which carry
// the sound back; the peers' figures include their process start.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "program_in_tmux.h"
#include "sound_server.h"
#include "spread.h"

namespace {

using namespace std::chrono_literals;
using bench_support::Child;
using bench_support::Clock;
using bench_support::ProgramInTmux;
using bench_support::sound_server;

constexpr double target_ms = 15;

// A short noise for the program to play: 0.26 s at `p`'s pace, 0.12 s at `i`'s.
const char* const short_noise = "S.RAW";

// Milliseconds from `press` to the first sound at the sink, the sink quiet
// before; negative when none comes.
double ms_to_sound(const std::function<void()>& press) {
  bench_support::SinkMonitor& monitor = sound_server().monitor();
  if (!monitor.wait_for_quiet(150ms)) return -1;
  monitor.listen();
  const Clock::time_point pressed = Clock::now();
  press();
  const double seconds = monitor.seconds_to_sound(pressed);
  return seconds < 0 ? -1 : 1000 * seconds;
}

// Ours beside the peers, each launched `trials` times now; false when the
// program was never heard.
bool report_beside_peers(benchmark::State& state, const std::vector<double>& ours, int trials) {
  static const std::string noise = bench_support::write_noise_s16("peer_noise.raw", 0.1);
  const std::string format = " --raw --format=s16le --channels=1 --rate=48000 ";
  std::vector<double> paplay, pacat;
  for (int trial = 0; trial < trials; ++trial)
    for (auto [command, figures] :
         {std::pair{"paplay" + format + noise, &paplay},
          std::pair{"pacat --latency-msec=10" + format + noise, &pacat}}) {
      std::optional<Child> peer;
      const double ms = ms_to_sound([&] { peer.emplace(command); });
      if (peer->wait() == 0 && ms >= 0) figures->push_back(ms);
    }
  bench_support::report_spread(state, "ours", ours);
  bench_support::report_spread(state, "paplay", paplay);
  bench_support::report_spread(state, "pacat_10ms", pacat);
  state.counters["target_ms"] = target_ms;
  state.counters["heard_of"] = static_cast<double>(ours.size()) / trials;
  if (ours.empty()) state.SkipWithError("the program was never heard");
  return !ours.empty();
}

void add_heard(std::vector<double>& figures, double ms) {
  if (ms >= 0) figures.push_back(ms);
}

// The first sound of a program just started: at the menu, `k` and the
// name of a short noise, then Enter, which loads it and plays it.
void BM_FirstKeyToSoundAtTheSink(benchmark::State& state) {
  if (!bench_support::ready_for_sound(state)) return;
  bench_support::write_noise_samples(short_noise, 4800);
  constexpr int trials = 6;
  std::vector<double> ours;
  for (auto _ : state) {
    for (int trial = 0; trial < trials; ++trial) {
      ProgramInTmux program;
      if (!program.ready()) return state.SkipWithError("the program did not start in tmux");
      program.tmux().keys("k");
      if (!program.tmux().wait_for_text("Enter File name"))
        return state.SkipWithError("no name entry");
      program.tmux().keys(std::string("-l ") + short_noise);
      add_heard(ours, ms_to_sound([&] { program.tmux().keys("Enter"); }));
      program.wait_for_menu();
    }
  }
  report_beside_peers(state, ours, trials);
  state.SetLabel("Enter of k's name, soon after start");
}
BENCHMARK(BM_FirstKeyToSoundAtTheSink)->Iterations(1)->Unit(benchmark::kSecond);

// `i` after the program has rested at the menu for a while since its last
// sound was heard: 0.3 s (the device still open), 1.5 s and 3 s (closed).
void BM_KeyToSoundAtTheSinkAfterRest(benchmark::State& state) {
  if (!bench_support::ready_for_sound(state)) return;
  const std::chrono::milliseconds rest(state.range(0));
  const int trials = rest < 1s ? 6 : 4;
  std::vector<double> ours;
  for (auto _ : state) {
    ProgramInTmux program;
    if (!program.ready()) return state.SkipWithError("the program did not start in tmux");
    if (!program.load(bench_support::write_noise_samples(short_noise, 4800)))
      return state.SkipWithError("the noise did not load");
    bench_support::SinkMonitor& monitor = sound_server().monitor();
    for (int trial = 0; trial < trials; ++trial) {
      if (!monitor.wait_for_quiet(100ms) || !program.wait_for_menu())
        return state.SkipWithError("the playback did not end");
      std::this_thread::sleep_until(monitor.last_sound() + rest);
      add_heard(ours, ms_to_sound([&] { program.tmux().keys("i"); }));
    }
    monitor.wait_for_quiet(100ms);
    program.wait_for_menu();
  }
  report_beside_peers(state, ours, trials);
  state.SetLabel("i after a rest at the menu");
}
BENCHMARK(BM_KeyToSoundAtTheSinkAfterRest)
    ->ArgName("rest_ms")
    ->Arg(300)
    ->Arg(1500)
    ->Arg(3000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The replay of a one-sample window, a held level and so silence; `7`
// grows it to two samples, 0 and 255, from the next pass on, a loud tone;
// `8` makes it silent again for the next trial.
void BM_ReplayLiveKeyToSoundAtTheSink(benchmark::State& state) {
  if (!bench_support::ready_for_sound(state)) return;
  constexpr int trials = 8;
  std::vector<double> ours;
  for (auto _ : state) {
    ProgramInTmux program;
    if (!program.ready()) return state.SkipWithError("the program did not start in tmux");
    if (!program.load(bench_support::write_samples("TWO.RAW", {0, 255})))
      return state.SkipWithError("the two samples did not load");
    program.tmux().keys("8");
    program.tmux().keys("z");
    if (!program.tmux().wait_for_text("Buffer Size: 0001"))
      return state.SkipWithError("the replay did not start on one sample");
    for (int trial = 0; trial < trials; ++trial) {
      add_heard(ours, ms_to_sound([&] { program.tmux().keys("7"); }));
      program.tmux().keys("8");
    }
    program.tmux().keys("x");
    program.wait_for_menu();
  }
  report_beside_peers(state, ours, trials);
  state.SetLabel("7 in the replay: a silent window becomes a tone");
}
BENCHMARK(BM_ReplayLiveKeyToSoundAtTheSink)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
