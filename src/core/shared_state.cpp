/*
 * Changes the segment window and the rate in the shared state, one key at a time or back to the
 * defaults, with 16-bit wrap-around throughout.
 */
#include "core/shared_state.h"

namespace core {

bool adjust_window(SharedState& s, std::uint8_t key) {
  // Both ends move by the same amount, so window_length() stays the same even when one of them
  // wraps.
  auto move_window = [&s](std::uint16_t by) {
    s.START_ADDR = static_cast<std::uint16_t>(s.START_ADDR + by);
    s.BUFSIZE = static_cast<std::uint16_t>(s.BUFSIZE + by);
  };
  auto resize = [&s](std::uint16_t by) { s.BUFSIZE = static_cast<std::uint16_t>(s.BUFSIZE + by); };
  switch (key) {
    case '3':
      move_window(1);
      return true;
    case '4':
      // Adding 0xFFFF subtracts 1 modulo 65,536: 0x0005 becomes 0x0004, and 0 becomes 0xFFFF.
      // 0xFF00 likewise subtracts 0x100.
      move_window(0xFFFF);
      return true;
    case '#':
      move_window(0x100);
      return true;
    case '$':
      move_window(0xFF00);
      return true;
    case '7':
      resize(1);
      return true;
    case '8':
      resize(0xFFFF);
      return true;
    case '&':
      resize(0x100);
      return true;
    case '*':
      resize(0xFF00);
      return true;
    case '+':
      // From 0xFFFF this wraps to 0, which counts as 65,536, the longest delay.
      s.RATE = static_cast<std::uint16_t>(s.RATE + 1);
      return true;
    case '-':
      s.RATE = static_cast<std::uint16_t>(s.RATE - 1);
      return true;
    default:
      return false;
  }
}

void reset_window(SharedState& s) {
  s.BUFSIZE = 0xFFFF;
  s.RATE = 10;
  s.START_ADDR = 0;
}

}  // namespace core
