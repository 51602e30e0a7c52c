#include "host/terminal/braille.h"

#include <algorithm>
#include <array>

#include "host/terminal/bitmap.h"
#include "host/terminal/frame_text.h"

namespace host::terminal {

namespace {
constexpr char32_t blank_braille = 0x2800;
constexpr int dots_per_cell_x = 2, dots_per_cell_y = 4;
// The bit of each dot of a braille character, by row then column.
constexpr std::array<std::array<std::uint8_t, 2>, 4> dot_bit{
    {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}}};

// Never more dots than pixels: a grown picture would break its lines.
int dots_wide(int columns) {
  return std::min(columns * dots_per_cell_x, pc::frame_width);
}
int dots_high(int rows) {
  return std::min(rows * dots_per_cell_y, pc::frame_height);
}
}  // namespace

std::vector<char32_t> braille_frame(const pc::VideoSnapshot& frame, int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  Bitmap dots = scale_frame(frame, dots_wide(columns), dots_high(rows));
  std::vector<char32_t> cells(static_cast<std::size_t>(rows) * columns, blank_braille);
  for (int y = 0; y < dots.height; ++y)
    for (int x = 0; x < dots.width; ++x)
      if (dots.at(x, y))
        cells[static_cast<std::size_t>(y / dots_per_cell_y) * columns + x / dots_per_cell_x] |=
            dot_bit[y % dots_per_cell_y][x % dots_per_cell_x];
  return cells;
}

std::vector<FrameCell> readable_frame(const pc::VideoSnapshot& frame, int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  std::vector<FrameText> texts = frame_text(frame);
  std::vector<char32_t> dots = braille_frame(without_text(frame, texts), rows, columns);
  std::vector<FrameCell> cells(dots.size());
  for (std::size_t i = 0; i < dots.size(); ++i) cells[i].glyph = dots[i];
  // The cells the dots cover, in which the text must stand too.
  int used_rows = (dots_high(rows) + dots_per_cell_y - 1) / dots_per_cell_y;
  int used_columns = (dots_wide(columns) + dots_per_cell_x - 1) / dots_per_cell_x;
  if (used_rows == 0 || used_columns == 0) return cells;
  auto column_of = [&](const FrameText& t) { return t.column * used_columns / pc::text_columns; };
  // Where two text rows fall on one terminal row, the upper one stands.
  std::vector<int> row_of_text(static_cast<std::size_t>(used_rows), -1);
  for (std::size_t n = 0; n < texts.size(); ++n) {
    const FrameText& t = texts[n];
    int row = (t.row * 2 + 1) * used_rows / (pc::text_rows * 2);
    int& owner = row_of_text[static_cast<std::size_t>(row)];
    if (owner != -1 && owner != t.row) continue;
    owner = t.row;
    int column = column_of(t);
    // Squeezed into fewer columns, a text is cut a blank before the next
    // one of its row instead of running into it.
    int room = used_columns - column;
    if (n + 1 < texts.size() && texts[n + 1].row == t.row)
      room = std::min(room, column_of(texts[n + 1]) - column - 1);
    int length = std::clamp(static_cast<int>(t.text.size()), 0, std::max(room, 0));
    for (int i = 0; i < length; ++i)
      cells[static_cast<std::size_t>(row) * columns + column + i] = {
          static_cast<char32_t>(t.text[i]), true};
  }
  return cells;
}

}  // namespace host::terminal
