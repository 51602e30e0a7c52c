#pragma once

// The program as a user meets it: started in a terminal (tmux) from a
// folder of the benchmark's, with the sound devices of the benchmarks'
// server, and the sample files it is given to play.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/tmux.h"
#include "sound_server.h"

namespace bench_support {

// The program measured: QUILLMERE_BIN, so that another build can be
// measured by the same benchmarks.
inline std::string program_path() {
  const char* bin = std::getenv("QUILLMERE_BIN");
  return std::filesystem::absolute(bin != nullptr ? bin : "build/release/quillmere").string();
}

// The sound server and the program, or why a benchmark cannot run.
inline bool ready_for_sound(benchmark::State& state) {
  if (!std::filesystem::exists(program_path())) {
    state.SkipWithError(("no program at " + program_path() + " (set QUILLMERE_BIN)").c_str());
    return false;
  }
  if (std::system("command -v tmux >/dev/null") != 0) {
    state.SkipWithError("no tmux to run the program in");
    return false;
  }
  if (!sound_server().running()) {
    state.SkipWithError("no pulseaudio server (or no parec to monitor its sink)");
    return false;
  }
  return true;
}

// A raw sample file in the server's folder, the program's current
// folder: its name there.
inline std::string write_samples(const std::string& name,
                                 const std::vector<std::uint8_t>& samples) {
  std::ofstream(sound_server().file(name), std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()),
             static_cast<std::streamsize>(samples.size()));
  return name;
}

// Loud 8-bit noise, far from the middle (128) either way, so that every
// sample is a loud step.
inline std::string write_noise_samples(const std::string& name, int count) {
  std::vector<std::uint8_t> samples(count);
  std::mt19937 noise(5);
  for (int i = 0; i < count; ++i)
    samples[i] = static_cast<std::uint8_t>(noise() % 48 + (i % 2 ? 16 : 192));
  return write_samples(name, samples);
}

// The same kind of noise as 16-bit mono at 48 kHz, for a peer: its path.
inline std::string write_noise_s16(const std::string& name, double seconds) {
  const std::string path = sound_server().file(name);
  std::ofstream raw(path, std::ios::binary);
  std::mt19937 noise(5);
  for (int i = 0; i < static_cast<int>(seconds * 48000); ++i) {
    auto f = static_cast<std::int16_t>((noise() % 8000 + 8000) * (i % 2 ? 1 : -1));
    raw.write(reinterpret_cast<const char*>(&f), 2);
  }
  return path;
}

// The program at its menu inside tmux, started in the server's folder
// with `options`, talking to the benchmarks' server; the pane as wide as
// its status line needs.
class ProgramInTmux {
 public:
  static constexpr const char* menu = "Return to DOS";

  explicit ProgramInTmux(const std::string& options = "", int columns = 100) : tmux_(columns, 30) {
    started_ = Clock::now();
    tmux_.type_line("cd " + testing_support::Tmux::quote(sound_server().file("")) + " && exec " +
                    program_path() + " " + options + " 2>program.err");
    ready_ = tmux_.wait_for_text(menu);
    pid_ = std::stoi("0" + tmux_.format("#{pane_pid}"));
  }
  // `q`, and SIGKILL for a program that has not gone two seconds later.
  ~ProgramInTmux() {
    tmux_.keys("q");
    for (int i = 0; pid_ > 0 && kill(pid_, 0) == 0 && i < 3000; ++i) {
      if (i == 2000) kill(pid_, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool ready() const { return ready_; }
  Clock::time_point started() const { return started_; }
  pid_t pid() const { return pid_; }
  testing_support::Tmux& tmux() { return tmux_; }
  bool wait_for_menu(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return tmux_.wait_for_text(menu, limit);
  }
  // The bottom line of the pane: the program's status line.
  std::string status_line() {
    std::string screen = tmux_.capture();
    while (!screen.empty() && screen.back() == '\n') screen.pop_back();
    return screen.substr(screen.rfind('\n') + 1);
  }
  // Loads a sample file of the server's folder with `k`, which plays it;
  // back at the menu when the playback has ended.
  bool load(const std::string& name) {
    tmux_.keys("k");
    if (!tmux_.wait_for_text("Enter File name")) return false;
    tmux_.keys("-l " + name);
    tmux_.keys("Enter");
    return tmux_.wait_for_text("loaded " + name) && wait_for_menu();
  }

 private:
  testing_support::Tmux tmux_;
  Clock::time_point started_;
  bool ready_ = false;
  pid_t pid_ = 0;
};

}  // namespace bench_support
