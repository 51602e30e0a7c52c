/*
 * Finds text drawn as pixels in a graphics frame and can blank it out again. Each 8x8 cell is
 * packed into a 64-bit number and looked up in a table built from the font; neighbouring matches
 * in a row join into one FrameText. without_text then clears the cells those runs cover, relying
 * on one character standing for exactly one cell.
 */
#include "host/terminal/frame_text.h"

#include <cstdint>
#include <map>

#include "pc/font8x8.h"

namespace host::terminal {

namespace {
constexpr int cell_size = 8;
constexpr char no_glyph = 0;

std::uint64_t cell_bits(const pc::VideoSnapshot& frame, int row, int column) {
  // The top line ends up in the highest byte, the same order glyph_bits uses; the two must agree
  // or no cell would match.
  std::uint64_t bits = 0;
  for (int line = 0; line < cell_size; ++line)
    bits = bits << 8 | frame.memory[pc::frame_offset(column * cell_size, row * cell_size + line)];
  return bits;
}

std::uint64_t glyph_bits(const pc::Glyph& glyph) {
  std::uint64_t bits = 0;
  for (std::uint8_t line : glyph) bits = bits << 8 | line;
  return bits;
}

// The character whose glyph a cell holds. The blank is no text: dots draw
// it just as well, and it would join the picture's empty areas into text.
char character_of(std::uint64_t bits) {
  static const std::map<std::uint64_t, char> by_glyph = [] {
    std::map<std::uint64_t, char> m;
    for (int c = '~'; c > ' '; --c)  // where two glyphs agree, the lower code wins
      m[glyph_bits(pc::font8x8_glyph(static_cast<std::uint8_t>(c)))] = static_cast<char>(c);
    m.erase(0);
    return m;
  }();
  auto found = by_glyph.find(bits);
  return found != by_glyph.end() ? found->second : no_glyph;
}
}  // namespace

std::vector<FrameText> frame_text(const pc::VideoSnapshot& frame) {
  std::vector<FrameText> texts;
  for (int row = 0; row < pc::text_rows; ++row) {
    char cells[pc::text_columns];
    bool blank[pc::text_columns];
    for (int column = 0; column < pc::text_columns; ++column) {
      std::uint64_t bits = cell_bits(frame, row, column);
      blank[column] = bits == 0;
      cells[column] = character_of(bits);
    }
    FrameText* open = nullptr;
    for (int column = 0; column < pc::text_columns; ++column) {
      if (cells[column] == no_glyph) {
        // One blank between two glyphs becomes a space, so A, blank, B gives "A B". With two
        // blanks, the first sees no glyph after it and closes the run.
        bool word_gap = open != nullptr && blank[column] && column + 1 < pc::text_columns &&
                        cells[column + 1] != no_glyph;
        if (word_gap)
          open->text += ' ';
        else
          open = nullptr;
        continue;
      }
      // Adding to the vector may move its elements, but open is null at this point, so no pointer
      // into the old storage is kept.
      if (open == nullptr) open = &texts.emplace_back(FrameText{row, column, {}});
      open->text += cells[column];
    }
  }
  return texts;
}

pc::VideoSnapshot without_text(const pc::VideoSnapshot& frame,
                               const std::vector<FrameText>& texts) {
  pc::VideoSnapshot rest = frame;
  for (const FrameText& t : texts)
    for (int column = t.column; column < t.column + static_cast<int>(t.text.size()); ++column)
      for (int line = 0; line < cell_size; ++line)
        rest.memory[pc::frame_offset(column * cell_size, t.row * cell_size + line)] = 0;
  return rest;
}

}  // namespace host::terminal
