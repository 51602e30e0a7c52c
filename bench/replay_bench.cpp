// How soon the segment replay answers a key: in emulated cycles from the
// key reaching the keyboard controller to the first D/A write that
// reflects it; and in realtime, from the key to the changed sound at a
// pulseaudio null sink, beside sox's play started at the same moment.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/program.h"
#include "host/keys/us_keyboard.h"
#include "host/sound/audio_backend_choice.h"
#include "host/sound/sound_output.h"
#include "host/terminal/terminal_key_source.h"
#include "pc/machine_stop.h"
#include "sampling/replay.h"
#include "sampling/sample_periods.h"
#include "sound_server.h"
#include "spread.h"

extern char** environ;

namespace {

using bench_support::report_spread;
using pc::Cycles;
using Clock = std::chrono::steady_clock;

pc::Key typed(char c) {
  return *host::key_for_character(static_cast<unsigned char>(c));
}

// Keys that reach the keyboard controller at chosen cycles.
class TimedKeys : public pc::KeySource {
 public:
  explicit TimedKeys(std::vector<std::pair<Cycles, pc::Key>> keys) : keys_(std::move(keys)) {}
  std::optional<pc::Key> poll(Cycles now) override {
    if (next_ == keys_.size() || now < keys_[next_].first) return std::nullopt;
    return keys_[next_++].second;
  }
  void wait(pc::Clock&) override { throw pc::MachineStop{pc::StopReason::keys_exhausted}; }

