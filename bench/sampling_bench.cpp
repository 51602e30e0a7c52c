// Recording and playback: how fast the sample loops run at max speed, and
// what playing and recording in realtime through a sound device costs in
// CPU time, next to sox doing the same through the same sound server.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "child_run.h"
#include "core/program.h"
#include "host/keys/key_script.h"
#include "host/sound/audio_backend_choice.h"
#include "host/sound/sound_input.h"
#include "host/sound/sound_output.h"
#include "process_use.h"
#include "sampling/playback.h"
#include "sampling/recording.h"
#include "sampling/sample_periods.h"
#include "sound_server.h"

namespace {

using bench_support::child_cpu_seconds;
using bench_support::process_cpu_seconds;
using bench_support::sound_server;
using bench_support::SoundServer;

// A key whenever the program asks for one, as a patient user gives them.
class EndlessKeys : public pc::KeySource {
 public:
  std::optional<pc::Key> poll(pc::Cycles) override {
    if (outstanding_) return std::nullopt;
    outstanding_ = true;
    return pc::Key{'x', 0x2D};
  }
  void key_taken(pc::Cycles) override { outstanding_ = false; }
  void wait(pc::Clock&) override {}

 private:
  bool outstanding_ = false;
};

struct Machine {
  Machine(pc::Speed speed, pc::AnalogInput* input, pc::AnalogOutput* output) {
    pc::Hosts hosts;
    hosts.keys = &keys;
    hosts.input = input;
    hosts.output = output;
    pc = std::make_unique<pc::Pc>(pc::PcConfig{pc::timing::default_clock_hz, speed}, hosts);
    program = std::make_unique<core::Program>(*pc);
    std::mt19937 noise(1);
    for (std::uint8_t& b : program->state.BUFFER) b = static_cast<std::uint8_t>(noise());
    program->state.BUFSIZE = 0;  // the whole buffer, 65,536 samples
  }
  EndlessKeys keys;
  std::unique_ptr<pc::Pc> pc;
  std::unique_ptr<core::Program> program;
};

void sample_loop_at_max_speed(benchmark::State& state, void (*command)(core::Program&)) {
  Machine m(pc::Speed::max, nullptr, nullptr);
  for (auto _ : state) command(*m.program);
  state.SetItemsProcessed(state.iterations() * 65536);
}

void BM_DUMP_MaxSpeed(benchmark::State& state) {
  sample_loop_at_max_speed(state, sampling::DUMP);
}
void BM_READ_MaxSpeed(benchmark::State& state) {
  sample_loop_at_max_speed(state, sampling::READ);
}
BENCHMARK(BM_DUMP_MaxSpeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_READ_MaxSpeed)->Unit(benchmark::kMillisecond);

std::string sox_raw_format(double rate_hz) {
  return " -q -t raw -r " + std::to_string(static_cast<int>(rate_hz + 0.5)) +
         " -e unsigned-integer -b 8 -c 1 ";
}

// Beside sox at its default buffering and at the 10 ms buffers asked of SDL.
void report(benchmark::State& state, double ours_cpu_s, double sox_cpu_s, double sox_10ms_cpu_s,
            double audio_s) {
  if (sox_cpu_s < 0 || sox_10ms_cpu_s < 0) state.SkipWithError("sox failed");
  state.counters["audio_s"] = audio_s;
  state.counters["cpu_s_per_audio_s"] = ours_cpu_s / audio_s;
  state.counters["sox_cpu_s_per_audio_s"] = sox_cpu_s / audio_s;
  state.counters["sox_10ms_cpu_s_per_audio_s"] = sox_10ms_cpu_s / audio_s;
  state.counters["ratio_to_sox"] = sox_cpu_s > 0 ? ours_cpu_s / sox_cpu_s : 0;
  state.counters["ratio_to_sox_10ms"] = sox_10ms_cpu_s > 0 ? ours_cpu_s / sox_10ms_cpu_s : 0;
}

// sox's own buffer of 10 ms of its 16-bit samples at the loop's rate.
std::string with_10ms_buffers(const std::string& command, double rate_hz) {
  const int bytes = static_cast<int>(rate_hz / 100) * 2;
  return command.substr(0, command.find(' ')) + " --buffer " + std::to_string(bytes) +
         command.substr(command.find(' '));
}

// FAST_DUMP of the whole buffer three times over, realtime, then sox's
// play of the same samples at the same rate. Two passes before come first,
// unmeasured: the null sink, idle, renders 2 s blocks, and a new stream
// waits out the one under way before it settles at its own latency.
void BM_PlayRealtimeThroughDevice(benchmark::State& state) {
  SoundServer& server = sound_server();
  if (!server.running()) return state.SkipWithError("no pulseaudio server could be started");
  constexpr int passes = 3;
  const double rate_hz = pc::timing::default_clock_hz / sampling::fast_dump_period;
  const double audio_s = passes * 65536 / rate_hz;
  for (auto _ : state) {
    const auto backend = host::open_audio_backend();
    host::SoundOutput output(pc::timing::default_clock_hz, *backend, pc::system_wall_clock());
    Machine m(pc::Speed::realtime, nullptr, &output);
    output.follow(&m.pc->activity);
    for (int pass = 0; pass < 2; ++pass) sampling::FAST_DUMP(*m.program);
    double start = process_cpu_seconds();
    auto threads_before = bench_support::thread_cpu_seconds();
    for (int pass = 0; pass < passes; ++pass) sampling::FAST_DUMP(*m.program);
    output.finish(m.pc->clock.now());
    double ours = process_cpu_seconds() - start;
    for (const auto& [name, seconds] : bench_support::thread_cpu_seconds())
      state.counters["thread " + name] = (seconds - threads_before[name]) / audio_s;

    std::ofstream raw(server.file("samples.raw"), std::ios::binary);
    for (int pass = 0; pass < passes; ++pass)
      raw.write(reinterpret_cast<const char*>(m.program->state.BUFFER.data()), 65536);
    raw.close();
    const std::string play = "play" + sox_raw_format(rate_hz) + server.file("samples.raw");
    report(state, ours, child_cpu_seconds(play),
           child_cpu_seconds(with_10ms_buffers(play, rate_hz)), audio_s);
    // sox's --buffer sizes its writes only: its stream keeps the server's
    // default latency. pacat asks the server for 10 ms, as SDL does.
    const double pacat = child_cpu_seconds(
        "pacat --raw --format=u8 --channels=1 --latency-msec=10 --rate=" +
        std::to_string(static_cast<int>(rate_hz + 0.5)) + " " + server.file("samples.raw"));
    if (pacat < 0) return state.SkipWithError("pacat failed");
    state.counters["pacat_10ms_cpu_s_per_audio_s"] = pacat / audio_s;
    state.counters["ratio_to_pacat_10ms"] = ours / pacat;
  }
}
BENCHMARK(BM_PlayRealtimeThroughDevice)->Iterations(1)->Unit(benchmark::kSecond);

// READ of the whole buffer at RATE 10, realtime, then sox's rec of as many
// samples at the same rate.
void BM_RecordRealtimeThroughDevice(benchmark::State& state) {
  SoundServer& server = sound_server();
  if (!server.running()) return state.SkipWithError("no pulseaudio server could be started");
  const double rate_hz = pc::timing::default_clock_hz / sampling::read_period(10);
  const double audio_s = 65536 / rate_hz;
  for (auto _ : state) {
    const auto backend = host::open_audio_backend();
    host::SoundInput input(pc::timing::default_clock_hz, *backend, pc::system_wall_clock());
    Machine m(pc::Speed::realtime, &input, nullptr);
    input.follow(&m.pc->activity);
    double start = process_cpu_seconds();
    sampling::READ(*m.program);
    double ours = process_cpu_seconds() - start;
    const std::string rec = "rec" + sox_raw_format(rate_hz) + server.file("rec.raw") + " trim 0 " +
                            std::to_string(audio_s);
    report(state, ours, child_cpu_seconds(rec), child_cpu_seconds(with_10ms_buffers(rec, rate_hz)),
           audio_s);
  }
}
BENCHMARK(BM_RecordRealtimeThroughDevice)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
