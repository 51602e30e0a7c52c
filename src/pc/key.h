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

// The scan codes that have names: the keys the program or a host tells
// apart, and the BIOS's codes for their combinations.
namespace scan {
inline constexpr std::uint8_t ctrl_at = 0x03;  // Ctrl-2 / Ctrl-@, an extended key
inline constexpr std::uint8_t esc = 0x01, backspace = 0x0E, tab = 0x0F, enter = 0x1C;
inline constexpr std::uint8_t home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D;
inline constexpr std::uint8_t end = 0x4F, down = 0x50, pgdn = 0x51, ins = 0x52, del = 0x53;
inline constexpr std::uint8_t keypad_5 = 0x4C;  // the keypad's middle key, which has no arrow
inline constexpr std::uint8_t ctrl_left = 0x73, ctrl_right = 0x74, ctrl_end = 0x75;
inline constexpr std::uint8_t ctrl_pgdn = 0x76, ctrl_home = 0x77, ctrl_pgup = 0x84;
// F1-F10 run on from f1, and so do their Shift, Ctrl and Alt forms.
inline constexpr std::uint8_t f1 = 0x3B, f10 = 0x44;
inline constexpr std::uint8_t shift_f1 = 0x54, ctrl_f1 = 0x5E, alt_f1 = 0x68;
// Alt with the top row: 1-9 run on from alt_1, then 0, - and =.
inline constexpr std::uint8_t alt_1 = 0x78, alt_0 = 0x81, alt_minus = 0x82, alt_equals = 0x83;
inline constexpr std::uint8_t keypad_star = 0x37, keypad_minus = 0x4A, keypad_plus = 0x4E;
inline constexpr std::uint8_t keypad_enter = 0xE0;  // as the enhanced keyboard's BIOS gives it
inline constexpr std::uint8_t less_than = 0x33;     // the key of ',' and '<'
}  // namespace scan

}  // namespace pc
