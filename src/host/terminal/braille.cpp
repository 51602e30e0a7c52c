#include "host/terminal/braille.h"

#include <algorithm>
#include <array>

#include "host/terminal/bitmap.h"

namespace host::terminal {

namespace {
constexpr char32_t blank_braille = 0x2800;
// The bit of each dot of a braille character, by row then column.
constexpr std::array<std::array<std::uint8_t, 2>, 4> dot_bit{
    {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}}};
}  // namespace

std::vector<char32_t> braille_frame(const pc::VideoSnapshot& frame, int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  // Never more dots than pixels: a grown picture would break its lines.
  int dots_wide = std::min(columns * 2, pc::frame_width);
  int dots_high = std::min(rows * 4, pc::frame_height);
  Bitmap dots = scale_frame(frame, dots_wide, dots_high);
  std::vector<char32_t> cells(static_cast<std::size_t>(rows) * columns, blank_braille);
  for (int y = 0; y < dots.height; ++y)
    for (int x = 0; x < dots.width; ++x)
      if (dots.at(x, y))
        cells[static_cast<std::size_t>(y / 4) * columns + x / 2] |= dot_bit[y % 4][x % 2];
  return cells;
}

}  // namespace host::terminal
