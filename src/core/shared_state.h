#pragma once

#include <array>
#include <cstdint>

#include "pc/cycles.h"

namespace core {

// The walks over the buffer count as the processor's loop does.
using pc::full_count;

enum class Direction { forward, reverse };

// The sample buffer and the settings every command reads and changes.
// All arithmetic on them is 16-bit and wraps.
struct SharedState {
  std::array<std::uint8_t, 65536> BUFFER{};
  std::uint16_t BUFSIZE = 0;  // end of the segment window; recording length
  std::uint16_t START_ADDR = 0;
  std::uint16_t RATE = 10;  // delay-loop count per sample; 0 counts as 65,536
  std::uint16_t AD_CHAN = 0;
  Direction direction = Direction::forward;
  std::uint16_t AVG_1 = 0, AVG_2 = 0;

  std::uint16_t window_length() const { return static_cast<std::uint16_t>(BUFSIZE - START_ADDR); }
  // The step of a walk in the play direction, as a 16-bit addend.
  std::uint16_t step() const { return direction == Direction::forward ? 1 : 0xFFFF; }
};

// The ten window adjustments shared by the main menu and the segment
// replay. Returns false for a key that is not one of them.
bool adjust_window(SharedState& state, std::uint8_t key);

// The main menu's reset: window and rate to their defaults.
void reset_window(SharedState& state);

}  // namespace core
