// How fast the terminal host turns the PC's screen into terminal output,
// and how long a key takes to change the screen of the real program in tmux.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "../tests/support/offscreen_terminal.h"
#include "../tests/support/snapshots.h"
#include "../tests/support/tmux.h"

namespace {

using host::terminal::PixelGraphics;
using testing_support::OffscreenTerminal;

// Two text screens that differ in every cell: characters and colours.
pc::VideoSnapshot text_screen(int phase) {
  pc::VideoSnapshot s;
  for (int row = 0; row < pc::text_rows; ++row)
    for (int column = 0; column < pc::text_columns; ++column) {
      s.memory[s.cell_offset(row, column)] =
          static_cast<std::uint8_t>(0x21 + (row + column + phase) % 200);
      s.memory[s.cell_offset(row, column) + 1] = static_cast<std::uint8_t>(phase ? 0x1E : 0x4F);
    }
  return s;
}

// A trace across the frame with a grid, as the scope view draws it.
pc::VideoSnapshot graphics_frame(int phase) {
  pc::VideoSnapshot s = testing_support::dark_frame();
  auto light = [&](int x, int y) { testing_support::light(s, x, y); };
  for (int x = 0; x < pc::frame_width; ++x) {
    light(x, 100 + static_cast<int>(80 * ((x * (3 + phase)) % 64 - 32) / 32.0));
    if (x % 64 == 0)
      for (int y = 0; y < pc::frame_height; y += 2) light(x, y);
  }
  for (int y = 0; y < pc::frame_height; y += 25)
    for (int x = 0; x < pc::frame_width; x += 2) light(x, y);
  return s;
}

void BM_TextScreenChange(benchmark::State& state) {
  OffscreenTerminal terminal("xterm-256color", 80, 25, PixelGraphics::braille, "/dev/null");
  pc::VideoSnapshot screens[2] = {text_screen(0), text_screen(1)};
  int i = 0;
  for (auto _ : state) terminal.screen->draw(screens[i++ & 1], "");
  state.SetLabel("80x25, every cell changed, ns per frame");
}
BENCHMARK(BM_TextScreenChange);

void BM_GraphicsFrame(benchmark::State& state) {
  auto graphics = static_cast<PixelGraphics>(state.range(0));
  int columns = static_cast<int>(state.range(1)), rows = static_cast<int>(state.range(2));
  OffscreenTerminal terminal("xterm-256color", columns, rows, graphics, "/dev/null");
  pc::VideoSnapshot frames[2] = {graphics_frame(0), graphics_frame(1)};
  int i = 0;
  for (auto _ : state) terminal.screen->draw(frames[i++ & 1], "");
  static const char* names[] = {"braille", "sixel", "kitty"};
  state.SetLabel(std::string(names[state.range(0)]) + " " + std::to_string(columns) + "x" +
                 std::to_string(rows) + ", ns per frame");
}
BENCHMARK(BM_GraphicsFrame)
    ->Args({static_cast<int>(PixelGraphics::braille), 80, 25})
    ->Args({static_cast<int>(PixelGraphics::braille), 160, 51})
    ->Args({static_cast<int>(PixelGraphics::sixel), 80, 25})
    ->Args({static_cast<int>(PixelGraphics::kitty), 80, 25});

// From a key sent to tmux to the first byte the program draws in answer, as
// tmux receives it from the pane; the time to start the tmux client that
// sends the key is included.
void BM_KeyToScreenLatencyInTmux(benchmark::State& state) {
  const char* bin = std::getenv("QUILLMERE_BIN");
  std::string program = bin != nullptr ? bin : "build/quillmere";
  if (!std::filesystem::exists(program)) {
    state.SkipWithError("set QUILLMERE_BIN to the program");
    return;
  }
  testing_support::Tmux tmux(80, 25);  // no status line: nothing else is drawn meanwhile
  tmux.type_line(program + " --input=silence --output=none");
  if (!tmux.wait_for_text("Return to DOS")) {
    state.SkipWithError("the program did not start in tmux");
    return;
  }
  std::filesystem::path fifo =
      std::filesystem::temp_directory_path() / ("quillmere-latency-" + std::to_string(getpid()));
  mkfifo(fifo.c_str(), 0600);
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  tmux.command("pipe-pane -o " + testing_support::Tmux::quote("cat > " + fifo.string()));
  char drain[65536];
  int i = 0;
  for (auto _ : state) {
    while (read(fd, drain, sizeof drain) > 0) {
    }
    auto start = std::chrono::steady_clock::now();
    tmux.keys(i++ % 2 == 0 ? "Down" : "Up");
    pollfd p{fd, POLLIN, 0};
    bool answered = false;
    while (!answered && poll(&p, 1, 2000) > 0) answered = read(fd, drain, sizeof drain) > 0;
    auto end = std::chrono::steady_clock::now();
    if (!answered) {
      state.SkipWithError("no answer to a key");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the frame finish
  }
  tmux.command("pipe-pane");
  close(fd);
  std::filesystem::remove(fifo);
  tmux.keys("q");
  state.SetLabel("arrow key to highlight moved");
}
BENCHMARK(BM_KeyToScreenLatencyInTmux)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// The part of the latency that is tmux starting its client, for comparison.
void BM_TmuxCommandAlone(benchmark::State& state) {
  testing_support::Tmux tmux(80, 25);
  for (auto _ : state) tmux.command("display-message -p x");
}
BENCHMARK(BM_TmuxCommandAlone)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