 private:
  std::vector<std::pair<Cycles, pc::Key>> keys_;
  std::size_t next_ = 0;
};

class WriteTimes : public pc::AnalogOutput {
 public:
  void write(std::uint8_t, Cycles at) override { at_.push_back(at); }
  std::vector<Cycles> at_;
};

struct KeyReaction {
  Cycles latency;     // the key's arrival to the first write at the new RATE
  Cycles next_write;  // the key's arrival to the first write after it was handled
  Cycles hold;        // how much longer than a sample the output held while it was handled
};

// `-` (RATE 10 to 9) arriving at `arrival`, then a leaving key.
KeyReaction react_to_rate_key(Cycles arrival) {
  TimedKeys keys({{arrival, typed('-')}, {arrival + 100'000, typed('x')}});
  WriteTimes output;
  pc::Hosts hosts;
  hosts.keys = &keys;
  hosts.output = &output;
  pc::Pc machine(pc::PcConfig{}, hosts);
  auto program = std::make_unique<core::Program>(machine);
  program->state.BUFSIZE = 0x1000;
  sampling::DUMP_CONT(*program);
  const std::vector<Cycles>& at = output.at_;
  for (std::size_t j = 2; j < at.size(); ++j) {
    if (at[j] > arrival && at[j] - at[j - 1] == sampling::replay_period(9))
      return {at[j] - arrival, at[j - 1] - arrival,
              at[j - 1] - at[j - 2] - sampling::replay_period(10)};
  }
  return {0, 0, 0};
}

void BM_ReplayKeyToDaWrite_EmulatedCycles(benchmark::State& state) {
  constexpr int phases = 64;
  std::vector<KeyReaction> reactions;
  for (auto _ : state) {
    reactions.clear();
    // Arrivals spread over two sample periods, well after the replay's screen is up.
    const Cycles start = pc::PcConfig{}.clock_hz * 0.1;
    for (int phase = 0; phase < phases; ++phase)
      reactions.push_back(
          react_to_rate_key(start + phase * 2 * sampling::replay_period(10) / phases));
  }
  auto by_latency = [](const KeyReaction& a, const KeyReaction& b) {
    return a.latency < b.latency;
  };
  auto [least, most] = std::minmax_element(reactions.begin(), reactions.end(), by_latency);
  double sum = 0, next_write_sum = 0;
  for (const KeyReaction& r : reactions) {
    sum += r.latency;
    next_write_sum += r.next_write;
  }
  const double us_per_cycle = 1e6 / pc::PcConfig{}.clock_hz;
  state.counters["min_cycles"] = least->latency;
  state.counters["mean_cycles"] = sum / phases;
  state.counters["max_cycles"] = most->latency;
  state.counters["max_us"] = most->latency * us_per_cycle;
  state.counters["mean_next_write_cycles"] = next_write_sum / phases;
  state.counters["hold_us"] = reactions.front().hold * us_per_cycle;
  if (least->latency == 0) state.SkipWithError("the new rate was never heard");
}
BENCHMARK(BM_ReplayKeyToDaWrite_EmulatedCycles)->Iterations(1)->Unit(benchmark::kMillisecond);

// sox's play of a short loud tone into `sink` (through ALSA's pulse plugin), started now.
pid_t start_sox_tone(const std::string& sink) {
  std::vector<std::string> settings = {"PULSE_SINK=" + sink};
  std::vector<char*> env;
  for (std::string& s : settings) env.push_back(s.data());
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);
  const char* argv[] = {"play", "-q", "-V1",   "-n",  "-c",     "1",    "-r",   "48000",
                        "-b",   "16", "synth", "0.3", "square", "1000", nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "play", nullptr, nullptr, const_cast<char* const*>(argv), env.data()) != 0)
    return 0;
  return pid;
}

// The replay loops a silent one-sample window; a key typed as at the
// terminal grows it to two samples, 128 and 255, a loud tone, while sox
// starts playing a tone into a second sink. Each sink's monitor tells when
// its sound began.
void BM_ReplayKeyToSoundRealtime(benchmark::State& state) {
  bench_support::SoundServer& server = bench_support::sound_server();
  if (!server.running()) return state.SkipWithError("no pulseaudio server could be started");
  if (!server.add_null_sink("reference_sink")) return state.SkipWithError("no second sink");
  constexpr int trials = 7;
  std::vector<double> ours_ms, sox_ms;
  for (auto _ : state) {
    bench_support::SinkMonitor &ours_at_sink = server.monitor(),
                               &sox_at_sink = server.monitor("reference_sink");
    pc::BreakRequest breaks;
    host::terminal::TerminalKeySource keys(breaks);
    const auto backend = host::open_audio_backend();
    host::SoundOutput output(pc::timing::default_clock_hz, *backend, pc::system_wall_clock());
    pc::Hosts hosts;
    hosts.keys = &keys;
    hosts.output = &output;
    pc::Pc machine(pc::PcConfig{pc::timing::default_clock_hz, pc::Speed::realtime, &breaks}, hosts);
    output.follow(&machine.activity);
    auto program = std::make_unique<core::Program>(machine);
    program->state.BUFFER[0] = 128;
    program->state.BUFFER[1] = 255;
    program->state.BUFSIZE = 1;
    std::thread player([&] {
      try {
        sampling::DUMP_CONT(*program);
      } catch (const pc::MachineStop&) {
      }
      output.finish(machine.clock.now());
    });

    std::this_thread::sleep_for(std::chrono::seconds(3));  // the stream settles
    for (int trial = 0; trial < trials; ++trial) {
      ours_at_sink.listen();
      sox_at_sink.listen();
      const Clock::time_point pressed = Clock::now();
      keys.push(typed('7'));
      pid_t sox = start_sox_tone("reference_sink");
      const double ours_s = ours_at_sink.seconds_to_sound(pressed);
      const double sox_s = sox_at_sink.seconds_to_sound(pressed);
      keys.push(typed('8'));
      if (sox > 0) waitpid(sox, nullptr, 0);
      if (ours_s >= 0) ours_ms.push_back(ours_s * 1000);
      if (sox_s >= 0) sox_ms.push_back(sox_s * 1000);
      // The tone is still on its way to the sink for as long as it took to
      // come; then it falls silent again.
      std::this_thread::sleep_for(std::chrono::duration<double>(std::max(ours_s, 0.0) + 0.4));
    }
    keys.push(typed('x'));
    player.join();
    state.counters["underruns"] = static_cast<double>(output.underruns());
  }
  report_spread(state, "ours", ours_ms);
  report_spread(state, "sox", sox_ms);
  if (ours_ms.size() != trials) state.SkipWithError("the replay's change was not heard every time");
}
BENCHMARK(BM_ReplayKeyToSoundRealtime)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
