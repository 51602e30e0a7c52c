#pragma once

#include <array>
#include <cstdint>

namespace pc {

// The BIOS data area at segment 0x0040: the bytes the program and the BIOS share.
class BiosDataArea {
 public:
  static constexpr std::uint16_t segment = 0x0040;
  static constexpr std::uint16_t BUFFER_HEAD = 0x1A;
  static constexpr std::uint16_t BUFFER_TAIL = 0x1C;
  static constexpr std::uint16_t buffer_start = 0x1E;
  static constexpr std::uint16_t buffer_end = 0x3E;
  static constexpr std::uint16_t video_mode = 0x49;
  static constexpr std::uint16_t cursor_position = 0x50;  // a word per page: column, then row
  static constexpr std::uint16_t cursor_shape = 0x60;     // end line, then start line
  static constexpr std::uint16_t active_page = 0x62;

  BiosDataArea() {
    set_word(BUFFER_HEAD, buffer_start);
    set_word(BUFFER_TAIL, buffer_start);
  }

  std::uint8_t byte(std::uint16_t offset) const { return bytes_[offset & 0xFF]; }
  void set_byte(std::uint16_t offset, std::uint8_t value) { bytes_[offset & 0xFF] = value; }
  std::uint16_t word(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(byte(offset) | byte(offset + 1) << 8);
  }
  void set_word(std::uint16_t offset, std::uint16_t value) {
    set_byte(offset, static_cast<std::uint8_t>(value));
    set_byte(offset + 1, static_cast<std::uint8_t>(value >> 8));
  }

 private:
  std::array<std::uint8_t, 256> bytes_{};
};

}  // namespace pc
