// What the program costs while it sounds or listens through the sound
// server, run as a user runs it (in tmux, with the default devices): CPU
// seconds per second and wake-ups per second, in all and per thread, over
// a steady stretch that leaves out the first second (a stream's start).
// Beside each, in the same run and over the same stretch, a peer doing the
// same through the same server: sox's play and rec at their defaults for
// playback, recording and the word wait, pacat at a 10 ms latency for the
// replay (whose keys need the short period). And the program idle at the
// menu.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_run.h"
#include "process_use.h"
#include "program_in_tmux.h"
#include "sampling/sample_periods.h"
#include "sound_server.h"
#include "spread.h"

namespace {

using namespace std::chrono_literals;
using bench_support::ProgramInTmux;
using bench_support::sound_server;
using bench_support::UsePerSecond;

constexpr auto settle = 1s;
constexpr auto stretch = 2s;
constexpr int rounds_per_figure = 3;

// The program's long noise: 65,535 samples, 3.5 s at `p`'s pace; the
// peers' lasts 4 s at their rates.
const char* const long_noise = "N.RAW";
const char* const peer_noise = "PEER.RAW";

int hz(pc::Cycles period) {
  return static_cast<int>(pc::timing::default_clock_hz / static_cast<double>(period) + 0.5);
}

struct Activity {
  std::string label;
  // From the menu: sets it going; false when it did not start.
  std::function<bool(ProgramInTmux&)> start;
  // What ends it once measured, unless it ends by itself.
  std::string stop_keys;
  // The peer, a command whose steady stretch is measured as ours is.
  std::string peer;
  // The target: ours at most this many times the peer's CPU.
  double target_ratio;
};

bool keys_then(ProgramInTmux& program, const std::string& keys, const std::string& shown) {
  program.tmux().keys(keys);
  return program.tmux().wait_for_text(shown);
}

std::string raw_u8(int rate_hz) {
  return " -q -t raw -e unsigned-integer -b 8 -c 1 -r " + std::to_string(rate_hz) + " ";
}

Activity playback() {
  return {"k, then p's playback of the whole buffer; peer: sox's play at its default",
          [](ProgramInTmux& program) {
            if (!keys_then(program, "k", "Enter File name")) return false;
            program.tmux().keys(std::string("-l ") + long_noise);
            return keys_then(program, "Enter", "Playing back");
          },
          "", "play" + raw_u8(hz(sampling::dump_period(10))) + sound_server().file(peer_noise), 2};
}

Activity recording() {
  return {
      "r of the whole buffer; peer: sox's rec at its default",
      [](ProgramInTmux& program) {
        return keys_then(program, "r", "Press any key") && keys_then(program, "x", "Recording");
      },
      "",
      "rec" + raw_u8(hz(sampling::read_period(10))) + sound_server().file("rec.raw") + " trim 0 4",
      2};
}

Activity replay() {
  return {"z of 4,800 samples of noise; peer: pacat at a 10 ms latency",
          [](ProgramInTmux& program) {
            return program.load(bench_support::write_noise_samples("S.RAW", 4800)) &&
                   keys_then(program, "z", "Any other key for main menu");
          },
          "x",
          "pacat --latency-msec=10 --raw --format=u8 --channels=1 --rate=" +
              std::to_string(hz(sampling::replay_period(10))) + " " +
              sound_server().file(peer_noise),
          1};
}

Activity word_wait() {
  return {"t's wait for a word, on the null source; peer: sox's rec at its default",
          [](ProgramInTmux& program) { return keys_then(program, "t", "Say a word"); }, "C-c",
          "rec" + raw_u8(48000) + sound_server().file("rec.raw") + " trim 0 4", 0};
}

struct Round {
  UsePerSecond ours, theirs;
};

// One stretch of ours and then one of the peer's; nullopt, with the
// benchmark told why, when either failed.
std::optional<Round> measure_round(benchmark::State& state, const Activity& what) {
  const auto failed = [&state](const std::string& why) -> std::optional<Round> {
    state.SkipWithError(why.c_str());
    return std::nullopt;
  };
  Round round;
  {
    ProgramInTmux program;
    if (!program.ready()) return failed("the program did not start in tmux");
    if (!what.start(program)) return failed("the activity did not start");
    std::this_thread::sleep_for(settle);
    round.ours = bench_support::use_per_second_over(program.pid(), stretch);
    if (!what.stop_keys.empty()) program.tmux().keys(what.stop_keys);
    if (!round.ours.ok || !program.wait_for_menu())
      return failed("the program did not come back to its menu");
  }
  bench_support::Child peer(what.peer);
  std::this_thread::sleep_for(settle);
  round.theirs = bench_support::use_per_second_over(peer.pid(), stretch);
  if (!round.theirs.ok) return failed("the peer failed: " + what.peer);
  return round;
}

// Ours and the peer's in turn, several rounds: a peer's cost can change
// from one run to the next (pacat's wake-ups are 200 or 400 a second, as
// the server's answers happen to fall), so each figure is given as its
// spread, and the ratio is taken within each round.
void BM_SoundCpu(benchmark::State& state, Activity (*activity)()) {
  if (!bench_support::ready_for_sound(state)) return;
  bench_support::write_noise_samples(long_noise, 65535);
  bench_support::write_noise_samples(peer_noise, 4 * 48000);
  const Activity what = activity();
  for (auto _ : state) {
    std::vector<Round> rounds;
    for (int i = 0; i < rounds_per_figure; ++i) {
      std::optional<Round> round = measure_round(state, what);
      if (!round) return;
      rounds.push_back(*round);
    }
    const auto report = [&state, &rounds](const std::string& name, double (*figure)(const Round&)) {
      std::vector<double> figures;
      for (const Round& round : rounds) figures.push_back(figure(round));
      bench_support::report_min_median_max(state, name, std::move(figures));
    };
    report("ours_cpu_s_per_s", [](const Round& r) { return r.ours.cpu_s; });
    report("ours_wakeups_per_s", [](const Round& r) { return r.ours.wakeups; });
    report("peer_cpu_s_per_s", [](const Round& r) { return r.theirs.cpu_s; });
    report("peer_wakeups_per_s", [](const Round& r) { return r.theirs.wakeups; });
    report("ratio_to_peer", [](const Round& r) { return r.ours.cpu_s / r.theirs.cpu_s; });
    for (const auto& [thread, wakeups] : rounds.back().ours.wakeups_by_thread)
      state.counters["wakeups_per_s " + thread] = wakeups;
    if (what.target_ratio > 0) state.counters["target_ratio"] = what.target_ratio;
  }
  state.SetLabel(what.label);
}
BENCHMARK_CAPTURE(BM_SoundCpu, playback, playback)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SoundCpu, recording, recording)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SoundCpu, replay, replay)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SoundCpu, word_wait, word_wait)->Iterations(1)->Unit(benchmark::kSecond);

// The program waiting at its menu with both sound devices available, over
// five seconds after a settling second and a half.
void BM_IdleMenuCpu(benchmark::State& state) {
  if (!bench_support::ready_for_sound(state)) return;
  ProgramInTmux program;
  if (!program.ready()) return state.SkipWithError("the program did not start in tmux");
  for (auto _ : state) {
    std::this_thread::sleep_for(1500ms);
    const UsePerSecond use = bench_support::use_per_second_over(program.pid(), 5s);
    if (!use.ok) return state.SkipWithError("the program ended");
    state.counters["cpu_percent"] = 100 * use.cpu_s;
    state.counters["target_percent"] = 0.02;
    state.counters["wakeups_per_s"] = use.wakeups;
    for (const auto& [thread, wakeups] : use.wakeups_by_thread)
      state.counters["wakeups_per_s " + thread] = wakeups;
  }
  state.SetLabel("input and output devices available, at the menu");
}
BENCHMARK(BM_IdleMenuCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
