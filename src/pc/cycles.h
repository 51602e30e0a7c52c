#pragma once

#include <cstdint>

namespace pc {

// Emulated CPU cycles since power-on: the program's only clock.
using Cycles = std::uint64_t;

}  // namespace pc
