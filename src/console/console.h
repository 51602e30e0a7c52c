#pragma once

// The console and speaker services every screen uses: thin wrappers of the
// PC's BIOS and DOS calls. A screen position is a word with the row in the
// high byte and the column in the low byte.

#include <cstdint>

#include "pc/pc.h"

namespace console {

inline constexpr std::uint8_t row_of(std::uint16_t position) {
  return position >> 8;
}
inline constexpr std::uint8_t column_of(std::uint16_t position) {
  return position & 0xFF;
}
inline constexpr std::uint16_t position_at(int row, int column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

void LOCATE(pc::Pc& pc, std::uint16_t position);
void CLR_SCRN(pc::Pc& pc);
void NO_CUR(pc::Pc& pc);
void BEEP(pc::Pc& pc);

// Blanks in `attribute` over the rectangle whose corners are given (inclusive).
void fill(pc::Pc& pc, std::uint8_t top, std::uint8_t left, std::uint8_t bottom, std::uint8_t right,
          std::uint8_t attribute);
// A '$'-terminated message at the cursor; the cells keep their attributes.
void print(pc::Pc& pc, const char* message);
// The character in the cell under the cursor.
std::uint8_t read_cell(pc::Pc& pc);
// A key read without echo (DOS 07h) and taken whole: an extended key's
// scan code, which 07h gives at the next call, is taken with it, so that it
// never answers the next wait for a key. Returns the character code, 0 for
// an extended key.
std::uint8_t read_whole_key(pc::Pc& pc);
// Start scan line in the high byte, end scan line in the low byte.
void set_cursor_shape(pc::Pc& pc, std::uint16_t shape);

}  // namespace console
