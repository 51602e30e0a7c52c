#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr std::size_t video_memory_size = 0x4000;  // 16 KiB, as on the colour adapter
inline constexpr int text_rows = 25, text_columns = 80;
inline constexpr int frame_width = 640, frame_height = 200;
inline constexpr std::uint8_t text_mode = 3, graphics_mode = 6;

// Where the byte of pixel (x, y) of the 640x200 frame lies in video memory:
// even rows in the first bank, odd rows in the second, 80 bytes a row.
constexpr std::uint16_t frame_offset(int x, int y) {
  return static_cast<std::uint16_t>(0x2000 * (y & 1) + 80 * (y >> 1) + (x >> 3));
}

// Everything a screen host needs to draw one picture.
struct VideoSnapshot {
  std::uint8_t mode = text_mode;
  std::uint8_t active_page = 0;
  std::uint8_t cursor_row = 0, cursor_column = 0;
  std::uint8_t cursor_start = 6, cursor_end = 7;  // scan lines
  std::array<std::uint8_t, video_memory_size> memory{};

  // Text mode: the character and attribute of a cell of the active page.
  std::uint8_t character(int row, int column) const { return memory[cell_offset(row, column)]; }
  std::uint8_t attribute(int row, int column) const { return memory[cell_offset(row, column) + 1]; }
  // Graphics mode: whether a pixel of the 640x200 frame is lit.
  bool pixel(int x, int y) const {
    return (memory[pc::frame_offset(x, y)] & (0x80 >> (x & 7))) != 0;
  }

  std::size_t cell_offset(int row, int column) const {
    return (active_page * 0x1000u + row * 160u + column * 2u) % video_memory_size;
  }
};

// A host that shows the screen. Called on the program's thread; an
// implementation copies what it needs and draws on its own time.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void show(const VideoSnapshot& snapshot) = 0;
};

}  // namespace pc
