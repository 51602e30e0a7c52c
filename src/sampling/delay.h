#pragma once

#include "core/program.h"
#include "sampling/sample_periods.h"

namespace sampling {

// A busy-wait of RATE iterations of the delay loop, RATE read at every
// call; RATE 0 counts down through 65,536. The wait only advances the clock.
inline void DELAY(core::Program& p) {
  p.pc.clock.advance(delay_cycles(p.state.RATE));
}

}  // namespace sampling
