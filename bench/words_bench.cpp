// The wait for a word: how much emulated waiting a host second buys at max
// speed, and what a second of waiting costs the host in realtime, on an
// input that never holds a word, on the sound device's capture and on an
// input that has ended.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_run.h"
#include "core/program.h"
#include "host/sound/audio_backend_choice.h"
#include "host/sound/sound_input.h"
#include "host/streams/audio_file_input.h"
#include "pc/machine_stop.h"
#include "pc/silent_signals.h"
#include "process_use.h"
#include "scratch_folder.h"
#include "sound_server.h"
#include "words/get_word.h"

namespace {

using bench_support::process_cpu_seconds;

// A minute of quiet hum at 48 kHz: every reading lies in the quiet band but
// few repeat, so the detector never starts and never rests.
const std::string& quiet_hum_path() {
  static const bench_support::ScratchFolder folder;
  static const std::string path = [] {
    std::string p = folder.file("hum.wav");
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    SNDFILE* file = sf_open(p.c_str(), SFM_WRITE, &info);
    if (file == nullptr) throw std::runtime_error("cannot write " + p);
    std::mt19937 noise(1);
    std::vector<std::uint8_t> hum(60 * 48000);
    for (std::uint8_t& s : hum) s = static_cast<std::uint8_t>(110 + noise() % 30);
    sf_write_raw(file, hum.data(), static_cast<sf_count_t>(hum.size()));
    sf_close(file);
    return p;
  }();
  return path;
}

// The hum as a file input, which starts at the first read of each run.
std::unique_ptr<pc::AnalogInput> quiet_hum_file() {
  host::AudioFile hum = host::open_audio_file(quiet_hum_path());
  return std::make_unique<host::AudioFileInput>(hum.first, hum.second, pc::timing::default_clock_hz,
                                                false);
}

// GET_WORD waiting until `emulated_s` of emulated time have passed.
void wait_for_word(pc::Speed speed, pc::AnalogInput& input, double emulated_s) {
  pc::Hosts hosts;
  hosts.input = &input;
  pc::Pc machine(pc::PcConfig{pc::timing::default_clock_hz, speed}, hosts);
  auto program = std::make_unique<core::Program>(machine);
  machine.clock.set_time_limit(machine.clock.cycles_at(emulated_s));
  try {
    words::GET_WORD(*program);
  } catch (const pc::MachineStop&) {
  }
}

void BM_WaitForWordMaxSpeed(benchmark::State& state) {
  constexpr double emulated_s = 20;
  double host_s = 0;
  for (auto _ : state) {
    std::unique_ptr<pc::AnalogInput> input = quiet_hum_file();
    auto start = std::chrono::steady_clock::now();
    wait_for_word(pc::Speed::max, *input, emulated_s);
    host_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["emulated_s_per_host_s"] = emulated_s * state.iterations() / host_s;
  state.counters["ns_per_reading"] =
      host_s * 1e9 /
      (emulated_s * state.iterations() * pc::timing::default_clock_hz / pc::timing::port_access);
}
BENCHMARK(BM_WaitForWordMaxSpeed)->Unit(benchmark::kMillisecond);

constexpr double wait_s = 2;

void realtime_wait(benchmark::State& state, pc::AnalogInput& input) {
  for (auto _ : state) {
    double start = process_cpu_seconds();
    wait_for_word(pc::Speed::realtime, input, wait_s);
    state.counters["cpu_s_per_s_waited"] = (process_cpu_seconds() - start) / wait_s;
  }
}

void BM_WaitForWordRealtimeQuietHum(benchmark::State& state) {
  std::unique_ptr<pc::AnalogInput> input = quiet_hum_file();
  realtime_wait(state, *input);
}
BENCHMARK(BM_WaitForWordRealtimeQuietHum)->Iterations(1)->Unit(benchmark::kSecond);

void BM_WaitForWordRealtimeSilence(benchmark::State& state) {
  pc::SilentInput silence;
  realtime_wait(state, silence);
}
BENCHMARK(BM_WaitForWordRealtimeSilence)->Iterations(1)->Unit(benchmark::kSecond);

// The microphone: the sound device's capture, from a pulseaudio server's
// null source.
void BM_WaitForWordRealtimeSoundDevice(benchmark::State& state) {
  if (!bench_support::sound_server().running())
    return state.SkipWithError("no pulseaudio server could be started");
  const auto backend = host::open_audio_backend();
  host::SoundInput input(pc::timing::default_clock_hz, *backend, pc::system_wall_clock());
  realtime_wait(state, input);
  // sox's rec listening as long, for comparison.
  double sox = bench_support::child_cpu_seconds(
      "rec -q -t raw -r 48000 -e unsigned-integer -b 8 -c 1 " +
      bench_support::sound_server().file("listen.raw") + " trim 0 " + std::to_string(wait_s));
  if (sox < 0) state.SkipWithError("sox failed");
  state.counters["sox_rec_cpu_s_per_s"] = sox / wait_s;
}
BENCHMARK(BM_WaitForWordRealtimeSoundDevice)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
