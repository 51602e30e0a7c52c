/*
 * Packs the pixels of each 8x8 cell into font form and looks for an exact match, so one stray or
 * missing pixel is enough to make a character read as '?'.
 */
#include "support/graphics_text.h"

#include "pc/font8x8.h"

namespace testing_support {

namespace {
pc::Glyph cell_of(const LitPixel& lit, int row, int column) {
  pc::Glyph glyph{};
  // The leftmost pixel is the top bit: x = 0 sets 0x80, x = 7 sets 0x01.
  for (int line = 0; line < 8; ++line)
    for (int x = 0; x < 8; ++x)
      if (lit(column * 8 + x, row * 8 + line)) glyph[line] |= static_cast<std::uint8_t>(0x80 >> x);
  return glyph;
}
}  // namespace

std::string graphics_text(const LitPixel& lit, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    pc::Glyph cell = cell_of(lit, row, c);
    char found = '?';
    // No early exit: of characters with the same glyph the highest code wins.
    for (int ch = ' '; ch <= '~'; ++ch)
      if (pc::font8x8_glyph(static_cast<std::uint8_t>(ch)) == cell) found = static_cast<char>(ch);
    text += found;
  }
  return text;
}

std::string graphics_text(const pc::VideoSnapshot& screen, int row, int column, int length) {
  return graphics_text([&](int x, int y) { return screen.pixel(x, y); }, row, column, length);
}

}  // namespace testing_support
