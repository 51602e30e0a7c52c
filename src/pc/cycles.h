#pragma once

#include <cstdint>

namespace pc {

// Emulated CPU cycles since power-on: the program's only clock.
using Cycles = std::uint64_t;

// A 16-bit count of 0 runs through all 65,536 values, as the processor's
// loop counter does: the rule of every walk over the buffer and of the
// delay loop.
constexpr std::uint32_t full_count(std::uint16_t count) {
  return count == 0 ? 65536u : count;
}

}  // namespace pc
