// Long audio files as the card's input: how soon the program is running
// with one and how much memory it takes, beside sox reading the same file
// (`sox FILE -n stat`), for a 1 GiB 8-bit WAV and a 2 h Ogg Vorbis file
// made for the run in a scratch folder.

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "scratch_folder.h"

namespace {

using bench_support::run_measured;

// 1 GiB of a 440 Hz tone, 8-bit mono at 48 kHz (6.2 h).
bool make_gigabyte_wav(const std::string& path) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  std::vector<std::uint8_t> second(48000);
  for (std::size_t i = 0; i < second.size(); ++i)
    second[i] = static_cast<std::uint8_t>(128 + 100 * std::sin(i * 2 * M_PI * 440 / 48000));
  bool ok = true;
  for (std::uint64_t written = 0; ok && written < (1ull << 30); written += second.size()) {
    auto count =
        static_cast<sf_count_t>(std::min<std::uint64_t>(second.size(), (1ull << 30) - written));
    ok = sf_write_raw(file, second.data(), count) == count;
  }
  sf_close(file);
  return ok;
}

// Two hours of silence as Ogg Vorbis, made by sox.
bool make_two_hour_ogg(const std::string& path) {
  return run_measured("sox -n -r 22050 -c 1 " + path + " trim 0 7200").ok;
}

void long_input(benchmark::State& state, bool (*make)(const std::string&), const char* name) {
  const char* bin = std::getenv("QUILLMERE_BIN");
  if (bin == nullptr) return state.SkipWithError("set QUILLMERE_BIN to the program");
  bench_support::ScratchFolder dir;
  const std::string input = dir.file(name);
  if (!make(input)) return state.SkipWithError("cannot make the input file (is sox installed?)");
  // Started and ended at once; and a recording of 1.6 s from the file.
  const std::string nothing = dir.file("nothing.txt"), record = dir.file("record.txt");
  std::ofstream(nothing).flush();
  std::ofstream(record) << "r";
  const std::string ours = std::string(bin) + " --input=" + input + " --input-loop --output=none";
  for (auto _ : state) {
    const bench_support::ChildRun start = run_measured(ours + " --keys=" + nothing);
    const bench_support::ChildRun recording = run_measured(ours + " --keys=" + record);
    const bench_support::ChildRun sox = run_measured("sox " + input + " -n stat");
    if (!start.ok || !recording.ok || !sox.ok) return state.SkipWithError("a run failed");
    state.counters["start_ms"] = start.wall_s * 1e3;
    state.counters["start_and_record_ms"] = recording.wall_s * 1e3;
    state.counters["peak_rss_MB"] = std::max(start.peak_rss_mb, recording.peak_rss_mb);
    state.counters["sox_stat_ms"] = sox.wall_s * 1e3;
    state.counters["sox_peak_rss_MB"] = sox.peak_rss_mb;
  }
}

BENCHMARK_CAPTURE(long_input, wav_1GiB_8bit, make_gigabyte_wav, "long.wav")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(long_input, ogg_2h, make_two_hour_ogg, "long.ogg")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
