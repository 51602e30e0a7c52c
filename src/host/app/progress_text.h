#pragma once

#include <cstdint>
#include <string>

#include "pc/activity.h"

namespace host {

// How far the activity under way has got, for the status line, e.g.
// "playing 1234/FFFF, 18.6 kHz, 2.1 s left"; empty when there is none.
// `input_level` is the converter's latest reading.
std::string progress_text(const pc::Activity& activity, pc::Cycles now, double clock_hz,
                          std::uint8_t input_level);

}  // namespace host
