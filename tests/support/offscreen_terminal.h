#pragma once

// An ncurses terminal of a named type whose output goes into a file, not to
// a screen: what the terminal host sends can be read back byte for byte
// (or, for timing, into `output_path` such as /dev/null).
// Header-only so the benchmarks can use it too.

#define NCURSES_NOMACROS
#include <curses.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/screen.h"
#include "host/text/cp437.h"

namespace testing_support {

class OffscreenTerminal {
 public:
  OffscreenTerminal(const char* type, int columns, int rows,
                    host::terminal::PixelGraphics graphics = host::terminal::PixelGraphics::braille,
                    const char* output_path = nullptr, host::terminal::PixelEncoders encoders = {})
      : out_(output_path != nullptr ? std::fopen(output_path, "w") : std::tmpfile()),
        in_(std::fopen("/dev/null", "r")) {
    if (out_ == nullptr || in_ == nullptr) throw std::runtime_error("no temporary file");
    std::setlocale(LC_CTYPE, "C.UTF-8");
    use_env(FALSE);  // the size below, not the test's own terminal
    screen_ = newterm(type, out_, in_);
    if (screen_ == nullptr) throw std::runtime_error(std::string("no terminfo for ") + type);
    set_term(screen_);
    resizeterm(rows, columns);
    host::terminal::Capabilities caps = host::terminal::ncurses_capabilities();
    caps.graphics = graphics;
    screen = std::make_unique<host::terminal::Screen>(caps, out_, std::move(encoders));
    if (output_path == nullptr) take_output();
  }
  ~OffscreenTerminal() {
    screen.reset();
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
  }

  // What was sent to the terminal since the last call.
  std::string take_output() {
    std::fflush(out_);
    std::string bytes;
    std::rewind(out_);
    char buffer[65536];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, out_)) bytes.append(buffer, n);
    std::rewind(out_);
    if (ftruncate(fileno(out_), 0) != 0) throw std::runtime_error("cannot empty the output file");
    return bytes;
  }

  // A cell as the terminal shows it after the last draw: its glyph (UTF-8)
  // and the colour number of its foreground.
  struct Cell {
    std::string glyph;
    int foreground = -1;
  };
  std::vector<std::vector<Cell>> shown() const {
    std::vector<std::vector<Cell>> rows(static_cast<std::size_t>(LINES));
    for (int row = 0; row < LINES; ++row) {
      for (int column = 0; column < COLS; ++column) {
        cchar_t cell;
        wchar_t text[CCHARW_MAX + 1] = {};
        attr_t attrs = 0;
        short pair = 0;
        int foreground = -1, background = -1;
        mvwin_wch(curscr, row, column, &cell);
        getcchar(&cell, text, &attrs, &pair, nullptr);
        extended_pair_content(pair, &foreground, &background);
        Cell shown{"", foreground};
        for (wchar_t* c = text; *c != 0; ++c) host::append_utf8(shown.glyph, *c);
        rows[row].push_back(shown);
      }
    }
    return rows;
  }
  // The glyphs of each row, trailing blanks kept.
  std::vector<std::string> shown_text() const {
    std::vector<std::string> text;
    for (const auto& row : shown()) {
      text.emplace_back();
      for (const Cell& cell : row) text.back() += cell.glyph;
    }
    return text;
  }

  std::unique_ptr<host::terminal::Screen> screen;

 private:
  std::FILE* out_;
  std::FILE* in_;
  SCREEN* screen_ = nullptr;
};

}  // namespace testing_support
