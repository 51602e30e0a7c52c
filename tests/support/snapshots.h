#pragma once

// Screens for the terminal host's tests and benchmarks, made by hand.

#include <string>
#include <string_view>

#include "host/text/cp437.h"
#include "pc/video_snapshot.h"

namespace testing_support {

// Text mode, every cell a blank in light grey, as after a clear.
inline pc::VideoSnapshot blank_text_screen() {
  pc::VideoSnapshot s;
  for (int row = 0; row < pc::text_rows; ++row)
    for (int column = 0; column < pc::text_columns; ++column) {
      s.memory[s.cell_offset(row, column)] = ' ';
      s.memory[s.cell_offset(row, column) + 1] = 0x07;
    }
  return s;
}

inline void put_text(pc::VideoSnapshot& s, int row, int column, std::string_view bytes) {
  for (char c : bytes) s.memory[s.cell_offset(row, column++)] = static_cast<std::uint8_t>(c);
}

// Graphics mode, every pixel dark.
inline pc::VideoSnapshot dark_frame() {
  pc::VideoSnapshot s;
  s.mode = pc::graphics_mode;
  s.memory.fill(0);
  return s;
}

inline void light(pc::VideoSnapshot& s, int x, int y) {
  s.memory[pc::frame_offset(x, y)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
}

// The glyphs the PC shows for CP437 bytes, in UTF-8.
inline std::string glyphs(std::string_view bytes) {
  std::string out;
  for (char c : bytes) host::append_utf8(out, host::cp437_to_unicode(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace testing_support
