/*
 * Keeps the adapter's memory and carries out the BIOS screen services on it, charging emulated
 * time for each. Mode, active page and cursors live in the BIOS data area and are read back from
 * there at each use, so a change made there takes effect here. Services that alter the picture end
 * in changed(), which marks it dirty and times the change. tick() and present_now() then pass a
 * snapshot to the sink and clear the mark.
 */
#include "pc/video.h"

#include <algorithm>

#include "pc/font8x8.h"
#include "pc/timing.h"

namespace pc {

namespace {
constexpr std::uint8_t bell = 0x07, backspace = 0x08, line_feed = 0x0A, carriage_return = 0x0D;
constexpr std::uint8_t blank = ' ', cleared_attribute = 0x07;
// A pause in painting this long ends a picture; painting on for this long
// shows what there is, so that long output is seen as it comes.
constexpr double picture_pause_seconds = 0.010;
constexpr double longest_picture_seconds = 0.100;

// Pages lie 0x1000 bytes apart and wrap at 16 KiB, so page 5 shares page 1's cells: page 5, row 1,
// column 2 gives 0x50A4, which wraps to 0x10A4.
std::size_t text_offset(int page, int row, int column) {
  return (page * 0x1000u + row * 160u + column * 2u) % video_memory_size;
}
}  // namespace

// Goes through reset() rather than set_mode(), so that construction costs no emulated time.
Video::Video(BiosDataArea& bda, Clock& clock) : bda_(bda), clock_(clock) {
  reset(text_mode);
}

void Video::set_mode(std::uint8_t mode) {
  clock_.advance(timing::service_call);
  reset(mode);
}

// The adapter as a mode set leaves it: a blank screen, page 0, every cursor
// home, the default cursor shape.
void Video::reset(std::uint8_t mode) {
  bda_.set_byte(BiosDataArea::video_mode, mode);
  bda_.set_byte(BiosDataArea::active_page, 0);
  for (int page = 0; page < 8; ++page) bda_.set_word(BiosDataArea::cursor_position + 2 * page, 0);
  if (mode == graphics_mode) {
    memory_.fill(0);
  } else {
    for (std::size_t i = 0; i < memory_.size(); i += 2) {
      memory_[i] = blank;
      memory_[i + 1] = cleared_attribute;
    }
  }
  // The end line sits in the lower byte and the start line in the one above; snapshot() reads them
  // back in that order.
  bda_.set_byte(BiosDataArea::cursor_shape, 7);
  bda_.set_byte(BiosDataArea::cursor_shape + 1, 6);
  changed();
}

void Video::set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line) {
  clock_.advance(timing::service_call);
  bda_.set_byte(BiosDataArea::cursor_shape, end_line);
  bda_.set_byte(BiosDataArea::cursor_shape + 1, start_line);
  changed();
}

void Video::set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  clock_.advance(timing::service_call);
  // The mask keeps the write within the eight cursor words. The row takes the high byte: row 2,
  // column 5 is stored as 0x0205.
  bda_.set_word(BiosDataArea::cursor_position + 2 * (page & 7),
                static_cast<std::uint16_t>(row << 8 | column));
  changed();
}

std::uint8_t Video::cursor_row(std::uint8_t page) const {
  return bda_.byte(BiosDataArea::cursor_position + 2 * (page & 7) + 1);
}

std::uint8_t Video::cursor_column(std::uint8_t page) const {
  return bda_.byte(BiosDataArea::cursor_position + 2 * (page & 7));
}

void Video::scroll_up(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                      std::uint8_t left, std::uint8_t bottom, std::uint8_t right) {
  clock_.advance(timing::service_call);
  int last_row = std::min<int>(bottom, text_rows - 1);
  int last_column = std::min<int>(right, text_columns - 1);
  // An empty or wholly off-screen window changes nothing, though the call's time is already
  // charged.
  if (top > last_row || left > last_column) return;
  int height = last_row - top + 1;
  // Shifting by the full height leaves no row to copy, so every row of the window is blanked.
  int shift = (lines == 0 || lines >= height) ? height : lines;
  // Working downwards reads each source row before it is overwritten. For rows 0 to 24 and a shift
  // of 1, rows 0 to 23 take rows 1 to 24, then row 24 is blanked.
  for (int i = 0; i < height; ++i) {
    int row = top + i;
    if (i < height - shift)
      copy_cell_row(row + shift, row, left, last_column);
    else
      blank_cell_row(row, left, last_column, attribute);
  }
  changed();
}

