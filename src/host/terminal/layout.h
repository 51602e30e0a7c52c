#pragma once

#include <string>

#include "pc/video_snapshot.h"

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
  // 80x24, most terminals' default: the PC's 25 rows show in 24, one left
  // out (leave_out_row).
  bool one_row_short = false;
  // No row is left for the status: it goes to the terminal's title.
  bool status_in_title = false;
};

// Terminal cells are taken to be twice as tall as wide, so the frame keeps
// the 4:3 shape of the original screen.
Layout layout_for(int rows, int columns);

std::string too_small_notice(int rows, int columns);

// Said once on the title when the PC's screen shows one row short.
inline constexpr const char* one_row_short_notice =
    "Quillmere: 24 rows show the PC's 25, a blank one left out (else the one away from the cursor)";

// The PC row left out on a terminal one row short: the lowest blank row
// (no character, black behind) that the cursor is not on, else the row at
// the far end from the cursor.
int leave_out_row(const pc::VideoSnapshot& snapshot);

}  // namespace host::terminal
