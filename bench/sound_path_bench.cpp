// The sound path and the program's start and end, measured the way a user
// meets them, through a pulseaudio server of our own, each beside a peer
// in the same run: key to sound at the sink, CPU at the idle menu, how
// long a headless run takes to end, and what a menu repaint sends to the
// terminal.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/offscreen_terminal.h"
#include "../tests/support/tmux.h"
#include "child_run.h"
#include "host/text/cp437.h"
#include "menu/main_menu.h"
#include "pc/pc.h"
#include "sound_server.h"

namespace {

using bench_support::SinkMonitor;
using bench_support::sound_server;
using Clock = std::chrono::steady_clock;

std::string program_path() {
  const char* bin = std::getenv("QUILLMERE_BIN");
  return bin != nullptr ? bin : "build/release/quillmere";
}

// A child through the shell, by its process id.
class Child {
 public:
  explicit Child(const std::string& command) : pid_(bench_support::start_quietly(command)) {}
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Exit status, once it has ended by itself.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_;
};

// CPU seconds of every thread of a process so far, from the scheduler's
// own count (finer than the tick of /proc/PID/stat).
double process_cpu_seconds(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double ns = 0;
    if (schedstat >> ns) total += ns / 1e9;
  }
  return total;
}

// A short sound as 16-bit mono at 48 kHz: loud from its first sample.
std::string write_noise(const std::string& name, double seconds) {
  std::string path = sound_server().file(name);
  std::ofstream raw(path, std::ios::binary);
  std::mt19937 noise(5);
  for (int i = 0; i < static_cast<int>(seconds * 48000); ++i) {
    auto f = static_cast<std::int16_t>(8000 + noise() % 8000);
    raw.write(reinterpret_cast<const char*>(&f), 2);
  }
  return path;
}

