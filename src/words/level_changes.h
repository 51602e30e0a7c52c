#pragma once

#include "core/program.h"

namespace words {

// Counts the rises and falls between differing samples over BUFSIZE samples
// from address 0, comparing them as signed bytes, and sums the halved
// counts into AVG_POW.
void FIND_PULSES(core::Program& p);

// Shows POWER_P, POWER_N and AVG_POW under their labels and waits for a
// key, which it takes and ignores.
void PRINT_ENG(core::Program& p);

}  // namespace words
