#include "host/terminal/screen.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "host/terminal/bitmap.h"
#include "host/terminal/braille.h"
#include "host/terminal/curses_api.h"
#include "host/text/cp437.h"
#include "host/text/visible_text.h"

namespace host::terminal {

namespace {
// Dots light grey on black, the frame's text bright yellow so it stands out
// from the trace (bold where there is no colour).
constexpr std::uint8_t dots_attribute = 0x07, frame_text_attribute = 0x0E;
// Cells assumed when the terminal does not tell its pixel size.
constexpr int default_cell_width_px = 10, default_cell_height_px = 20;

int colours_per_foreground(ColourDepth depth) {
  return depth >= ColourDepth::sixteen ? 16 : 8;
}

int pair_number(const CellStyle& style, ColourDepth depth) {
  if (depth == ColourDepth::none) return 0;
  return 1 + style.background * colours_per_foreground(depth) + style.foreground;
}

void define_colour_pairs(ColourDepth depth) {
  if (depth == ColourDepth::none) return;
  int per_foreground = colours_per_foreground(depth);
  for (int background = 0; background < 8; ++background)
    for (int foreground = 0; foreground < per_foreground; ++foreground)
      if (depth != ColourDepth::eight || foreground != background)
        init_extended_pair(1 + background * per_foreground + foreground,
                           terminal_colour(foreground, depth), terminal_colour(background, depth));
}
}  // namespace

Capabilities ncurses_capabilities() {
  Capabilities c;
  if (has_colors() && start_color() == OK) {
    use_default_colors();  // beside the PC screen, the terminal keeps its own colours
    if (COLORS >= 0x1000000 && tigetflag("RGB") > 0)
      c.depth = ColourDepth::direct;
    else if (COLORS >= 256)
      c.depth = ColourDepth::palette256;
    else if (COLORS >= 16)
      c.depth = ColourDepth::sixteen;
    else if (COLORS >= 8)
      c.depth = ColourDepth::eight;
    // Every attribute's pair must exist, or bright colours give way to bold.
    if (c.depth >= ColourDepth::sixteen && COLOR_PAIRS <= 128) c.depth = ColourDepth::eight;
    // Eight colours need 56 pairs: a colour on itself is drawn in another
    // (put_cell), so xterm's 64 are enough.
    if (c.depth == ColourDepth::eight && COLOR_PAIRS < 64) c.depth = ColourDepth::none;
  }
  c.cursor_styles = !capability("Ss").empty();
  return c;
}

Screen::Screen(const Capabilities& capabilities, std::FILE* out, PixelEncoders encoders)
    : caps_(capabilities), out_(out), encoders_(std::move(encoders)) {
  define_colour_pairs(caps_.depth);
  resize(LINES, COLS, caps_.cell_width_px, caps_.cell_height_px);
}

void Screen::resize(int rows, int columns, int cell_width_px, int cell_height_px) {
  if (rows != LINES || columns != COLS) resizeterm(rows, columns);
  layout_ = layout_for(rows, columns);
  caps_.cell_width_px = cell_width_px;
  caps_.cell_height_px = cell_height_px;
  repaint_ = true;
}

void Screen::draw(const pc::VideoSnapshot& s, const std::string& status) {
  if (s.mode != drawn_mode_) repaint_ = true;
  if (repaint_) {
    erase();
    // A pixel image is unknown to ncurses: only a real clear removes it.
    clearok(stdscr, TRUE);
    if (caps_.graphics == PixelGraphics::kitty) write_raw(kitty_delete_images);
    drawn_line_.clear();
  }
  bool graphics = s.mode == pc::graphics_mode;
  if (layout_.one_row_short && !graphics) {
    int left_out = leave_out_row(s);
    if (left_out != left_out_) repaint_ = true;
    left_out_ = left_out;
  } else {
    left_out_ = -1;
  }
  if (!graphics)
    draw_text(s);
  else if (caps_.graphics == PixelGraphics::braille)
    draw_braille(s);
  draw_line(status);
  draw_title(status);
  if (graphics) {
    set_cursor(CursorShape::hidden);
  } else {
    place_cursor(s);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (!cursor_style_.empty()) write_raw(std::exchange(cursor_style_, {}));
  if (graphics && caps_.graphics != PixelGraphics::braille) draw_pixels(s);
  drawn_mode_ = s.mode;
  repaint_ = false;
}

void Screen::put_cell(int row, int column, char32_t glyph, std::uint8_t attribute) {
  CellStyle style = style_for_attribute(attribute, caps_.depth);
  if (caps_.depth == ColourDepth::eight && style.foreground == style.background) {
    // Unseen on its own colour, unless bold makes it brighter.
    if (!style.bold) glyph = U' ';
    style.foreground = style.background == 0 ? 7 : 0;
  }
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
  cchar_t cell;
  setcchar(&cell, text, attrs, static_cast<short>(pair_number(style, caps_.depth)), nullptr);
  mvwadd_wch(stdscr, row, column, &cell);
}

int Screen::shown_row(int pc_row) const {
  if (left_out_ < 0) return pc_row;
  if (pc_row == left_out_) return -1;
  return pc_row < left_out_ ? pc_row : pc_row - 1;
}

void Screen::draw_text(const pc::VideoSnapshot& s) {
  const int pc_rows = left_out_ >= 0 ? pc::text_rows : layout_.text_rows;
  for (int row = 0; row < pc_rows; ++row) {
    const int shown = shown_row(row);
    if (shown < 0) continue;
    for (int column = 0; column < layout_.text_columns; ++column) {
      std::uint8_t character = s.character(row, column), attribute = s.attribute(row, column);
      auto cell = static_cast<std::uint16_t>(character | attribute << 8);
      std::uint16_t& drawn = drawn_cells_[row * pc::text_columns + column];
      if (!repaint_ && drawn == cell) continue;
      drawn = cell;
      put_cell(shown, column, cp437_to_unicode(character), attribute);
    }
  }
}

void Screen::draw_braille(const pc::VideoSnapshot& s) {
  std::vector<FrameCell> cells = readable_frame(s, layout_.braille_rows, layout_.braille_columns);
  if (repaint_ || drawn_braille_.size() != cells.size())
    drawn_braille_.assign(cells.size(), FrameCell{0, false});
  for (int row = 0; row < layout_.braille_rows; ++row) {
    for (int column = 0; column < layout_.braille_columns; ++column) {
      std::size_t i = static_cast<std::size_t>(row) * layout_.braille_columns + column;
      if (drawn_braille_[i] == cells[i]) continue;
      drawn_braille_[i] = cells[i];
      put_cell(row, column, cells[i].glyph, cells[i].text ? frame_text_attribute : dots_attribute);
    }
  }
}

void Screen::draw_pixels(const pc::VideoSnapshot& s) {
  if (!repaint_ && s.memory == drawn_frame_) return;
  drawn_frame_ = s.memory;
  int cell_w = caps_.cell_width_px > 0 ? caps_.cell_width_px : default_cell_width_px;
  int cell_h = caps_.cell_height_px > 0 ? caps_.cell_height_px : default_cell_height_px;
  int rows = layout_.graphics_rows, columns = layout_.graphics_columns;
  std::string image;
  if (caps_.graphics == PixelGraphics::kitty) {
    // The terminal scales the picture; it only has to be no larger than the box.
    Bitmap b = scale_frame(s, std::min(pc::frame_width, columns * cell_w),
                           std::min(pc::frame_height, rows * cell_h));
    image = encoders_.kitty(b, columns, rows);
  } else {
    // A sixel image reaching the bottom line would scroll the screen.
    if (rows >= layout_.rows) rows = std::max(1, layout_.rows - 1);
    image = encoders_.sixel(scale_frame(s, columns * cell_w, rows * cell_h));
  }
  // Saved and restored around the image, the cursor is where ncurses left it.
  write_raw("\0337\033[H" + image + "\0338");
}

void Screen::draw_line(const std::string& status) {
  if (layout_.line_row < 0) return;
  std::string text = layout_.too_small ? too_small_notice(layout_.rows, layout_.columns) : status;
  if (!repaint_ && text == drawn_line_) return;
  drawn_line_ = text;
  // The host's own line, in reverse so it is not taken for the PC's screen;
  // a name in it may hold any byte, shown as a visible character.
  std::string shown = cut_to_columns(visible_text(text), layout_.columns);
  std::wstring wide;
  for (std::size_t at = 0; at < shown.size();) {
    std::optional<char32_t> c = next_utf8(shown, at);
    if (!c) ++at;
    wide += static_cast<wchar_t>(c.value_or(U'?'));
  }
  wide.append(static_cast<std::size_t>(layout_.columns - columns_of(shown)), L' ');
  wattr_set(stdscr, A_REVERSE, 0, nullptr);
  mvwaddnwstr(stdscr, layout_.line_row, 0, wide.c_str(), -1);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

void Screen::draw_title(const std::string& status) {
  if (!caps_.titles || !layout_.status_in_title) return;
  // The notice of a row left out stands a few seconds, once.
  constexpr auto notice_time = std::chrono::seconds(3);
  const auto now = std::chrono::steady_clock::now();
  if (layout_.one_row_short && !row_short_told_) {
    row_short_told_ = true;
    told_at_ = now;
  }
  if (row_short_told_ && now - told_at_ < notice_time) {
    if (drawn_title_ == one_row_short_notice) return;
    drawn_title_ = one_row_short_notice;
    write_raw(std::string("\033]2;") + one_row_short_notice + "\a");
    return;
  }
  std::string text = status;
  // Every byte visible, so that nothing in a name reaches the terminal as
  // a control; the title stands where tmux shows the pane's title.
  text = visible_text(text);
  if (text == drawn_title_ && !repaint_) return;
  drawn_title_ = text;
  write_raw("\033]2;" + text + "\a");
}

void Screen::place_cursor(const pc::VideoSnapshot& s) {
  CursorShape shape = cursor_shape(s.cursor_start, s.cursor_end, s.cursor_row, s.cursor_column);
  const int row = s.cursor_row < pc::text_rows ? shown_row(s.cursor_row) : -1;
  bool visible_cell = row >= 0 && row < layout_.text_rows && s.cursor_column < layout_.text_columns;
  if (shape != CursorShape::hidden && visible_cell) {
    wmove(stdscr, row, s.cursor_column);
    leaveok(stdscr, FALSE);
  } else {
    shape = CursorShape::hidden;
    leaveok(stdscr, TRUE);
  }
  set_cursor(shape);
}

void Screen::set_cursor(CursorShape shape) {
  if (cursor_known_ && shape == drawn_cursor_) return;
  cursor_known_ = true;
  drawn_cursor_ = shape;
  if (shape == CursorShape::hidden) {
    curs_set(0);
    return;
  }
  if (caps_.cursor_styles) {
    curs_set(1);
    // Steady block 2, steady underline 4; sent once ncurses has drawn.
    cursor_style_ = tiparm(capability("Ss").c_str(), shape == CursorShape::block ? 2 : 4);
  } else {
    curs_set(shape == CursorShape::block ? 2 : 1);
  }
}

void Screen::bell() {
  beep();
}

void Screen::write_raw(const std::string& bytes) {
  std::fflush(out_);
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}

}  // namespace host::terminal