void Video::blank_cell_row(int row, int left, int right, std::uint8_t attribute) {
  for (int column = left; column <= right; ++column) {
    clock_.advance(timing::video_cell);
    if (mode() == graphics_mode) {
      // A cell is eight scan lines of one byte each; the attribute plays no part here.
      for (int line = 0; line < 8; ++line) memory_[frame_offset(column * 8, row * 8 + line)] = 0;
    } else {
      std::size_t at = text_offset(active_page(), row, column);
      memory_[at] = blank;
      memory_[at + 1] = attribute;
    }
  }
}

void Video::copy_cell_row(int from, int to, int left, int right) {
  for (int column = left; column <= right; ++column) {
    clock_.advance(timing::video_cell);
    if (mode() == graphics_mode) {
      for (int line = 0; line < 8; ++line)
        memory_[frame_offset(column * 8, to * 8 + line)] =
            memory_[frame_offset(column * 8, from * 8 + line)];
    } else {
      std::size_t src = text_offset(active_page(), from, column);
      std::size_t dst = text_offset(active_page(), to, column);
      memory_[dst] = memory_[src];
      memory_[dst + 1] = memory_[src + 1];
    }
  }
}

std::uint8_t Video::read_character(std::uint8_t page) const {
  clock_.advance(timing::service_call);
  if (mode() == graphics_mode) return 0;
  return memory_[text_offset(page, cursor_row(page), cursor_column(page))];
}

// The new cursor is kept in locals and stored at the end, except where advance_line() stores it
// instead. The bell returns early, leaving screen and cursor alone.
bool Video::write_teletype(std::uint8_t character) {
  clock_.advance(timing::teletype_character);
  std::uint8_t page = active_page();
  int row = cursor_row(page), column = cursor_column(page);
  switch (character) {
    case bell:
      return true;
    case backspace:
      // Only moves the cursor; the character there stays, and column 0 is the limit.
      if (column > 0) --column;
      break;
    case carriage_return:
      column = 0;
      break;
    case line_feed:
      advance_line(page, column);
      return false;
    default:
      // With the cursor outside the screen nothing is painted, but the column still advances
      // below.
      if (row < text_rows && column < text_columns) {
        clock_.advance(timing::video_cell);
        if (mode() == graphics_mode)
          draw_glyph(row, column, character);
        else
          memory_[text_offset(page, row, column)] = character;
      }
      // After column 79 the cursor goes straight to the next line, scrolling if needed, without
      // waiting for another character.
      if (++column >= text_columns) {
        advance_line(page, 0);
        return false;
      }
      break;
  }
  bda_.set_word(BiosDataArea::cursor_position + 2 * page,
                static_cast<std::uint16_t>(row << 8 | column));
  changed();
  return false;
}

void Video::advance_line(std::uint8_t page, int column) {
  // Reads the stored cursor, which on a wrap still holds the old column; hence the separate
  // `column` for where the cursor is to land.
  int row = cursor_row(page) + 1;
  if (row >= text_rows) {
    row = text_rows - 1;
    // The new bottom line takes the attribute under the cursor, as the BIOS does.
    std::uint8_t attribute =
        memory_[text_offset(page, row, std::min(cursor_column(page), std::uint8_t{79})) + 1];
    // In graphics mode the byte fetched above is pixels, not an attribute, so 0 is passed.
    scroll_up(1, mode() == graphics_mode ? 0 : attribute, 0, 0, text_rows - 1, text_columns - 1);
  }
  bda_.set_word(BiosDataArea::cursor_position + 2 * page,
                static_cast<std::uint16_t>(row << 8 | column));
  changed();
}

void Video::draw_glyph(int row, int column, std::uint8_t character) {
  const Glyph& glyph = font8x8_glyph(character);
  for (int line = 0; line < 8; ++line)
    memory_[frame_offset(column * 8, row * 8 + line)] = glyph[line];
}

VideoSnapshot Video::snapshot() const {
  VideoSnapshot s;
  s.mode = mode();
  s.active_page = active_page();
  s.cursor_row = cursor_row(s.active_page);
  s.cursor_column = cursor_column(s.active_page);
  s.cursor_start = bda_.byte(BiosDataArea::cursor_shape + 1);
  s.cursor_end = bda_.byte(BiosDataArea::cursor_shape);
  s.memory = memory_;
  return s;
}

void Video::present_now() {
  // Without a sink the picture stays dirty, so one attached later still receives it.
  if (sink_ == nullptr || !dirty_) return;
  sink_->show(snapshot());
  dirty_ = false;
}

void Video::tick() {
  if (sink_ == nullptr || !dirty_) return;
  const Cycles now = clock_.now();
  // Changes 5 ms apart keep failing the first test; the second shows the picture once 100 ms have
  // passed since the first unshown change.
  if (now - last_change_ >= clock_.cycles_at(picture_pause_seconds) ||
      now - painting_since_ >= clock_.cycles_at(longest_picture_seconds))
    present_now();
}

}  // namespace pc
