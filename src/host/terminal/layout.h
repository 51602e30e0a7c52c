#pragma once

#include <string>

namespace host::terminal {

// Where the PC's screen and the host's own line go on a terminal of a size.
struct Layout {
  int rows = 0, columns = 0;                    // the terminal
  int text_rows = 0, text_columns = 0;          // how much of the 80x25 text screen shows
  int graphics_rows = 0, graphics_columns = 0;  // the 640x200 frame's box at the top left
  // The frame's box in braille dots: never smaller than the text screen, so
  // that each 8x8 cell of the frame, where its text stands, has a terminal
  // cell of its own.
  int braille_rows = 0, braille_columns = 0;
  int line_row = -1;       // the status or notice line; -1 when none
  bool too_small = false;  // the line is the notice, not the status
};

// Terminal cells are taken to be twice as tall as wide, so the frame keeps
// the 4:3 shape of the original screen.
Layout layout_for(int rows, int columns);

std::string too_small_notice(int rows, int columns);

}  // namespace host::terminal
