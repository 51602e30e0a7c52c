#pragma once

// A screen holding every byte value and an escape sequence, as a file name
// or a loaded sample could put there: the terminal must show glyphs only.

#include <string>

#include "pc/video_snapshot.h"
#include "support/snapshots.h"

namespace testing_support {

inline const std::string attack =
    "\x1b]2;hacked\a\x1b[31;42m\x1b[?25l\x1b[2J\x9b"
    "1;1H";

inline pc::VideoSnapshot every_byte_screen() {
  pc::VideoSnapshot s = blank_text_screen();
  for (int code = 0; code < 256; ++code)
    s.memory[s.cell_offset(code / 32, code % 32)] = static_cast<std::uint8_t>(code);
  put_text(s, 10, 0, attack);
  // The file error row's blinking red.
  s.memory[s.cell_offset(12, 0)] = 'E';
  s.memory[s.cell_offset(12, 0) + 1] = 0x84;
  s.cursor_row = 20;
  s.cursor_column = 10;
  s.cursor_start = 6;
  s.cursor_end = 7;
  return s;
}

}  // namespace testing_support
