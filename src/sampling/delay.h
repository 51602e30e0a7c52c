#pragma once

#include "core/program.h"

namespace sampling {

// A busy-wait of RATE iterations of the delay loop, RATE read at every
// call; RATE 0 counts down through 65,536. The wait only advances the clock.
inline void DELAY(core::Program& p) {
  pc::Cycles iterations = p.state.RATE == 0 ? 65536 : p.state.RATE;
  p.pc.clock.advance(pc::timing::delay_call + iterations * pc::timing::delay_iteration);
}

}  // namespace sampling