// A second of loud 8-bit noise as a WAV file, for the program to record.
std::string write_noise_wav(const std::string& name) {
  std::string path = sound_server().file(name);
  std::ofstream wav(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t frames = 48000;
  wav << "RIFF";
  u32(36 + frames);
  wav << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(48000);
  u32(48000);
  u16(1);
  u16(8);
  wav << "data";
  u32(frames);
  std::mt19937 noise(6);
  for (std::uint32_t i = 0; i < frames; ++i) wav.put(static_cast<char>(noise() % 256));
  return path;
}

// The program at its menu inside tmux, talking to the benchmarks' server.
class ProgramInTmux {
 public:
  explicit ProgramInTmux(const std::string& options) : tmux_(100, 30) {
    tmux_.type_line("exec " + program_path() + " " + options + " 2>" +
                    sound_server().file("program.err"));
    ready_ = tmux_.wait_for_text("Return to DOS");
    pid_ = std::stoi("0" + tmux_.format("#{pane_pid}"));
  }
  ~ProgramInTmux() { tmux_.keys("q"); }
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  testing_support::Tmux& tmux() { return tmux_; }

 private:
  testing_support::Tmux tmux_;
  bool ready_ = false;
  pid_t pid_ = 0;
};

// From key `i` sent to the program at its menu to the first sound at the
// sink; beside it paplay and pacat from launch to sound. Range 0: the
// program's device was in use a moment before (open); 1: after a rest at
// the menu (closed, opened by the key). The sink plays a silent stream
// throughout when range(1) is 1, else it is idle.
void BM_KeyToSoundAtTheSink(benchmark::State& state) {
  if (!sound_server().running()) return state.SkipWithError("no pulseaudio server");
  const bool after_rest = state.range(0) == 1;
  std::unique_ptr<Child> busy;
  if (state.range(1) == 1) busy = std::make_unique<Child>("pacat --raw /dev/zero");
  SinkMonitor monitor;
  const std::string noise = write_noise("noise.raw", 0.3);
  double ours = 0;
  int heard = 0;
  {
    // Noise in the buffer (recorded through the AD573 path), so that every
    // playback starts with a change.
    ProgramInTmux program("--input=" + write_noise_wav("noise.wav"));
    if (!program.ready()) return state.SkipWithError("the program did not start in tmux");
    auto back_at_menu = [&program](const char* away) {
      return program.tmux().wait_for_text(away) && program.tmux().wait_for_text("Return to DOS");
    };
    program.tmux().keys("h");
    program.tmux().wait_for_text("Press any key");
    program.tmux().keys("x");
    if (!back_at_menu("Recording")) return state.SkipWithError("the recording did not end");
    // The recording sounded nothing: the first playback opens the device.
    program.tmux().keys("i");
    back_at_menu("Playing back");
    for (auto _ : state) {
      // A second of rest closes the device; a moment leaves it open.
      std::this_thread::sleep_for(std::chrono::milliseconds(after_rest ? 1500 : 200));
      monitor.listen();
      auto start = Clock::now();
      program.tmux().keys("i");
      double seconds = monitor.seconds_to_sound(start);
      back_at_menu("Playing back");
      if (seconds >= 0) {
        ours += seconds;
        ++heard;
      }
      state.SetIterationTime(std::max(seconds, 0.0));
    }
  }
  // The peers, launched as often, after the program has gone.
  double paplay = 0, pacat = 0;
  for (int i = 0; i < static_cast<int>(state.iterations()); ++i)
    for (auto [command, figure] :
         {std::pair{"paplay --raw --format=s16le --channels=1 --rate=48000 " + noise, &paplay},
          std::pair{"pacat --latency-msec=10 --format=s16le --channels=1 --rate=48000 " + noise,
                    &pacat}}) {
      monitor.listen();
      auto launched = Clock::now();
      Child peer(command);
      *figure += monitor.seconds_to_sound(launched);
      peer.wait();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  const double n = static_cast<double>(state.iterations());
  state.counters["heard_of"] = heard / n;
  state.counters["ours_ms"] = heard > 0 ? 1000 * ours / heard : -1;
  state.counters["paplay_ms"] = 1000 * paplay / n;
  state.counters["pacat_10ms_ms"] = 1000 * pacat / n;
  state.counters["ratio_to_paplay"] = heard > 0 ? ours / heard / (paplay / n) : 0;
  state.SetLabel(std::string(after_rest ? "device opened by the key" : "device in use") +
                 (busy ? ", sink busy" : ", sink idle"));
}
BENCHMARK(BM_KeyToSoundAtTheSink)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// CPU of the program waiting at its menu with the sound devices available,
// over five seconds after a settling second; beside it pacat, paused, as a
// program that holds a stream open and does nothing.
void BM_IdleMenuCpu(benchmark::State& state) {
  if (!sound_server().running()) return state.SkipWithError("no pulseaudio server");
  ProgramInTmux program("");
  if (!program.ready()) return state.SkipWithError("the program did not start in tmux");
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    double before = process_cpu_seconds(program.pid());
    std::this_thread::sleep_for(std::chrono::seconds(5));
    double percent = 100 * (process_cpu_seconds(program.pid()) - before) / 5;
    state.counters["cpu_percent"] = percent;
    state.counters["target_percent"] = 0.1;
  }
  state.SetLabel("input and output devices available, at the menu");
}
BENCHMARK(BM_IdleMenuCpu)->Iterations(1)->Unit(benchmark::kSecond);

// Wall time of a headless run of one key, `q`, with the server running:
// with the default devices (none opens), and with the output named; beside
// it sox making nothing and sox's play opening the device for nothing.
void BM_HeadlessQuit(benchmark::State& state) {
  if (!sound_server().running()) return state.SkipWithError("no pulseaudio server");
  const std::string keys = sound_server().file("q.keys");
  std::ofstream(keys) << "q";
  auto seconds = [](const std::string& command) {
    auto start = Clock::now();
    Child run(command);
    if (run.wait() != 0) return -1.0;
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  const bool named = state.range(0) == 1;
  const std::string ours = program_path() + " --keys=" + keys + (named ? " --output=sound" : "");
  const std::string peer = named ? "play -q -n trim 0 0" : "sox -q -n -n trim 0 0";
  double ours_s = 0, peer_s = 0;
  for (auto _ : state) {
    double o = seconds(ours), p = seconds(peer);
    if (o < 0 || p < 0) return state.SkipWithError("a run failed");
    ours_s += o;
    peer_s += p;
    state.SetIterationTime(o);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1000 * ours_s / n;
  state.counters["peer_ms"] = 1000 * peer_s / n;
  state.SetLabel(named ? "--output=sound, peer: play" : "default devices, peer: sox");
}
BENCHMARK(BM_HeadlessQuit)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// What the terminal host sends for the main menu drawn again over itself,
// and drawn over a cleared screen, the pictures as the emulated PC
// presents them; beside it the bytes the changed cells' glyphs need.
class TerminalScreen : public pc::ScreenSink {
 public:
  TerminalScreen() : terminal_("xterm-256color", 80, 25) {}
  void show(const pc::VideoSnapshot& snapshot) override {
    for (int row = 0; row < pc::text_rows; ++row)
      for (int column = 0; column < pc::text_columns; ++column) {
        std::uint16_t cell = static_cast<std::uint16_t>(snapshot.character(row, column) |
                                                        snapshot.attribute(row, column) << 8);
        std::uint16_t& shown = shown_[row * pc::text_columns + column];
        if (cell != shown) glyph_bytes_ += utf8_length(host::cp437_to_unicode(cell & 0xFF));
        shown = cell;
      }
    terminal_.screen->draw(snapshot, "");
    ++frames_;
  }
  struct Sent {
    std::size_t bytes, glyph_bytes;
    int frames;
  };
  Sent take() {
    Sent sent{terminal_.take_output().size(), glyph_bytes_, frames_};
    glyph_bytes_ = 0;
    frames_ = 0;
    return sent;
  }

 private:
  static std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }
  testing_support::OffscreenTerminal terminal_;
  std::array<std::uint16_t, pc::text_rows * pc::text_columns> shown_{};
  std::size_t glyph_bytes_ = 0;
  int frames_ = 0;
};

void BM_MenuRepaintBytes(benchmark::State& state) {
  const bool over_itself = state.range(0) == 0;
  TerminalScreen screen;
  pc::Hosts hosts;
  hosts.screen = &screen;
  pc::Pc machine(pc::PcConfig{}, hosts);
  auto program = std::make_unique<core::Program>(machine);
  program->state.BUFSIZE = 0xFFFF;
  menu::MAIN(*program);
  machine.video.present_now();
  TerminalScreen::Sent sent{};
  for (auto _ : state) {
    if (!over_itself) {
      machine.video.set_mode(pc::text_mode);
      machine.video.present_now();
    }
    screen.take();
    menu::MAIN(*program);
    machine.video.present_now();
    sent = screen.take();
  }
  state.counters["bytes"] = static_cast<double>(sent.bytes);
  state.counters["changed_glyph_bytes"] = static_cast<double>(sent.glyph_bytes);
  state.counters["bytes_beyond_glyphs"] =
      static_cast<double>(sent.bytes) - static_cast<double>(sent.glyph_bytes);
  state.counters["frames"] = sent.frames;
  state.SetLabel(over_itself ? "the menu over itself" : "the menu over a cleared screen");
}
BENCHMARK(BM_MenuRepaintBytes)->Arg(0)->Arg(1)->Iterations(20);

// From typing the command to the menu on the terminal, inside tmux:
// without sound devices, and with the default ones on the sound server
// (the target: within 50 ms).
void BM_LaunchToMenu(benchmark::State& state) {
  const bool devices = state.range(0) == 1;
  if (devices && !sound_server().running()) return state.SkipWithError("no pulseaudio server");
  const std::string options = devices ? "" : " --input=silence --output=none";
  for (auto _ : state) {
    testing_support::Tmux tmux(80, 25);
    auto start = Clock::now();
    tmux.type_line("exec " + program_path() + options);
    bool shown = tmux.wait_for_text("Return to DOS");
    auto end = Clock::now();
    if (!shown) return state.SkipWithError("the program did not start in tmux");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    tmux.keys("q");
  }
  state.SetLabel(std::string(devices ? "default sound devices" : "no sound devices") +
                 "; includes tmux's own client start and polling every 5 ms");
}
BENCHMARK(BM_LaunchToMenu)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
