/*
 * Moves a highlight bar by rewriting attribute bytes in video memory, so the text under it stays.
 * GET_SCAN asks cursor_after for the next position, and SET_CURSOR turns the zero-based position
 * into the one-based bounds COLOR takes. The position lives in the caller's Highlight, which must
 * match what is painted.
 */
#include "console/highlight.h"

#include "console/console.h"

namespace console {

namespace {
constexpr std::uint16_t menu_top = 0x0704, menu_bottom = 0x1604;
// The last cell is row 19, column 45: 20 rows in four columns at 0, 15, 30 and 45.
constexpr std::uint16_t grid_first = 0x0000, grid_last = 0x132D;
constexpr std::uint8_t grid_rows = 20, grid_column_step = 15, grid_columns_end = 60;

std::uint16_t CUR_DOWN(std::uint8_t mode, std::uint16_t p) {
  if (mode == menu_mode) return p == menu_bottom ? p : position_at(row_of(p) + 1, column_of(p));
  if (p == grid_last) return grid_first;
  // Below the last row the bar goes on at the top of the next column: 0x1300 leads to 0x000F. The
  // corner was handled above, so the column stays below 60.
  if (row_of(p) + 1 == grid_rows) return position_at(0, column_of(p) + grid_column_step);
  return position_at(row_of(p) + 1, column_of(p));
}

std::uint16_t CUR_UP(std::uint8_t mode, std::uint16_t p) {
  if (mode == menu_mode) return p == menu_top ? p : position_at(row_of(p) - 1, column_of(p));
  if (p == grid_first) return grid_last;
  if (row_of(p) == 0) return position_at(grid_rows - 1, column_of(p) - grid_column_step);
  return position_at(row_of(p) - 1, column_of(p));
}

std::uint16_t CUR_RIGHT(std::uint16_t p) {
  int column = column_of(p) + grid_column_step;
  // Left and right wrap within the same row, so column 45 goes to 0.
  return position_at(row_of(p), column >= grid_columns_end ? 0 : column);
}

std::uint16_t CUR_LEFT(std::uint16_t p) {
  int column =
      column_of(p) == 0 ? grid_columns_end - grid_column_step : column_of(p) - grid_column_step;
  return position_at(row_of(p), column);
}

}  // namespace

std::optional<std::uint16_t> cursor_after(std::uint8_t mode, std::uint8_t scan_code,
                                          std::uint16_t position) {
  switch (scan_code) {
    case pc::scan::down:
      return CUR_DOWN(mode, position);
    case pc::scan::up:
      return CUR_UP(mode, position);
    case pc::scan::right:
      if (mode == directory_mode) return CUR_RIGHT(position);
      return std::nullopt;
    case pc::scan::left:
      if (mode == directory_mode) return CUR_LEFT(position);
      return std::nullopt;
    case pc::scan::home:
      if (mode == directory_mode) return grid_first;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

void COLOR(pc::Pc& pc, std::uint8_t top, std::uint8_t left, std::uint8_t bottom, std::uint8_t right,
           std::uint8_t attribute) {
  // Each text page takes 4096 bytes, which is 0x100 paragraphs.
  std::uint16_t segment = static_cast<std::uint16_t>(
      0xB800 + 0x100 * pc.read_byte(pc::BiosDataArea::segment, pc::BiosDataArea::active_page));
  int rows = bottom - top + 1, cells = right - left + 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cells; ++c) {
      // A row is 160 bytes and the attribute follows its character: row 2, column 3 gives 160 + 4
      // + 1 = 165.
      auto offset = static_cast<std::uint16_t>((top - 1 + r) * 160 + (left - 1 + c) * 2 + 1);
      pc.write_byte(segment, offset, attribute);
    }
  }
}

void SET_CURSOR(pc::Pc& pc, const Highlight& h, std::uint8_t attribute) {
  std::uint8_t row = row_of(h.CURSOR) + 1, column = column_of(h.CURSOR) + 1;
  COLOR(pc, row, column, row, static_cast<std::uint8_t>(column + h.CURSOR_SIZE), attribute);
}

void GET_SCAN(pc::Pc& pc, Highlight& h, std::uint8_t scan_code) {
  if (std::optional<std::uint16_t> next = cursor_after(h.CUR_FLAG, scan_code, h.CURSOR)) {
    // The old cells must be repainted before CURSOR changes, since SET_CURSOR finds them through
    // it. At a menu end the position comes back unchanged and the bar is simply painted again.
    SET_CURSOR(pc, h, plain_attribute);
    h.CURSOR = *next;
    SET_CURSOR(pc, h, highlight_attribute);
  }
}

}  // namespace console
