#pragma once

#include <cstdint>

#include "pc/bios_data_area.h"
#include "pc/clock.h"
#include "pc/video_snapshot.h"

namespace pc {

class Speaker;

// The colour adapter's memory and the BIOS video services (interrupt 10h).
class Video {
 public:
  Video(BiosDataArea& bda, Clock& clock);

  void set_sink(ScreenSink* sink) { sink_ = sink; }

  // 10h function 00h: set the mode and clear the screen.
  void set_mode(std::uint8_t mode);
  // 10h function 01h.
  void set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line);
  // 10h function 02h.
  void set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column);
  // 10h function 06h: scroll a window up by `lines`; 0 blanks it.
  void scroll_up(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                 std::uint8_t bottom, std::uint8_t right);
  // 10h function 08h: the character at the cursor of `page`.
  std::uint8_t read_character(std::uint8_t page) const;
  // 10h function 0Eh, the teletype output DOS prints through. In text mode a
  // character keeps its cell's attribute; in graphics mode it is drawn.
  // Returns true when the character was the bell.
  bool write_teletype(std::uint8_t character);

  std::uint8_t mode() const { return bda_.byte(BiosDataArea::video_mode); }
  std::uint8_t active_page() const { return bda_.byte(BiosDataArea::active_page); }
  std::uint8_t cursor_row(std::uint8_t page = 0) const;
  std::uint8_t cursor_column(std::uint8_t page = 0) const;

  std::uint8_t peek(std::uint32_t offset) const { return memory_[offset % video_memory_size]; }
  void poke(std::uint32_t offset, std::uint8_t value) {
    memory_[offset % video_memory_size] = value;
    changed();
  }

  VideoSnapshot snapshot() const;
  // Hand the screen to the host at consistent points, by emulated time: at
  // once (the program waits for a key), or from the clock tick when the
  // program has stopped painting for a moment or has painted for a long
  // stretch. A picture half painted is never shown, so a repaint that ends
  // as it began shows nothing new.
  void present_now();
  void tick();

 private:
  void reset(std::uint8_t mode);
  void blank_cell_row(int row, int left, int right, std::uint8_t attribute);
  void copy_cell_row(int from, int to, int left, int right);
  void draw_glyph(int row, int column, std::uint8_t character);
  void advance_line(std::uint8_t page, int column);
  void changed() {
    if (!dirty_) painting_since_ = clock_.now();
    last_change_ = clock_.now();
    dirty_ = true;
  }

  BiosDataArea& bda_;
  Clock& clock_;
  ScreenSink* sink_ = nullptr;
  std::array<std::uint8_t, video_memory_size> memory_{};
  bool dirty_ = true;
  Cycles painting_since_ = 0;  // the first change not yet shown
  Cycles last_change_ = 0;
};

}  // namespace pc
