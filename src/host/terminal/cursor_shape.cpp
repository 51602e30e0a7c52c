#include "host/terminal/cursor_shape.h"

#include "pc/video_snapshot.h"

namespace host::terminal {

CursorShape cursor_shape(std::uint8_t start_line, std::uint8_t end_line, int row, int column) {
  if (row < 0 || row >= pc::text_rows || column < 0 || column >= pc::text_columns)
    return CursorShape::hidden;
  if ((start_line & 0x60) == 0x20) return CursorShape::hidden;
  int start = start_line & 0x1F, end = end_line & 0x1F;
  if (start > end) return CursorShape::hidden;
  // Shapes for the colour adapter's 8-line cells and the 16-line cells of
  // later adapters are both in use; lines past 7 mean the taller cell.
  int cell_lines = end > 7 ? 16 : 8;
  return (end - start + 1) * 2 >= cell_lines ? CursorShape::block : CursorShape::underline;
}

}  // namespace host::terminal
