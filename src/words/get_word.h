#pragma once

#include <cstdint>

#include "core/program.h"

namespace words {

// The detector's quiet band: a reading from 110 to 139 is no word.
constexpr bool in_quiet_band(std::uint8_t sample) {
  return sample >= 110 && sample < 140;
}

// Prompts, waits until 90 readings in a row lie outside the quiet band (no
// timeout, no key ends the wait), then captures BUFSIZE samples from
// address 0 with the play direction set to forward.
void GET_WORD(core::Program& p);

}  // namespace words
