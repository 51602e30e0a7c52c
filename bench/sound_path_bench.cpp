// The program's start and end, measured the way a user meets them, with
// the sound devices of a pulseaudio server of our own, each beside a peer
// in the same run: launch to the menu in tmux, and how long a headless run
// takes to end; and what a menu repaint sends to the terminal.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/offscreen_terminal.h"
#include "../tests/support/tmux.h"
#include "child_run.h"
#include "host/text/cp437.h"
#include "menu/main_menu.h"
#include "pc/pc.h"
#include "program_in_tmux.h"
#include "sound_server.h"
#include "spread.h"

namespace {

using bench_support::Child;
using bench_support::Clock;
using bench_support::program_path;
using bench_support::sound_server;

// Wall time of a headless run of one key, `q`, with the server running:
// with the default devices (none opens), and with the output named; beside
// it sox making nothing and sox's play opening the device for nothing
// (the target with the output named: within 2x play's).
void BM_HeadlessQuit(benchmark::State& state) {
  if (!bench_support::ready_for_sound(state)) return;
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
  state.counters["ratio_to_peer"] = ours_s / peer_s;
  if (named) state.counters["target_ratio"] = 2;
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

// From typing the command to the menu on the terminal, inside tmux: with
// the default devices of the sound server (the target: within 50 ms) and
// without; beside them, typed the same way, a trivial program that prints
// the same words (tmux's own client start, the shell and the 5 ms polling:
// the floor), and sox's play opening the default device for nothing
// before it prints them.
void BM_LaunchToMenu(benchmark::State& state) {
  if (!bench_support::ready_for_sound(state)) return;
  // The words as printf's octal escape, so that the typed line does not show them.
  const std::string prints = "/usr/bin/printf 'Return\\040to DOS'; exec cat";
  struct Launch {
    std::string name, line;
    std::vector<double> ms;
  };
  std::vector<Launch> launches = {
      {"ours_devices", "exec " + program_path(), {}},
      {"ours_no_devices", "exec " + program_path() + " --input=silence --output=none", {}},
      {"printf", prints, {}},
      {"play_then_printf", "play -q -n trim 0 0; " + prints, {}}};
  for (auto _ : state) {
    for (Launch& launch : launches) {
      testing_support::Tmux tmux(80, 25);
      auto start = Clock::now();
      tmux.type_line(launch.line);
      const bool shown = tmux.wait_for_text("Return to DOS");
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (!shown) return state.SkipWithError(("nothing shown by " + launch.line).c_str());
      launch.ms.push_back(ms);
      if (&launch == &launches.front()) state.SetIterationTime(ms / 1000);
      tmux.keys("q");
    }
  }
  for (const Launch& launch : launches) bench_support::report_spread(state, launch.name, launch.ms);
  state.counters["target_ms"] = 50;
  state.SetLabel("tmux's client start and 5 ms polling included");
}
BENCHMARK(BM_LaunchToMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
