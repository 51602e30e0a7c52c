#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/terminal/braille.h"
#include "host/terminal/colours.h"
#include "host/terminal/cursor_shape.h"
#include "host/terminal/layout.h"
#include "host/terminal/pixel_images.h"
#include "pc/video_snapshot.h"

namespace host::terminal {

enum class PixelGraphics { braille, sixel, kitty };

// What the terminal can do, as found out when it was opened.
struct Capabilities {
  ColourDepth depth = ColourDepth::none;
  PixelGraphics graphics = PixelGraphics::braille;
  bool cursor_styles = false;                 // the terminal sets block and underline cursors
  int cell_width_px = 0, cell_height_px = 0;  // 0 when the terminal does not say
  bool titles = false;                        // the terminal shows a title that OSC 2 sets
};

// Reads the colour depth and cursor styles from the current ncurses terminal.
Capabilities ncurses_capabilities();

// Draws the PC's screen on the current ncurses terminal: only what changed
// since the last picture, the cells as CP437 glyphs (never as the bytes
// themselves, so nothing on the PC's screen can reach the terminal as a
// control sequence). One thread only: the one that owns the terminal.
class Screen {
 public:
  // `out` is the stream ncurses writes to; pixel images go there too.
  Screen(const Capabilities& capabilities, std::FILE* out, PixelEncoders encoders = {});

  void draw(const pc::VideoSnapshot& snapshot, const std::string& status);
  // The terminal has a new size; the next draw repaints everything.
  void resize(int rows, int columns, int cell_width_px, int cell_height_px);
  void bell();
  const Layout& layout() const { return layout_; }
  bool pixel_graphics() const { return caps_.graphics != PixelGraphics::braille; }
  // The terminal has been away (the program was stopped): the next draw
  // sends everything again, the title, the cursor's style and any pixel
  // picture included.
  void forget_what_is_shown() {
    repaint_ = true;
    cursor_known_ = false;
  }
  // From now on the frame is drawn as braille dots (pixel pictures failed).
  void use_braille() {
    caps_.graphics = PixelGraphics::braille;
    repaint_ = true;
  }

 private:
  void draw_text(const pc::VideoSnapshot& s);
  void draw_braille(const pc::VideoSnapshot& s);
  void draw_pixels(const pc::VideoSnapshot& s);
  void draw_line(const std::string& status);
  void draw_title(const std::string& status);
  // The terminal row of a PC row, -1 for the one left out.
  int shown_row(int pc_row) const;
  void place_cursor(const pc::VideoSnapshot& s);
  void set_cursor(CursorShape shape);
  void put_cell(int row, int column, char32_t glyph, std::uint8_t attribute);
  void write_raw(const std::string& bytes);

  Capabilities caps_;
  std::FILE* out_;
  PixelEncoders encoders_;
  Layout layout_;
  bool repaint_ = true;
  std::uint8_t drawn_mode_ = 0xFF;
  std::array<std::uint16_t, pc::text_rows * pc::text_columns> drawn_cells_{};
  std::vector<FrameCell> drawn_braille_;
  std::array<std::uint8_t, pc::video_memory_size> drawn_frame_{};
  std::string drawn_line_;
  std::string drawn_title_;
  bool row_short_told_ = false;
  std::chrono::steady_clock::time_point told_at_{};
  int left_out_ = -1;  // the PC row left out on a terminal one row short
  CursorShape drawn_cursor_ = CursorShape::underline;
  bool cursor_known_ = false;
  std::string cursor_style_;  // a cursor style sequence still to send
};

}  // namespace host::terminal
