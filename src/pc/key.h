#pragma once

#include <cstdint>

namespace pc {

// A key as the PC keyboard (US layout) and BIOS give it: a character code
// and a scan code; extended keys have character code 0.
struct Key {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

namespace scan {
inline constexpr std::uint8_t esc = 0x01, backspace = 0x0E, tab = 0x0F, enter = 0x1C;
inline constexpr std::uint8_t home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D;
inline constexpr std::uint8_t end = 0x4F, down = 0x50, pgdn = 0x51, ins = 0x52, del = 0x53;
inline constexpr std::uint8_t f1 = 0x3B, f10 = 0x44;
inline constexpr std::uint8_t keypad_star = 0x37, keypad_minus = 0x4A, keypad_plus = 0x4E;
}  // namespace scan

}  // namespace pc
