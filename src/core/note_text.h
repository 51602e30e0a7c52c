#pragma once

#include <cstdint>
#include <string>

#include "pc/cycles.h"

// Numbers as the program's status notes show them (beside the PC screen,
// where the program's own hex fields do not reach).

namespace core {

// 65535 -> "65,535".
std::string grouped(std::uint64_t n);
// The rate of a loop of `period` cycles: "19,015 Hz", or "4.3 Hz" below 100.
std::string rate_text(double clock_hz, pc::Cycles period);
// "000A".
std::string hex_word(std::uint16_t value);

}  // namespace core
