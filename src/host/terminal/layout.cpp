/*
 * Works out which terminal rows and columns the PC's screen, its graphics box and the status line
 * get, and which PC row to drop when one is missing. layout_for fixes the line's row first, since
 * the rows above it bound both the text and the picture.
 */
#include "host/terminal/layout.h"

#include <algorithm>

#include "pc/video_snapshot.h"

namespace host::terminal {

Layout layout_for(int rows, int columns) {
  Layout l;
  l.rows = std::max(rows, 0);
  l.columns = std::max(columns, 0);
  l.one_row_short = l.rows == pc::text_rows - 1 && l.columns >= pc::text_columns;
  l.too_small = (l.rows < pc::text_rows && !l.one_row_short) || l.columns < pc::text_columns;
  if (l.too_small || l.rows > pc::text_rows) l.line_row = l.rows - 1;
  l.status_in_title = l.line_row < 0 || l.too_small;
  int area_rows = l.line_row >= 0 ? l.line_row : l.rows;
  l.text_rows = std::min(area_rows, pc::text_rows);
  l.text_columns = std::min(l.columns, pc::text_columns);
  // 4:3 in cells of 1:2 is 8 columns to 3 rows.
  if (l.columns * 3 <= area_rows * 8) {
    l.graphics_columns = l.columns;
    l.graphics_rows = std::max(1, l.columns * 3 / 8);
  } else {
    l.graphics_rows = area_rows;
    l.graphics_columns = std::max(1, area_rows * 8 / 3);
  }
  // The minimum of one row above must not exceed the area, which can have no rows at all.
  l.graphics_rows = std::min(l.graphics_rows, area_rows);
  l.braille_rows = std::max(l.graphics_rows, l.text_rows);
  l.braille_columns = std::max(l.graphics_columns, l.text_columns);
  return l;
}

int leave_out_row(const pc::VideoSnapshot& s) {
  for (int row = pc::text_rows - 1; row >= 0; --row) {
    if (row == s.cursor_row) continue;
    bool blank = true;
    for (int column = 0; column < pc::text_columns && blank; ++column) {
      std::uint8_t c = s.character(row, column);
      blank = (c == ' ' || c == 0) && (s.attribute(row, column) & 0x70) == 0;
    }
    if (blank) return row;
  }
  return s.cursor_row >= pc::text_rows - 1 ? 0 : pc::text_rows - 1;
}

std::string too_small_notice(int rows, int columns) {
  return "Quillmere needs a terminal of 80x25; this one is " + std::to_string(columns) + "x" +
         std::to_string(rows);
}

}  // namespace host::terminal
